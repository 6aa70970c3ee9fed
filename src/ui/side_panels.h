#pragma once

#include "api/models.h"

#include <QList>
#include <QObject>
#include <QString>

#include <array>
#include <memory>

class FlagCache;
class NotificationHistory;
class NotificationHistoryPanel;
class PanelSlides;
class PlayerCache;
class SettingsPanel;
class SettingsStore;
class WatchlistPanel;
class WatchlistStore;

class QVBoxLayout;
class QWidget;

// The side panels that take the match list's place in the popup: the
// favourite players (only with a watchlist store), the notification history
// and the settings. They stand in the window's column just above the list,
// in that order, and slide up into view and down out of it.
//
// Each panel is built the first time it is asked for, so that start-up
// builds none: they read their stores when they are built, and until then
// the players of each new list go straight into the known players. Without
// a store of known players, of the history or of the settings, they work on
// one of their own.
class SidePanels final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SidePanels)

public:
    struct Stores {
        WatchlistStore *watchlist = nullptr;
        PlayerCache *player_cache = nullptr;
        NotificationHistory *history = nullptr;
        SettingsStore *settings = nullptr;
    };
    enum class Panel { Watchlist, History, Settings };

    // The panels are children of the column's widget, the window.
    SidePanels(QVBoxLayout &column, QWidget &list, const Stores &stores, FlagCache &flag_cache);
    ~SidePanels() override;

    // The panel, built at the first call. Null without a watchlist store.
    WatchlistPanel *watchlist_panel();
    NotificationHistoryPanel *history_panel();
    SettingsPanel *settings_panel();
    // Whether the widget is that panel (none before the panel is built).
    bool is(const QWidget *widget, Panel which) const;

    // Shows the panel in place of the list (null: the list). The one shown
    // before (previous) slides out and stays in view until it is down.
    void show(QWidget *panel, QWidget *previous);
    // Every panel and the list hidden at once (the window collapses).
    void hide_all();
    // The players of a new list, with a watchlist store: recorded as known
    // players, and listed by the watchlist panel once it is built.
    void players_seen(const MatchList &matches);

signals:
    // A panel's close button.
    void closed();
    // The history panel's count of unread entries changed.
    void unread_changed(int count);
    // The settings panel stored a new auto-hide mode.
    void auto_hide_mode_changed(const QString &mode);

private:
    PlayerCache &_player_cache();
    // Puts a panel just built into the column, hidden, at its place.
    void _add(QWidget *panel, Panel which);

    QVBoxLayout &m_column;
    QWidget &m_list;
    Stores m_stores;
    FlagCache &m_flag_cache;
    // The stores the panels work on when the window was given none.
    std::unique_ptr<PlayerCache> m_own_player_cache;
    std::unique_ptr<NotificationHistory> m_own_history;
    std::unique_ptr<SettingsStore> m_own_settings;

    WatchlistPanel *m_watchlist_panel = nullptr;
    NotificationHistoryPanel *m_history_panel = nullptr;
    SettingsPanel *m_settings_panel = nullptr;
    // Each panel once built, by Panel.
    std::array<QWidget *, 3> m_built = {};
    // The panels built, in the column's order.
    QList<QWidget *> m_panels;
    PanelSlides *m_slides = nullptr;
};
