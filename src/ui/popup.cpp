/*
 * Runs the popup window in its two shapes, a one-line bar and the full window, and passes the
 * controller's signals on to the parts on display. The header and the ticker are built at once and
 * the rest on demand, so while _scroll is null the other late parts must not be used. A list that
 * arrives while the window is collapsed or hidden is kept in _matches and drawn on expanding or
 * showing. The expanded height and the bar's position are likewise remembered, so that each shape
 * can be restored after the other.
 */
#include "ui/popup.h"

#include "core/controller.h"
#include "core/notifier.h"
#include "core/settings.h"
#include "ui/auto_hide.h"
#include "ui/court_bar.h"
#include "ui/date_nav.h"
#include "ui/list_filters.h"
#include "ui/live_ticker.h"
#include "ui/match_list.h"
#include "ui/notification_banner.h"
#include "ui/notification_history_panel.h"
#include "ui/popup_frame.h"
#include "ui/popup_header.h"
#include "ui/settings_panel.h"
#include "ui/side_panels.h"
#include "ui/styles.h"
#include "ui/tabs.h"
#include "ui/tournament_bar.h"
#include "ui/watchlist_panel.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

using namespace popup_geometry;

namespace {

// Counts the message alone: with the six characters of "Erro: " in front, the label holds at most
// 66.
constexpr int ERROR_MAX_CHARS = 60;

} // namespace

// ---------------------------------------------------------------------------
// PopupWindow: construction

PopupWindow::PopupWindow(MatchController &controller, WatchlistStore *watchlist, PlayerCache *player_cache,
                         NotificationHistory *notification_history, SettingsStore *settings,
                         const QString &initial_theme, QWidget *parent)
    : QWidget(parent)
    , _controller(controller)
    , _watchlist(watchlist)
    , _player_cache(player_cache)
    , _notification_history(notification_history)
    , _settings(settings)
    , _theme(initial_theme)
{
    setObjectName(QStringLiteral("PopupWindow"));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedWidth(WINDOW_WIDTH);

    _build_ui();
    // The dock is handed the header and the ticker, so _build_ui() must have run. The list does
    // not exist yet; _build_expanded_parts() passes it on later with set_list().
    _auto_hide = new AutoHideDock(*this, settings ? settings->auto_hide_mode() : QStringLiteral("off"),
                                  {_header, _live_ticker, nullptr});
    new FrameCorners(*this, [this] { return _auto_hide->docked_edge(); });
    _apply_theme_ui(_theme);

    connect(&_controller, &MatchController::data_updated, this, &PopupWindow::_on_data);
    connect(&_controller, &MatchController::loading_state, this, &PopupWindow::_on_loading);
    connect(&_controller, &MatchController::error_occurred, this, &PopupWindow::_on_error);
    connect(&_controller, &MatchController::date_followed_today, this, &PopupWindow::_on_date_followed_today);

    m_screen_check = new QTimer(this);
    m_screen_check->setSingleShot(true);
    // Starting a running timer restarts it, so three screen signals in one turn still lead to a
    // single _keep_on_screen().
    m_screen_check->setInterval(0);
    connect(m_screen_check, &QTimer::timeout, this, &PopupWindow::_keep_on_screen);
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (QScreen *screen : screens)
        _watch_screen(screen);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen *screen) {
        _watch_screen(screen);
        m_screen_check->start();
    });
    // QTimer::start has several overloads; qOverload<>() picks the one without arguments, and the
    // screen that the signal carries is dropped.
    connect(qGuiApp, &QGuiApplication::screenRemoved, m_screen_check, qOverload<>(&QTimer::start));
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, m_screen_check, qOverload<>(&QTimer::start));
}

PopupWindow::~PopupWindow() = default;

