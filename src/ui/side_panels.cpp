/*
 * Builds the popup's side panels on demand and switches the view between them and the match list.
 * Each accessor makes its panel on the first call, forwards its signals to this object's own and
 * passes it to _add, which hides it, records it under its Panel value and has PanelSlides place
 * it. From then on show and hide_all walk the list of built panels and leave the movement to
 * PanelSlides. Stores the caller left out are created and owned here once a panel needs them.
 */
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
    , m_stores(stores)
    , m_flag_cache(flag_cache)
{
    m_slides = new PanelSlides(m_column, m_panels, m_list, this);
}

// Defaulted here because the header only declares the types held by the unique_ptr members, and
// deleting them needs the complete types included above.
SidePanels::~SidePanels() = default;

PlayerCache &SidePanels::_player_cache()
{
    if (!m_stores.player_cache) {
        m_own_player_cache = std::make_unique<PlayerCache>();
        // Writing the pointer back makes later calls return this same cache, so players merged
        // before the watchlist panel exists are in the cache it is built with.
        m_stores.player_cache = m_own_player_cache.get();
    }
    return *m_stores.player_cache;
}

WatchlistPanel *SidePanels::watchlist_panel()
{
    if (!m_watchlist_panel && m_stores.watchlist) {
        m_watchlist_panel = new WatchlistPanel(*m_stores.watchlist, _player_cache(), m_flag_cache,
                                               m_column.parentWidget());
        connect(m_watchlist_panel, &WatchlistPanel::closed, this, &SidePanels::closed);
        _add(m_watchlist_panel, Panel::Watchlist);
    }
    return m_watchlist_panel;
}

NotificationHistoryPanel *SidePanels::history_panel()
{
    if (!m_history_panel) {
        if (!m_stores.history) {
            m_own_history = std::make_unique<NotificationHistory>();
            m_stores.history = m_own_history.get();
        }
        m_history_panel = new NotificationHistoryPanel(*m_stores.history, m_column.parentWidget());
        connect(m_history_panel, &NotificationHistoryPanel::closed, this, &SidePanels::closed);
        connect(m_history_panel, &NotificationHistoryPanel::unread_changed, this, &SidePanels::unread_changed);
        _add(m_history_panel, Panel::History);
    }
    return m_history_panel;
}

SettingsPanel *SidePanels::settings_panel()
{
    if (!m_settings_panel) {
        // The settings panel always has a store to write; without one given,
        // the window's own decisions still read no settings.
        SettingsStore *settings = m_stores.settings;
        if (!settings) {
            m_own_settings = std::make_unique<SettingsStore>();
            settings = m_own_settings.get();
        }
        m_settings_panel = new SettingsPanel(*settings, m_column.parentWidget());
        connect(m_settings_panel, &SettingsPanel::closed, this, &SidePanels::closed);
        connect(m_settings_panel, &SettingsPanel::auto_hide_mode_changed, this,
                &SidePanels::auto_hide_mode_changed);
        _add(m_settings_panel, Panel::Settings);
    }
    return m_settings_panel;
}

bool SidePanels::is(const QWidget *widget, Panel which) const
{
    // The entry is null until that panel is built; the test of widget itself keeps a null widget
    // from matching it.
    const QWidget *panel = m_built.at(static_cast<std::size_t>(which));
    return widget && widget == panel;
}

void SidePanels::_add(QWidget *panel, Panel which)
{
    panel->hide();
    m_built.at(static_cast<std::size_t>(which)) = panel;
    // Rebuilt from m_built, which is indexed by Panel, so the order of building doesn't matter:
    // with Settings built before Watchlist, the list still reads Watchlist, Settings.
    m_panels.clear();
    for (QWidget *built : m_built) {
        if (built)
            m_panels.append(built);
    }
    m_slides->place(panel);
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
            // The previous panel is passed over because it is still sliding out, and hiding it
            // here would cut that short.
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
    else if (m_stores.watchlist)
        _player_cache().merge(players_of(matches));
}
