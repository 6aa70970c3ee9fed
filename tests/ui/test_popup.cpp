/*
 * Tests the popup window from outside: they click its buttons, send it mouse, enter and
 * deactivation events, emit the controller's signals by hand, and then read widgets, geometry and
 * pixels back. A test fills the stores and the client's days first, builds its window with
 * make_window() and then shows it. Match lists reach the window by two roads: one emitted by hand
 * is handled before the emit returns, while showing the window also starts a fetch that
 * FixedClient answers later, through the event loop. Since the match list builds cards in turns
 * and deletes replaced ones late, the helpers that read it finish that work first. One-shot
 * animations are mostly pushed to their end by finish_animations() instead of being waited for.
 */
#include "ui/popup.h"

#include "api/espn.h"
#include "core/controller.h"
#include "core/notification_history.h"
#include "core/notifier.h"
#include "core/settings.h"
#include "core/watchlist.h"
#include "local_server.h"
#include "popup_world.h"
#include "temp_home.h"
#include "ui/animated_widgets.h"
#include "ui/category_colors.h"
#include "ui/court_bar.h"
#include "ui/date_nav.h"
#include "ui/icons.h"
#include "ui/match_card.h"
#include "ui/match_list.h"
#include "ui/tabs.h"
#include "ui/tournament_bar.h"
#include "ui/notification_banner.h"
#include "ui/live_ticker.h"
#include "ui/notification_history_panel.h"
#include "ui/settings_panel.h"
#include "ui/watchlist_panel.h"
#include "ui/styles.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSequentialAnimationGroup>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <QMutex>
#include <QTimer>

#include <memory>

using namespace popup_geometry;

namespace {

// Answers each day with the list given for it (empty for other days). Most
// tests drive the window through the controller's signals instead.
class FixedClient final : public TennisAPIClient
{
public:
    // Overwrites what the day held before, so a day can be given a new list while a window is
    // open; the next fetch of that day then answers with it.
    void set_day(const QDate &date, const MatchList &matches)
    {
        // The lock lets a test change a day on its own thread while a fetch reads the map on
        // another.
        QMutexLocker lock(&m_mutex);
        m_days.insert(date, matches);
    }
    // value() hands back a copy made under the lock, so the caller's list stays whole even if
    // set_day() replaces the day right after. An unknown day gives a default-made list and, unlike
    // operator[], adds no entry to the map.
    MatchList get_matches(const QDate &date) override
    {
        QMutexLocker lock(&m_mutex);
        return m_days.value(date);
    }
    // Empty on purpose for these tests: the tournaments they look at are the ones carried by the
    // matches, from which the chips, group headers and date windows follow.
    QList<Tournament> get_tournaments(const QDate &) override { return {}; }
    bool health_check() override { return true; }

private:
    // Guards m_days; both accessors take it for their whole body.
    QMutex m_mutex;
    QMap<QDate, MatchList> m_days;
};

// The parts of a match that decide where the list puts it: group, stripe and tab, court, and the
// tournament's first and last day. It is an aggregate, so a test can write list_match({1, A}) and
// leave the rest out: men's singles, no court, null dates.
struct Draft {
    std::int64_t id;
    QString tournament;
    MatchCategory category = MatchCategory::MENS_SINGLES;
    QString court = {};
    QDate start = {};
    QDate end = {};
};

// Makes a scheduled match out of a draft. The player names follow from the id, so {1, A} plays
// "Home 1" against "Away 1", and a test can name a player without looking the match up.
Match list_match(const Draft &draft)
{
    Match match;
    match.id = draft.id;
    match.status = MatchStatus::SCHEDULED;
    match.tournament.name = draft.tournament;
    match.category = draft.category;
    // An empty draft court leaves the match's court as Match itself starts it, instead of setting
    // a court with an empty name.
    if (!draft.court.isEmpty())
        match.court = draft.court;
    // A null QDate formats as an empty string, so a draft without dates gives a tournament with no
    // known window. The date bar then falls back to the days from a week before today to two weeks
    // after, as tournament_windows_widen() expects.
    match.tournament.start_date = draft.start.toString(Qt::ISODate);
    match.tournament.end_date = draft.end.toString(Qt::ISODate);
    match.home_player.name = QStringLiteral("Home %1").arg(draft.id);
    match.away_player.name = QStringLiteral("Away %1").arg(draft.id);
    return match;
}

// Null while the window has not built its list yet. A window started as the collapsed bar makes
// the list only after the bar's first frame, so such a test expands the window or lets the event
// loop run before it uses the helpers below.
MatchListView *match_list(QWidget *window)
{
    return window->findChild<MatchListView *>();
}

// The list as it stands once the cards out of sight are built and the
// cards taken out deleted.
QLayout *finished_list(QWidget *window)
{
    // The pointer is used unchecked, so the list must exist by now. The returned layout belongs to
    // the list, and finishing the card work here means that its item count and order are final for
    // the match list given last.
    MatchListView *list = match_list(window);
    list->complete_card_work();
    return list->widget()->layout();
}

// What the match list holds, top to bottom.
QStringList list_items(QWidget *window)
{
    // Turns the layout into one short text per item, so that a test compares the whole list, order
    // included, with a single QStringList. One match of tournament A reads: group header,
    // "courts", "card 1", "stretch".
    QStringList items;
    QLayout *layout = finished_list(window);
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        // An item without a widget is a spacer or a slot kept for a card not built yet.
        // finished_list() has filled the slots, so what reads "stretch" here is the spacer at the
        // end. The branches go from the special types to the general: a label is asked for only
        // after cards, the court bar and the holder of a spinner are ruled out.
        QWidget *widget = item->widget();
        if (!widget)
            items << QStringLiteral("stretch");
        else if (auto *card = qobject_cast<MatchCard *>(widget))
            items << QStringLiteral("card %1").arg(card->match().id);
        else if (qobject_cast<CourtBar *>(widget))
            items << QStringLiteral("courts");
        else if (widget->findChild<SpinnerWidget *>())
            items << QStringLiteral("loading");
        else if (auto *label = qobject_cast<QLabel *>(widget))
            items << widget->objectName() + QStringLiteral(": ") + label->text();
        else
            items << widget->objectName();
    }
    return items;
}

// Gives the chips in use, in the order in which they were added to the window. The tests count on
// that order: in the tournament and court bars, index 0 is the chip that clears the filter and
// index 1 the first name.
QList<QPushButton *> chips(QWidget *window, const QString &object_name)
{
    QList<QPushButton *> found;
    const auto buttons = window->findChildren<QPushButton *>(object_name);
    // Chips replaced by a rebuild can still be children of the window until they are deleted, and
    // carry the property "deleting". Counting them would shift the indexes. A chip without the
    // property reads as an invalid QVariant, whose toBool() is false, and is kept.
    for (QPushButton *button : buttons) {
        if (!button->property("deleting").toBool())
            found << button;
    }
    return found;
}

// For tests that care about a match's status rather than its place in the list: category, court
// and tournament dates stay as Match starts them. The names follow the same pattern as in
// list_match().
Match make_match(std::int64_t id, MatchStatus status, const QString &tournament = QStringLiteral("Roland Garros"))
{
    Match match;
    match.id = id;
    match.status = status;
    match.tournament.name = tournament;
    match.home_player.name = QStringLiteral("Home %1").arg(id);
    match.away_player.name = QStringLiteral("Away %1").arg(id);
    return match;
}

// Two calls give events with the same content, so a test can push one to the store, hand another
// to the window, and compare the banner's text with compose_message() of a third.
NotificationEvent make_event()
{
    NotificationEvent event;
    event.event_type = QStringLiteral("game");
    event.player_name = QStringLiteral("Home 1");
    event.match = make_match(1, MatchStatus::LIVE);
    return event;
}

// Runs every running animation of the widget's subtree to its end.
void finish_animations(QObject *root)
{
    // Setting the time to the total duration makes an animation write its end value and stop, so
    // whatever hangs on its end, such as hiding a panel that slid out, runs within this call.
    // Endless loops have a loop count of -1 and no end to jump to, so they are passed over. An
    // animation object created while the loop runs is not in the list taken here.
    const auto animations = root->findChildren<QPropertyAnimation *>();
    for (QPropertyAnimation *animation : animations) {
        if (animation->state() == QAbstractAnimation::Running && animation->loopCount() != -1)
            animation->setCurrentTime(animation->totalDuration());
    }
}

// Returns the first running one it meets, endless loops included. The caller must therefore look
// in a subtree where a single animation is expected, as the panel tests do by passing the panel
// and not the window, or check the animated property as well.
QPropertyAnimation *running_animation(QWidget *widget)
{
    const auto animations = widget->findChildren<QPropertyAnimation *>();
    for (QPropertyAnimation *animation : animations) {
        if (animation->state() == QAbstractAnimation::Running)
            return animation;
    }
    return nullptr;
}

// The tooltip names the theme that a click would switch to, so it changes with each click ("Usar
// tema claro" in the dark theme, "Usar tema escuro" in the light one). The shared beginning finds
// the button in both states.
QPushButton *theme_button(QWidget *window)
{
    const auto buttons = window->findChildren<QPushButton *>();
    for (QPushButton *button : buttons) {
        if (button->toolTip().startsWith(QStringLiteral("Usar tema")))
            return button;
    }
    return nullptr;
}

// Looks for the exact tooltip, which also tells a button's state. The collapse button answers to
// "Minimizar" while the window is expanded and to "Expandir" while it is collapsed, so the lookup
// returns null when the window is not in the state the test assumed.
QPushButton *button_with_tooltip(QWidget *window, const QString &tooltip)
{
    const auto buttons = window->findChildren<QPushButton *>();
    for (QPushButton *button : buttons) {
        if (button->toolTip() == tooltip)
            return button;
    }
    return nullptr;
}

// Sends a left-button event straight to the window, handled before the call returns. buttons holds
// what is still pressed after the event: the left button for a press and a move, none for a
// release.
void send_mouse(QWidget *window, QEvent::Type type, const QPoint &global, Qt::MouseButtons buttons)
{
    // The local point is worked out from where the window stands now. During a drag each move
    // shifts the window, so the same global point has another local one in the next call.
    const QPointF local = window->mapFromGlobal(QPointF(global));
    QMouseEvent event(type, local, local, QPointF(global), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(window, &event);
}

} // namespace

// Qt Test runs init() before and cleanup() after every test function, and around every row of one
// that has a table. Windows, stores and the temporary home are therefore new for each row. What
// lives in the process stays: the application's style sheet and the environment variables carry
// over, so a test that depends on the theme's style sheet applies the theme itself.
class TestPopup final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Qt Test pairs a slot with its table by name: header_order_data() fills the rows and
    // header_order() runs once for each. The two must be renamed together.
    void header_order_data();
    void header_order();
    void width_stays_in_every_state();
    void switching_panels_slides_the_old_one_out();
    void pressing_a_panel_button_twice_returns_to_the_list();
    void panel_shown_again_while_sliding_out_stays_visible();
    void bell_badge_follows_notifications_and_the_history_panel();
    void banner_only_when_expanded_and_allowed_data();
    void banner_only_when_expanded_and_allowed();
    void history_opened_from_collapsed_window();
    void theme_toggle_saves_and_paints_data();
    void theme_toggle_saves_and_paints();
    void shadow_layers();
    void partial_repaint_matches_the_full_painting_data();
    void partial_repaint_matches_the_full_painting();
    void docked_corners_data();
    void docked_corners();
    void collapsed_height_follows_live_matches();
    void startup_places_collapsed_bar_at_top_centre();
    void tray_opens_hidden_collapsed_window_expanded_with_list();
    void expanded_window_fits_its_screen_data();
    void expanded_window_fits_its_screen();
    void dragging_collapsed_bar_is_remembered();
    void dragging_stops_at_the_screen_edge();
    void a_changed_screen_brings_the_window_back_data();
    void a_changed_screen_brings_the_window_back();
    void deactivation_hides_except_during_drag();
    void error_line_hidden_while_collapsed();
    void error_text_cut_to_sixty_characters();
    void today_button_text();
    void looping_animations_pause_while_hidden();
    void card_animations_run_only_while_the_list_is_seen();
    void animation_frame_paints_only_the_figures_data();
    void animation_frame_paints_only_the_figures();
    void ticker_balls_fade_with_their_line();

    void auto_hide_top_rest_peek_retract();
    void auto_hide_side_positions();
    void list_forms_data();
    void list_forms();
    void tournament_name_shows_as_plain_text();
    void category_stripe_only_without_category_filter();
    void court_filter_without_matches_on_that_court();
    void bar_dropping_its_selection_drops_the_filter();
    void data_while_collapsed_leaves_the_list();
    void list_while_hidden_is_built_when_shown();
    void refresh_keeps_the_cards_of_unchanged_matches();
    void cards_out_of_sight_come_in_later_turns();
    void long_list_keeps_every_item_in_its_place();
    void watchlist_change_elsewhere_shows_on_the_next_refresh();
    void filter_change_keeps_only_cards_that_fit();
    void loading_placeholder_and_mark();
    void loading_states_data();
    void loading_states();
    void tournament_windows_widen_data();
    void tournament_windows_widen();
    void choosing_a_tournament_outside_the_shown_day_moves_the_date();
    void today_button_returns_to_the_tournament_window();
    void today_button_on_another_day();
    void the_window_moves_on_with_the_calendar_data();
    void the_window_moves_on_with_the_calendar();
    void failed_fetch_keeps_the_cards_data();
    void failed_fetch_keeps_the_cards();

    // The real panels, banner and ticker in the window.
    void side_panels_are_built_when_first_opened_data();
    void side_panels_are_built_when_first_opened();
    void panels_built_late_show_what_came_before();
    void history_panel_lists_the_store_and_feeds_the_badge();
    void settings_panel_sets_the_docking_of_the_next_collapse();
    void watchlist_panel_learns_the_players_of_the_day();
    void ticker_and_banner_show_the_live_day();
    void auto_hide_new_move_replaces_the_running_one();
    void refreshes_leave_no_objects_behind();

private:
    // Builds a window on the current m_world without showing it.
    std::unique_ptr<PopupWindow> make_window(bool with_watchlist, bool with_settings = true,
                                             const QString &theme = QStringLiteral("dark"));

    // Holds the files the stores write, such as known_players.json, which one test reads back
    // through it. Declared before m_world so that, where both are destroyed as members, the world
    // goes first.
    std::unique_ptr<TempHome> m_home;
    // The controller, its client and the stores for watchlist, players, history and settings. A
    // window keeps using them for as long as it lives, so it must be gone before this is reset;
    // the tests hold their windows in local variables, which end before cleanup() runs.
    std::unique_ptr<PopupWorld<FixedClient>> m_world;
};

void TestPopup::initTestCase()
{
    // Nothing here may reach outside the machine.
    qputenv("CORVANE_365_API_BASE", "http://127.0.0.1:9");
    qputenv("CORVANE_FLAGS_BASE", "http://127.0.0.1:9");
    // failed_fetch_keeps_the_cards() points this variable at a server of its own and sets it back
    // to this value in its last statement.
    qputenv("CORVANE_ESPN_API_BASE", "http://127.0.0.1:9");
}

// The home comes first because the stores made with the world keep their files in it.
void TestPopup::init()
{
    m_home = std::make_unique<TempHome>();
    m_world = std::make_unique<PopupWorld<FixedClient>>();
}

// The reverse of init(): the stores go while the home that holds their files is still there.
void TestPopup::cleanup()
{
    m_world.reset();
    m_home.reset();
}

// A null watchlist leaves the favourites button out of the header, and a null settings store
// leaves nothing to forbid the in-app banner. Values such as auto_hide_mode belong in the store
// before this call. The theme is passed as plain text, and a value that is neither "dark" nor
// "light" is painted as dark.
std::unique_ptr<PopupWindow> TestPopup::make_window(bool with_watchlist, bool with_settings, const QString &theme)
{
    return std::make_unique<PopupWindow>(m_world->controller, with_watchlist ? &m_world->watchlist : nullptr,
                                         &m_world->players, &m_world->history,
                                         with_settings ? &m_world->settings : nullptr, theme);
}

void TestPopup::header_order_data()
{
    QTest::addColumn<bool>("with_watchlist");
    QTest::addColumn<QStringList>("right_group");

    // The expected names mix two kinds, matching how header_order() reads the row: object names
    // for the busy mark and the today button, tooltips for the other buttons. The last list entry
    // common to both rows starts with the history button, so the favourites button, when present,
    // stands just before it.
    const QString spinner = QStringLiteral("Spinner");
    const QString today = QStringLiteral("TodayBtn");
    const QStringList tail = {QStringLiteral("Histórico de notificações"), QStringLiteral("Configurações"),
                              QStringLiteral("Usar tema claro"), QStringLiteral("Minimizar"),
                              QStringLiteral("Retornar à bandeja")};
    QTest::newRow("without watchlist") << false << (QStringList{spinner, today} + tail);
    QTest::newRow("with watchlist") << true
                                    << (QStringList{spinner, today, QStringLiteral("Jogadores favoritos")} + tail);
}

void TestPopup::header_order()
{
    QFETCH(bool, with_watchlist);
    QFETCH(QStringList, right_group);

    auto window = make_window(with_watchlist);
    auto *header = window->findChild<QWidget *>(QStringLiteral("Header"));
    QVERIFY(header);
    auto *layout = qobject_cast<QHBoxLayout *>(header->layout());
    QVERIFY(layout);

    QStringList seen;
    // The header has a stretch between its left and right groups. Items are collected only once a
    // spacer was met, and further spacers are stepped over, so the title on the left does not
    // enter the comparison.
    bool after_stretch = false;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->spacerItem()) {
            after_stretch = true;
            continue;
        }
        if (!after_stretch)
            continue;
        QWidget *widget = item->widget();
        // Most buttons here show an icon and are told apart by tooltip. The today button is the
        // exception and goes by its object name, as do widgets that are no buttons.
        if (qobject_cast<QPushButton *>(widget) && widget->objectName() != QLatin1String("TodayBtn"))
            seen << widget->toolTip();
        else
            seen << widget->objectName();
    }
    QCOMPARE(seen, right_group);
    QCOMPARE(window->findChild<QPushButton *>(QStringLiteral("HeaderBtnClose"))->toolTip(),
             QStringLiteral("Retornar à bandeja"));
    QCOMPARE(window->findChild<QLabel *>(QStringLiteral("TitleLabel"))->text(), QStringLiteral("Corvane"));
}