void PopupWindow::_build_ui()
{
    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(SHADOW, SHADOW, SHADOW, SHADOW);
    m_root->setSpacing(0);

    _header = new PopupHeader(_watchlist != nullptr, this);
    const PopupHeader::Buttons &buttons = _header->buttons();
    connect(buttons.today, &QPushButton::clicked, this, &PopupWindow::_go_to_today);
    // Without a watchlist store the header is built without this button, and the pointer is then
    // null.
    if (buttons.watchlist)
        connect(buttons.watchlist, &QPushButton::clicked, this, &PopupWindow::_toggle_watchlist_panel);
    connect(buttons.history, &QPushButton::clicked, this, &PopupWindow::_toggle_history_panel);
    connect(buttons.settings, &QPushButton::clicked, this, &PopupWindow::_toggle_settings_panel);
    connect(buttons.theme, &QPushButton::clicked, this, &PopupWindow::_toggle_theme);
    connect(buttons.minimize, &QPushButton::clicked, this, &PopupWindow::_toggle_collapse);
    connect(buttons.tray, &QPushButton::clicked, this, &PopupWindow::hide_popup);
    m_root->addWidget(_header);

    _live_ticker = new LiveTicker(this);
    connect(_live_ticker, &LiveTicker::height_changed, this, &PopupWindow::_update_collapsed_height);
    m_root->addWidget(_live_ticker);
}

// _scroll doubles as the mark that the parts exist, so any method that touches a late part can
// call this first at little cost. The mark is set only partway through the build: nothing that
// runs before that point may lead back here, or a second set of parts would be built.
void PopupWindow::_need_expanded_parts()
{
    if (!_scroll)
        _build_expanded_parts();
}

void PopupWindow::_build_expanded_parts()
{
    _tabs = new CategoryTabBar(this);
    connect(_tabs, &CategoryTabBar::tab_changed, this, &PopupWindow::_on_tab_change);
    m_root->addWidget(_tabs);

    _tournament_bar = new TournamentBar(this);
    connect(_tournament_bar, &TournamentBar::tournament_changed, this, &PopupWindow::_on_tournament_change);
    m_root->addWidget(_tournament_bar);

    _date_nav = new DateNavBar(_controller.selected_date(), this);
    // Qt calls slots in the order of their connection, so the old day's matches are cleared before
    // set_date() runs. The other way round, an answer delivered from within set_date() would be
    // wiped at once and the day would count as unanswered.
    connect(_date_nav, &DateNavBar::date_selected, this, &PopupWindow::_on_date_changing);
    connect(_date_nav, &DateNavBar::date_selected, &_controller, &MatchController::set_date);
    m_root->addWidget(_date_nav);

    // The court bar lives in the match list, under the first group header.
    _court_bar = new CourtBar(this);
    connect(_court_bar, &CourtBar::court_changed, this, &PopupWindow::_on_court_change);

    _banner = new NotificationBanner(this);
    m_root->addWidget(_banner);

    // The list and the side panels that take its place share one host, so
    // a panel sliding in or out is cut off at the content's edge instead of
    // painting over the shadow.
    auto *panel_host = new QWidget(this);
    panel_host->setObjectName(QStringLiteral("PanelHost"));
    auto *panel_column = new QVBoxLayout(panel_host);
    panel_column->setContentsMargins(0, 0, 0, 0);
    panel_column->setSpacing(0);
    m_root->addWidget(panel_host);
    // Always shown: what it holds shows and hides.
    panel_host->show();
    _scroll = new MatchListView(_controller.flag_cache(), _watchlist, *_court_bar, panel_host);
    panel_column->addWidget(_scroll);
    // The filters are handed the bars and the today button by dereferencing their pointers, so
    // these must all have been created above.
    _filters = new ListFilters(_controller, {*_tournament_bar, *_court_bar, *_date_nav, *_header->buttons().today},
                               this);
    connect(_filters, &ListFilters::court_bar_updated, _scroll, &MatchListView::court_bar_updated);

    _error_label = new QLabel(QString(), this);
    _error_label->setObjectName(QStringLiteral("ErrorLabel"));
    // A QLabel guesses the format by default; plain text keeps a message that contains tags from
    // being rendered as markup.
    _error_label->setTextFormat(Qt::PlainText);
    _error_label->setContentsMargins(14, 4, 14, 4);
    _error_label->hide();
    m_root->addWidget(_error_label);

    // The side panels, in the host's column just above the list.
    _panels = new SidePanels(*panel_column, *_scroll, {_watchlist, _player_cache, _notification_history, _settings},
                             _controller.flag_cache());
    connect(_panels, &SidePanels::closed, this, [this] { _show_panel(nullptr); });
    connect(_panels, &SidePanels::unread_changed, this, &PopupWindow::_set_history_badge);
    connect(_panels, &SidePanels::auto_hide_mode_changed, this, &PopupWindow::set_auto_hide_mode);

    _auto_hide->set_list(_scroll);
    // Built for a collapsed window: as the collapse leaves them.
    if (_is_collapsed) {
        // _show_expanded_parts() does not touch the list, so the list is hidden separately.
        // _expand() brings it back through _show_panel(nullptr).
        _scroll->hide();
        _show_expanded_parts(false);
    }
}

