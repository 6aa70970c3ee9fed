/*
 * Drives a LiveTicker through its public calls and its named child widgets, and checks what it
 * displays and which timers and animations run. The first tests compare the text functions with
 * exact strings; the later ones build a ticker, feed it lists through set_matches and read the
 * result back by object name. Periods are shortened with set_timings so that steps happen within
 * milliseconds, or stretched to a minute so that the advance stays out of the way. Pointer entry
 * and exit are sent as events, without moving the real pointer.
 */
#include "ui/live_ticker.h"

#include <QCursor>
#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSequentialAnimationGroup>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace live_ticker;

namespace {

// Opening tag expected around every set score that is not a won set. The comparisons are on exact
// text, so a change of colour or quoting in the ticker must be repeated here.
const QString MUTED = QStringLiteral("<font color=\"#6A7A8C\">");

// An empty short name falls back to the full name, so a player without any short name has to be
// built directly, as player_labels() does.
Player player(const QString &name, const QString &short_name = QString())
{
    return Player{name, short_name.isEmpty() ? name : short_name, QStringLiteral("BRA"), std::nullopt};
}

Match live_match(const QString &tournament, std::int64_t id = 1)
{
    Match m;
    m.id = id;
    m.status = MatchStatus::LIVE;
    m.tournament.name = tournament;
    m.home_player = player(QStringLiteral("Bia Souza"), QStringLiteral("B. Souza"));
    m.away_player = player(QStringLiteral("Ana Lenz"), QStringLiteral("A. Lenz"));
    return m;
}

// Ids follow the position, starting at 1: {"A", "B", "C"} gives ids 1, 2 and 3. Two lists of equal
// length therefore carry the same ids and differ only in their tournaments.
MatchList matches(const QStringList &tournaments)
{
    MatchList list;
    for (const QString &t : tournaments)
        list.append(live_match(t, list.size() + 1));
    return list;
}

// The tournament is the one text that differs between the matches of a list, so it tells which
// index the ticker is showing.
QString shown_tournament(const LiveTicker &ticker)
{
    return ticker.findChild<QLabel *>(QStringLiteral("TickerTournament"))->text();
}

QTimer *auto_timer(const LiveTicker &ticker)
{
    return ticker.findChild<QTimer *>(QStringLiteral("TickerAutoAdvance"));
}

// Both buttons share one object name and are told apart by their text. The result is null when no
// button carries that text, and the callers use it unchecked.
QPushButton *nav(const LiveTicker &ticker, const QString &text)
{
    for (QPushButton *b : ticker.findChildren<QPushButton *>(QStringLiteral("TickerNavBtn")))
        if (b->text() == text)
            return b;
    return nullptr;
}

const QString PREV = QStringLiteral("\u2039");
const QString NEXT = QStringLiteral("\u203A");

// sendEvent delivers the event before it returns, so the caller can check the timer on the next
// line without running the event loop.
void point_at(QWidget &w)
{
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&w, &enter);
}

void point_away(QWidget &w)
{
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&w, &leave);
}

// Shown where the pointer is not: a pointer over the ticker holds it.
void show_away_from_pointer(QWidget &w)
{
    // Each axis is chosen on its own: a pointer at (450, 100) puts the window at (0, 400), to the
    // left of the pointer and below it.
    const QPoint pointer = QCursor::pos();
    w.move(pointer.x() > 400 ? 0 : 500, pointer.y() > 300 ? 0 : 400);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
}

} // namespace

// Qt Test runs the private slots in the order declared and takes a slot ending in _data as the
// source of rows for the slot named without that ending, so the two names of a pair must change
// together.
class TestLiveTicker final : public QObject
{
    Q_OBJECT

private slots:
    void game_str_data();
    void game_str();
    void completed_sets_mirror_around_the_separator();
    void current_parts_data();
    void current_parts();
    void player_labels();

    void layout_and_hidden_start();
    void first_list_shows_and_empty_list_stops();
    void same_length_keeps_the_index_shorter_restarts();
    void update_during_fade_out_cancels_the_step();
    void single_match_hides_buttons_and_still_fades();
    void out_of_sight_the_advance_does_not_fade();
    void stepping_by_hand_turns_auto_advance_off();
    void previous_wraps_to_the_last_match();
    void hover_holds_the_ticker();
    void server_ball_follows_the_server_and_pauses_while_hidden();
};