void TestPopup::width_stays_in_every_state()
{
    auto window = make_window(true);
    // 516 pixels take in the 8-pixel shadow margin on both sides, which leaves 500 for the
    // content. The geometry tests further down count on the same width.
    QCOMPARE(window->width(), 516);
    window->show_at_startup();
    QCOMPARE(window->width(), 516);
    button_with_tooltip(window.get(), QStringLiteral("Expandir"))->click();
    QCOMPARE(window->width(), 516);
    window->hide_popup();
    // show_near() takes the tray icon's rectangle. A null one is accepted, and the window still
    // opens, expanded; the tests that do not care about the exact place use it throughout.
    window->show_near(QRect());
    QCOMPARE(window->width(), 516);
    QCOMPARE(window->findChild<QPushButton *>(QStringLiteral("HeaderBtnClose"))->isVisible(), true);
}

void TestPopup::switching_panels_slides_the_old_one_out()
{
    auto window = make_window(true);
    window->show_near(QRect());
    auto *star = button_with_tooltip(window.get(), QStringLiteral("Jogadores favoritos"));
    auto *gear = button_with_tooltip(window.get(), QStringLiteral("Configurações"));

    star->click();
    auto *watchlist_panel = window->findChild<QWidget *>(QStringLiteral("WatchlistPanel"));
    QVERIFY(watchlist_panel);
    QCOMPARE(window->active_panel(), watchlist_panel);
    // cacheKey() differs between icons built separately, even when their pixels agree. Equal keys
    // therefore say two things: the button shows this name in this colour, and icon() gives out
    // one shared icon for the same arguments.
    QCOMPARE(star->icon().cacheKey(), icon(QStringLiteral("star_fill"), QStringLiteral("#E94560")).cacheKey());
    // The panel must have come to rest before its position is read, or rest would be a point on
    // the way in.
    finish_animations(watchlist_panel);
    const QPoint rest = watchlist_panel->pos();
    const int full_height = watchlist_panel->height();

    gear->click();
    auto *settings_panel = window->findChild<QWidget *>(QStringLiteral("SettingsPanel"));
    QVERIFY(settings_panel);
    QCOMPARE(window->active_panel(), settings_panel);
    QVERIFY(settings_panel->isVisible());
    QVERIFY(!window->findChild<QScrollArea *>(QStringLiteral("MatchScroll"))->isVisible());
    // The old panel stays in view while it slides down, then hides.
    QVERIFY(watchlist_panel->isVisible());
    auto *slide_out = running_animation(watchlist_panel);
    QVERIFY(slide_out);
    QCOMPARE(slide_out->duration(), 200);
    // The old panel goes down by its own height. One that is 500 high and rests at y 60 ends at y
    // 560, just out of its place, without moving sideways.
    QCOMPARE(slide_out->startValue().toPoint(), rest);
    QCOMPARE(slide_out->endValue().toPoint(), rest + QPoint(0, full_height));
    // The new panel has the whole place while the old one slides away.
    auto *slide_in = running_animation(settings_panel);
    QVERIFY(slide_in);
    QCOMPARE(slide_in->endValue().toPoint(), rest);
    // Ends both slides. The old panel is hidden by the end of its slide and not by the click,
    // which is why it was still visible above and is not below.
    finish_animations(window.get());
    QVERIFY(!watchlist_panel->isVisible());
    QVERIFY(settings_panel->isVisible());
    QCOMPARE(settings_panel->pos(), rest);
    QCOMPARE(settings_panel->height(), full_height);

    QCOMPARE(star->icon().cacheKey(), icon(QStringLiteral("star")).cacheKey());
    QCOMPARE(gear->icon().cacheKey(), icon(QStringLiteral("settings"), QStringLiteral("#E94560")).cacheKey());
}

void TestPopup::pressing_a_panel_button_twice_returns_to_the_list()
{
    auto window = make_window(false);
    window->show_near(QRect());
    auto *gear = button_with_tooltip(window.get(), QStringLiteral("Configurações"));
    auto *list = window->findChild<QScrollArea *>(QStringLiteral("MatchScroll"));

    gear->click();
    auto *settings_panel = window->findChild<QWidget *>(QStringLiteral("SettingsPanel"));
    QVERIFY(settings_panel);
    auto *slide_in = running_animation(settings_panel);
    QVERIFY(slide_in);
    QCOMPARE(slide_in->duration(), 260);
    QCOMPARE(slide_in->easingCurve().type(), QEasingCurve::OutQuart);
    // The end value is the panel's place in the layout and the start lies one panel height under
    // it, so the panel comes up from below. Reading the target from the animation spares the test
    // from knowing the layout's numbers.
    const QPoint target = slide_in->endValue().toPoint();
    QCOMPARE(slide_in->startValue().toPoint(), target + QPoint(0, settings_panel->height()));
    finish_animations(window.get());
    QCOMPARE(settings_panel->pos(), target);

    // A second press on the same button closes its panel. The window's state changes at once, with
    // no active panel and the list back in view, while the panel itself stays visible until its
    // slide is over.
    gear->click();
    QCOMPARE(window->active_panel(), nullptr);
    QVERIFY(list->isVisible());
    QVERIFY(settings_panel->isVisible());
    finish_animations(window.get());
    QVERIFY(!settings_panel->isVisible());
    QCOMPARE(gear->icon().cacheKey(), icon(QStringLiteral("settings")).cacheKey());
}

void TestPopup::panel_shown_again_while_sliding_out_stays_visible()
{
    auto window = make_window(false);
    window->show_near(QRect());
    auto *gear = button_with_tooltip(window.get(), QStringLiteral("Configurações"));

    gear->click();
    auto *settings_panel = window->findChild<QWidget *>(QStringLiteral("SettingsPanel"));
    QVERIFY(settings_panel);
    finish_animations(window.get());
    gear->click(); // slide-out starts
    gear->click(); // shown again before it ends
    // If the slide-out were still running, or its end still hid the panel, this call would bring
    // that about now. The checks below would then find the active panel hidden.
    finish_animations(window.get());
    QCOMPARE(window->active_panel(), settings_panel);
    QVERIFY(settings_panel->isVisible());
    QVERIFY(!window->findChild<QScrollArea *>(QStringLiteral("MatchScroll"))->isVisible());
}

void TestPopup::bell_badge_follows_notifications_and_the_history_panel()
{
    // Pushing to the store does not reach the window by itself. The test hands the count over with
    // update_notification_badge() and, later, each event with on_notification().
    m_world->history.push(make_event());
    m_world->history.push(make_event());
    auto window = make_window(false);
    window->update_notification_badge(m_world->history.unread_count());
    window->show_near(QRect());
    auto *bell = button_with_tooltip(window.get(), QStringLiteral("Histórico de notificações"));
    const QString red = QStringLiteral("#E94560");
    QCOMPARE(bell->icon().cacheKey(), icon_with_badge(QStringLiteral("bell_fill"), 2, red).cacheKey());

    // Opening the history marks all its entries as read and takes the number off the bell, which
    // keeps the filled, red picture as the mark of the open panel.
    bell->click();
    QCOMPARE(m_world->history.unread_count(), 0);
    QCOMPARE(bell->icon().cacheKey(), icon(QStringLiteral("bell_fill"), red).cacheKey());
    // While the history is open the bell shows no number, yet these events are counted for later.
    for (int i = 0; i < 11; ++i)
        window->on_notification(make_event());
    QCOMPARE(bell->icon().cacheKey(), icon(QStringLiteral("bell_fill"), red).cacheKey());
    QVERIFY(bell->text().isEmpty());

    bell->click();
    // On closing, the eleven events counted meanwhile appear. None of them was pushed to the
    // store, so the number comes from the window's own count and not from the store's unread
    // entries.
    QCOMPARE(bell->icon().cacheKey(), icon_with_badge(QStringLiteral("bell_fill"), 11, red).cacheKey());
    // Ten and more share the "9+" picture.
    QCOMPARE(icon_with_badge(QStringLiteral("bell_fill"), 11, red).pixmap(15).toImage(),
             icon_with_badge(QStringLiteral("bell_fill"), 10, red).pixmap(15).toImage());

    window->update_notification_badge(0);
    QCOMPARE(bell->icon().cacheKey(), icon(QStringLiteral("bell")).cacheKey());
}

void TestPopup::banner_only_when_expanded_and_allowed_data()
{
    QTest::addColumn<bool>("collapsed");
    QTest::addColumn<bool>("with_settings");
    QTest::addColumn<bool>("notify_in_app");
    QTest::addColumn<int>("banners");

    // The last column is 1 or 0, since one event opens at most one banner. The collapsed row
    // allows in-app notices, so it is the collapsed state alone that keeps its banner away.
    QTest::newRow("expanded, allowed") << false << true << true << 1;
    QTest::newRow("expanded, in-app off") << false << true << false << 0;
    QTest::newRow("expanded, no settings store") << false << false << false << 1;
    QTest::newRow("collapsed") << true << true << true << 0;
}

void TestPopup::banner_only_when_expanded_and_allowed()
{
    QFETCH(bool, collapsed);
    QFETCH(bool, with_settings);
    QFETCH(bool, notify_in_app);
    QFETCH(int, banners);

    // Set in each row, though in the row without a settings store the window has no access to the
    // value; that row shows that the banner then comes without asking.
    m_world->settings.set(QStringLiteral("notify_in_app"), notify_in_app);
    auto window = make_window(false, with_settings);
    if (collapsed)
        window->show_at_startup();
    else
        window->show_near(QRect());
    window->on_notification(make_event());
    // The collapsed bar may have no banner yet.
    const auto *banner = window->findChild<NotificationBanner *>();
    // A missing banner and a banner that is not showing both count as none: the && stops at a null
    // pointer, so is_showing() is not called on it.
    QCOMPARE(banner && banner->is_showing(), banners == 1);
    // The bell counts the event in all four rows. The setting and the collapsed state decide about
    // the banner only.
    auto *bell = button_with_tooltip(window.get(), QStringLiteral("Histórico de notificações"));
    QCOMPARE(bell->icon().cacheKey(),
             icon_with_badge(QStringLiteral("bell_fill"), 1, QStringLiteral("#E94560")).cacheKey());
}

void TestPopup::history_opened_from_collapsed_window()
{
    auto window = make_window(false);
    window->show_at_startup();
    auto *bell = button_with_tooltip(window.get(), QStringLiteral("Histórico de notificações"));

    // One press does two things here: it expands the window and opens the history. The next press
    // on the bell undoes both.
    bell->click();
    auto *history_panel = window->findChild<QWidget *>(QStringLiteral("HistoryPanel"));
    QVERIFY(history_panel);
    QVERIFY(!window->is_collapsed());
    QCOMPARE(window->active_panel(), history_panel);
    bell->click();
    QVERIFY(window->is_collapsed());
    // The collapsed bar is 62 high: the header's 46 plus 8 of shadow margin above and below.
    QCOMPARE(window->height(), 62);
    QVERIFY(!history_panel->isVisible());

    // Closed with its own button, the panel leaves the window expanded.
    bell->click();
    // The panel's own close button is replaced by emitting its signal. This way out leaves the
    // window expanded, unlike the bell, so the window must also forget that it was opened from the
    // bar.
    emit qobject_cast<NotificationHistoryPanel *>(history_panel)->closed();
    QVERIFY(!window->is_collapsed());
    QCOMPARE(window->active_panel(), nullptr);
    QVERIFY(window->findChild<QScrollArea *>(QStringLiteral("MatchScroll"))->isVisible());
    // Opened and closed once more, now from the expanded window. Had the earlier opening from the
    // bar not been forgotten, the second of these clicks would collapse the window.
    bell->click();
    bell->click();
    QVERIFY(!window->is_collapsed());
}

void TestPopup::theme_toggle_saves_and_paints_data()
{
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("after_one");
    QTest::addColumn<QString>("after_two");

    QTest::newRow("from dark") << QStringLiteral("dark") << QStringLiteral("light") << QStringLiteral("dark");
    QTest::newRow("from light") << QStringLiteral("light") << QStringLiteral("dark") << QStringLiteral("light");
    // An unknown value is painted as dark at first, and the first click then saves "dark". The
    // toggle goes to light from "dark" alone and to dark from anything else, so it takes two
    // clicks to get from a damaged value to the light theme.
    QTest::newRow("from a damaged value") << QStringLiteral("blue") << QStringLiteral("dark")
                                          << QStringLiteral("light");
}

void TestPopup::theme_toggle_saves_and_paints()
{
    QFETCH(QString, initial);
    QFETCH(QString, after_one);
    QFETCH(QString, after_two);

    const auto background_of = [](QWidget *window) {
        // The window's own painting, without its children.
        QImage image(window->size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels, so it is cleared before anything is drawn over it.
        image.fill(Qt::transparent);
        window->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        // The centre of the window lies inside the content, far from the shadow and the rounded
        // corners, so the pixel is the plain background colour. name() leaves the alpha out.
        return image.pixelColor(window->width() / 2, window->height() / 2).name().toUpper();
    };
    const auto expected_background = [](const QString &theme) {
        return theme == QLatin1String("light") ? QStringLiteral("#F0F4F8") : QStringLiteral("#1A1A2E");
    };

    auto window = make_window(false, true, initial);
    window->show_near(QRect());
    QCOMPARE(background_of(window.get()), expected_background(initial));
    auto *theme_btn = theme_button(window.get());
    QVERIFY(theme_btn);

    theme_btn->click();
    // A store made on the spot reads what has been saved, so this checks that the click wrote the
    // theme and did not merely change the window's own store in memory.
    QCOMPARE(QString::fromStdString(SettingsStore().value(QStringLiteral("theme")).get<std::string>()), after_one);
    QCOMPARE(background_of(window.get()), expected_background(after_one));
    QCOMPARE(theme_btn->toolTip(), after_one == QLatin1String("light") ? QStringLiteral("Usar tema escuro")
                                                                       : QStringLiteral("Usar tema claro"));
    theme_btn->click();
    QCOMPARE(QString::fromStdString(SettingsStore().value(QStringLiteral("theme")).get<std::string>()), after_two);
    QCOMPARE(background_of(window.get()), expected_background(after_two));
    // The theme reaches beyond the window: the application's style sheet must be that of the last
    // choice as well.
    QCOMPARE(qApp->styleSheet(), stylesheet_for_theme(after_two));
}

namespace {

// Draws the window's background, shadow and corners without its children. The image starts
// transparent, so the alpha of the shadow can be read from it directly.
QImage own_painting(QWidget *window)
{
    QImage image(window->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    window->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return image;
}

} // namespace

void TestPopup::shadow_layers()
{
    auto window = make_window(false);
    window->show_near(QRect());
    const QImage image = own_painting(window.get());
    // Halfway down, the window's sides are straight. No corner bends the shadow there, and a
    // column has one alpha from its layers alone.
    const int y = window->height() / 2;

    // Eight black layers, outermost first, each over the ones before.
    double alpha = 0.0;
    for (int x = 0; x < 8; ++x) {
        // d is the distance from the content, 8 for the outermost column and 1 for the one beside
        // the content. For x = 0, t is 0.125 and the layer floor(22 * 0.0103) = 0, so that column
        // is clear. For x = 6, t is 0.875 and the layer 16 of 255; for x = 7, t is 1 and the layer
        // 22 of 255.
        const int d = 8 - x;
        const double t = 1.0 - (d - 1) / 8.0;
        const double layer = std::floor(22.0 * std::pow(t, 2.2)) / 255.0;
        // Source-over blending: a new layer adds its alpha and lets the rest of what is below
        // through. Column x lies under the layers of columns 0 to x, so the running value is the
        // alpha expected in this column.
        alpha = layer + alpha * (1.0 - layer);
        const QColor pixel = image.pixelColor(x, y);
        // One step of 255 is allowed, because the painter rounds after each layer while the sum
        // here keeps its fractions.
        QVERIFY2(std::abs(pixel.alpha() - alpha * 255.0) <= 1.0, qPrintable(QStringLiteral("column %1").arg(x)));
        QCOMPARE(pixel.red(), 0);
        const QColor mirrored = image.pixelColor(window->width() - 1 - x, y);
        QCOMPARE(mirrored.alpha(), pixel.alpha());
    }
    // Column 8 is the first of the content, where the shadow must have ended and the plain
    // background begins.
    QCOMPARE(image.pixelColor(8, y).name().toUpper(), QStringLiteral("#1A1A2E"));
}

void TestPopup::partial_repaint_matches_the_full_painting_data()
{
    // Twenty-six rows: six areas named one by one, three areas at each of the four corners, and
    // each corner again in both docked modes.
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("docked"); // the auto-hide mode: "off", "top" or "side"
    QTest::addColumn<QRect>("area");
    // The area measured from the right, from the bottom or both.
    QTest::addColumn<Qt::Orientations>("mirrored");
    // An empty set of flags: the area is taken as written, from the top left.
    const Qt::Orientations none;
    const Qt::Orientations right = Qt::Horizontal;
    const Qt::Orientations bottom = Qt::Vertical;
    const Qt::Orientations both = Qt::Horizontal | Qt::Vertical;
    // In window coordinates: the content starts at 8, its corners are 12 round.
    QTest::newRow("interior, dark") << QStringLiteral("dark") << QStringLiteral("off") << QRect(200, 300, 14, 16) << none;
    QTest::newRow("interior, light") << QStringLiteral("light") << QStringLiteral("off") << QRect(200, 300, 14, 16)
                                     << none;
    QTest::newRow("left edge of the content") << QStringLiteral("dark") << QStringLiteral("off") << QRect(8, 200, 6, 6)
                                              << none;
    QTest::newRow("bottom edge of the content") << QStringLiteral("dark") << QStringLiteral("off")
                                                << QRect(100, 8, 30, 3) << bottom;
    QTest::newRow("top edge beside a corner") << QStringLiteral("dark") << QStringLiteral("off") << QRect(20, 8, 30, 4)
                                              << none;
    QTest::newRow("across the shadow") << QStringLiteral("dark") << QStringLiteral("off") << QRect(0, 250, 30, 10)
                                       << none;
    // Each rounded corner alone, and reached from the interior as a repaint
    // of the list reaches the bottom ones.
    for (const auto &[name, side] : {std::pair("top left", none), std::pair("top right", right),
                                     std::pair("bottom left", bottom), std::pair("bottom right", both)}) {
        QTest::addRow("%s corner", name) << QStringLiteral("dark") << QStringLiteral("off") << QRect(8, 8, 12, 12)
                                         << side;
        QTest::addRow("%s corner from the interior, light", name)
            << QStringLiteral("light") << QStringLiteral("off") << QRect(8, 10, 220, 140) << side;
        QTest::addRow("%s corner and its shadow", name)
            << QStringLiteral("dark") << QStringLiteral("off") << QRect(0, 0, 40, 30) << side;
    }
    // A docked edge's square corners, and the rounded ones left.
    for (const QString &docked : {QStringLiteral("top"), QStringLiteral("side")}) {
        for (const auto &[name, side] : {std::pair("top left", none), std::pair("top right", right),
                                         std::pair("bottom left", bottom), std::pair("bottom right", both)}) {
            QTest::addRow("docked %s, %s corner", qPrintable(docked), name)
                << QStringLiteral("dark") << docked << QRect(8, 8, 30, 30) << side;
        }
    }
}

void TestPopup::partial_repaint_matches_the_full_painting()
{
    QFETCH(QString, theme);
    QFETCH(QString, docked);
    QFETCH(QRect, area);
    QFETCH(Qt::Orientations, mirrored);
    // The mode has to be in the store before the window is built and shown, since it docks while
    // it starts up.
    m_world->settings.set(QStringLiteral("auto_hide_mode"), docked.toStdString());
    auto window = make_window(false, true, theme);
    if (docked == QLatin1String("off")) {
        window->show_near(QRect());
    } else {
        window->show_at_startup();
        button_with_tooltip(window.get(), QStringLiteral("Expandir"))->click();
    }
    // Mirrors the area within the window. For QRect(8, 8, 12, 12) in a window 516 wide, the new
    // left is 516 - 8 - 12 = 496, so it covers columns 496 to 507, and 507 is the last column of
    // the content. The window's size is known only now, which is why the table holds unmirrored
    // areas.
    if (mirrored & Qt::Horizontal)
        area.moveLeft(window->width() - area.left() - area.width());
    if (mirrored & Qt::Vertical)
        area.moveTop(window->height() - area.top() - area.height());
    // Painted whole, the frame takes the shadow's and corners' shapes all
    // over the window; the part repainted is compared with that.
    const QImage full = own_painting(window.get());
    QImage part(window->size(), QImage::Format_ARGB32_Premultiplied);
    part.fill(Qt::transparent);
    // The region limits the painting to the area. Its top left corner is also the target offset,
    // because render() puts the region's corner at that offset; both images therefore share the
    // window's coordinates.
    window->render(&part, area.topLeft(), QRegion(area), QWidget::DrawWindowBackground);
    // Only the area is compared. Outside it the partial image stayed transparent, while the full
    // one shows the window. Equality is exact, without tolerance, since a visible seam could come
    // from a difference of one step.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            QVERIFY2(part.pixel(x, y) == full.pixel(x, y), qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
    }
}

void TestPopup::docked_corners_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QList<bool>>("square"); // top-left, top-right, bottom-right, bottom-left

    QTest::newRow("off") << QStringLiteral("off") << QList<bool>{false, false, false, false};
    QTest::newRow("top") << QStringLiteral("top") << QList<bool>{true, true, false, false};
    QTest::newRow("side") << QStringLiteral("side") << QList<bool>{false, true, true, false};
}