// ---------------------------------------------------------------------------
// Panel host

void PopupWindow::_show_panel(QWidget *panel)
{
    _need_expanded_parts();
    QWidget *previous = _active_panel;
    // Recorded before the bell is updated, because _update_history_btn() works out from
    // _active_panel whether the history is open. The panel it replaces is kept aside, as
    // SidePanels::show() takes both.
    _active_panel = panel;
    _panels->show(panel, previous);
    _header->show_open_panel(_panels->is(panel, SidePanels::Panel::Watchlist),
                             _panels->is(panel, SidePanels::Panel::Settings));
    _update_history_btn();
}

// ---------------------------------------------------------------------------
// Bell, theme, panel toggles

void PopupWindow::_update_history_btn()
{
    _header->show_bell(_history_panel_open(), _history_badge_count);
}

bool PopupWindow::_history_panel_open() const
{
    // Before the expanded parts are built there is no _panels, and the answer is false; the bell
    // can therefore be updated at any time.
    return _panels && _panels->is(_active_panel, SidePanels::Panel::History);
}

void PopupWindow::_set_history_badge(int count)
{
    _history_badge_count = count;
    _update_history_btn();
}

void PopupWindow::update_notification_badge(int count)
{
    _set_history_badge(count);
}

// The shape and the setting are tested before anything is built, so an event that reaches the
// collapsed bar does not force the expanded parts into being. Without a settings store banners
// count as on. Callers may touch _banner only after a true result.
bool PopupWindow::_shows_banners()
{
    if (_is_collapsed || (_settings && !_settings->notify_in_app()))
        return false;
    _need_expanded_parts();
    return true;
}

void PopupWindow::on_notification(const NotificationEvent &event)
{
    if (_shows_banners())
        _banner->enqueue(event);
    count_unread_notification();
}

void PopupWindow::count_unread_notification()
{
    // The count grows even while the history panel is open; only the redraw of the bell waits. If
    // the count stands at 0 and two events arrive meanwhile, closing the panel runs
    // _update_history_btn() and the bell gets 2.
    ++_history_badge_count;
    if (!_history_panel_open())
        _update_history_btn();
}

void PopupWindow::show_summary(const QString &text)
{
    if (_shows_banners())
        _banner->enqueue_line(QStringLiteral("bell"), text);
}

void PopupWindow::_apply_theme_ui(const QString &theme)
{
    _header->show_theme(theme);
}

void PopupWindow::_toggle_theme()
{
    // Any name other than "dark" turns into "dark", so an unknown initial theme is left behind at
    // the first toggle.
    _theme = _theme == QLatin1String("dark") ? QStringLiteral("light") : QStringLiteral("dark");
    apply_theme(*qApp, _theme);
    _apply_theme_ui(_theme);
    // paintEvent() picks the background from _theme, so the window asks for its own repaint and
    // does not count on the style change to cause one.
    update();
    if (_settings)
        _settings->set(QStringLiteral("theme"), _theme.toStdString());
}

void PopupWindow::_toggle_watchlist_panel()
{
    _need_expanded_parts();
    WatchlistPanel *panel = _panels->watchlist_panel();
    if (!panel)
        return;
    // Done before the panel is shown, so that it opens with the matches now held; it also runs
    // when the click closes the panel.
    panel->update_players(_matches);
    _show_panel(_active_panel == panel ? nullptr : panel);
}

void PopupWindow::_toggle_settings_panel()
{
    _need_expanded_parts();
    SettingsPanel *panel = _panels->settings_panel();
    _show_panel(_active_panel == panel ? nullptr : panel);
}