void TestLiveTicker::game_str_data()
{
    QTest::addColumn<std::optional<int>>("value");
    QTest::addColumn<bool>("tiebreak");
    QTest::addColumn<QString>("text");
    QTest::newRow("absent") << std::optional<int>() << false << "";
    QTest::newRow("absent in a tie-break") << std::optional<int>() << true << "";
    QTest::newRow("love") << std::optional<int>(0) << false << "0";
    QTest::newRow("fifteen") << std::optional<int>(15) << false << "15";
    QTest::newRow("forty") << std::optional<int>(40) << false << "40";
    // 50 stands for advantage only outside a tie-break; the last row passes the same 50 with the
    // flag set and expects the plain number.
    QTest::newRow("advantage") << std::optional<int>(50) << false << "Ad";
    // Numbers outside the usual 0, 15, 30, 40 sequence are passed through as they are, not
    // rejected or rounded.
    QTest::newRow("other number") << std::optional<int>(45) << false << "45";
    QTest::newRow("tie-break count") << std::optional<int>(5) << true << "5";
    QTest::newRow("tie-break fifty is a count") << std::optional<int>(50) << true << "50";
}

void TestLiveTicker::game_str()
{
    // QFETCH looks a column up by the variable's name and type, so both must match the addColumn
    // calls of the data slot.
    QFETCH(std::optional<int>, value);
    QFETCH(bool, tiebreak);
    QFETCH(QString, text);
    QCOMPARE(_game_str(value, tiebreak), text);
}

void TestLiveTicker::completed_sets_mirror_around_the_separator()
{
    Match m = live_match(QStringLiteral("Rio"));
    // Without a completed set both sides are empty strings, with no leftover separator or tag.
    QCOMPARE(_completed_sets_html(m, QStringLiteral("home")), QString());
    QCOMPARE(_completed_sets_html(m, QStringLiteral("away")), QString());

    // The home side won the first and third set, so 6 and 7 are bold and 3 is muted; the away side
    // has only its 6 of the second set in bold. The last two values of the third set, 7 and 5, do
    // not appear in either text.
    m.sets = {SetScore{6, 4, {}, {}}, SetScore{3, 6, {}, {}}, SetScore{7, 6, 7, 5}};
    QCOMPARE(_completed_sets_html(m, QStringLiteral("home")),
             QStringLiteral("<b>6</b>&thinsp;") + MUTED + QStringLiteral("3</font>&thinsp;<b>7</b>"));
    // Newest first, so each away set faces its home set across the "|".
    QCOMPARE(_completed_sets_html(m, QStringLiteral("away")),
             MUTED + QStringLiteral("6</font>&thinsp;<b>6</b>&thinsp;") + MUTED + QStringLiteral("4</font>"));

    // A level set is won by nobody: muted on both sides.
    m.sets = {SetScore{5, 5, {}, {}}};
    QCOMPARE(_completed_sets_html(m, QStringLiteral("home")), MUTED + QStringLiteral("5</font>"));
    QCOMPARE(_completed_sets_html(m, QStringLiteral("away")), MUTED + QStringLiteral("5</font>"));
}

void TestLiveTicker::current_parts_data()
{
    QTest::addColumn<std::optional<int>>("set_home");
    QTest::addColumn<std::optional<int>>("set_away");
    QTest::addColumn<std::optional<int>>("game_home");
    QTest::addColumn<std::optional<int>>("game_away");
    QTest::addColumn<bool>("tiebreak");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("away");
    // An absent value is displayed as 0 for both the set and the game, so a match that has just
    // gone live still shows a full score.
    const std::optional<int> none;
    QTest::newRow("nothing known yet") << none << none << none << none << false
                                       << MUTED + "0</font>&thinsp;<b>[0]</b>" << "<b>[0]</b>&thinsp;" + MUTED + "0</font>";
    // The two sides are mirrored: home puts the set score before the bracketed game score, away
    // puts it after. With 4-3 in sets and 50-40 in the game this reads 4 [Ad] on the left and [40]
    // 3 on the right.
    QTest::newRow("advantage") << std::optional<int>(4) << std::optional<int>(3) << std::optional<int>(50)
                               << std::optional<int>(40) << false << MUTED + "4</font>&thinsp;<b>[Ad]</b>"
                               << "<b>[40]</b>&thinsp;" + MUTED + "3</font>";
    // The tie-break flag has to reach the game text from the match; here 5 and 3 are shown as
    // counts.
    QTest::newRow("tie-break") << std::optional<int>(6) << std::optional<int>(6) << std::optional<int>(5)
                               << std::optional<int>(3) << true << MUTED + "6</font>&thinsp;<b>[5]</b>"
                               << "<b>[3]</b>&thinsp;" + MUTED + "6</font>";
}