void TestPopup::docked_corners()
{
    QFETCH(QString, mode);
    QFETCH(QList<bool>, square);

    // grab() also paints the children, which take their colours from the application's style
    // sheet. An earlier test may have left the light theme there.
    apply_theme(*qApp, QStringLiteral("dark"));
    m_world->settings.set(QStringLiteral("auto_hide_mode"), mode.toStdString());
    auto window = make_window(false);
    window->show_at_startup();
    button_with_tooltip(window.get(), QStringLiteral("Expandir"))->click();
    // As the window shows it, its children over its own painting: the
    // header at the top, the list at the bottom.
    const QImage image = window->grab().toImage();
    // Width minus 9 is the last content column: in a window 516 wide that is 507, and the columns
    // 508 to 515 are the shadow margin. The bottom row follows in the same way.
    const int right = window->width() - 9;
    const int bottom = window->height() - 9;
    const QList<QPoint> corners = {QPoint(8, 8), QPoint(right, 8), QPoint(right, bottom), QPoint(8, bottom)};
    // In the order of the corners: the header's colour for the two at the top, the window's
    // background for the two at the bottom.
    const QStringList colours = {QStringLiteral("#0D1B2A"), QStringLiteral("#0D1B2A"), QStringLiteral("#1A1A2E"),
                                 QStringLiteral("#1A1A2E")};
    for (int i = 0; i < 4; ++i) {
        const QColor pixel = image.pixelColor(corners.at(i));
        // A square corner fills its outermost pixel with the full, opaque colour. A rounded one
        // cuts that pixel away, so either its colour or its alpha is off. Testing the colour alone
        // would miss a pixel that is the right colour but half transparent.
        const bool is_content = pixel.name().toUpper() == colours.at(i) && pixel.alpha() == 255;
        QVERIFY2(is_content == square.at(i), qPrintable(QStringLiteral("corner %1").arg(i)));
    }
}

void TestPopup::collapsed_height_follows_live_matches()
{
    auto window = make_window(false);
    window->show_at_startup();
    QCOMPARE(window->height(), 62);
    auto *ticker = window->findChild<QWidget *>(QStringLiteral("LiveTicker"));
    auto *dot = window->findChild<PulsingDot *>();

    // One live match among others is enough to bring out the ticker and the pulsing dot.
    emit m_world->controller.data_updated({make_match(1, MatchStatus::SCHEDULED), make_match(2, MatchStatus::LIVE)});
    // The ticker adds 46 to the bar's 62.
    QCOMPARE(window->height(), 108);
    QVERIFY(ticker->isVisible());
    QVERIFY(dot->isVisible());

    emit m_world->controller.data_updated({make_match(1, MatchStatus::FINISHED)});
    QCOMPARE(window->height(), 62);
    QVERIFY(!ticker->isVisible());
    QVERIFY(!dot->isVisible());

    button_with_tooltip(window.get(), QStringLiteral("Expandir"))->click();
    // The expanded height is taken as it is, since what matters is that a live match does not
    // change it. The ticker belongs to the collapsed bar, so it stays hidden here.
    const int expanded = window->height();
    emit m_world->controller.data_updated({make_match(2, MatchStatus::LIVE)});
    QCOMPARE(window->height(), expanded);
    QVERIFY(!ticker->isVisible());

    // Collapsing with a live match shows the ticker at once.
    button_with_tooltip(window.get(), QStringLiteral("Minimizar"))->click();
    QCOMPARE(window->height(), 108);
    QVERIFY(ticker->isVisible());
}

void TestPopup::startup_places_collapsed_bar_at_top_centre()
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    auto window = make_window(true);
    window->show_at_startup();
    QVERIFY(window->isVisible());
    QVERIFY(window->is_collapsed());
    // The expected place comes from popup_geometry, worked out for the screen at hand, so the test
    // holds on a screen of any size.
    QCOMPARE(window->pos(), startup_position(area, 516));
    for (const QString &hidden : {QStringLiteral("Jogadores favoritos"), QStringLiteral("Configurações")})
        QVERIFY(!button_with_tooltip(window.get(), hidden)->isVisible());
    QVERIFY(!window->findChild<QPushButton *>(QStringLiteral("TodayBtn"))->isVisible());
    // The parts that only the expanded window shows come after the bar's
    // first frame, hidden.
    QVERIFY(!window->findChild<MatchListView *>());
    // QTRY_VERIFY lets the event loop run until the list has been built; the check just before it
    // ran without any event being handled in between.
    QTRY_VERIFY(window->findChild<QScrollArea *>(QStringLiteral("MatchScroll")));
    QVERIFY(!window->findChild<QScrollArea *>(QStringLiteral("MatchScroll"))->isVisible());
    QVERIFY(!window->findChild<DateNavBar *>()->isVisible());
    QCOMPARE(window->height(), 62);

    // Expanding restores the height remembered at start-up.
    button_with_tooltip(window.get(), QStringLiteral("Expandir"))->click();
    // startup_expanded_height() speaks of the content. The window adds 8 of shadow margin above
    // and below it, hence the 16.
    QCOMPARE(window->height(), startup_expanded_height(area) + 16);
}

void TestPopup::tray_opens_hidden_collapsed_window_expanded_with_list()
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    auto window = make_window(true);
    window->show_near(QRect());
    // Puts the window away in a state with two things to undo: collapsed, and with a panel opened
    // before. Opening it from the tray must drop both.
    button_with_tooltip(window.get(), QStringLiteral("Jogadores favoritos"))->click();
    button_with_tooltip(window.get(), QStringLiteral("Minimizar"))->click();
    window->hide_popup();
    QVERIFY(!window->isVisible());

    // A tray rectangle far away from every screen: the primary one serves.
    window->show_near(QRect(-90000, -90000, 24, 24));
    QVERIFY(window->isVisible());
    QVERIFY(!window->is_collapsed());
    QCOMPARE(window->active_panel(), nullptr);
    QVERIFY(window->findChild<QScrollArea *>(QStringLiteral("MatchScroll"))->isVisible());
    // As at start-up, the function gives the content's height and 16 goes on top for the shadow
    // margin. The position is then worked out from the window's whole size, margin included.
    QCOMPARE(window->height(), near_content_height(area) + 16);
    QCOMPARE(window->pos(), near_position(area, window->size()));
    // The collapse button has to follow the state even when the window was expanded by the tray
    // and not by a click on the button itself.
    QCOMPARE(button_with_tooltip(window.get(), QStringLiteral("Minimizar"))->icon().cacheKey(),
             icon(QStringLiteral("minimize")).cacheKey());
}

void TestPopup::expanded_window_fits_its_screen_data()
{
    QTest::addColumn<QString>("opened");

    // Most telling on a screen less high than the tallest window (656 px),
    // like a 1080p screen at 200 %: test_popup_small_screen runs it there.
    QTest::newRow("expanded after start-up") << "startup";
    QTest::newRow("opened from the tray") << "tray";
    QTest::newRow("expanded with a height kept from a taller screen") << "taller";
}

void TestPopup::expanded_window_fits_its_screen()
{
    QFETCH(QString, opened);

    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // A screen configuration that did not load would leave a screen where
    // every window fits anyway.
    if (qEnvironmentVariable("QT_QPA_PLATFORM").contains(QLatin1String("configfile=")))
        QVERIFY2(area.height() < MAX_HEIGHT + 2 * SHADOW, qPrintable(QString::number(area.height())));
    auto window = make_window(false);
    if (opened == QLatin1String("tray")) {
        window->show_near(QRect());
    } else {
        window->show_at_startup();
        button_with_tooltip(window.get(), QStringLiteral("Expandir"))->click();
        if (opened == QLatin1String("taller")) {
            // What a window expanded on a taller screen keeps when it
            // collapses there and is then dragged onto this one.
            window->setFixedHeight(area.height() + 200);
            // Collapsing keeps the height the window had, here 200 more than the screen offers,
            // and expanding brings it back. The excess must be cut at that moment.
            button_with_tooltip(window.get(), QStringLiteral("Minimizar"))->click();
            button_with_tooltip(window.get(), QStringLiteral("Expandir"))->click();
        }
    }
    QVERIFY(!window->is_collapsed());
    // The whole window, its shadow margin too, as tall as it may be.
    QVERIFY2(area.contains(window->geometry()),
             qPrintable(QStringLiteral("%1x%2 at %3,%4")
                            .arg(window->width())
                            .arg(window->height())
                            .arg(window->x())
                            .arg(window->y())));
    // A kept height is limited by the screen alone: on a screen 800 high, the kept 1000 becomes
    // 800. The other two ways of opening also stop at the tallest window of 656, or at the
    // screen's height where that is less.
    const int tallest = opened == QLatin1String("taller") ? area.height()
                                                           : std::min(MAX_HEIGHT + 2 * SHADOW, area.height());
    QCOMPARE(window->height(), tallest);
}

void TestPopup::dragging_collapsed_bar_is_remembered()
{
    auto window = make_window(false);
    window->show_at_startup();
    const QPoint start = window->pos();
    // 100 to the right and 20 down from the window's corner lies in the header, which spans y 8 to
    // 53. A drag has to start there.
    const QPoint grab = start + QPoint(100, 20);

    send_mouse(window.get(), QEvent::MouseButtonPress, grab, Qt::LeftButton);
    send_mouse(window.get(), QEvent::MouseMove, grab + QPoint(-30, 150), Qt::LeftButton);
    send_mouse(window.get(), QEvent::MouseButtonRelease, grab + QPoint(-30, 150), Qt::NoButton);
    const QPoint dropped = start + QPoint(-30, 150);
    QCOMPARE(window->pos(), dropped);

    // Expanded, the window is dragged on its own account. That drag must not change the place
    // remembered for the collapsed bar, which the next collapse goes back to.
    button_with_tooltip(window.get(), QStringLiteral("Expandir"))->click();
    const QPoint expanded_at = window->pos();
    send_mouse(window.get(), QEvent::MouseButtonPress, expanded_at + QPoint(100, 20), Qt::LeftButton);
    send_mouse(window.get(), QEvent::MouseMove, expanded_at + QPoint(110, 10), Qt::LeftButton);
    send_mouse(window.get(), QEvent::MouseButtonRelease, expanded_at + QPoint(110, 10), Qt::NoButton);
    QCOMPARE(window->pos(), expanded_at + QPoint(10, -10));

    button_with_tooltip(window.get(), QStringLiteral("Minimizar"))->click();
    QCOMPARE(window->pos(), dropped);

    // A press below the header starts no drag.
    const QPoint below = window->pos() + QPoint(100, 8 + 46 + 2);
    window->resize(516, 200);
    send_mouse(window.get(), QEvent::MouseButtonPress, below, Qt::LeftButton);
    send_mouse(window.get(), QEvent::MouseMove, below + QPoint(40, 40), Qt::LeftButton);
    QCOMPARE(window->pos(), dropped);
}

void TestPopup::dragging_stops_at_the_screen_edge()
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    auto window = make_window(false);
    window->show_at_startup();
    const QPoint grab = window->pos() + QPoint(100, 20);

    send_mouse(window.get(), QEvent::MouseButtonPress, grab, Qt::LeftButton);
    send_mouse(window.get(), QEvent::MouseMove, area.bottomRight() - QPoint(2, 2), Qt::LeftButton);
    // Whole window, shadow included, stays in the area. QRect's right() is the last column inside,
    // so on an area from 0 with width 1920 it is 1919: the window goes to x 1403 and ends at 1918.
    // The same holds for the height of 62 at the bottom.
    QCOMPARE(window->pos(), QPoint(area.right() - 516, area.bottom() - 62));
    send_mouse(window.get(), QEvent::MouseMove, area.topLeft() + QPoint(2, 2), Qt::LeftButton);
    // The pointer holds the window 100 and 20 from its corner, so without the stop this move would
    // put it at -98, -18 from the corner of the area.
    QCOMPARE(window->pos(), area.topLeft());
    send_mouse(window.get(), QEvent::MouseButtonRelease, area.topLeft(), Qt::NoButton);
}

void TestPopup::a_changed_screen_brings_the_window_back_data()
{
    QTest::addColumn<QString>("auto_hide_mode");
    QTest::addColumn<bool>("expanded");
    QTest::addColumn<QPoint>("left_at");
    // How much higher than the screen the window is made before the change; 0 leaves its height
    // alone.
    QTest::addColumn<int>("taller_by");

    QTest::newRow("expanded, its screen gone on the right") << "off" << true << QPoint(5000, 300) << 0;
    QTest::newRow("expanded, the screen now shorter") << "off" << true << QPoint(100, 0) << 200;
    QTest::newRow("collapsed, its screen gone on the left") << "off" << false << QPoint(-3000, 100) << 0;
    QTest::newRow("collapsed below the screen's end") << "off" << false << QPoint(100, 4000) << 0;
    // -46 is the resting place of the docked bar on a screen that starts at 0: all but a strip is
    // above the edge on purpose. Coming back must keep it that way, so this row is checked apart
    // from the others.
    QTest::newRow("docked at the top, its screen gone") << "top" << false << QPoint(5000, -46) << 0;
}