// A second press on the bell undoes the first: a bar that was expanded for the history becomes a
// bar again, while a window that was already expanded goes back to the match list.
void PopupWindow::_toggle_history_panel()
{
    _need_expanded_parts();
    if (_history_panel_open()) {
        if (_history_opened_from_collapsed) {
            _collapse();
            _auto_hide->sync_after_collapse();
        } else {
            _show_panel(nullptr);
        }
        _history_opened_from_collapsed = false;
        return;
    }
    // Must be noted before _expand(), which clears _is_collapsed; read afterwards it would be
    // false each time, and closing the history would no longer return to the bar.
    _history_opened_from_collapsed = _is_collapsed;
    if (_is_collapsed)
        _expand();
    NotificationHistoryPanel *panel = _panels->history_panel();
    panel->refresh();
    panel->mark_all_read();
    _show_panel(panel);
}

// ---------------------------------------------------------------------------
// Painting

void PopupWindow::paintEvent(QPaintEvent *event)
{
    const QColor background(_theme == QLatin1String("light") ? QStringLiteral("#F0F4F8")
                                                              : QStringLiteral("#1A1A2E"));
    paint_popup_frame(*this, event->region(), background);
    // The rest of the window is built once the first frame is out.
    if (!_scroll && !m_expanded_parts_due) {
        // A zero timer fires after this paint has returned, so no widgets are created in the
        // middle of painting. The flag keeps further paints from queueing the build again, and if
        // another caller has built the parts by then, _need_expanded_parts() does nothing.
        m_expanded_parts_due = true;
        QTimer::singleShot(0, this, &PopupWindow::_need_expanded_parts);
    }
    if (!m_first_frame_shown) {
        m_first_frame_shown = true;
        QTimer::singleShot(0, this, &PopupWindow::first_frame_shown);
    }
}

// ---------------------------------------------------------------------------
// The day's data, the filters and the loading states

void PopupWindow::_on_data(const MatchList &matches)
{
    _need_expanded_parts();
    _matches = matches;
    // An empty list is an answer as well: from here on _show_day_list() may present the day as
    // empty and not as loading.
    m_day_answered = true;
    // A successful fetch ends whatever error was shown.
    m_error_active = false;
    if (!_is_collapsed) {
        _rebuild_cards_when_seen();
        _error_label->hide();
    }

    MatchList live;
    // Taken from the whole list, before any filter, so the ticker and the live mark do not depend
    // on the tab, tournament or court chosen.
    for (const Match &match : matches) {
        if (match.status == MatchStatus::LIVE)
            live.append(match);
    }
    _live_ticker->set_matches(live);
    _header->show_live(!live.isEmpty());

    _panels->players_seen(matches);

    // A bar that lost its selection on this list shows "all": the list
    // follows it.
    if (_filters->take_in(matches, _is_collapsed) && !_is_collapsed)
        _rebuild_cards_when_seen();
}

// Several lists that arrive while the window is hidden cost one rebuild: each replaces _matches,
// the flag stays set, and showEvent() draws the last. m_out_of_sight starts out false, so before
// the first show the cards are built directly.
void PopupWindow::_rebuild_cards_when_seen()
{
    if (m_out_of_sight)
        m_cards_stale = true;
    else
        _rebuild_cards(_matches);
}

void PopupWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_out_of_sight = false;
    // A bar shows no cards, so the flag stays set for it; _expand() draws the list later through
    // _show_day_list().
    if (m_cards_stale && !_is_collapsed)
        _rebuild_cards(_matches, false);
}

void PopupWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_out_of_sight = true;
}

void PopupWindow::_on_loading(bool loading)
{
    m_loading = loading;
    _header->show_loading(loading);
    // With matches on hand a refresh leaves the cards in place and only the header shows that
    // something loads. The placeholder is for a list that has nothing to show yet.
    if (loading && !_is_collapsed && _matches.isEmpty())
        _show_loading_placeholder();
}