void TestLiveTicker::current_parts()
{
    QFETCH(std::optional<int>, set_home);
    QFETCH(std::optional<int>, set_away);
    QFETCH(std::optional<int>, game_home);
    QFETCH(std::optional<int>, game_away);
    QFETCH(bool, tiebreak);
    QFETCH(QString, home);
    QFETCH(QString, away);
    Match m = live_match(QStringLiteral("Rio"));
    m.current_set_home = set_home;
    m.current_set_away = set_away;
    m.current_game_home = game_home;
    m.current_game_away = game_away;
    m.is_tiebreak = tiebreak;
    QCOMPARE(_home_cur_html(m), home);
    QCOMPARE(_away_cur_html(m), away);
}

void TestLiveTicker::player_labels()
{
    // Without a partner the label is the short name as given.
    QCOMPARE(_player_label(player(QStringLiteral("Bia Souza"), QStringLiteral("B. Souza")), std::nullopt),
             QStringLiteral("B. Souza"));
    // An empty short name stays empty; the label does not fall back to the full name.
    QCOMPARE(_player_label(Player{QStringLiteral("Bia Souza"), QString(), {}, {}}, std::nullopt), QString());
    // With a partner the label takes the last word of each full name. The double space and the
    // trailing space must not count as words, or the first half would come out empty.
    QCOMPARE(_player_label(player(QStringLiteral("Bia  Maria Souza ")), player(QStringLiteral("Carla Dias"))),
             QStringLiteral("Souza/Dias"));
    // A partner that is present but has no name still makes it a pair, so the slash remains.
    QCOMPARE(_player_label(player(QStringLiteral("Bia Souza")), Player{}), QStringLiteral("Souza/"));
}

void TestLiveTicker::layout_and_hidden_start()
{
    QWidget host;
    // Created before the host is shown: Qt shows such a child along with its parent unless it was
    // hidden explicitly, so isHidden() below proves that the ticker hides itself.
    auto *ticker = new LiveTicker(&host);
    host.show();
    QVERIFY(ticker->isHidden());
    QCOMPARE(ticker->objectName(), QStringLiteral("LiveTicker"));
    // Equal minimum and maximum make the height fixed, and the buttons take up all of it.
    QCOMPARE(ticker->minimumHeight(), 46);
    QCOMPARE(ticker->maximumHeight(), 46);
    QCOMPARE(nav(*ticker, PREV)->size(), QSize(18, 46));
    QCOMPARE(nav(*ticker, NEXT)->size(), QSize(18, 46));
    QCOMPARE(ticker->findChildren<QLabel *>(QStringLiteral("TickerName")).size(), 2);
    QCOMPARE(ticker->findChildren<QLabel *>(QStringLiteral("TickerScore")).size(), 2);
    QCOMPARE(ticker->findChildren<QLabel *>(QStringLiteral("TickerCur")).size(), 2);
    QCOMPARE(ticker->findChild<QLabel *>(QStringLiteral("TickerSep"))->text(), QStringLiteral("|"));
    QVERIFY(!auto_timer(*ticker)->isActive());
    QCOMPARE(auto_timer(*ticker)->interval(), 5000);
}