void TestPopup::a_changed_screen_brings_the_window_back()
{
    QFETCH(QString, auto_hide_mode);
    QFETCH(bool, expanded);
    QFETCH(QPoint, left_at);
    QFETCH(int, taller_by);

    QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = screen->availableGeometry();
    m_world->settings.set(QStringLiteral("auto_hide_mode"), auto_hide_mode.toStdString());
    auto window = make_window(false);
    window->show_at_startup();
    if (expanded)
        button_with_tooltip(window.get(), QStringLiteral("Expandir"))->click();
    QCOMPARE(window->is_collapsed(), !expanded);

    // Where the window was left on a screen that went away or shrank; the
    // system then says the screens changed.
    if (taller_by)
        window->setFixedHeight(area.height() + 2 * SHADOW + taller_by);
    // Stands for the system's part: the window is now where a lost or larger screen would have
    // left it.
    window->move(left_at);
    // The signal carries the area the screen had all along, because here the window was moved and
    // not the screen. The checks after it wait with QTRY, so the window may answer in a later turn
    // of the event loop.
    emit screen->availableGeometryChanged(area);
    // The window without its shadow margin, read anew at each call, because the window moves
    // between the checks. Here the margin may hang over the edge; the content may not.
    const auto content = [&window] { return window->geometry().adjusted(SHADOW, SHADOW, -SHADOW, -SHADOW); };

    if (auto_hide_mode == QLatin1String("top")) {
        // Back at rest at the top edge of the screen, its strip in sight.
        QTRY_VERIFY(area.contains(QRect(content().left(), area.top(), content().width(), 1)));
        // The first of the two positions is the one at rest; the second is the revealed one.
        QCOMPARE(window->pos(), auto_hide_positions(auto_hide_mode, area, window->geometry()).first);
        return;
    }
    QTRY_VERIFY2(area.contains(content()), qPrintable(QStringLiteral("content at %1,%2 %3x%4")
                                                          .arg(content().x())
                                                          .arg(content().y())
                                                          .arg(content().width())
                                                          .arg(content().height())));
    // The height is cut to the screen's but not below the least height the window allows, so on a
    // very low screen that least height wins.
    if (taller_by)
        QCOMPARE(window->height(), std::max(MIN_HEIGHT + 2 * SHADOW, area.height()));
    // The place the window returns to when it collapses or expands again
    // is on the screen too.
    const QString collapse = QStringLiteral("Minimizar"), expand = QStringLiteral("Expandir");
    // Collapsed and expanded windows remember their places separately. Toggling there and back
    // visits both, and neither may still point to the screen that went away.
    button_with_tooltip(window.get(), expanded ? collapse : expand)->click();
    QVERIFY(area.contains(content()));
    button_with_tooltip(window.get(), expanded ? expand : collapse)->click();
    QVERIFY(area.contains(content()));
}

void TestPopup::deactivation_hides_except_during_drag()
{
    auto window = make_window(false);
    window->show_near(QRect());
    const QPoint grab = window->pos() + QPoint(100, 20);

    // The press in the header opens a drag, and from here to the release losing activation must
    // not hide the window.
    send_mouse(window.get(), QEvent::MouseButtonPress, grab, Qt::LeftButton);
    QEvent during_drag(QEvent::WindowDeactivate);
    QApplication::sendEvent(window.get(), &during_drag);
    QVERIFY(window->isVisible());
    // The ignored event must leave no record either, or a caller would take the window for just
    // hidden.
    QVERIFY(!window->hidden_by_deactivation_within(300));
    send_mouse(window.get(), QEvent::MouseButtonRelease, grab, Qt::NoButton);

    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(window.get(), &deactivate);
    QVERIFY(!window->isVisible());
    QVERIFY(window->hidden_by_deactivation_within(300));
    // With a span of zero, even a hide of this very moment is too long ago.
    QVERIFY(!window->hidden_by_deactivation_within(0));

    // The collapsed bar hides the same way.
    window->show_at_startup();
    // Showing the window again clears the record of the earlier hide, though it is well within the
    // span.
    QVERIFY(!window->hidden_by_deactivation_within(300));
    QApplication::sendEvent(window.get(), &deactivate);
    QVERIFY(!window->isVisible());
}

void TestPopup::error_line_hidden_while_collapsed()
{
    auto window = make_window(false);
    window->show_near(QRect());
    auto *error = window->findChild<QLabel *>(QStringLiteral("ErrorLabel"));
    auto *collapse = button_with_tooltip(window.get(), QStringLiteral("Minimizar"));

    // An error changes the line under the header and not the list. It stays current until data
    // arrives.
    emit m_world->controller.error_occurred(QStringLiteral("timeout"));
    QVERIFY(error->isVisible());
    QCOMPARE(error->text(), QStringLiteral("Erro: timeout"));

    collapse->click();
    // Collapsing hides the line without forgetting the error, and the bar does not grow for it.
    // Expanding below shows it again.
    QVERIFY(!error->isVisible());
    QCOMPARE(window->height(), 62);
    collapse->click();
    QVERIFY(error->isVisible());

    // Data arriving while collapsed ends the error: it does not come back.
    collapse->click();
    emit m_world->controller.error_occurred(QStringLiteral("timeout"));
    QVERIFY(!error->isVisible());
    // Even an empty list counts as an answer and ends the error, also while the line is out of
    // sight.
    emit m_world->controller.data_updated({});
    collapse->click();
    QVERIFY(!error->isVisible());
}

void TestPopup::error_text_cut_to_sixty_characters()
{
    auto window = make_window(false);
    window->show_near(QRect());
    // The sixtieth character is the last "a", so a cut one place too late would let a "b" through.
    // The prefix "Erro: " does not count towards the sixty, and no dots are added.
    const QString long_text = QString(60, QLatin1Char('a')) + QString(40, QLatin1Char('b'));
    emit m_world->controller.error_occurred(long_text);
    QCOMPARE(window->findChild<QLabel *>(QStringLiteral("ErrorLabel"))->text(),
             QStringLiteral("Erro: ") + QString(60, QLatin1Char('a')));
}

void TestPopup::today_button_text()
{
    auto window = make_window(false);
    auto *today = window->findChild<QPushButton *>(QStringLiteral("TodayBtn"));
    // Empty until the first list arrives; the text and the property "is_today" are then set from
    // the day shown, here today.
    QVERIFY(today->text().isEmpty());
    emit m_world->controller.data_updated({});
    QCOMPARE(today->text(), QStringLiteral("Hoje"));
    QCOMPARE(today->property("is_today").toBool(), true);
}

void TestPopup::looping_animations_pause_while_hidden()
{
    auto window = make_window(false);
    window->show_near(QRect());
    auto *dot = window->findChild<PulsingDot *>();
    QCOMPARE(dot->animation()->state(), QAbstractAnimation::Stopped);
    emit m_world->controller.data_updated({make_match(1, MatchStatus::LIVE)});
    QCOMPARE(dot->animation()->state(), QAbstractAnimation::Running);
    window->hide_popup();
    // Paused and not stopped: the loop keeps its place and goes on from there when the window
    // shows again.
    QCOMPARE(dot->animation()->state(), QAbstractAnimation::Paused);
    window->show_near(QRect());
    // Checked before the event loop runs. The showing has asked for today, and the client, given
    // no day in this test, would answer with an empty list that ends the live state.
    QCOMPARE(dot->animation()->state(), QAbstractAnimation::Running);

    // The spinner is tried by itself, without the popup, as its animation depends on its own show
    // and hide events.
    SpinnerWidget spinner;
    QCOMPARE(spinner.size(), QSize(44, 44));
    spinner.show();
    QCOMPARE(spinner.animation()->state(), QAbstractAnimation::Running);
    spinner.hide();
    QCOMPARE(spinner.animation()->state(), QAbstractAnimation::Paused);
}


namespace {

// The states of the live dot and server ball of every card the list holds
// (cards taken out and waiting for deletion are not in it).
QList<QAbstractAnimation::State> card_animation_states(QWidget *window)
{
    // The states come card by card, the dots before the balls. One live card with a known server
    // gives two entries, its dot and the ball of the serving side, which is why the tests compare
    // with lists of two.
    QList<QAbstractAnimation::State> states;
    QLayout *layout = finished_list(window);
    for (int i = 0; i < layout->count(); ++i) {
        auto *card = qobject_cast<MatchCard *>(layout->itemAt(i)->widget());
        if (!card)
            continue;
        for (auto *dot : card->findChildren<match_card::LiveDot *>())
            states << dot->animation()->state();
        for (auto *ball : card->findChildren<match_card::BouncingBall *>())
            states << ball->animation()->state();
    }
    return states;
}

} // namespace

namespace {

// Counts the paint events of every widget of the application.
class PaintCounter final : public QObject
{
public:
    // A filter on the application object sees the events of all widgets before they do. The
    // destructor takes it off again, so counting lasts exactly as long as the counter.
    PaintCounter() { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }

    // Keyed by the object's address. value() answers 0 for a widget that was not painted and adds
    // no entry, so asking does not disturb the total.
    QHash<QObject *, int> paints;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints[watched];
        // False lets the event go on to its widget; counting must not stop the painting.
        return false;
    }
};

// What the window shows on the screen (its backing store), not a new
// rendering of it.
QImage on_screen(QWidget *window)
{
    // Both grabs are brought to the same format, so that their pixels can be compared as plain
    // values.
    return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The first pixel of the widget's area where two grabs of its window differ,
// described; empty when they agree.
QString first_difference(const QImage &a, const QImage &b, QWidget *window, const QWidget *widget)
{
    const qreal ratio = window->devicePixelRatioF();
    // The grab is in device pixels, the widget's place in logical ones. At a ratio of 2, a widget
    // of 8x8 at 10,20 covers 16x16 pixels from 20,40 in the grab.
    const QRect area(widget->mapTo(window, QPoint()) * ratio, widget->size() * ratio);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("%1 at %2,%3: %4 against %5")
                    .arg(QString::fromLatin1(widget->metaObject()->className()))
                    .arg(x)
                    .arg(y)
                    .arg(QColor::fromRgba(a.pixel(x, y)).name(QColor::HexArgb),
                         QColor::fromRgba(b.pixel(x, y)).name(QColor::HexArgb));
        }
    }
    return {};
}

// Moves each figure to a phase of its own, the way a tick of the loops does.
void write_frame(const QList<FigureWidget *> &figures)
{
    // Works by type, and the two ball classes come from different namespaces, so both need a
    // branch of their own; a figure of another type stays as it is. The values are fixed, which
    // puts the figures at the same phase in both grabs compared later.
    for (FigureWidget *figure : figures) {
        if (auto *dot = qobject_cast<match_card::LiveDot *>(figure))
            dot->set_dot_opacity(0.55);
        else if (auto *ball = qobject_cast<match_card::BouncingBall *>(figure))
            ball->set_ball_y(3.4);
        else if (auto *pulse = qobject_cast<PulsingDot *>(figure))
            pulse->set_dot_opacity(0.35);
        else if (auto *spinner = qobject_cast<SpinnerWidget *>(figure))
            spinner->set_spin_angle(123.0);
        else if (auto *ticker_ball = qobject_cast<live_ticker::BouncingBall *>(figure))
            ticker_ball->set_ball_y(2.5);
    }
}

} // namespace

// A frame of the small looping animations repaints the figures and nothing
// under them: not the cards, not the window's translucent background. And
// each figure shows the very pixels of the figure drawn over what lies under
// it (as a transparent widget paints it), in both themes.
void TestPopup::animation_frame_paints_only_the_figures_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("state");
    // Six states in both themes make twelve rows. The state's text is also what the test branches
    // on, so it must be spelled alike in both places.
    for (const QString &theme : {QStringLiteral("dark"), QStringLiteral("light")}) {
        for (const QString &state :
             {QStringLiteral("live card"), QStringLiteral("hovered live card"),
              QStringLiteral("live card after a theme switch"), QStringLiteral("live card docked at the top"),
              QStringLiteral("loading"), QStringLiteral("collapsed ticker")})
            QTest::newRow(qPrintable(state + QStringLiteral(", ") + theme)) << theme << state;
    }
}

void TestPopup::animation_frame_paints_only_the_figures()
{
    QFETCH(QString, theme);
    QFETCH(QString, state);
    const bool switched = state == QLatin1String("live card after a theme switch");
    // For the switched rows the window starts in the other theme, and the later click lands in the
    // theme the row names. The figures then have to follow a change of what lies under them.
    const QString first_theme = !switched ? theme : theme == QLatin1String("dark") ? QStringLiteral("light")
                                                                                   : QStringLiteral("dark");
    apply_theme(*qApp, first_theme);
    Match live = make_match(1, MatchStatus::LIVE);
    // A server is needed for the ball to show, and a live status for the dot.
    live.current_server = QStringLiteral("home");
    live.current_set_home = 3;
    live.current_set_away = 2;
    // Showing the window refreshes the day.
    const bool loading = state == QLatin1String("loading");
    m_world->client.set_day(QDate::currentDate(), loading ? MatchList() : MatchList{live});
    // Docked, the header and the list get style sheets of their own.
    const bool docked = state == QLatin1String("live card docked at the top");
    if (docked)
        m_world->settings.set(QStringLiteral("auto_hide_mode"), std::string("top"));
    auto window = make_window(false, true, first_theme);
    // Made before the window is shown, so the answer to the fetch of that first showing is caught.
    QSignalSpy lists(&m_world->controller, &MatchController::data_updated);
    if (docked) {
        window->show_at_startup();
        button_with_tooltip(window.get(), QStringLiteral("Expandir"))->click();
    } else {
        window->show_near(QRect());
    }
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // Waits until that answer is in. A list arriving later, in the middle of the counting, would
    // repaint cards and spoil it.
    QTRY_COMPARE(lists.size(), 1);
    // Checks the set-up itself: a docked row whose header had no style sheet of its own would not
    // test what its name says.
    QCOMPARE(window->findChild<QWidget *>(QStringLiteral("Header"))->styleSheet().isEmpty(), !docked);

    if (loading) {
        // The day is empty in this state, so the loading signal brings up the placeholder with the
        // spinner; with cards in the list, the cards would stay.
        emit m_world->controller.loading_state(true);
    } else {
        finished_list(window.get());
        if (state == QLatin1String("collapsed ticker"))
            button_with_tooltip(window.get(), QStringLiteral("Minimizar"))->click();
        if (state == QLatin1String("hovered live card")) {
            auto *card = window->findChild<MatchCard *>();
            // Into the window first: the first move only enters it.
            QTest::mouseMove(window.get(), QPoint(100, 20));
            QTest::mouseMove(card, card->rect().center());
            QTRY_VERIFY(card->underMouse());
        }
        if (switched)
            theme_button(window.get())->click();
    }
    // Lets the collapse, the hover or the theme switch settle before the figures are looked up.
    QCoreApplication::processEvents();
    QList<FigureWidget *> figures;
    if (loading) {
        // May be null, as may the other lookups below; the loop after them checks each pointer
        // before it is used.
        figures << window->findChild<SpinnerWidget *>();
    } else if (state == QLatin1String("collapsed ticker")) {
        for (auto *ball : window->findChildren<live_ticker::BouncingBall *>())
            figures << ball;
    } else {
        auto *card = window->findChild<MatchCard *>();
        figures << card->findChild<match_card::LiveDot *>() << card->findChild<match_card::BouncingBall *>()
                << window->findChild<PulsingDot *>();
    }
    for (FigureWidget *figure : std::as_const(figures)) {
        QVERIFY(figure);
        QVERIFY2(figure->isVisible(), figure->metaObject()->className());
        // A valid backdrop is what lets a figure paint itself opaque, without the widgets under
        // it. Without it the counts below could not hold.
        QVERIFY2(figure->backdrop().isValid(), figure->metaObject()->className());
        // Only the writes below move the figures.
        if (LoopAnimation *loop = figure->findChild<LoopAnimation *>())
            loop->pause();
    }
    // Pays off all repaints still owed from the set-up, so that the counter starts from a clean
    // window.
    window->repaint();

    PaintCounter counter;
    write_frame(figures);
    // The setters only ask for an update. Delivering the window's pending UpdateRequest paints
    // that one frame now, without running timers or anything else that could paint.
    QCoreApplication::sendPostedEvents(window.get(), QEvent::UpdateRequest);
    // Zero for the window, one for each figure, and a total equal to the number of figures:
    // together these rule out a paint of a card, of a label or of another widget that was not
    // thought of.
    QCOMPARE(counter.paints.value(window.get()), 0);
    for (FigureWidget *figure : std::as_const(figures))
        QCOMPARE(counter.paints.value(figure), 1);
    int all = 0;
    for (int paints : std::as_const(counter.paints))
        all += paints;
    QCOMPARE(all, figures.size());

    // The same frame with the figures transparent: everything under them
    // is painted first.
    const QImage opaque = on_screen(window.get());
    // An empty backdrop turns a figure back into a transparent widget, for which Qt paints what
    // lies under it first. That painting is the standard the opaque one must match.
    for (FigureWidget *figure : std::as_const(figures))
        figure->set_backdrop({});
    window->repaint();
    const QImage transparent = on_screen(window.get());
    for (FigureWidget *figure : std::as_const(figures)) {
        QVERIFY(!figure->testAttribute(Qt::WA_OpaquePaintEvent));
        const QString difference = first_difference(opaque, transparent, window.get(), figure);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
}

// While the ticker's line fades, its opacity effect draws the line, balls
// included, faded over what lies under it: the balls must fade with it, as
// transparent widgets do, not stay opaque and unfaded on top.
void TestPopup::ticker_balls_fade_with_their_line()
{
    apply_theme(*qApp, QStringLiteral("dark"));
    // Two live matches, so that the ticker has another line to move to. Their servers are on
    // different sides, so both places of the ball occur.
    Match first = make_match(1, MatchStatus::LIVE);
    first.current_server = QStringLiteral("home");
    Match second = make_match(2, MatchStatus::LIVE);
    second.current_server = QStringLiteral("away");
    m_world->client.set_day(QDate::currentDate(), {first, second});
    auto window = make_window(false);
    QSignalSpy lists(&m_world->controller, &MatchController::data_updated);
    window->show_at_startup();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QTRY_COMPARE(lists.size(), 1);
    auto *ticker = window->findChild<LiveTicker *>();
    QTRY_VERIFY(ticker->isVisible());

    QPushButton *next = nullptr;
    // The ticker's navigation buttons share one object name and are told apart by their text; this
    // is the one that goes forward.
    for (auto *button : ticker->findChildren<QPushButton *>(QStringLiteral("TickerNavBtn")))
        if (button->text() == QStringLiteral("\u203A"))
            next = button;
    next->click();
    auto *fade = ticker->findChild<QPropertyAnimation *>(QStringLiteral("TickerFadeOut"));
    QCOMPARE(fade->state(), QAbstractAnimation::Running);
    // Holds the fade still. Setting the time on a paused animation still applies its value, so the
    // line stands halfway faded while both grabs are made.
    fade->pause();
    fade->setCurrentTime(fade->duration() / 2);
    const auto balls = ticker->findChildren<live_ticker::BouncingBall *>();
    // The balls are stopped too, or they would be at different heights in the two grabs.
    for (auto *ball : balls)
        ball->animation()->pause();
    window->repaint();
    const QImage fading = on_screen(window.get());
    // Only the balls change between the grabs. The line is faded equally in both, so a difference
    // in a ball's area means that the ball did not fade along.
    for (auto *ball : balls)
        ball->set_backdrop({});
    window->repaint();
    const QImage transparent = on_screen(window.get());
    for (auto *ball : balls) {
        const QString difference = first_difference(fading, transparent, window.get(), ball);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
}

void TestPopup::card_animations_run_only_while_the_list_is_seen()
{
    using State = QAbstractAnimation::State;
    // Two entries: the one live card's dot and the ball of its serving player.
    const QList<State> running{State::Running, State::Running};
    const QList<State> paused{State::Paused, State::Paused};
    Match live = make_match(1, MatchStatus::LIVE);
    live.current_server = QStringLiteral("home");

    // Every showing refreshes the day; the client answers with the same list.
    m_world->client.set_day(QDate::currentDate(), {live});
    auto window = make_window(false);
    window->show_near(QRect());
    QTRY_COMPARE(card_animation_states(window.get()), running);
    // The fetch must be over before the window hides, or its list would arrive in the middle of
    // the steps below.
    QTRY_VERIFY(!m_world->controller.is_fetching());

    window->hide_popup();
    QCOMPARE(card_animation_states(window.get()), paused);
    window->show_near(QRect());
    QTRY_COMPARE(card_animation_states(window.get()), running);

    // A list that arrives while the window is hidden is built when it
    // shows, and those cards animate then.
    window->hide_popup();
    QLayout *list = match_list(window.get())->widget()->layout();
    // Looks into the layout directly and not through finished_list(), so that it reports the card
    // standing there without building anything.
    const auto first_card = [list]() -> QObject * {
        for (int i = 0; i < list->count(); ++i)
            if (auto *card = qobject_cast<MatchCard *>(list->itemAt(i)->widget()))
                return card;
        return nullptr;
    };
    // Kept as an address for comparison and not read through, since the card may be deleted by the
    // time it is compared.
    QObject *const before = first_card();
    emit m_world->controller.data_updated({live});
    // Still the old card, paused: the list that arrived while hidden has changed nothing yet.
    QCOMPARE(card_animation_states(window.get()), paused);
    window->show_near(QRect());
    QTRY_COMPARE(card_animation_states(window.get()), running);
    QVERIFY(first_card() != before);

    // Collapsed, the list is out of sight; the ticker's ball bounces instead,
    // and stops with the window.
    button_with_tooltip(window.get(), QStringLiteral("Minimizar"))->click();
    QCOMPARE(card_animation_states(window.get()), paused);
    auto *ticker_ball = [&]() -> live_ticker::BouncingBall * {
        // The ticker has more balls than the one in use; the active one belongs to the serving
        // player.
        for (auto *ball : window->findChildren<live_ticker::BouncingBall *>())
            if (ball->is_active())
                return ball;
        return nullptr;
    }();
    QVERIFY(ticker_ball);
    QTRY_COMPARE(ticker_ball->animation()->state(), State::Running);
    window->hide_popup();
    QCOMPARE(card_animation_states(window.get()), paused);
    QCOMPARE(ticker_ball->animation()->state(), State::Paused);

    // The tray opens it expanded: the list's cards run again, the ticker's
    // ball does not.
    window->show_near(QRect());
    QTRY_COMPARE(card_animation_states(window.get()), running);
    // Stopped or paused are both fine, as long as the ball does not use up time behind an expanded
    // window.
    QVERIFY(ticker_ball->animation()->state() != State::Running);
}

void TestPopup::auto_hide_top_rest_peek_retract()
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    m_world->settings.set(QStringLiteral("auto_hide_mode"), "top");
    auto window = make_window(false);
    window->show_at_startup();
    const int x = startup_position(area, 516).x();
    // The bar rests with 46 of its 62 rows above the edge. The 16 that remain are 8 rows of
    // content, the strip to point at, and the 8 of shadow under it.
    QCOMPARE(window->pos(), QPoint(x, area.top() - 46));
    auto *header = window->findChild<QWidget *>(QStringLiteral("Header"));
    QVERIFY(header->styleSheet().isEmpty());

    // Local, scene and global point; the event is sent by hand, so the real pointer plays no part.
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(x + 10, 10));
    QApplication::sendEvent(window.get(), &enter);
    QVERIFY(running_animation(window.get()));
    QCOMPARE(running_animation(window.get())->duration(), 220);
    finish_animations(window.get());
    // Revealed, the bar stands 8 above the area, which puts the upper shadow margin off the screen
    // and the content flush with the edge. That is also why the two upper corners turn square in
    // the style sheet below.
    QCOMPARE(window->pos(), QPoint(x, area.top() - 8));
    QCOMPARE(header->styleSheet(),
             QStringLiteral("QWidget#Header { border-top-left-radius: 0px; border-top-right-radius: 0px; "
                            "border-bottom-right-radius: 12px; border-bottom-left-radius: 12px; }"));

    // Leaving starts the delay; coming back within it keeps the bar out.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(window.get(), &leave);
    auto *timer = window->findChild<QTimer *>(QStringLiteral("AutoHideTimer"));
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 450);
    QApplication::sendEvent(window.get(), &enter);
    QVERIFY(!timer->isActive());
    // Entering again must stop the delay and start no new move, since the bar is out already.
    QVERIFY(!running_animation(window.get()));

    // Losing activation while revealed retracts at once; once at rest it hides.
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(window.get(), &deactivate);
    QVERIFY(window->isVisible());
    finish_animations(window.get());
    QCOMPARE(window->pos(), QPoint(x, area.top() - 46));
    QVERIFY(header->styleSheet().isEmpty());

    // A live match grows the resting bar and keeps the same strip on screen.
    QApplication::sendEvent(window.get(), &leave);
    // At rest there is nothing to retract, so leaving starts no delay.
    QVERIFY(!timer->isActive());
    emit m_world->controller.data_updated({make_match(1, MatchStatus::LIVE)});
    QCOMPARE(window->height(), 108);
    // The window has grown by 46 to 108, and so it rests 46 higher: 108 - 16 = 92. The strip on
    // the screen is the same 8 rows as before.
    QCOMPARE(window->pos(), QPoint(x, area.top() - 92));
    // With the pointer over it, the grown bar snaps to the revealed place.
    QApplication::sendEvent(window.get(), &enter);
    finish_animations(window.get());
    // The ticker goes while the bar is revealed. The top stays at the revealed place and the lower
    // edge moves up.
    emit m_world->controller.data_updated({});
    QCOMPARE(window->height(), 62);
    QCOMPARE(window->pos(), QPoint(x, area.top() - 8));
    QApplication::sendEvent(window.get(), &leave);
    QVERIFY(timer->isActive());
    QApplication::sendEvent(window.get(), &deactivate);
    finish_animations(window.get());

    // The second deactivation finds the bar at rest. The first one only sent it back there.
    QApplication::sendEvent(window.get(), &deactivate);
    QVERIFY(!window->isVisible());
}