void PopupWindow::_on_error(const QString &msg)
{
    _need_expanded_parts();
    _error_label->setText(QStringLiteral("Erro: ") + msg.left(ERROR_MAX_CHARS));
    // Also set for a collapsed window, since _expand() decides from this flag whether to show the
    // line.
    m_error_active = true;
    // The collapsed bar has no room for the line; expanding brings it back.
    if (!_is_collapsed) {
        _error_label->show();
        // The fetch is over: nothing is loading any more.
        if (_scroll->shows_loading_placeholder())
            _show_day_list();
    }
}

void PopupWindow::_go_to_today()
{
    _filters->go_to_today();
}

void PopupWindow::_on_tab_change(std::optional<MatchCategory> category)
{
    // The filter must be stored first: _show_day_list() ends in _rebuild_cards(), which reads it
    // back with _filters->current().
    _filters->set_category(category);
    _show_day_list();
}

void PopupWindow::_on_court_change(const std::optional<QString> &court)
{
    _filters->set_court(court);
    _show_day_list();
}

void PopupWindow::_on_tournament_change(const std::optional<QString> &tournament)
{
    // When the tournament's days leave out the day shown, the date moves
    // and the new day's data rebuilds the list.
    const bool navigated = _filters->choose_tournament(tournament, _matches, _is_collapsed);
    if (!navigated)
        _show_day_list();
}

// The new date itself is not needed, only the fact that the matches held belong to another day.
// Clearing them together with m_day_answered keeps a tab change during the fetch from showing the
// old day's cards, or an empty day, under the new date.
void PopupWindow::_on_date_changing(const QDate &)
{
    _matches.clear();
    m_day_answered = false;
    _show_loading_placeholder();
}

void PopupWindow::_on_date_followed_today(const QDate &today)
{
    // As if today had been picked in the date bar; the controller already
    // fetches it.
    _on_date_changing(today);
    _date_nav->show_selected(today);
}

void PopupWindow::_rebuild_cards(const MatchList &matches, bool keep_cards)
{
    _need_expanded_parts();
    // Any rebuild also serves one that was waiting, so the next showEvent() does not build the
    // same cards again.
    m_cards_stale = false;
    _scroll->show_matches(matches, _filters->current(), keep_cards);
}

void PopupWindow::_show_day_list()
{
    // Empty means that an answer said so: before the day's first answer
    // the list says it is loading while the fetch runs, and nothing once it
    // failed (the error line says why).
    if (m_day_answered)
        _rebuild_cards(_matches);
    else if (m_loading)
        _show_loading_placeholder();
    else
        _scroll->show_blank();
}

void PopupWindow::_show_loading_placeholder()
{
    _need_expanded_parts();
    // The placeholder stands for the list to come, not for one that waits.
    m_cards_stale = false;
    _scroll->show_loading_placeholder();
}

// ---------------------------------------------------------------------------
// Placement and collapse

void PopupWindow::show_near(const QRect &tray_geometry)
{
    _need_expanded_parts();
    const QList<ScreenArea> screens = current_screens();
    // An empty tray rectangle (as the D-Bus tray reports) says nothing
    // about the screen: use the primary one.
    const QRect area = tray_geometry.isEmpty() ? primary_area(screens)
                                               : available_area_for(screens, tray_geometry.center());
    _expanded_height = near_content_height(area);
    if (_is_collapsed)
        _expand();
    // For a window that was already expanded this is what applies the new height. It has to come
    // before the move, because near_position() works from size().
    setFixedHeight(_expanded_height + 2 * SHADOW);
    move(near_position(area, size()));
    show();
    _controller.set_active(true);
}

void PopupWindow::show_at_startup()
{
    const QRect area = primary_area(current_screens());
    _collapse();
    // Set after _collapse(), which overwrites _expanded_height with the window's present height;
    // before the first show that is not a height worth returning to.
    _expanded_height = startup_expanded_height(area);
    move(startup_position(area, width()));
    // With auto-hide off, _collapse() has noted the position from before the move above if it had
    // none, so the start-up position replaces it here.
    if (_auto_hide->is_on())
        _auto_hide->rest();
    else
        _collapsed_pos = pos();
    show();
    _controller.set_active(true);
}

void PopupWindow::hide_popup()
{
    hide();
}