void TestLiveTicker::first_list_shows_and_empty_list_stops()
{
    LiveTicker ticker;
    // height_changed is expected only when the list turns from empty to filled or back, which is
    // why the count goes 1, 1, 2 through this test.
    QSignalSpy height(&ticker, &LiveTicker::height_changed);

    Match first = live_match(QStringLiteral("Rio Open"));
    first.sets = {SetScore{6, 3, {}, {}}};
    first.current_set_home = 2;
    first.current_set_away = 1;
    first.current_game_home = 30;
    first.current_game_away = 15;
    ticker.set_matches({first, live_match(QStringLiteral("Doha"), 2)});
    QVERIFY(ticker.has_matches());
    // Receiving matches does not make the ticker visible; showing it is left to its owner.
    QVERIFY(ticker.isHidden());
    QCOMPARE(height.size(), 1);
    QVERIFY(auto_timer(ticker)->isActive());
    QCOMPARE(shown_tournament(ticker), QStringLiteral("Rio Open"));
    // findChildren lists siblings in the order they were added to the parent, so index 0 is the
    // home side and index 1 the away side. Reordering the creation of the labels would break these
    // checks.
    const QList<QLabel *> names = ticker.findChildren<QLabel *>(QStringLiteral("TickerName"));
    QCOMPARE(names.at(0)->text(), QStringLiteral("B. Souza"));
    QCOMPARE(names.at(1)->text(), QStringLiteral("A. Lenz"));
    const QList<QLabel *> cur = ticker.findChildren<QLabel *>(QStringLiteral("TickerCur"));
    QCOMPARE(cur.at(0)->text(), _home_cur_html(first));
    QCOMPARE(cur.at(1)->text(), _away_cur_html(first));
    QCOMPARE(cur.at(0)->textFormat(), Qt::RichText);
    QCOMPARE(ticker.findChildren<QLabel *>(QStringLiteral("TickerScore")).at(0)->text(), QStringLiteral("<b>6</b>"));

    // The same emptiness again says nothing.
    ticker.set_matches({first});
    QCOMPARE(height.size(), 1);

    ticker.set_matches({});
    QVERIFY(!ticker.has_matches());
    QCOMPARE(height.size(), 2);
    QVERIFY(!auto_timer(ticker)->isActive());
}

