#include "ui/side_panels.h"

#include "core/notification_history.h"
#include "core/settings.h"
#include "core/watchlist.h"
#include "ui/notification_history_panel.h"
#include "ui/panel_slides.h"
#include "ui/settings_panel.h"
#include "ui/watchlist_panel.h"

#include <QVBoxLayout>
#include <QWidget>

#include <utility>

SidePanels::SidePanels(QVBoxLayout &column, QWidget &list, const Stores &stores, FlagCache &flag_cache)
    : QObject(column.parentWidget())
    , m_column(column)
    , m_list(list)
{
    PlayerCache *player_cache = stores.player_cache;
    if (!player_cache) {
        m_own_player_cache = std::make_unique<PlayerCache>();
        player_cache = m_own_player_cache.get();
    }
    NotificationHistory *history = stores.history;
    if (!history) {
        m_own_history = std::make_unique<NotificationHistory>();
        history = m_own_history.get();
    }
    // The settings panel always has a store to write; without one given, the
    // window's own decisions still read no settings.
    SettingsStore *settings = stores.settings;
    if (!settings) {
        m_own_settings = std::make_unique<SettingsStore>();
        settings = m_own_settings.get();
    }

    QWidget *window = column.parentWidget();
    if (stores.watchlist) {
        m_watchlist_panel = new WatchlistPanel(*stores.watchlist, *player_cache, flag_cache, window);
        connect(m_watchlist_panel, &WatchlistPanel::closed, this, &SidePanels::closed);
        _add(m_watchlist_panel);
    }
    m_history_panel = new NotificationHistoryPanel(*history, window);
    connect(m_history_panel, &NotificationHistoryPanel::closed, this, &SidePanels::closed);
    connect(m_history_panel, &NotificationHistoryPanel::unread_changed, this, &SidePanels::unread_changed);
    _add(m_history_panel);

    m_settings_panel = new SettingsPanel(*settings, window);
    connect(m_settings_panel, &SettingsPanel::closed, this, &SidePanels::closed);
    connect(m_settings_panel, &SettingsPanel::auto_hide_mode_changed, this, &SidePanels::auto_hide_mode_changed);
    _add(m_settings_panel);

    m_slides = new PanelSlides(m_column, m_panels, m_list, this);
}

SidePanels::~SidePanels() = default;

void SidePanels::_add(QWidget *panel)
{
    panel->hide();
    m_panels.append(panel);
    m_column.insertWidget(m_column.indexOf(&m_list), panel);
}

void SidePanels::show(QWidget *panel, QWidget *previous)
{
    if (previous && previous != panel)
        m_slides->slide_out(previous);

    m_list.setVisible(panel == nullptr);
    for (QWidget *candidate : std::as_const(m_panels)) {
        if (candidate == panel) {
            // A panel shown again while it still slides out stays in view.
            m_slides->stop(candidate);
            candidate->show();
        } else if (candidate != previous) {
            candidate->hide();
        }
    }
    if (panel)
        m_slides->slide_in(panel);
}

void SidePanels::hide_all()
{
    m_list.hide();
    for (QWidget *panel : std::as_const(m_panels)) {
        m_slides->stop(panel);
        panel->hide();
    }
}

void SidePanels::players_seen(const MatchList &matches)
{
    if (m_watchlist_panel)
        m_watchlist_panel->update_players(matches);
}