// The timer is invalid until event() has hidden the window once, and the result is then false. The
// limit is exclusive: for a window_ms of 300, a hide 120 ms ago gives true and one exactly 300 ms
// ago gives false.
bool PopupWindow::hidden_by_deactivation_within(int window_ms) const
{
    return !isVisible() && m_deactivation_hide.isValid() && m_deactivation_hide.elapsed() < window_ms;
}

void PopupWindow::_toggle_collapse()
{
    if (_is_collapsed) {
        _expand();
    } else {
        _collapse();
        _auto_hide->sync_after_collapse();
    }
}

// Asks the ticker whether it has matches, not whether it is visible, so the result also holds
// while the window is expanded and the ticker hidden. With a header of 36, a ticker of 24 and a
// SHADOW of 8, say, the bar is 76 high, or 52 without live matches.
int PopupWindow::_collapsed_window_height() const
{
    return _header->height() + (_live_ticker->has_matches() ? _live_ticker->height() : 0) + 2 * SHADOW;
}

void PopupWindow::_collapse()
{
    // Read before setFixedHeight() below shrinks the window, or the expanded height would be lost.
    // It is kept without the shadow, which _expand() adds again. Collapsing a window that is
    // already a bar would store the bar's height, so callers collapse an expanded one or, as
    // show_at_startup() does, set the height afterwards.
    _expanded_height = height() - 2 * SHADOW;
    _show_expanded_parts(false);

    _active_panel = nullptr;
    _history_opened_from_collapsed = false;
    // At start-up these parts are not built yet. The error line is hidden here and not in
    // _show_expanded_parts(), because expanding does not always bring it back: that depends on
    // m_error_active.
    if (_scroll) {
        _panels->hide_all();
        _tournament_bar->hide();
        _error_label->hide();
    }

    _header->show_open_panel(false, false);
    _update_history_btn();

    _live_ticker->setVisible(_live_ticker->has_matches());
    _is_collapsed = true;

    setFixedHeight(_collapsed_window_height());

    // The first collapse leaves the bar where the window stands and notes the spot. Later ones
    // return to it, wherever the expanded window has been dragged since. With auto-hide on the
    // position is left to the dock.
    if (!_auto_hide->is_on()) {
        if (_collapsed_pos)
            move(*_collapsed_pos);
        else
            _collapsed_pos = pos();
    }
}

void PopupWindow::_show_expanded_parts(bool visible)
{
    _header->show_expanded(visible);
    if (!_scroll)
        return;
    _tabs->setVisible(visible);
    _date_nav->setVisible(visible);
    _banner->setVisible(visible);
}

void PopupWindow::_expand()
{
    // Built while _is_collapsed still holds, so that new parts start out hidden and the steps
    // below show them just like parts built earlier.
    _need_expanded_parts();
    // Cleared before the ticker and the bars change: while it is set, a height_changed signal
    // makes _update_collapsed_height() give the window the bar's height.
    _is_collapsed = false;
    _auto_hide->expanded();
    _show_expanded_parts(true);
    _live_ticker->hide();

    _show_panel(nullptr);
    const QDate shown_day = _controller.selected_date();
    _filters->update_bars(_matches, false);
    // A dropped tournament filter may have moved the date: the loading
    // placeholder then stays until the new day's data.
    if (_controller.selected_date() == shown_day)
        _show_day_list();
    _error_label->setVisible(m_error_active);

    // The height remembered on a taller screen shrinks to fit this one.
    const QRect area = available_area_for(current_screens(), geometry().center());
    _expanded_height = fit_content_height(area, _expanded_height);
    const int window_height = _expanded_height + 2 * SHADOW;
    setFixedHeight(window_height);
    move(expand_position(area, pos(), window_height));
}

void PopupWindow::_watch_screen(QScreen *screen)
{
    connect(screen, &QScreen::geometryChanged, m_screen_check, qOverload<>(&QTimer::start));
    connect(screen, &QScreen::availableGeometryChanged, m_screen_check, qOverload<>(&QTimer::start));
}