void TestLiveTicker::same_length_keeps_the_index_shorter_restarts()
{
    LiveTicker ticker;
    // The first argument is the advance period and the second the fade duration, both in
    // milliseconds.
    ticker.set_timings(30, 5);
    ticker.set_matches(matches({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    QTRY_COMPARE(shown_tournament(ticker), QStringLiteral("B"));
    // Stopping the timer is not enough, since the next set_matches starts it again; the long
    // period keeps that restarted timer from firing during the checks.
    ticker.set_timings(60000, 5);
    auto_timer(ticker)->stop();

    ticker.set_matches(matches({QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")}));
    QCOMPARE(shown_tournament(ticker), QStringLiteral("Y"));
    // The index is 1 at this point. It still fits a list of two, so Q is shown; in the list of one
    // it is past the end and goes back to 0, which shows K.
    ticker.set_matches(matches({QStringLiteral("P"), QStringLiteral("Q")}));
    QCOMPARE(shown_tournament(ticker), QStringLiteral("Q"));
    ticker.set_matches(matches({QStringLiteral("K")}));
    QCOMPARE(shown_tournament(ticker), QStringLiteral("K"));
}

void TestLiveTicker::update_during_fade_out_cancels_the_step()
{
    LiveTicker ticker;
    // A slow fade leaves time to bring in the update while it runs, and the long period rules out
    // a step by the timer.
    ticker.set_timings(60000, 300);
    const MatchList list = matches({QStringLiteral("A"), QStringLiteral("B")});
    ticker.set_matches(list);
    auto *fade_out = ticker.findChild<QPropertyAnimation *>(QStringLiteral("TickerFadeOut"));
    auto *effect = ticker.findChild<QGraphicsOpacityEffect *>();
    QVERIFY(fade_out && effect);

    // A step by hand runs the fade although this ticker was never shown, unlike the timed advance,
    // which skips its fades out of sight.
    nav(ticker, NEXT)->click();
    QCOMPARE(fade_out->state(), QAbstractAnimation::Running);
    // Waits until the opacity has really dropped; otherwise the later check for 1.0 would hold
    // even if the update restored nothing.
    QTRY_VERIFY(effect->opacity() < 1.0);

    // The list is the same as before: any update during the fade-out drops the pending step, not
    // just one with new content.
    ticker.set_matches(list);
    QCOMPARE(fade_out->state(), QAbstractAnimation::Stopped);
    QCOMPARE(effect->opacity(), 1.0);
    QTest::qWait(400); // longer than the dropped fade: no late switch
    QCOMPARE(shown_tournament(ticker), QStringLiteral("A"));
    QCOMPARE(effect->opacity(), 1.0);
}

void TestLiveTicker::single_match_hides_buttons_and_still_fades()
{
    // Shown away from the pointer, which would hold it.
    LiveTicker ticker;
    show_away_from_pointer(ticker);
    ticker.set_timings(30, 5);
    // Starts with two matches so that the buttons are seen to disappear, not merely to be hidden
    // from the beginning.
    ticker.set_matches(matches({QStringLiteral("A"), QStringLiteral("B")}));
    QVERIFY(!nav(ticker, PREV)->isHidden());
    QVERIFY(!nav(ticker, NEXT)->isHidden());

    ticker.set_matches(matches({QStringLiteral("Solo")}));
    QVERIFY(nav(ticker, PREV)->isHidden());
    QVERIFY(nav(ticker, NEXT)->isHidden());
    QSignalSpy fades(ticker.findChild<QPropertyAnimation *>(QStringLiteral("TickerFadeIn")),
                     &QPropertyAnimation::finished);
    // A second finished fade-in shows that the advance keeps repeating with a single match, where
    // each step leads back to index 0.
    QTRY_VERIFY(fades.size() >= 2);
    QCOMPARE(shown_tournament(ticker), QStringLiteral("Solo"));
}

void TestLiveTicker::out_of_sight_the_advance_does_not_fade()
{
    // The expanded window hides the ticker, and the hidden window hides it
    // with the rest: it keeps stepping every period, but at once, without
    // running the fades.
    QWidget host;
    auto *ticker = new LiveTicker(&host);
    show_away_from_pointer(host);
    ticker->set_timings(20, 40);
    const MatchList list = matches({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    ticker->set_matches(list);
    // The host is on screen and only the ticker is hidden, so its own visibility is what decides
    // about the fades.
    QVERIFY(ticker->isHidden());
    auto *fade_out = ticker->findChild<QPropertyAnimation *>(QStringLiteral("TickerFadeOut"));
    auto *fade_in = ticker->findChild<QPropertyAnimation *>(QStringLiteral("TickerFadeIn"));
    // Any start of a fade would change its state, so zero records prove that neither animation
    // ran, even briefly.
    QSignalSpy fade_states(fade_out, &QAbstractAnimation::stateChanged);
    QSignalSpy fade_in_states(fade_in, &QAbstractAnimation::stateChanged);
    QTRY_COMPARE(shown_tournament(*ticker), QStringLiteral("B"));
    QTRY_COMPARE(shown_tournament(*ticker), QStringLiteral("C"));
    QCOMPARE(fade_states.size(), 0);
    QCOMPARE(fade_in_states.size(), 0);
    QCOMPARE(ticker->findChild<QGraphicsOpacityEffect *>()->opacity(), 1.0);
    QVERIFY(auto_timer(*ticker)->isActive());

    // In sight again it fades to the next match.
    ticker->show();
    QTRY_VERIFY(fade_states.size() > 0);
    // C was the last of three matches, so the next step wraps round to A.
    QTRY_COMPARE(shown_tournament(*ticker), QStringLiteral("A"));
}

void TestLiveTicker::stepping_by_hand_turns_auto_advance_off()
{
    LiveTicker ticker;
    ticker.set_timings(30, 5);
    const MatchList list = matches({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    ticker.set_matches(list);

    nav(ticker, NEXT)->click();
    // Extra clicks during the fade-out add no further steps.
    nav(ticker, NEXT)->click();
    QVERIFY(ticker.user_paused());
    QVERIFY(!auto_timer(ticker)->isActive());
    QTRY_COMPARE(shown_tournament(ticker), QStringLiteral("B"));

    // Leaving normally restarts the advance. After a step by hand it must not, and neither must
    // the update that follows.
    point_at(ticker);
    point_away(ticker);
    QVERIFY(!auto_timer(ticker)->isActive());
    ticker.set_matches(list);
    QVERIFY(!auto_timer(ticker)->isActive());
    QTest::qWait(100); // several advance periods: nothing moves by itself
    QCOMPARE(shown_tournament(ticker), QStringLiteral("B"));

    // Only an empty list and a new one bring the advance back.
    ticker.set_matches({});
    // Going through the empty list clears the pause; the same list given directly, as above,
    // leaves it in place.
    ticker.set_matches(list);
    QVERIFY(!ticker.user_paused());
    QVERIFY(auto_timer(ticker)->isActive());
}

void TestLiveTicker::previous_wraps_to_the_last_match()
{
    LiveTicker ticker;
    ticker.set_timings(60000, 5);
    ticker.set_matches(matches({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    // From index 0 the previous step goes to index 2, the last of three, and the next step from
    // there returns to 0.
    nav(ticker, PREV)->click();
    QTRY_COMPARE(shown_tournament(ticker), QStringLiteral("C"));
    nav(ticker, NEXT)->click();
    QTRY_COMPARE(shown_tournament(ticker), QStringLiteral("A"));
}

void TestLiveTicker::hover_holds_the_ticker()
{
    LiveTicker ticker;
    const MatchList list = matches({QStringLiteral("A"), QStringLiteral("B")});
    ticker.set_matches(list);
    QVERIFY(auto_timer(ticker)->isActive());

    point_at(ticker);
    QVERIFY(!auto_timer(ticker)->isActive());
    // A data update restarts the advance even under the pointer.
    ticker.set_matches(list);
    QVERIFY(auto_timer(ticker)->isActive());
    // Entered again because the update has restarted the timer; without this, the leave that
    // follows would prove nothing.
    point_at(ticker);
    point_away(ticker);
    QVERIFY(auto_timer(ticker)->isActive());

    // With no matches there is nothing to advance, so leaving must not start the timer.
    ticker.set_matches({});
    point_at(ticker);
    point_away(ticker);
    QVERIFY(!auto_timer(ticker)->isActive());
}

void TestLiveTicker::server_ball_follows_the_server_and_pauses_while_hidden()
{
    QWidget host;
    auto *ticker = new LiveTicker(&host);
    host.show();
    // The ticker starts hidden and a ball moves only while visible, so both the host and the
    // ticker have to be shown.
    ticker->show();
    const QList<BouncingBall *> balls = ticker->findChildren<BouncingBall *>();
    QCOMPARE(balls.size(), 2);
    BouncingBall *home = balls.at(0);
    BouncingBall *away = balls.at(1);
    QCOMPARE(home->size(), QSize(12, 14));

    Match m = live_match(QStringLiteral("A"));
    ticker->set_matches({m});
    // With no server set, neither ball is active.
    QVERIFY(!home->is_active() && !away->is_active());

    m.current_server = QStringLiteral("home");
    ticker->set_matches({m});
    QVERIFY(home->is_active());
    QVERIFY(!away->is_active());
    QCOMPARE(home->animation()->state(), QAbstractAnimation::Running);
    QCOMPARE(home->animation()->loopCount(), -1);
    QCOMPARE(away->animation()->state(), QAbstractAnimation::Stopped);

    ticker->hide();
    // Hiding pauses the animation instead of stopping it, and the ball stays active, so showing
    // the ticker can resume it.
    QCOMPARE(home->animation()->state(), QAbstractAnimation::Paused);
    ticker->show();
    QCOMPARE(home->animation()->state(), QAbstractAnimation::Running);

    m.current_server = QStringLiteral("away");
    ticker->set_matches({m});
    QVERIFY(!home->is_active());
    QCOMPARE(home->animation()->state(), QAbstractAnimation::Stopped);
    // A stopped ball goes back to its rest position instead of staying wherever the bounce was cut
    // off.
    QCOMPARE(home->ball_y(), 0.0);
    QCOMPARE(away->animation()->state(), QAbstractAnimation::Running);

    // A ball that becomes active while hidden starts once shown.
    ticker->hide();
    m.current_server = QStringLiteral("home");
    ticker->set_matches({m});
    // This ball was stopped before the ticker was hidden, so it has nothing to pause and stays
    // stopped, although it is the active one now.
    QCOMPARE(home->animation()->state(), QAbstractAnimation::Stopped);
    ticker->show();
    QCOMPARE(home->animation()->state(), QAbstractAnimation::Running);
}

// Creates the application object and runs the class. The moc output is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestLiveTicker)
#include "test_live_ticker.moc"