void TestPopup::auto_hide_side_positions()
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    m_world->settings.set(QStringLiteral("auto_hide_mode"), "side");
    auto window = make_window(false);
    window->show_at_startup();
    // On an area from 0 with width 1920, right() is 1919 and the window rests at x 1903. Its
    // content begins 8 further on, at 1911, which leaves a narrow strip along the edge. The y
    // keeps the bar 8 below the top.
    QCOMPARE(window->pos(), QPoint(area.right() - 16, area.top() + 8));

    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(area.right() - 6, 20));
    QApplication::sendEvent(window.get(), &enter);
    finish_animations(window.get());
    // With the same numbers the revealed window stands at x 1411, its content covers 1419 to 1918,
    // and the right shadow margin falls beyond it.
    QCOMPARE(window->pos(), QPoint(area.right() - 516 + 8, area.top() + 8));

    // Expanding keeps the flush look of the edge; choosing "off" clears it.
    button_with_tooltip(window.get(), QStringLiteral("Expandir"))->click();
    auto *list = window->findChild<QScrollArea *>(QStringLiteral("MatchScroll"));
    QVERIFY(list->styleSheet().contains(QStringLiteral("border-bottom-right-radius: 0px;")));
    // Takes effect at once on an expanded window: the list's own style sheet goes, and with it the
    // square corner.
    window->set_auto_hide_mode(QStringLiteral("off"));
    QVERIFY(list->styleSheet().isEmpty());
}

namespace {

// The three names run against the alphabet (Roland, Internazionali, Hamburg), so a list sorted by
// name could not pass for one in order of first appearance.
const QString A = QStringLiteral("Roland Garros");
const QString B = QStringLiteral("Internazionali BNL d'Italia");
const QString C = QStringLiteral("Hamburg Open");
// Written as list_items() reports a label: object name, colon, text. An empty day and an empty
// court have different texts, and tests tell them apart by it.
const QString EMPTY_DAY = QStringLiteral("EmptyState: Nenhuma partida encontrada para esta data.");
const QString EMPTY_COURT = QStringLiteral("EmptyState: Nenhuma partida encontrada para esta quadra.");

// Group headers show the tournament's name in capitals, so the expected item is raised as well.
QString group(const QString &name)
{
    return QStringLiteral("TournamentGroupHeader: ") + name.toUpper();
}

} // namespace

void TestPopup::list_forms_data()
{
    QTest::addColumn<MatchList>("matches");
    QTest::addColumn<int>("tab"); // 0 = all, else the category's tab
    QTest::addColumn<QStringList>("items");

    // Four matches in three tournaments. Match 3 belongs to the first tournament but comes after
    // one of the second, so the list has to gather it under the first header.
    const MatchList three = {list_match({1, A}), list_match({2, B}), list_match({3, A}),
                             list_match({4, C, MatchCategory::WOMENS_SINGLES})};
    // No header and no court bar without a match; the message stands alone above the stretch.
    QTest::newRow("no match") << MatchList() << 0 << QStringList{EMPTY_DAY, QStringLiteral("stretch")};
    QTest::newRow("three tournaments in order of first appearance")
        << three << 0
        << QStringList{group(A),  QStringLiteral("courts"), QStringLiteral("card 1"), QStringLiteral("card 3"),
                       group(B),  QStringLiteral("card 2"), group(C),               QStringLiteral("card 4"),
                       QStringLiteral("stretch")};
    // Tab 2 is the women's singles. The court bar follows whichever group comes first, so here it
    // stands under the third tournament's header.
    QTest::newRow("category filter keeps only its groups")
        << three << 2 << QStringList{group(C), QStringLiteral("courts"), QStringLiteral("card 4"),
                                     QStringLiteral("stretch")};
    QTest::newRow("no match of the category") << three << 5 << QStringList{EMPTY_DAY, QStringLiteral("stretch")};
}

void TestPopup::list_forms()
{
    QFETCH(MatchList, matches);
    QFETCH(int, tab);
    QFETCH(QStringList, items);

    auto window = make_window(false);
    // The window has not been shown yet, and the list is built all the same. After hide_popup() it
    // would wait for the next showing instead.
    emit m_world->controller.data_updated(matches);
    if (tab > 0)
        window->findChildren<QPushButton *>(QStringLiteral("Tab")).at(tab)->click();
    QCOMPARE(list_items(window.get()), items);
}

void TestPopup::tournament_name_shows_as_plain_text()
{
    // A name from the scoreboard that looks like markup is shown as it
    // stands, tags and all, not as formatted text.
    auto window = make_window(false);
    emit m_world->controller.data_updated({list_match({1, QStringLiteral("<i>Roma</i> <img src=x>")})});
    finished_list(window.get());
    auto *header = window->findChild<QLabel *>(QStringLiteral("TournamentGroupHeader"));
    QCOMPARE(header->text(), QStringLiteral("<I>ROMA</I> <IMG SRC=X>"));
    // Taken as markup, the tags would not be drawn and the label would ask for less room. A hint
    // at least as wide as the whole text, tags included, shows that it is laid out as plain text.
    const int drawn = header->fontMetrics().horizontalAdvance(header->text());
    QVERIFY2(header->sizeHint().width() >= drawn,
             qPrintable(QStringLiteral("%1 < %2").arg(header->sizeHint().width()).arg(drawn)));
}

void TestPopup::category_stripe_only_without_category_filter()
{
    auto window = make_window(false);
    emit m_world->controller.data_updated({list_match({1, A, MatchCategory::WOMENS_DOUBLES})});
    const auto stripe_of = [&window] {
        // Item 0 is the group header, item 1 the court bar, item 2 the first card.
        auto *card = qobject_cast<MatchCard *>(finished_list(window.get())->itemAt(2)->widget());
        // A known size puts the sampled pixel, 1 from the left and halfway down, on the stripe.
        card->resize(480, 90);
        return card->grab().toImage().pixelColor(1, 45);
    };
    QCOMPARE(stripe_of().name().toUpper(), QStringLiteral("#9B59B6"));

    // Tab 4 is the women's doubles, the match's own category, so the card stays in the list and
    // loses only its stripe. The count of four confirms it: header, court bar, card, stretch.
    window->findChildren<QPushButton *>(QStringLiteral("Tab")).at(4)->click();
    QVERIFY(stripe_of().name().toUpper() != QStringLiteral("#9B59B6"));
    QCOMPARE(list_items(window.get()).size(), 4);
}

void TestPopup::court_filter_without_matches_on_that_court()
{
    auto window = make_window(false);
    const MatchList day = {list_match({1, A, MatchCategory::MENS_SINGLES, QStringLiteral("Court Philippe-Chatrier")}),
                           list_match({2, A, MatchCategory::WOMENS_SINGLES, QStringLiteral("Court Suzanne-Lenglen")}),
                           list_match({3, B})};
    emit m_world->controller.data_updated(day);
    // Chip 0 stands for all tournaments; chip 1 is the first one, which holds matches 1 and 2.
    chips(window.get(), QStringLiteral("TournamentChip")).at(1)->click();
    QCOMPARE(list_items(window.get()),
             (QStringList{group(A), QStringLiteral("courts"), QStringLiteral("card 1"), QStringLiteral("card 2"),
                          QStringLiteral("stretch")}));
    auto *court_bar = window->findChild<CourtBar *>();
    // isVisibleTo() asks whether the bar would show if the window did, since this window is not
    // shown. The court bar is an item of the list in any case, but is visible only while a single
    // tournament is chosen.
    QVERIFY(court_bar->isVisibleTo(window.get()));

    chips(window.get(), QStringLiteral("CourtChip")).at(1)->click();
    QCOMPARE(list_items(window.get()),
             (QStringList{group(A), QStringLiteral("courts"), QStringLiteral("card 1"), QStringLiteral("stretch")}));
    // The chosen court has no match of the chosen category.
    window->findChildren<QPushButton *>(QStringLiteral("Tab")).at(2)->click();
    QCOMPARE(list_items(window.get()),
             (QStringList{group(A), QStringLiteral("courts"), EMPTY_COURT, QStringLiteral("stretch")}));

    // Choosing another tournament clears the court.
    chips(window.get(), QStringLiteral("TournamentChip")).at(0)->click();
    QCOMPARE(court_bar->active(), std::nullopt);
    QVERIFY(!court_bar->isVisibleTo(window.get()));
}

void TestPopup::bar_dropping_its_selection_drops_the_filter()
{
    auto window = make_window(false);
    const QString one = QStringLiteral("Court 1");
    const QString two = QStringLiteral("Court 2");
    emit m_world->controller.data_updated({list_match({1, A, MatchCategory::MENS_SINGLES, one}),
                                     list_match({2, A, MatchCategory::MENS_SINGLES, two}), list_match({3, B})});
    chips(window.get(), QStringLiteral("TournamentChip")).at(1)->click();
    chips(window.get(), QStringLiteral("CourtChip")).at(1)->click();
    QCOMPARE(list_items(window.get()),
             (QStringList{group(A), QStringLiteral("courts"), QStringLiteral("card 1"), QStringLiteral("stretch")}));

    // The court is gone from the new list: the bar shows "Todas", so does the list.
    const QString three = QStringLiteral("Court 3");
    // The first tournament is still there and stays chosen, which is why match 6 of the other one
    // is missing from the list. Only the court selection falls away.
    emit m_world->controller.data_updated({list_match({4, A, MatchCategory::MENS_SINGLES, two}),
                                     list_match({5, A, MatchCategory::MENS_SINGLES, three}), list_match({6, B})});
    QCOMPARE(window->findChild<CourtBar *>()->active(), std::nullopt);
    QCOMPARE(list_items(window.get()), (QStringList{group(A), QStringLiteral("courts"), QStringLiteral("card 4"),
                                                    QStringLiteral("card 5"), QStringLiteral("stretch")}));

    // The tournament is gone: the bar shows "Todos", so does the list.
    emit m_world->controller.data_updated({list_match({7, B}), list_match({8, C})});
    // The window must hear of the bar's change. If it kept the old filter, it would look for a
    // tournament that is gone and show an empty day.
    QCOMPARE(window->findChild<TournamentBar *>()->active(), std::nullopt);
    QCOMPARE(list_items(window.get()), (QStringList{group(B), QStringLiteral("courts"), QStringLiteral("card 7"),
                                                    group(C), QStringLiteral("card 8"), QStringLiteral("stretch")}));
}

void TestPopup::data_while_collapsed_leaves_the_list()
{
    auto window = make_window(false);
    window->show_at_startup();
    QSignalSpy first(&m_world->controller, &MatchController::data_updated);
    // The start-up fetch answers with an empty day. It has to be through before the list below is
    // emitted, or it would replace that list afterwards.
    QVERIFY(first.wait());
    emit m_world->controller.data_updated({list_match({1, A}), list_match({2, B})});
    QVERIFY(!window->findChild<TournamentBar *>()->isVisible());
    const QStringList before = list_items(window.get());
    QVERIFY(!before.contains(QStringLiteral("card 1")));

    // Expanding builds the list from the data that came last, without a new fetch being needed.
    button_with_tooltip(window.get(), QStringLiteral("Expandir"))->click();
    QCOMPARE(list_items(window.get()), (QStringList{group(A), QStringLiteral("courts"), QStringLiteral("card 1"),
                                                    group(B), QStringLiteral("card 2"), QStringLiteral("stretch")}));
    QVERIFY(window->findChild<TournamentBar *>()->isVisible());
    QVERIFY(window->findChild<CategoryTabBar *>()->isVisible());
    QVERIFY(window->findChild<DateNavBar *>()->isVisible());
}

