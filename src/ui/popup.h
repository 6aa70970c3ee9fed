#pragma once

#include "api/models.h"
#include "ui/popup_geometry.h"

#include <QDate>
#include <QElapsedTimer>
#include <QWidget>

#include <optional>

class MatchController;
class NotificationHistory;
class PlayerCache;
class SettingsStore;
class WatchlistStore;
struct NotificationEvent;

class QLabel;
class QScreen;
class QTimer;
class QVBoxLayout;

class AutoHideDock;
class CategoryTabBar;
class CourtBar;
class DateNavBar;
class ListFilters;
class LiveTicker;
class MatchListView;
class NotificationBanner;
class PopupHeader;
class SidePanels;
class TournamentBar;

// The application's one window: a frameless, always-on-top tool window with
// a shadow, a header, the filter bars, and either the match list or one side
// panel. It collapses to a one-line bar, docks to a screen edge on request
// and hides to the tray.
class PopupWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PopupWindow)

public:
    PopupWindow(MatchController &controller, WatchlistStore *watchlist, PlayerCache *player_cache,
                NotificationHistory *notification_history, SettingsStore *settings,
                const QString &initial_theme = QStringLiteral("dark"), QWidget *parent = nullptr);
    ~PopupWindow() override;

    MatchController &controller() const { return _controller; }

    void on_notification(const NotificationEvent &event);
    // An event that arrives while notifications are muted: the bell counts
    // it, no banner shows it.
    void count_unread_notification();
    // A line that sums up notifications (the end of a mute): a banner as an
    // event's would be, no count on the bell.
    void show_summary(const QString &text);
    void update_notification_badge(int count);

    // Placement, collapse and hiding.
    void show_near(const QRect &tray_geometry);
    void show_at_startup();
    void hide_popup();
    bool is_collapsed() const { return _is_collapsed; }
    // True while the window was hidden by its own deactivation less than
    // window_ms ago: a click on the tray icon first deactivates the popup,
    // and the toggle that follows must not show it again.
    bool hidden_by_deactivation_within(int window_ms) const;

    void set_auto_hide_mode(const QString &mode);

    // The panel host: shows one side panel in place of the match list
    // (nullptr for the list).
    void _show_panel(QWidget *panel);
    QWidget *active_panel() const { return _active_panel; }

signals:
    // Once, a turn of the event loop after the window's first frame: what
    // start-up leaves for later runs then.
    void first_frame_shown();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // The header and the live ticker: what the collapsed bar shows.
    void _build_ui();
    // The rest, which only the expanded window shows: the filter bars, the
    // banner, the list, the error line and the side panels. The collapsed
    // bar at start-up is shown without them; they are built right after its
    // first frame, or when something needs them before that.
    void _build_expanded_parts();
    void _need_expanded_parts();
    bool _history_panel_open() const;
    void _update_history_btn();
    void _set_history_badge(int count);
    // Expanded with in-app notifications on: new banners open (the banner
    // then exists).
    bool _shows_banners();
    void _apply_theme_ui(const QString &theme);
    void _toggle_theme();
    void _toggle_watchlist_panel();
    void _toggle_settings_panel();
    void _toggle_history_panel();

    // Match list and filters.
    void _on_data(const MatchList &matches);
    void _on_loading(bool loading);
    void _on_error(const QString &msg);
    void _go_to_today();
    void _on_tab_change(std::optional<MatchCategory> category);
    void _on_tournament_change(const std::optional<QString> &tournament);
    void _on_court_change(const std::optional<QString> &court);
    void _on_date_changing(const QDate &date);
    void _on_date_followed_today(const QDate &today);
    // Keeps the cards whose match and look are the same in the new list,
    // unless keep_cards is false (the list shown again after being hidden
    // is built afresh).
    void _rebuild_cards(const MatchList &matches, bool keep_cards = true);
    // The cards of a list that arrives while the window is hidden are built
    // when it shows again.
    void _rebuild_cards_when_seen();
    // What the list shows for the selected day: its cards or the empty
    // day's text once an answer came, else the loading placeholder while
    // the day is fetched, else nothing.
    void _show_day_list();
    void _show_loading_placeholder();

    // Placement and collapse.
    void _toggle_collapse();
    void _collapse();
    void _expand();
    void _update_collapsed_height();
    int _collapsed_window_height() const;
    // A screen came, went or changed its size: the window is brought back
    // onto the screen it is on now (a turn later, once for many changes),
    // and the expanded height fits that screen.
    void _watch_screen(QScreen *screen);
    void _keep_on_screen();
    // The header buttons and the bars that only the expanded window shows.
    void _show_expanded_parts(bool visible);

    MatchController &_controller;
    WatchlistStore *_watchlist = nullptr;
    PlayerCache *_player_cache = nullptr;
    NotificationHistory *_notification_history = nullptr;
    SettingsStore *_settings = nullptr;

    MatchList _matches;
    bool _is_collapsed = false;
    int _expanded_height = popup_geometry::MAX_HEIGHT;
    QString _theme;
    QWidget *_active_panel = nullptr;
    int _history_badge_count = 0;
    bool _history_opened_from_collapsed = false;
    std::optional<QPoint> _drag_pos;
    std::optional<QPoint> _collapsed_pos;
    AutoHideDock *_auto_hide = nullptr;

    // The expanded parts are to be built on the next turn of the event loop.
    bool m_expanded_parts_due = false;
    bool m_first_frame_shown = false;
    // The error line's text still applies (no data arrived since).
    bool m_error_active = false;
    // A fetch runs, and whether an answer came for the day selected.
    bool m_loading = false;
    bool m_day_answered = false;
    // Hidden after being shown, and whether the cards wait for the last list.
    bool m_out_of_sight = false;
    bool m_cards_stale = false;
    QElapsedTimer m_deactivation_hide;
    QTimer *m_screen_check = nullptr;

    QVBoxLayout *m_root = nullptr;
    // The title, the live dot, the loading mark and the buttons.
    PopupHeader *_header = nullptr;
    LiveTicker *_live_ticker = nullptr;
    CategoryTabBar *_tabs = nullptr;
    TournamentBar *_tournament_bar = nullptr;
    DateNavBar *_date_nav = nullptr;
    CourtBar *_court_bar = nullptr;
    // What the list is filtered by, kept in step with the bars above.
    ListFilters *_filters = nullptr;
    NotificationBanner *_banner = nullptr;
    // The watchlist, history and settings panels.
    SidePanels *_panels = nullptr;
    // The match list, in its scroll area.
    MatchListView *_scroll = nullptr;
    QLabel *_error_label = nullptr;
};