void PopupWindow::_keep_on_screen()
{
    // A hidden window is placed by show_near() when it is next shown there, and during a drag
    // mouseMoveEvent() already holds it on the screen under the cursor.
    if (!isVisible() || _drag_pos)
        return;
    const QRect area = available_area_for(current_screens(), geometry().center());
    if (!_is_collapsed && height() > area.height()) {
        // The whole window fits, its shadow too.
        _expanded_height = fit_content_height(area, height() - 2 * SHADOW);
        setFixedHeight(_expanded_height + 2 * SHADOW);
    }
    // geometry() is read after the resize above, so the position is worked out for the height the
    // window now has.
    move(keep_content_in(area, geometry()));
    if (_is_collapsed) {
        // A docked bar goes back to its edge of this screen.
        if (_auto_hide->is_on())
            _auto_hide->sync_after_collapse();
        else
            _collapsed_pos = pos();
    } else if (_collapsed_pos) {
        // The remembered spot of the bar is corrected as well, or the next _collapse() could move
        // it to a screen that is gone. The rectangle takes the bar's height, because the window
        // itself has the expanded one at this point.
        _collapsed_pos = keep_content_in(area, QRect(*_collapsed_pos, QSize(width(), _collapsed_window_height())));
    }
}

void PopupWindow::_update_collapsed_height()
{
    // While expanded, the height belongs to the list and the ticker stays hidden; _collapse()
    // works out both afresh.
    if (!_is_collapsed)
        return;
    _live_ticker->setVisible(_live_ticker->has_matches());
    setFixedHeight(_collapsed_window_height());
    _auto_hide->sync_after_collapse();
}

// ---------------------------------------------------------------------------
// Dragging and deactivation

void PopupWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && event->position().y() <= _header->geometry().bottom()) {
        // Holds the cursor's offset from the window's corner: a press at (500, 300) on a window at
        // (420, 280) gives (80, 20), which each move subtracts again, so the window does not jump.
        // While it is set, the window neither hides on deactivation nor is moved by
        // _keep_on_screen().
        _drag_pos = event->globalPosition().toPoint() - frameGeometry().topLeft();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void PopupWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (_drag_pos && (event->buttons() & Qt::LeftButton)) {
        const QPoint cursor = event->globalPosition().toPoint();
        QPoint target = cursor - *_drag_pos;
        // The limits are those of the screen under the cursor, not the window's own, so the window
        // can be dragged across to another screen. Where no screen lies under the cursor,
        // screenAt() returns null and the target is used as it is.
        if (QScreen *screen = QGuiApplication::screenAt(cursor))
            target = clamp_into(screen->availableGeometry(), target, size());
        move(target);
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void PopupWindow::mouseReleaseEvent(QMouseEvent *event)
{
    // Tested before the reset below, since _drag_pos is what tells that a drag is ending. Only a
    // free bar's position is remembered; dragging the expanded window leaves the bar's spot alone.
    if (_drag_pos && _is_collapsed && !_auto_hide->is_on())
        _collapsed_pos = pos();
    _drag_pos.reset();
    QWidget::mouseReleaseEvent(event);
}

// The order of the tests matters: a drag ends them before the dock is asked, because
// retract_on_deactivation() may act on the bar and not just answer. The event goes on to QWidget
// in every case.
bool PopupWindow::event(QEvent *event)
{
    // Qt delivers the window's loss of activation as WindowDeactivate to
    // event(); changeEvent only sees the ActivationChange that follows.
    // A collapsed bar in view retracts instead.
    if (event->type() == QEvent::WindowDeactivate && !_drag_pos && !_auto_hide->retract_on_deactivation()
        && isVisible()) {
        hide_popup();
        // Started on this path alone, so hiding with the header's tray button does not count as a
        // recent deactivation.
        m_deactivation_hide.start();
    }
    return QWidget::event(event);
}

// ---------------------------------------------------------------------------
// Auto-hide docking

void PopupWindow::set_auto_hide_mode(const QString &mode)
{
    _auto_hide->set_mode(mode);
}

void PopupWindow::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    // Passed on in both shapes, without a test of _is_collapsed: what the pointer means for the
    // window is left to the dock.
    _auto_hide->pointer_entered();
}

void PopupWindow::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    _auto_hide->pointer_left();
}