void TestPopup::list_while_hidden_is_built_when_shown()
{
    auto window = make_window(false);
    window->show_near(QRect());
    emit m_world->controller.data_updated({list_match({1, A})});
    window->hide_popup();

    // Nothing out of sight is built; showing the window brings the last list.
    emit m_world->controller.data_updated({list_match({1, A}), list_match({2, B})});
    emit m_world->controller.data_updated({list_match({2, B})});
    // The first list's card is still the one in the layout, though two lists came after it.
    QCOMPARE(list_items(window.get()),
             (QStringList{group(A), QStringLiteral("courts"), QStringLiteral("card 1"), QStringLiteral("stretch")}));
    // The list is read right after the showing, before the fetch that it starts can answer. The
    // second of the two lists is the one built; the first is passed over.
    window->show_near(QRect());
    QCOMPARE(list_items(window.get()),
             (QStringList{group(B), QStringLiteral("courts"), QStringLiteral("card 2"), QStringLiteral("stretch")}));
}

namespace {

// The cards of the match list, top to bottom.
QList<MatchCard *> list_cards(QWidget *window)
{
    // Cards in the layout, as raw pointers. They hold until a later list takes a card out, so a
    // test that wants to know whether a card was deleted keeps a QPointer instead.
    QList<MatchCard *> cards;
    QLayout *layout = finished_list(window);
    for (int i = 0; i < layout->count(); ++i) {
        if (auto *card = qobject_cast<MatchCard *>(layout->itemAt(i)->widget()))
            cards << card;
    }
    return cards;
}

QStringList texts_of(const QWidget *card, const QString &object_name)
{
    // The labels come in the order in which the card holds them. For set scores that is the home
    // row first and the away row after it.
    QStringList texts;
    for (const QLabel *label : card->findChildren<QLabel *>(object_name))
        texts << label->text();
    return texts;
}

QStringList stars_of(const QWidget *card)
{
    // The home player's star comes first, then the away player's; a filled star is a favourite.
    QStringList texts;
    for (const QPushButton *star : card->findChildren<QPushButton *>(QStringLiteral("FavoriteBtn")))
        texts << star->text();
    return texts;
}

// The cards still alive under the list once deletions have run.
int live_cards(QWidget *window)
{
    finished_list(window);
    // Counts children of the list's widget, whether or not the layout still holds them.
    // list_cards() sees only the layout, so a card taken out but not deleted shows up as a
    // difference between the two.
    return static_cast<int>(match_list(window)->widget()->findChildren<MatchCard *>().size());
}

} // namespace

void TestPopup::refresh_keeps_the_cards_of_unchanged_matches()
{
    auto window = make_window(true);
    Match live = list_match({2, A});
    live.status = MatchStatus::LIVE;
    SetScore first_set;
    first_set.home = 6;
    first_set.away = 4;
    SetScore second_set;
    second_set.home = 2;
    second_set.away = 3;
    live.sets = {first_set, second_set};
    emit m_world->controller.data_updated({list_match({1, A}), live, list_match({3, B})});
    const QList<MatchCard *> first = list_cards(window.get());
    QCOMPARE(first.size(), 3);
    // Turns null when the card is deleted, which is what the test waits to see further down.
    const QPointer<MatchCard> old_live = first.at(1);

    // The live match moved on a game; a new match joined; the list order changed.
    live.sets.last().away = 4;
    emit m_world->controller.data_updated({live, list_match({1, A}), list_match({4, A}), list_match({3, B})});
    QCOMPARE(list_items(window.get()),
             (QStringList{group(A), QStringLiteral("courts"), QStringLiteral("card 2"), QStringLiteral("card 1"),
                          QStringLiteral("card 4"), group(B), QStringLiteral("card 3"), QStringLiteral("stretch")}));
    const QList<MatchCard *> second = list_cards(window.get());
    // Pointers are compared: the card of match 1 is the same object, moved from first to second
    // place. The same goes for match 3, now in fourth place after the new one.
    QCOMPARE(second.at(1), first.at(0));
    QCOMPARE(second.at(3), first.at(2));
    // Home 6 and 2, then away 4 and 4, the last being the game just won.
    QCOMPARE(texts_of(second.at(0), QStringLiteral("SetScore")),
             (QStringList{QStringLiteral("6"), QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("4")}));
    QCOMPARE(second.at(0)->match(), live);
    for (MatchCard *card : second)
        QVERIFY(!card->isHidden());
    // The card of the old score goes, as does a card whose match left.
    QCOMPARE(live_cards(window.get()), 4);
    QVERIFY(old_live.isNull());
    emit m_world->controller.data_updated({list_match({1, A})});
    // Match 1 has kept its one card through all three lists.
    QCOMPARE(list_cards(window.get()), QList<MatchCard *>{first.at(0)});
    QCOMPARE(live_cards(window.get()), 1);

    // The same id twice in one list (a faulty answer): one card each, none left over.
    emit m_world->controller.data_updated({list_match({1, A}), list_match({1, A})});
    // Sent a second time because now two cards already stand for the one id, and the refresh has
    // to deal with both of them.
    emit m_world->controller.data_updated({list_match({1, A}), list_match({1, A})});
    QCOMPARE(list_cards(window.get()).size(), 2);
    QCOMPARE(live_cards(window.get()), 2);
    emit m_world->controller.data_updated({list_match({5, A})});
    QCOMPARE(live_cards(window.get()), 1);
}

namespace {

// The cards the list holds now, without building the ones still waiting.
int built_cards(QWidget *window)
{
    QLayout *layout = match_list(window)->widget()->layout();
    int cards = 0;
    for (int i = 0; i < layout->count(); ++i)
        cards += qobject_cast<MatchCard *>(layout->itemAt(i)->widget()) ? 1 : 0;
    return cards;
}

} // namespace

void TestPopup::cards_out_of_sight_come_in_later_turns()
{
    MatchList day;
    MatchList next_day;
    // Ids 1 to 40 and 101 to 140: no match is in both days, so no card can be kept from one to the
    // other.
    for (int i = 1; i <= 40; ++i) {
        day.append(list_match({i, A}));
        next_day.append(list_match({100 + i, A}));
    }
    m_world->client.set_day(QDate::currentDate(), day);
    auto window = make_window(true);
    window->show_near(QRect());
    QTRY_COMPARE(built_cards(window.get()), 40);
    QTRY_VERIFY(!m_world->controller.is_fetching());
    MatchListView *scroll = match_list(window.get());
    // The list has to be idle before the new day comes, so that what is built after it is the work
    // of that day alone.
    QTRY_VERIFY(!scroll->card_work_pending());

    QWidget *content = scroll->widget();
    QScrollBar *bar = scroll->verticalScrollBar();
    // The part of the content in sight, in the content's own coordinates, and so directly
    // comparable with a card's geometry. It follows the scroll bar at each call.
    const auto view = [scroll, bar] { return QRect(0, bar->value(), scroll->viewport()->width(), scroll->viewport()->height()); };
    QList<QPointer<MatchCard>> old_cards;
    for (MatchCard *card : content->findChildren<MatchCard *>())
        old_cards << card;

    // A new day: what is in sight first, laid out at once (no timer runs).
    emit m_world->controller.data_updated(next_day);
    // Delivers what is posted, such as layout requests, but runs no timers. The later turns
    // therefore cannot have begun when the cards are counted.
    QCoreApplication::sendPostedEvents();
    const int first_turn = built_cards(window.get());
    QVERIFY(first_turn >= 1);
    QVERIFY(first_turn < 40);
    // Taken while most cards are still empty slots. If the slots had another height than the
    // cards, the list would jump under the user as they fill.
    const int height = content->height();
    // No old card is left in sight, though those out of sight wait.
    for (const QPointer<MatchCard> &card : std::as_const(old_cards))
        QVERIFY(card.isNull() || !card->isVisible() || !card->geometry().intersects(view()));

    // Scrolled to the end: cards are built there and then (the view holds
    // some six of them), and no old card shows there.
    bar->setValue(bar->maximum());
    // Building cards at the end must not lengthen the list, or the view would no longer be at its
    // end.
    QCOMPARE(bar->value(), bar->maximum());
    QLayout *layout = content->layout();
    bool built_at_the_end = false;
    // The last nine items: the stretch and the eight places before it, more than the view can
    // hold.
    for (int i = layout->count() - 9; i < layout->count(); ++i)
        built_at_the_end = built_at_the_end || qobject_cast<MatchCard *>(layout->itemAt(i)->widget());
    QVERIFY(built_at_the_end);
    QVERIFY(built_cards(window.get()) < 40);
    for (const QPointer<MatchCard> &card : std::as_const(old_cards))
        QVERIFY(card.isNull() || !card->isVisible() || !card->geometry().intersects(view()));

    // The later turns build the rest in the slots kept for them: the list
    // does not change height. The old cards are deleted.
    QTRY_VERIFY(!scroll->card_work_pending());
    QCoreApplication::sendPostedEvents();
    QCOMPARE(built_cards(window.get()), 40);
    QCOMPARE(content->height(), height);
    for (const QPointer<MatchCard> &card : std::as_const(old_cards))
        QVERIFY(card.isNull());
    // Counted among all children, so an old card that had only left the layout would show here.
    QCOMPARE(static_cast<int>(content->findChildren<MatchCard *>().size()), 40);
}

namespace {

// The items of the list that are not where they belong, among those that
// are (or belong) in rect, or among all of them for a null rect. Each one
// shown goes right under the one before, 2 pixels below when both are
// items shown (a card's slot carries those 2 pixels itself), as wide as the
// list; the stretch at the end is not looked at.
QStringList misplaced_items(const QLayout &layout, const QRect &rect = {})
{
    int last_shown = -1;
    for (int i = 0; i < layout.count(); ++i) {
        // The last widget that is shown, as the gap of 2 goes between items and not after the last
        // one.
        if (const QWidget *widget = layout.itemAt(i)->widget(); widget && !widget->isHidden())
            last_shown = i;
    }
    QStringList misplaced;
    const int width = layout.parentWidget()->width();
    // The first item starts 6 below the top of the list.
    int y = 6;
    for (int i = 0; i < layout.count(); ++i) {
        QLayoutItem *item = layout.itemAt(i);
        const QWidget *widget = item->widget();
        if (widget && widget->isHidden())
            continue;
        const QRect place = widget ? widget->geometry() : item->geometry();
        // Where the item belongs, using its own height. The check is thus about position and
        // width; a wrong height is not reported for the item itself.
        const QRect home(0, y, width, place.height());
        const bool stretch = !widget && item->spacerItem()->sizePolicy().verticalPolicy() == QSizePolicy::Expanding;
        // An item counts if it is in the rectangle or ought to be. With only the first test, a
        // card wrongly moved out of sight would go unnoticed.
        if (!stretch && place != home && (rect.isNull() || place.intersects(rect) || home.intersects(rect))) {
            misplaced << QStringLiteral("%1 %2 at %3,%4 %5 wide, not at 0,%6 %7 wide")
                             .arg(widget ? widget->metaObject()->className() : "slot")
                             .arg(i)
                             .arg(place.x())
                             .arg(place.y())
                             .arg(place.width())
                             .arg(y)
                             .arg(width);
        }
        // A header 20 high at y 6 puts the next item at 6 + 20 + 2 = 28. A slot of 92 there puts
        // the one after it at 120, without the 2, because the slot includes them. Since y follows
        // the actual places' heights, one misplaced item does not make all later ones look wrong.
        y += place.height() + (widget && i < last_shown ? 2 : 0);
    }
    return misplaced;
}

} // namespace

void TestPopup::long_list_keeps_every_item_in_its_place()
{
    MatchList day;
    // Two groups of 150, so that a second header stands in the middle of the list.
    for (int i = 1; i <= 300; ++i)
        day.append(list_match({i, i <= 150 ? A : B}));
    m_world->client.set_day(QDate::currentDate(), day);
    auto window = make_window(true);
    window->show_near(QRect());
    QTRY_COMPARE(built_cards(window.get()), 300);
    QTRY_VERIFY(!m_world->controller.is_fetching());
    MatchListView *scroll = match_list(window.get());
    QTRY_VERIFY(!scroll->card_work_pending());
    // The list keeps one layout through its refreshes, so the reference serves for the whole test.
    const QLayout &layout = *scroll->widget()->layout();
    QCOMPARE(misplaced_items(layout), QStringList());

    // The view on card 140.
    QScrollBar *bar = scroll->verticalScrollBar();
    // Null for a match whose card is not built at the moment or has left the list.
    const auto card_of = [&layout](std::int64_t id) -> MatchCard * {
        for (int i = 0; i < layout.count(); ++i) {
            auto *card = qobject_cast<MatchCard *>(layout.itemAt(i)->widget());
            if (card && card->match().id == id)
                return card;
        }
        return nullptr;
    };
    // Scrolls so that the card's top is 100 below the top of the view, with other cards in sight
    // around it.
    bar->setValue(card_of(140)->y() - 100);
    const auto view = [scroll, bar] {
        return QRect(0, bar->value(), scroll->viewport()->width(), scroll->viewport()->height());
    };

    // Card 120, above the view, leaves; card 140, in sight, gains a set; a
    // new card comes after card 200, below the view.
    MatchList next = day;
    SetScore set;
    set.home = 6;
    set.away = 4;
    // Index 139 is match 140. The order of the three changes matters: the removal comes last,
    // because it shifts what follows it by one, and index 139 would then be match 141.
    next[139].sets.append(set);
    // Index 200 is right after match 200, which sits at 199.
    next.insert(200, list_match({1000, B}));
    next.removeAt(119);
    emit m_world->controller.data_updated(next);
    QCoreApplication::sendPostedEvents();
    // What is in sight stands where it belongs at once, the new card 140
    // with it, before any later turn.
    QCOMPARE(misplaced_items(layout, view()), QStringList());
    QVERIFY(card_of(140) && card_of(140)->isVisible() && card_of(140)->geometry().intersects(view()));
    QCOMPARE(card_of(140)->match().sets.size(), 1);

    // Once the later turns are done, every item is.
    QTRY_VERIFY(!scroll->card_work_pending());
    QCOMPARE(misplaced_items(layout), QStringList());
    QStringList expected{group(A), QStringLiteral("courts")};
    for (const Match &match : std::as_const(next)) {
        // The second header goes in once, before the first match of that tournament. The court bar
        // belongs to the first group only and is not repeated.
        if (match.tournament.name == B && !expected.contains(group(B)))
            expected << group(B);
        expected << QStringLiteral("card %1").arg(match.id);
    }
    expected << QStringLiteral("stretch");
    QCOMPARE(list_items(window.get()), expected);

    // Scrolled back to the top, the same.
    bar->setValue(0);
    // The cards at the top were out of sight during the change; scrolling back must find them in
    // their places as well.
    QCOMPARE(misplaced_items(layout, view()), QStringList());
}

void TestPopup::watchlist_change_elsewhere_shows_on_the_next_refresh()
{
    auto window = make_window(true);
    const MatchList day = {list_match({1, A}), list_match({2, A})};
    const QString on = QStringLiteral("★");
    const QString off = QStringLiteral("☆");
    emit m_world->controller.data_updated(day);
    QCOMPARE(stars_of(list_cards(window.get()).at(0)), (QStringList{off, off}));

    // Added and removed without the card (the watchlist panel, say).
    m_world->watchlist.add(QStringLiteral("Away 1"));
    // The same matches again: nothing in them has changed, but the stars have, so a card may be
    // kept only if its stars still agree with the watchlist.
    emit m_world->controller.data_updated(day);
    QCOMPARE(stars_of(list_cards(window.get()).at(0)), (QStringList{off, on}));
    m_world->watchlist.remove(QStringLiteral("Away 1"));
    emit m_world->controller.data_updated(day);
    QCOMPARE(stars_of(list_cards(window.get()).at(0)), (QStringList{off, off}));

    // The card's own star writes the watchlist: the card stays, lit.
    MatchCard *card = list_cards(window.get()).at(1);
    // Null if the card is deleted, in which case the comparison below fails instead of reading a
    // dead pointer.
    const QPointer<MatchCard> other = list_cards(window.get()).at(0);
    // Star 0 is the home player of match 2. The card has changed its own star, so it already
    // agrees with the watchlist and stays at the next refresh.
    card->findChildren<QPushButton *>(QStringLiteral("FavoriteBtn")).at(0)->click();
    QVERIFY(m_world->watchlist.contains(QStringLiteral("Home 2")));
    emit m_world->controller.data_updated(day);
    QCOMPARE(list_cards(window.get()), (QList<MatchCard *>{other.data(), card}));
    QCOMPARE(stars_of(card), (QStringList{on, off}));
}

void TestPopup::filter_change_keeps_only_cards_that_fit()
{
    auto window = make_window(false);
    emit m_world->controller.data_updated({list_match({1, A}), list_match({2, A, MatchCategory::WOMENS_SINGLES}),
                                     list_match({3, B})});
    const QList<MatchCard *> all = list_cards(window.get());
    const QString mens = category_color(MatchCategory::MENS_SINGLES);

    // A tournament keeps its cards as they were.
    chips(window.get(), QStringLiteral("TournamentChip")).at(1)->click();
    QCOMPARE(list_items(window.get()),
             (QStringList{group(A), QStringLiteral("courts"), QStringLiteral("card 1"), QStringLiteral("card 2"),
                          QStringLiteral("stretch")}));
    // The same two objects as before: choosing a tournament changes which cards are in the list
    // but not how they look.
    QCOMPARE(list_cards(window.get()), all.mid(0, 2));
    QCOMPARE(live_cards(window.get()), 2);

    // A category: its cards lose the stripe; back to all, they get it again.
    window->findChildren<QPushButton *>(QStringLiteral("Tab")).at(1)->click();
    QCOMPARE(list_items(window.get()),
             (QStringList{group(A), QStringLiteral("courts"), QStringLiteral("card 1"), QStringLiteral("stretch")}));
    // No stripe while one category is chosen, since all the cards would have the same. Cards built
    // with a stripe therefore do not fit here, and those without one do not fit when all
    // categories return.
    QCOMPARE(list_cards(window.get()).at(0)->stripe_color(), QString());
    window->findChildren<QPushButton *>(QStringLiteral("Tab")).at(0)->click();
    chips(window.get(), QStringLiteral("TournamentChip")).at(0)->click();
    QCOMPARE(list_items(window.get()),
             (QStringList{group(A), QStringLiteral("courts"), QStringLiteral("card 1"), QStringLiteral("card 2"),
                          group(B), QStringLiteral("card 3"), QStringLiteral("stretch")}));
    const QList<MatchCard *> again = list_cards(window.get());
    QCOMPARE(again.at(0)->stripe_color(), mens);
    QCOMPARE(again.at(1)->stripe_color(), category_color(MatchCategory::WOMENS_SINGLES));
    QCOMPARE(again.at(2)->stripe_color(), mens);
    // Three cards for three matches: the ones replaced on the way through the filters are gone.
    QCOMPARE(live_cards(window.get()), 3);
}

void TestPopup::loading_placeholder_and_mark()
{
    auto window = make_window(false);
    auto *mark = window->findChild<QLabel *>(QStringLiteral("Spinner"));
    emit m_world->controller.loading_state(true);
    // The header's small busy mark, a turning arrow and a space. It is separate from the
    // placeholder in the list and appears on each loading signal.
    QCOMPARE(mark->text(), QStringLiteral("\u27F3 "));
    QCOMPARE(list_items(window.get()), (QStringList{QStringLiteral("loading"), QStringLiteral("stretch")}));
    emit m_world->controller.loading_state(false);
    QVERIFY(mark->text().isEmpty());

    // A refresh of a shown day keeps the list.
    emit m_world->controller.data_updated({list_match({1, A})});
    // With cards to show, loading leaves the list alone; the placeholder is for a list that has
    // nothing.
    emit m_world->controller.loading_state(true);
    QCOMPARE(list_items(window.get()),
             (QStringList{group(A), QStringLiteral("courts"), QStringLiteral("card 1"), QStringLiteral("stretch")}));
}

// What the list says around a fetch: loading while one runs and no answer
// is there, empty only when an answer said so, and nothing loading once the
// fetch ended, whatever its end. The steps are the controller's signals and
// the collapse button: "collapse", "expand", "loading", "loaded", "error",
// "empty answer", "answer" (one match).
void TestPopup::loading_states_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("items");
    const QStringList loading = {QStringLiteral("loading"), QStringLiteral("stretch")};
    // Neither a message nor a placeholder: no answer has said that the day is empty, and nothing
    // is loading any more.
    const QStringList nothing = {QStringLiteral("stretch")};
    const QStringList empty_day = {QStringLiteral("EmptyState: Nenhuma partida encontrada para esta data."),
                                   QStringLiteral("stretch")};
    const QStringList one_card = {group(A), QStringLiteral("courts"),
                                  QStringLiteral("card 1"), QStringLiteral("stretch")};
    // Splits at spaces, so a step must be a single word. The empty answer is therefore written
    // "empty-answer" in the rows.
    const auto steps = [](const char *text) { return QString::fromLatin1(text).split(QLatin1Char(' ')); };
    QTest::newRow("expanded during the first fetch") << steps("collapse loading expand") << loading;
    QTest::newRow("first fetch fails") << steps("loading loaded error") << nothing;
    QTest::newRow("first fetch fails while collapsed") << steps("collapse loading loaded error expand") << nothing;
    QTest::newRow("a category tab during the first fetch") << steps("loading tab") << loading;
    QTest::newRow("an answer with no match") << steps("loading loaded empty-answer") << empty_day;
    QTest::newRow("an answer with no match, seen on expanding")
        << steps("collapse loading loaded empty-answer expand") << empty_day;
    // An empty day has no cards to keep, so its refresh shows the placeholder; if that refresh
    // fails, the next row expects the message to come back.
    QTest::newRow("a refresh of a day without matches") << steps("empty-answer loading") << loading;
    QTest::newRow("a refresh of a day without matches fails")
        << steps("empty-answer loading loaded error") << empty_day;
    QTest::newRow("a refresh of a shown day fails") << steps("answer loading loaded error") << one_card;
}

void TestPopup::loading_states()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, items);
    auto window = make_window(false);
    MatchController &controller = m_world->controller;
    // Plays the steps in order. A word that matches no branch does nothing, so the rows must use
    // exactly these spellings.
    for (const QString &step : std::as_const(steps)) {
        if (step == QLatin1String("collapse"))
            button_with_tooltip(window.get(), QStringLiteral("Minimizar"))->click();
        else if (step == QLatin1String("expand"))
            button_with_tooltip(window.get(), QStringLiteral("Expandir"))->click();
        else if (step == QLatin1String("loading"))
            emit controller.loading_state(true);
        else if (step == QLatin1String("loaded"))
            emit controller.loading_state(false);
        else if (step == QLatin1String("error"))
            emit controller.error_occurred(QStringLiteral("placar indisponível"));
        else if (step == QLatin1String("empty-answer"))
            emit controller.data_updated({});
        else if (step == QLatin1String("answer"))
            emit controller.data_updated({list_match({1, A})});
        else if (step == QLatin1String("tab"))
            window->findChildren<QPushButton *>(QStringLiteral("Tab")).at(1)->click();
    }
    QVERIFY(!window->is_collapsed());
    QCOMPARE(list_items(window.get()), items);
    // The error line must show in those rows that contain an error and in no others. In none of
    // them does data follow the error, so it has not been ended.
    QCOMPARE(window->findChild<QLabel *>(QStringLiteral("ErrorLabel"))->isVisibleTo(window.get()),
             steps.contains(QStringLiteral("error")));
}

void TestPopup::tournament_windows_widen_data()
{
    const QDate today = QDate::currentDate();
    QTest::addColumn<MatchList>("first");
    QTest::addColumn<MatchList>("second");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");

    // Without dates the bar covers a week back and two weeks ahead.
    QTest::newRow("no window known") << MatchList{list_match({1, A})} << MatchList() << today.addDays(-7)
                                     << today.addDays(14);
    // The earliest start and the latest end seen win: -3 to 2 and then -5 to 1 give -5 to 2. The
    // second list alone would have cut a day off the end.
    QTest::newRow("two sightings widen")
        << MatchList{list_match({1, A, MatchCategory::MENS_SINGLES, {}, today.addDays(-3), today.addDays(2)})}
        << MatchList{list_match({2, A, MatchCategory::MENS_SINGLES, {}, today.addDays(-5), today.addDays(1)})}
        << today.addDays(-5) << today.addDays(2);
    QTest::newRow("all windows together")
        << MatchList{list_match({1, A, MatchCategory::MENS_SINGLES, {}, today.addDays(-3), today.addDays(2)}),
                     list_match({2, B, MatchCategory::MENS_SINGLES, {}, today.addDays(-1), today.addDays(9)})}
        << MatchList() << today.addDays(-3) << today.addDays(9);
    Match unreadable = list_match({3, A});
    unreadable.tournament.start_date = QStringLiteral("soon");
    // The end is readable, yet the tournament counts as having no window at all, since one usable
    // date does not make a range.
    unreadable.tournament.end_date = today.toString(Qt::ISODate);
    QTest::newRow("unreadable dates are skipped")
        << MatchList{unreadable} << MatchList() << today.addDays(-7) << today.addDays(14);
}

void TestPopup::tournament_windows_widen()
{
    QFETCH(MatchList, first);
    QFETCH(MatchList, second);
    QFETCH(QDate, start);
    QFETCH(QDate, end);

    auto window = make_window(false);
    emit m_world->controller.data_updated(first);
    // An empty second list stands for no second sighting and is not sent.
    if (!second.isEmpty())
        emit m_world->controller.data_updated(second);
    auto *date_nav = window->findChild<DateNavBar *>();
    QCOMPARE(date_nav->range_start(), start);
    QCOMPARE(date_nav->range_end(), end);
}

void TestPopup::choosing_a_tournament_outside_the_shown_day_moves_the_date()
{
    const QDate today = QDate::currentDate();
    const QDate past_start = today.addDays(-20);
    const Match past = list_match({1, A, MatchCategory::MENS_SINGLES, {}, past_start, today.addDays(-10)});
    const Match current = list_match({2, B, MatchCategory::MENS_SINGLES, {}, today.addDays(-2), today.addDays(3)});
    // Match 3 and not match 1, so that the list read at the end can be told from the one emitted
    // by hand.
    m_world->client.set_day(past_start, {list_match({3, A, MatchCategory::MENS_SINGLES, {}, past_start, today.addDays(-10)})});
    auto window = make_window(false);
    emit m_world->controller.data_updated({past, current});

    // Made after the first list was emitted, so what it records is the answer for the new day.
    QSignalSpy data(&m_world->controller, &MatchController::data_updated);
    // The tournament ran from 20 to 10 days ago and does not include today. Choosing it selects
    // its first day and fetches that day.
    chips(window.get(), QStringLiteral("TournamentChip")).at(1)->click();
    QCOMPARE(m_world->controller.selected_date(), past_start);
    // The old day's matches are not shown for the new day.
    QCOMPARE(list_items(window.get()), (QStringList{QStringLiteral("loading"), QStringLiteral("stretch")}));
    QVERIFY(data.wait());
    QCOMPARE(list_items(window.get()),
             (QStringList{group(A), QStringLiteral("courts"), QStringLiteral("card 3"), QStringLiteral("stretch")}));
    // With one tournament chosen, the bar covers that tournament's days and not the windows of all
    // together.
    QCOMPARE(window->findChild<DateNavBar *>()->range_start(), past_start);
}

void TestPopup::today_button_returns_to_the_tournament_window()
{
    const QDate today = QDate::currentDate();
    const QDate start = today.addDays(-20);
    const QDate end = today.addDays(-10);
    const Match old_day = list_match({1, A, MatchCategory::MENS_SINGLES, {}, start, end});
    m_world->client.set_day(start, {old_day});
    // Today's answer carries the same tournament with the same past window, so it stays chosen
    // when today's list arrives.
    m_world->client.set_day(today, {list_match({2, A, MatchCategory::MENS_SINGLES, {}, start, end})});
    auto window = make_window(false);
    emit m_world->controller.data_updated({old_day, list_match({3, B})});
    QSignalSpy data(&m_world->controller, &MatchController::data_updated);
    chips(window.get(), QStringLiteral("TournamentChip")).at(1)->click();
    QVERIFY(data.wait());
    QCOMPARE(m_world->controller.selected_date(), start);
    auto *today_btn = window->findChild<QPushButton *>(QStringLiteral("TodayBtn"));
    QCOMPARE(today_btn->text(), QStringLiteral("Voltar para Hoje"));
    // The property goes with the text: both say that another day than today is shown.
    QCOMPARE(today_btn->property("is_today").toBool(), false);

    data.clear();
    // Two fetches follow from this one click, so the test waits for two lists: today's, and then
    // the one of the day the chosen tournament leads back to.
    today_btn->click();
    QCOMPARE(list_items(window.get()), (QStringList{QStringLiteral("loading"), QStringLiteral("stretch")}));
    // Today's data arrives, and the window goes back to the tournament's first day.
    QTRY_VERIFY(data.count() >= 2);
    QCOMPARE(m_world->controller.selected_date(), start);
    QCOMPARE(list_items(window.get()),
             (QStringList{group(A), QStringLiteral("courts"), QStringLiteral("card 1"), QStringLiteral("stretch")}));
}

void TestPopup::today_button_on_another_day()
{
    auto window = make_window(false);
    auto *today_btn = window->findChild<QPushButton *>(QStringLiteral("TodayBtn"));
    emit m_world->controller.data_updated({});
    QCOMPARE(today_btn->text(), QStringLiteral("Hoje"));

    QSignalSpy data(&m_world->controller, &MatchController::data_updated);
    // Two days ahead lies in the bar's default range. The client has no list for it, so the answer
    // is an empty day.
    window->findChild<DateNavBar *>()->set_selected(QDate::currentDate().addDays(2));
    QVERIFY(data.wait());
    QCOMPARE(today_btn->text(), QStringLiteral("Voltar para Hoje"));
    QCOMPARE(list_items(window.get()), (QStringList{EMPTY_DAY, QStringLiteral("stretch")}));

    // On today the button does nothing.
    data.clear();
    today_btn->click();
    QVERIFY(data.wait());
    QCOMPARE(today_btn->text(), QStringLiteral("Hoje"));
    today_btn->click();
    // wait() returns false when nothing arrives in its 100 milliseconds: with today shown already,
    // the click must not start a fetch.
    QVERIFY(!data.wait(100));
}

void TestPopup::the_window_moves_on_with_the_calendar_data()
{
    QTest::addColumn<int>("picked");
    QTest::addColumn<QDate>("shown");
    QTest::addColumn<QString>("today_text");
    // A selected today moves along with the calendar: 2 January becomes 3 January. Tomorrow,
    // picked on the 2nd, is already the 3rd and simply turns into today. A past day stays where it
    // was picked.
    QTest::newRow("today selected") << 0 << QDate(2027, 1, 3) << QStringLiteral("Hoje");
    QTest::newRow("tomorrow picked") << 1 << QDate(2027, 1, 3) << QStringLiteral("Hoje");
    QTest::newRow("yesterday picked") << -1 << QDate(2027, 1, 1) << QStringLiteral("Voltar para Hoje");
}

// Left open across midnight: the next refresh shows the day it asks for,
// the list, the date bar and the today button alike.
void TestPopup::the_window_moves_on_with_the_calendar()
{
    QFETCH(int, picked);
    QFETCH(QDate, shown);
    QFETCH(QString, today_text);
    const QDate first_day(2027, 1, 2);
    // The test's clock. The controller's function holds a copy of the pointer, so writing through
    // it here changes the date the controller reads next.
    auto now = std::make_shared<QDate>(first_day);
    // Card 9 on the day before, 10 on the first day, 11 on the next.
    for (int day = -1; day <= 1; ++day)
        m_world->client.set_day(first_day.addDays(day), {list_match({10 + day, A})});
    // A controller of the test's own, because it needs this clock. It is declared before the
    // window, so the window, which refers to it, is destroyed first.
    MatchController controller(m_world->client, {MatchController::LIVE_MS, 50, {}, [now] { return *now; }});
    PopupWindow window(controller, &m_world->watchlist, &m_world->players, &m_world->history, &m_world->settings);
    QSignalSpy data(&controller, &MatchController::data_updated);
    window.show_near(QRect());
    QVERIFY(data.wait());
    auto *date_nav = window.findChild<DateNavBar *>();
    if (picked != 0) {
        date_nav->set_selected(first_day.addDays(picked));
        // Item 2 is the first card, after the header and the court bar. value() gives an empty
        // string while the list is shorter, as during loading, so the comparison simply goes on
        // waiting.
        QTRY_COMPARE(list_items(&window).value(2), QStringLiteral("card %1").arg(10 + picked));
    }

    *now = first_day.addDays(1);
    // The list of the day shown now, in the next refresh.
    data.clear();
    // No one asks for a refresh here; the controller's own next one has to notice the new date.
    QVERIFY(data.wait());
    // One day from 2 January to the shown 3 January gives card 11; the row that stays on 1 January
    // gives card 9.
    QTRY_COMPARE(list_items(&window).value(2), QStringLiteral("card %1").arg(10 + first_day.daysTo(shown)));
    QCOMPARE(controller.selected_date(), shown);
    QCOMPARE(date_nav->selected_date(), shown);
    // All chips marked as selected, so that a mark left behind on the old day would make the list
    // longer than one.
    const auto selected_chips = [&] {
        QStringList texts;
        for (QPushButton *chip : chips(&window, QStringLiteral("DateChip"))) {
            if (chip->property("selected").toBool())
                texts << chip->text();
        }
        return texts;
    };
    QTRY_COMPARE(selected_chips(), QStringList{DateNavBar::chip_text(shown)});
    auto *today_btn = window.findChild<QPushButton *>(QStringLiteral("TodayBtn"));
    QCOMPARE(today_btn->text(), today_text);
    // Without a known tournament window, the days around the new today.
    QCOMPARE(date_nav->range_start(), now->addDays(-7));
    QCOMPARE(date_nav->range_end(), now->addDays(14));
}

void TestPopup::failed_fetch_keeps_the_cards_data()
{
    // Answers that the scoreboard client lets through as a failure; an outage
    // of both tours is one too, never an empty day.
    QTest::addColumn<QByteArray>("broken");
    QTest::addColumn<int>("status");
    // Valid JSON of the wrong shape, with a good status: the failure must be found in the content.
    QTest::newRow("events not a list") << QByteArray(R"({"events": 5})") << 200;
    QTest::newRow("an event that is not an object") << QByteArray(R"({"events": [3]})") << 200;
    QTest::newRow("both tours answer 500") << QByteArray("busy") << 500;
    QTest::newRow("both tours answer something that is not JSON") << QByteArray("<html>busy</html>") << 200;
}

void TestPopup::failed_fetch_keeps_the_cards()
{
    QFETCH(QByteArray, broken);
    QFETCH(int, status);
    // The real scoreboard client against a local server: a good day first,
    // then a refresh whose answer fails the fetch.
    const QByteArray good = read_file(test_data_dir() + QStringLiteral("/network/scoreboard_atp_2026-07-06.json"));
    // Read by the server's handler on its own thread while the test changes it, hence atomic.
    std::atomic_bool failing{false};
    LocalServer server;
    // One pattern for both tours, and both get the same body. The list is still expected to hold
    // each of the three matches once.
    server.server().Get(R"(/apis/site/v2/sports/tennis/(atp|wta)/scoreboard)",
                        [&](const httplib::Request &, httplib::Response &res) {
                            res.status = failing ? status : 200;
                            res.set_content((failing ? broken : good).toStdString(), "application/json");
                        });
    server.start();
    // Set before the client is made, as the address is only known once the server has started.
    qputenv("CORVANE_ESPN_API_BASE", server.base_url().toUtf8());
    const QDate day(2026, 7, 6);
    ESPNClient client(false, 2.0);
    // Fixes the client's idea of today to the day of the recorded answer, so the test does not
    // depend on the date it runs on.
    client.set_today_provider([day] { return day; });
    MatchController controller(client);
    PopupWindow window(controller, nullptr, &m_world->players, &m_world->history, &m_world->settings,
                       QStringLiteral("dark"));
    window.show_near(QRect());

    QSignalSpy data(&controller, &MatchController::data_updated);
    controller.set_date(day);
    const QStringList cards{QStringLiteral("card 170001"), QStringLiteral("card 170002"),
                            QStringLiteral("card 170003")};
    const auto shown_cards = [&window] {
        // Keeps the cards and drops headers, court bar and stretch. Sorted, because this test asks
        // which cards are shown and not in which order.
        QStringList shown = list_items(&window).filter(QStringLiteral("card "));
        shown.sort();
        return shown;
    };
    QTRY_COMPARE_WITH_TIMEOUT(shown_cards(), cards, 10000);
    auto *error_label = window.findChild<QLabel *>(QStringLiteral("ErrorLabel"));
    QVERIFY(!error_label->isVisible());

    failing = true;
    QSignalSpy errors(&controller, &MatchController::error_occurred);
    // The number of lists received so far. It must not grow with the failure: a failed fetch is
    // reported as an error and not passed on as an empty day, which would clear the cards.
    const qsizetype lists = data.size();
    controller.refresh_now();
    // A real exchange over the network stack, so the wait is given more time than the tests with
    // FixedClient need.
    QVERIFY(errors.wait(10000));
    QCOMPARE(data.size(), lists);
    QCOMPARE(shown_cards(), cards);
    QVERIFY(error_label->isVisible());
    QVERIFY2(error_label->text().startsWith(QStringLiteral("Erro: ")), qPrintable(error_label->text()));
    qputenv("CORVANE_ESPN_API_BASE", "http://127.0.0.1:9");
}

void TestPopup::side_panels_are_built_when_first_opened_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("panel");

    QTest::newRow("favourites") << QStringLiteral("Jogadores favoritos") << QStringLiteral("WatchlistPanel");
    QTest::newRow("history") << QStringLiteral("Histórico de notificações") << QStringLiteral("HistoryPanel");
    QTest::newRow("settings") << QStringLiteral("Configurações") << QStringLiteral("SettingsPanel");
}

// Start-up builds none of the side panels; each is built by its button, once,
// in its place in the column (after the panels above it, before the list).
void TestPopup::side_panels_are_built_when_first_opened()
{
    QFETCH(QString, button);
    QFETCH(QString, panel);
    const QStringList panels = {QStringLiteral("WatchlistPanel"), QStringLiteral("HistoryPanel"),
                                QStringLiteral("SettingsPanel")};

    auto window = make_window(true);
    window->show_at_startup();
    button_with_tooltip(window.get(), QStringLiteral("Expandir"))->click();
    for (const QString &name : panels)
        QVERIFY2(!window->findChild<QWidget *>(name), qPrintable(name));

    auto *press = button_with_tooltip(window.get(), button);
    press->click();
    auto *built = window->findChild<QWidget *>(panel);
    QVERIFY(built);
    QCOMPARE(window->active_panel(), built);
    // Exactly the opened panel exists: opening one builds none of the others.
    for (const QString &name : panels)
        QCOMPARE(window->findChild<QWidget *>(name) != nullptr, name == panel);
    finish_animations(window.get());
    QVERIFY(built->isVisible());
    QVERIFY(!window->findChild<QScrollArea *>(QStringLiteral("MatchScroll"))->isVisible());

    press->click();
    finish_animations(window.get());
    QCOMPARE(window->active_panel(), nullptr);
    // The third press reopens the panel. There is still one of its name, and it is the same
    // object, so what it holds survives closing.
    press->click();
    QCOMPARE(window->findChildren<QWidget *>(panel).size(), 1);
    QCOMPARE(window->active_panel(), built);

    // The others, built later, take their places around it.
    for (const QString &tooltip : {QStringLiteral("Configurações"), QStringLiteral("Histórico de notificações"),
                                   QStringLiteral("Jogadores favoritos")}) {
        // Settings first and favourites last, the reverse of their places in the column, so the
        // order found below cannot be the order of building. In the settings row the first click
        // closes the open panel instead; that panel is built already.
        button_with_tooltip(window.get(), tooltip)->click();
        finish_animations(window.get());
    }
    // The panels and the list share a column of their own, right under the
    // banner in the window's.
    QWidget *host = window->findChild<QWidget *>(QStringLiteral("MatchScroll"))->parentWidget();
    QLayout *column = host->layout();
    QList<int> places;
    for (const QString &name : panels + QStringList{QStringLiteral("MatchScroll")})
        places << column->indexOf(window->findChild<QWidget *>(name));
    // Favourites, history, settings, list. An index of -1 would mean that a panel is not in this
    // layout at all.
    QCOMPARE(places, (QList<int>{0, 1, 2, 3}));
    QCOMPARE(window->layout()->indexOf(window->findChild<QWidget *>(QStringLiteral("NotificationBanner"))) + 1,
             window->layout()->indexOf(host));
}

// What happens before a panel is built shows in it once it is: a star clicked
// on a card, the players of the day, a notification and its badge.
void TestPopup::panels_built_late_show_what_came_before()
{
    auto window = make_window(true);
    window->show_near(QRect());
    emit m_world->controller.data_updated({list_match({1, QStringLiteral("Roma")})});
    // Star 1 is the away player's. The click writes to the watchlist while the favourites panel
    // does not exist yet.
    list_cards(window.get()).at(0)->findChildren<QPushButton *>(QStringLiteral("FavoriteBtn")).at(1)->click();
    QVERIFY(m_world->watchlist.contains(QStringLiteral("Away 1")));
    QVERIFY(m_world->players.all().contains(QStringLiteral("Home 1")));
    // The store feeds the panel's rows and the window's call feeds the badge. Neither leads to the
    // other here, so the test does both.
    m_world->history.push(make_event());
    window->on_notification(make_event());
    auto *bell = button_with_tooltip(window.get(), QStringLiteral("Histórico de notificações"));
    const QString red = QStringLiteral("#E94560");
    QCOMPARE(bell->icon().cacheKey(), icon_with_badge(QStringLiteral("bell_fill"), 1, red).cacheKey());

    button_with_tooltip(window.get(), QStringLiteral("Jogadores favoritos"))->click();
    auto *favourites = window->findChild<WatchlistPanel *>();
    QVERIFY(favourites);
    favourites->findChild<QLineEdit *>(QStringLiteral("WatchlistSearch"))->setText(QStringLiteral("Home 1"));
    QStringList names;
    // Rows that do not match the search may remain as hidden widgets, so only those visible in the
    // panel are counted.
    for (QLabel *label : favourites->findChildren<QLabel *>(QStringLiteral("WatchlistPlayerName")))
        if (label->isVisibleTo(favourites))
            names << label->text();
    // The favourite first, then the known player found.
    QCOMPARE(names, (QStringList{QStringLiteral("Away 1"), QStringLiteral("Home 1")}));

    bell->click();
    auto *history = window->findChild<NotificationHistoryPanel *>();
    QVERIFY(history);
    QCOMPARE(window->active_panel(), history);
    int rows = 0;
    for (QWidget *row : history->findChildren<QWidget *>(QStringLiteral("HistoryRow")))
        rows += row->isVisibleTo(history) ? 1 : 0;
    QCOMPARE(rows, 1);
    // Opening the panel marks the entry as read, although the panel was only built by that same
    // click.
    QCOMPARE(m_world->history.unread_count(), 0);
    QCOMPARE(bell->icon().cacheKey(), icon(QStringLiteral("bell_fill"), red).cacheKey());
}

void TestPopup::history_panel_lists_the_store_and_feeds_the_badge()
{
    m_world->history.push(make_event());
    auto window = make_window(false);
    window->update_notification_badge(m_world->history.unread_count());
    window->show_near(QRect());
    auto *bell = button_with_tooltip(window.get(), QStringLiteral("Histórico de notificações"));
    bell->click();
    auto *panel = window->findChild<NotificationHistoryPanel *>();
    QVERIFY(panel);
    const QString red = QStringLiteral("#E94560");
    // Rows replaced by a rebuild are hidden until the event loop deletes them.
    const auto rows = [panel] {
        QList<QWidget *> shown;
        for (QWidget *row : panel->findChildren<QWidget *>(QStringLiteral("HistoryRow")))
            if (row->isVisibleTo(panel))
                shown << row;
        return shown;
    };

    QCOMPARE(window->active_panel(), panel);
    QCOMPARE(rows().size(), 1);
    QCOMPARE(m_world->history.unread_count(), 0);

    // Events reach the store and the window while the panel is open.
    for (int i = 0; i < 2; ++i) {
        m_world->history.push(make_event());
        window->on_notification(make_event());
    }
    // Deleting the old, read entry leaves two unread for the badge.
    // Rebuilt only by the panel's own actions: the one row is still the old one.
    QCOMPARE(rows().size(), 1);
    // The row on show belongs to the first entry, which was read when the panel opened.
    rows().last()->findChild<QPushButton *>(QStringLiteral("HistoryDeleteBtn"))->click();
    QCOMPARE(m_world->history.entries().size(), 2);
    // The panel's close button. On closing, the badge takes the two entries that arrived
    // meanwhile: three were pushed and one deleted.
    panel->findChild<QPushButton *>(QStringLiteral("HeaderBtn"))->click();
    QCOMPARE(window->active_panel(), nullptr);
    QCOMPARE(bell->icon().cacheKey(), icon_with_badge(QStringLiteral("bell_fill"), 2, red).cacheKey());

    // Clearing everything clears the badge too.
    bell->click();
    // Empties the store with the panel open; the bell pressed next closes the panel and must show
    // the plain outline without a number.
    panel->findChild<QPushButton *>(QStringLiteral("ClearAllBtn"))->click();
    bell->click();
    QCOMPARE(bell->icon().cacheKey(), icon(QStringLiteral("bell")).cacheKey());
}

void TestPopup::settings_panel_sets_the_docking_of_the_next_collapse()
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    auto window = make_window(false);
    window->show_near(QRect());
    button_with_tooltip(window.get(), QStringLiteral("Configurações"))->click();
    auto *panel = window->findChild<SettingsPanel *>();
    QPushButton *top = nullptr;
    // The segments of the panel share one object name, so the wanted one is found by its text.
    for (QPushButton *button : panel->findChildren<QPushButton *>(QStringLiteral("SegmentBtn")))
        if (button->text() == QStringLiteral("Fixar no topo"))
            top = button;
    top->click();
    // Read by a new store, so the choice has been saved. The expanded window does not move yet;
    // docking comes with the collapse.
    QCOMPARE(SettingsStore().auto_hide_mode(), QStringLiteral("top"));

    // The bar docks at the top under the place where the expanded window stood, so x must survive
    // the collapse.
    const int x = window->pos().x();
    button_with_tooltip(window.get(), QStringLiteral("Minimizar"))->click();
    QVERIFY(window->is_collapsed());
    // All of the window except 16 rows goes above the edge; for a bar of 62 that is -46, the
    // resting place known from the auto-hide tests.
    QCOMPARE(window->pos(), QPoint(x, area.top() - (window->height() - 16)));
}

void TestPopup::watchlist_panel_learns_the_players_of_the_day()
{
    auto window = make_window(true);
    window->show_near(QRect());
    Match doubles = make_match(7, MatchStatus::SCHEDULED);
    // A doubles partner is a player too, and must become searchable like the two named first.
    doubles.home_partner = Player{QStringLiteral("Zélia Parceira"), {}, QStringLiteral("BRA"), {}};
    emit m_world->controller.data_updated({doubles});
    QVERIFY(m_world->players.all().contains(QStringLiteral("Zélia Parceira")));
    // The names are on disk as soon as the list has been handled, without the window being closed.
    QVERIFY(m_home->read_store_file(QStringLiteral("known_players.json")).contains("Home 7"));

    button_with_tooltip(window.get(), QStringLiteral("Jogadores favoritos"))->click();
    auto *panel = window->findChild<WatchlistPanel *>();
    QCOMPARE(window->active_panel(), panel);
    auto *search = panel->findChild<QLineEdit *>(QStringLiteral("WatchlistSearch"));
    // Typed in lower case and found all the same: the search ignores case, for the accented
    // letter's word too.
    search->setText(QStringLiteral("zélia"));
    QStringList names;
    for (QLabel *label : panel->findChildren<QLabel *>(QStringLiteral("WatchlistPlayerName")))
        if (label->isVisibleTo(panel))
            names << label->text();
    QCOMPARE(names, QStringList{QStringLiteral("Zélia Parceira")});
}

void TestPopup::ticker_and_banner_show_the_live_day()
{
    auto window = make_window(false);
    window->show_at_startup();
    emit m_world->controller.data_updated({make_match(1, MatchStatus::SCHEDULED, QStringLiteral("Madrid")),
                                     make_match(2, MatchStatus::LIVE, QStringLiteral("Roma"))});
    auto *ticker = window->findChild<LiveTicker *>();
    QVERIFY(ticker->isVisible());
    // The ticker takes the live match, though the scheduled one comes first in the list.
    QCOMPARE(ticker->findChild<QLabel *>(QStringLiteral("TickerTournament"))->text(), QStringLiteral("Roma"));

    // Expanded, an event opens the banner with its message.
    button_with_tooltip(window.get(), QStringLiteral("Expandir"))->click();
    QVERIFY(!ticker->isVisible());
    auto *banner = window->findChild<NotificationBanner *>();
    // Short times, so that the queued second event gets its turn within the test's wait.
    banner->set_timings(10, 60);
    NotificationEvent second = make_event();
    second.event_type = QStringLiteral("deuce");
    // Two events at once: the first opens the banner, the second waits in its queue.
    window->on_notification(make_event());
    window->on_notification(second);
    QVERIFY(banner->isVisible());
    auto *text = banner->findChild<QLabel *>(QStringLiteral("BannerText"));
    QCOMPARE(text->text(), compose_message(make_event()));
    // Collapsing hides it, and the event still queued opens unseen.
    button_with_tooltip(window.get(), QStringLiteral("Minimizar"))->click();
    QVERIFY(!banner->isVisible());
    QTRY_COMPARE(text->text(), compose_message(second));
    QVERIFY(!banner->isVisible());
}

void TestPopup::auto_hide_new_move_replaces_the_running_one()
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    m_world->settings.set(QStringLiteral("auto_hide_mode"), "top");
    auto window = make_window(false);
    window->show_at_startup();
    const int x = window->pos().x();

    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(x + 10, 10));
    QApplication::sendEvent(window.get(), &enter);
    QEvent deactivate(QEvent::WindowDeactivate);
    // Sent before the reveal has ended, so two moves compete for the window's position.
    QApplication::sendEvent(window.get(), &deactivate);
    // Only the retract drives the position now; it ends at rest.
    int running = 0;
    // Adds 1 for each running animation of the window's position. Other animations may run in the
    // window and are not counted.
    for (QPropertyAnimation *animation : window->findChildren<QPropertyAnimation *>())
        running += animation->propertyName() == "pos" && animation->state() == QAbstractAnimation::Running;
    QCOMPARE(running, 1);
    // The real time of the move is waited out here. Jumping to the end could hide a reveal that
    // still pulls the window the other way.
    QTRY_VERIFY(!running_animation(window.get()) || running_animation(window.get())->propertyName() != "pos");
    QCOMPARE(window->pos(), QPoint(x, area.top() - 46));
}

// Every refresh rebuilds the cards, the ticker's line and the watchlist
// panel's rows; once the replaced ones are deleted, the window holds as
// many objects as after the first refresh.
void TestPopup::refreshes_leave_no_objects_behind()
{
    SetScore set;
    set.home = 6;
    set.away = 4;
    MatchList matches;
    // Four live cards with a set score, a current set, a current game and a server, so that many
    // kinds of child widgets are made and have to be cleaned up with each card.
    for (int id = 1; id <= 4; ++id) {
        Match match = make_match(id, MatchStatus::LIVE);
        match.current_server = QStringLiteral("home");
        match.sets = {set};
        match.current_set_home = 2;
        match.current_set_away = 1;
        match.current_game_home = 30;
        match.current_game_away = 15;
        matches << match;
    }
    // The window's own fetch, when it shows, brings the same list.
    m_world->client.set_day(QDate::currentDate(), matches);
    auto window = make_window(true);
    QSignalSpy fetched(&m_world->controller, &MatchController::data_updated);
    window->show_near(QRect());
    QTRY_VERIFY(!fetched.isEmpty());
    // The cards go with their deferred delete, the watchlist panel's rows a
    // few at a time from the event loop: count once nothing changes.
    const auto settled_count = [&] {
        qsizetype count = -1;
        // Three equal counts in a row end the loop, so at least four rounds run. A single equal
        // pair could fall between two batches of deletions.
        for (int same = 0; same < 3;) {
            QCoreApplication::processEvents();
            // processEvents() can leave deferred deletions waiting when it is called outside a
            // running event loop, so they are sent explicitly.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            const qsizetype now = window->findChildren<QObject *>().size();
            same = now == count ? same + 1 : 0;
            count = now;
        }
        return count;
    };
    const qsizetype first = settled_count();
    QCOMPARE(window->findChildren<MatchCard *>().size(), 4);
    // Twenty refreshes make even a small leak plain: one object left behind each time would raise
    // the count by twenty.
    for (int i = 0; i < 20; ++i)
        emit m_world->controller.data_updated(matches);
    QCOMPARE(settled_count(), first);
}

// Provides main() with an application object and runs the slots. The include after it brings in
// the meta-object code, which is needed here because the class with Q_OBJECT is defined in a
// source file.
QTEST_MAIN(TestPopup)
#include "test_popup.moc"
