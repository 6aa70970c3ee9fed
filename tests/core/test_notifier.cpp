/*
 * Checks how changes between two refreshes of a match list become notification events, how an
 * event becomes its Portuguese message, and how announced starts are remembered on disk. A small
 * builder makes the matches, and the engine tests are tables of scenarios. One engine runs through
 * all passes of a scenario, since it compares each list with the one before. The later tests cover
 * the file of announced starts: across restarts, when matches end, when entries expire and when
 * the file cannot be used.
 */
#include "core/notifier.h"

#include "core/settings.h"
#include "core/store_file.h"
#include "core/watchlist.h"
#include "temp_home.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Full names are what the watchlist and the events hold. Messages show a shorter form taken from
// the match record, so the expected texts further down differ from these.
const QString HOME_NAME = QStringLiteral("Rafael Matos");
const QString AWAY_NAME = QStringLiteral("Tomas Berg");
const QString HOME_PARTNER = QStringLiteral("Joao Reis");
const QString AWAY_PARTNER = QStringLiteral("Luis Prado");
const QString TOURNAMENT = QStringLiteral("Aberto de Lisboa");

// A small builder so that each row of a table reads like the match it holds.
struct M {
    Match m;

    // The default is a live match without sets, games, points or server, so a table row states
    // just what matters to it. The constructor is explicit, so a bare number does not turn into a
    // match.
    explicit M(std::int64_t id = 1, MatchStatus status = MatchStatus::LIVE)
    {
        m.id = id;
        m.status = status;
        m.tournament.id = 9;
        m.tournament.name = TOURNAMENT;
        m.home_player = {HOME_NAME, QStringLiteral("R. Matos"), QStringLiteral("BRA"), {}};
        m.away_player = {AWAY_NAME, QStringLiteral("T. Berg"), QStringLiteral("SWE"), {}};
    }
    M &status(MatchStatus s) { m.status = s; return *this; }
    M &sets(const QList<SetScore> &s) { m.sets = s; return *this; }
    // Each side is optional on its own, because a score can be absent, which is not the same as
    // zero.
    M &current(std::optional<int> h, std::optional<int> a)
    {
        m.current_set_home = h;
        m.current_set_away = a;
        return *this;
    }
    M &points(std::optional<int> h, std::optional<int> a)
    {
        m.current_game_home = h;
        m.current_game_away = a;
        return *this;
    }
    M &server(const QString &side) { m.current_server = side; return *this; }
    M &tiebreak() { m.is_tiebreak = true; return *this; }
    // Sets the side alone. The status is separate, and a row that needs a retired match must set
    // both.
    M &retired(const QString &side) { m.retired_code = side; return *this; }
    M &winner(const QString &side) { m.winner_code = side; return *this; }
    M &home_short(const QString &s) { m.home_player.short_name = s; return *this; }
    M &away_short(const QString &s) { m.away_player.short_name = s; return *this; }
    // Also used to put the watched name into a second match, so that two matches of one pass
    // concern the same player.
    M &home_full(const QString &s) { m.home_player.name = s; return *this; }
    // The partners get names of their own, so a test can watch a partner without watching the main
    // players.
    M &doubles()
    {
        m.category = MatchCategory::MENS_DOUBLES;
        m.home_partner = Player{HOME_PARTNER, QStringLiteral("J. Reis"), QStringLiteral("POR"), {}};
        m.away_partner = Player{AWAY_PARTNER, QStringLiteral("L. Prado"), QStringLiteral("ARG"), {}};
        return *this;
    }
    // Replaces both players with names that the scenarios do not watch.
    M &other_players()
    {
        m.home_player = {QStringLiteral("Ian Costa"), QStringLiteral("I. Costa"), {}, {}};
        m.away_player = {QStringLiteral("Ugo Neri"), QStringLiteral("U. Neri"), {}, {}};
        return *this;
    }
    // Lets a chain of calls stand wherever a Match is expected. It returns a copy, which matters
    // because the setters return a reference to a temporary that is gone at the end of the
    // expression: store the result as a Match, not with auto.
    operator Match() const { return m; }
};

// Home games first, as in each score of these tests. The two remaining members stay empty.
SetScore S(int h, int a)
{
    return SetScore{h, a, {}, {}};
}

// One refresh: names added to the watchlist just before it, the list, and the
// events expected from it as "type|player|detail".
struct Pass {
    MatchList matches;
    QStringList expected;
    // Has a default so that most rows can leave it out and give just the matches and the events.
    QStringList watch_before = {};
};

// The settings and the watched names are applied once, before the engine is made. The passes then
// run in order on that same engine, so a later pass depends on the earlier ones.
struct Scenario {
    QStringList watched;
    QStringList switched_on; // event types switched on besides the defaults
    QStringList switched_off;
    QList<Pass> passes;
};

// Must build the same text as started() and ev() below, since the engine test compares the strings
// directly.
QString describe(const NotificationEvent &e)
{
    return e.event_type + QLatin1Char('|') + e.player_name + QLatin1Char('|') + e.detail;
}

// The detail of a start event is the name of the tournament.
QString started(const QString &player = HOME_NAME)
{
    return QStringLiteral("started|") + player + QLatin1Char('|') + TOURNAMENT;
}

// The player comes last among the parameters so that it can have a default, but second in the
// text.
QString ev(const QString &type, const QString &detail, const QString &player = HOME_NAME)
{
    return type + QLatin1Char('|') + player + QLatin1Char('|') + detail;
}

// The texts used here carry no zone, so they are read as local time, like the stamps in the file.
QDateTime at(const QString &text)
{
    return QDateTime::fromString(text, Qt::ISODate);
}

} // namespace

// Lets a Scenario travel through a QVariant, which test columns and QFETCH need. The macro has to
// stand outside any namespace, and before the type is used in a column.
Q_DECLARE_METATYPE(Scenario)

class TestNotifier final : public QObject
{
    Q_OBJECT

private slots:
    // --- messages -------------------------------------------------------

    void compose_message_data()
    {
        QTest::addColumn<NotificationEvent>("event");
        QTest::addColumn<QString>("expected");

        // The arguments run in the order type, player, match, detail, expected text. The detail is
        // what the engine would send and is not always shown in the message.
        const auto row = [](const char *name, const QString &type, const QString &player, const Match &m,
                            const QString &detail, const QString &expected) {
            QTest::newRow(name) << NotificationEvent{type, player, m, detail} << expected;
        };
        // One set to each side, written as 6–4 3–6 in the messages.
        const Match plain = M().sets({S(6, 4), S(3, 6)});

        // The detail names the winner of the game before the colon and the score after it. The
        // message says won if that side is the player's and lost if not: away:4–3 for the home
        // player gives a lost game.
        row("game won at home", "game", HOME_NAME, plain, "home:4–2", "Matos venceu o game · 4–2");
        row("game lost at home", "game", HOME_NAME, plain, "away:4–3", "Matos perdeu o game · 4–3");
        // The score keeps home games first even for an away player, so a game won by the away side
        // can read 2–3.
        row("game won away, home games first", "game", AWAY_NAME, plain, "away:2–3", "Berg venceu o game · 2–3");
        row("game lost away", "game", AWAY_NAME, plain, "home:3–2", "Berg perdeu o game · 3–2");
        // Any side other than home is taken as away, so x makes the away player the winner.
        row("game with an odd side counts as away", "game", AWAY_NAME, plain, "x:1–0", "Berg venceu o game · 1–0");
        // Without a colon there is no score to show. The message then ends in the separator and a
        // space.
        row("game without a colon", "game", HOME_NAME, plain, "home", "Matos venceu o game · ");

        row("started", "started", HOME_NAME, plain, TOURNAMENT, "Partida de Matos começou · Aberto de Lisboa");

        // Winner and set number fit the last completed set of the match: three sets with 6–7 at
        // the end give a third set won by the away side.
        row("third set won away 7-6", "set", AWAY_NAME, M().sets({S(6, 4), S(3, 6), S(6, 7)}), "Set 3: 6–7",
            "Berg venceu o 3º set · 6–7");
        row("first set lost at home", "set", HOME_NAME, M().sets({S(4, 6)}), "Set 1: 4–6",
            "Matos perdeu o 1º set · 4–6");
        // Winning needs strictly more games. At 6–6 neither side has more, so the message says
        // lost.
        row("a level set counts as lost", "set", HOME_NAME, M().sets({S(6, 6)}), "Set 1: 6–6",
            "Matos perdeu o 1º set · 6–6");
        row("sixth set", "set", HOME_NAME, M().sets({S(6, 1), S(1, 6), S(6, 2), S(2, 6), S(7, 5), S(6, 4)}),
            "Set 6: 6–4", "Matos venceu o 6º set · 6–4");
        // With no completed set there is no result to judge, and the message falls back to the
        // player and the detail.
        row("set without completed sets", "set", HOME_NAME, M(), "Set 1: 6–4", "Matos · Set 1: 6–4");

        // The rows for ended pass x as the detail, and x must not show up: the text comes from the
        // match record alone.
        row("favourite retired", "ended", HOME_NAME, M().sets({S(6, 4)}).retired("home"), "x",
            "Matos abandonou · 6–4");
        // The retired side decides the wording. If it is the other side, the message names both
        // players, although no winner is set.
        row("opponent retired", "ended", AWAY_NAME, M().sets({S(6, 4)}).retired("home"), "x",
            "Matos abandonou · Berg venceu · 6–4");
        // An empty side is treated like an absent one, so the message goes on to the winner.
        row("empty retired side is no retirement", "ended", HOME_NAME,
            M().sets({S(6, 4), S(6, 3)}).retired("").winner("home"), "x", "Matos venceu · 6–4 6–3");
        row("won at home", "ended", HOME_NAME, M().sets({S(6, 4), S(6, 3)}).winner("home"), "x",
            "Matos venceu · 6–4 6–3");
        row("lost away", "ended", AWAY_NAME, M().sets({S(6, 4), S(6, 3)}).winner("home"), "x",
            "Berg perdeu para Matos · 6–4 6–3");
        // An absent winner reads as a win of the away side: the home player lost, and in the next
        // row the away player won.
        row("no winner, favourite at home", "ended", HOME_NAME, M().sets({S(6, 4)}), "x",
            "Matos perdeu para Berg · 6–4");
        row("no winner, favourite away", "ended", AWAY_NAME, M().sets({S(6, 4)}), "x", "Berg venceu · 6–4");

        // One event type covers both cases, and the detail tells suspended from postponed. With no
        // completed set the score is a single dash.
        row("suspended", "postponed", HOME_NAME, plain, "Partida suspensa", "Partida de Matos foi suspensa · 6–4 3–6");
        row("postponed", "postponed", HOME_NAME, M(), "Partida adiada", "Partida de Matos foi adiada · –");
        row("resumed", "resumed", HOME_NAME, plain, "6–4 3–6", "Partida de Matos retomou · 6–4 3–6");
        // The player of the event is named first, even when that is the away player.
        row("deuce", "deuce", AWAY_NAME, plain, "6–4 3–6", "Iguais — Berg vs Matos · 6–4 3–6");

        // The wording depends on who serves. A break point is against the player who serves and
        // for the one who receives.
        row("break point against the server", "break_point", HOME_NAME, M().server("home"), "Break point 30–40",
            "Break point contra Matos · 30–40");
        row("break point for the receiver", "break_point", AWAY_NAME, M().server("home"), "Break point 30–40",
            "Break point para Berg · 30–40");
        // Without a server nobody can be said to lose serve, so the wording for the player is
        // used.
        row("break point without a server", "break_point", HOME_NAME, M(), "Break point 40–Adv",
            "Break point para Matos · 40–Adv");
        // The words in front are removed where present and the rest is trimmed, so a bare score
        // with spaces around it gives 15–40.
        row("break point detail without prefix", "break_point", AWAY_NAME, M().server("away"), "  15–40 ",
            "Break point contra Berg · 15–40");

        row("unknown type", "other", HOME_NAME, plain, "algo", "Matos · algo");

        // The event names the partner, but the message shows the main player of that side. The
        // result is judged for the side too, so 6–2 is a set won at home.
        row("home partner names the home player", "set", HOME_PARTNER, M().doubles().sets({S(6, 2)}), "Set 1: 6–2",
            "Matos venceu o 1º set · 6–2");
        row("away partner names the away player", "ended", AWAY_PARTNER, M().doubles().sets({S(6, 2)}).winner("home"),
            "x", "Berg perdeu para Matos · 6–2");
        // The shown name is the last word of the short name. A short name of one word is shown
        // whole.
        row("single-word short name", "started", HOME_NAME, M().home_short("Matinhos"), "T",
            "Partida de Matinhos começou · T");
        row("empty short name uses the full name", "started", HOME_NAME, M().home_short(""), "T",
            "Partida de Matos começou · T");
        // Spaces and tabs alone count as empty, so the last word of the full name is taken
        // instead.
        row("blank short name uses the full name", "started", HOME_NAME, M().home_short(" \t "), "T",
            "Partida de Matos começou · T");
        // If the full name is empty as well, the name is simply left out. The two spaces in the
        // expected text are the ones that stood around it.
        row("no name at all", "started", QString(), M().home_full("").home_short("  ").away_short(""), "T",
            "Partida de  começou · T");
    }

    void compose_message()
    {
        QFETCH(NotificationEvent, event);
        QFETCH(QString, expected);
        // The slot has the same name as the function under test and would hide it without the
        // leading colons.
        QCOMPARE(::compose_message(event), expected);
    }

    void message_characters()
    {
        // The separators are single code points, not look-alikes.
        const QString text = ::compose_message(
            NotificationEvent{"deuce", HOME_NAME, M().sets({S(6, 4)}), {}});
        // An em dash after the opening word, a middle dot in front of the score and an en dash
        // inside the score. The numbers catch a literal typed with the wrong character, which
        // would look right in the table above.
        QVERIFY(text.contains(QChar(0x2014)));
        QVERIFY(text.contains(QChar(0x00B7)));
        QVERIFY(text.contains(QChar(0x2013)));
        // The masculine ordinal sign is U+00BA. The degree sign U+00B0 looks much the same and
        // would be wrong.
        QCOMPARE(notifier::_ordinal(6), QString::number(6) + QChar(0x00BA));
        QCOMPARE(notifier::_score_str(M()), QString(QChar(0x2013)));
    }

    // --- engine ---------------------------------------------------------

    void engine_data()
    {
        // A row reads as watched names, types switched on, types switched off, passes. Each pass
        // gives its matches, then the events expected in exact order, then any names to add to the
        // watchlist before it.
        QTest::addColumn<Scenario>("scenario");
        const QStringList home{HOME_NAME};
        const QStringList game{QStringLiteral("game")};
        using MS = MatchStatus;

        // A match already live when first seen is announced, though there is no earlier record to
        // compare with. The unchanged second pass stays silent.
        QTest::newRow("live at start-up: one start")
            << Scenario{home, {}, {}, {{{M()}, {started()}}, {{M()}, {}}}};
        QTest::newRow("scheduled then live")
            << Scenario{home, {}, {}, {{{M(1, MS::SCHEDULED)}, {}}, {{M()}, {started()}}, {{M()}, {}}}};
        // A start is remembered by match id, so going back to scheduled does not allow a second
        // announcement.
        QTest::newRow("live, scheduled, live again: one start")
            << Scenario{home, {}, {}, {{{M()}, {started()}}, {{M(1, MS::SCHEDULED)}, {}}, {{M()}, {}}}};
        // First sight of a finished match reports neither its sets nor its end, as nothing changed
        // while it was being followed.
        QTest::newRow("first seen finished")
            << Scenario{home, {}, {}, {{{M(1, MS::FINISHED).sets({S(6, 4), S(6, 4)})}, {}}}};
        QTest::newRow("unwatched match")
            << Scenario{home, game, {}, {{{M().other_players()}, {}}, {{M().other_players().current(1, 0)}, {}}}};
        // The last set appears in the same pass as the end. Its final game gives no game event
        // although that type is on, and the set comes before the end.
        QTest::newRow("live to finished: last set, then the end")
            << Scenario{home, game, {},
                        {{{M().sets({S(6, 4)}).current(5, 3)}, {started()}},
                         {{M(1, MS::FINISHED).sets({S(6, 4), S(6, 3)})},
                          {ev("set", "Set 2: 6–3"), ev("ended", "6–4 6–3")}}}};
        // An end is announced just for a match that was live in the pass before. The new set does
        // not depend on that and is still reported.
        QTest::newRow("scheduled to finished: no end")
            << Scenario{home, {}, {}, {{{M(1, MS::SCHEDULED)}, {}}, {{M(1, MS::FINISHED).sets({S(6, 3)})},
                                                                      {ev("set", "Set 1: 6–3")}}}};
        // Neither status counts as an end worth an event. The second match carries the watched
        // name too, so both give a start for the same player.
        QTest::newRow("live to walkover and cancelled")
            << Scenario{home, {}, {}, {{{M(1), M(2).other_players().home_full(HOME_NAME)}, {started(), started()}},
                                       {{M(1, MS::WALKOVER), M(2, MS::CANCELLED).other_players().home_full(HOME_NAME)},
                                        {}}}};
        // The detail uses the whole short name of the player who retired. The score covers
        // completed sets, so the running 2–1 is missing from it.
        QTest::newRow("retirement of the away player")
            << Scenario{home, {}, {}, {{{M().sets({S(6, 4)}).current(2, 1)}, {started()}},
                                       {{M(1, MS::RETIRED).sets({S(6, 4)}).current(2, 1).retired("away")},
                                        {ev("ended", "T. Berg retirou · 6–4")}}}};
        // The match was live once, but the pass just before says suspended, so the end stays
        // silent.
        QTest::newRow("suspended to retired: no end")
            << Scenario{home, {}, {}, {{{M().sets({S(6, 4)})}, {started()}},
                                       {{M(1, MS::SUSPENDED).sets({S(6, 4)})}, {ev("postponed", "Partida suspensa")}},
                                       {{M(1, MS::RETIRED).sets({S(6, 4)}).retired("away")}, {}}}};
        QTest::newRow("scheduled to retired: no end")
            << Scenario{home, {}, {}, {{{M(1, MS::SCHEDULED)}, {}},
                                       {{M(1, MS::RETIRED).sets({S(6, 4)}).retired("home")}, {ev("set", "Set 1: 6–4")}}}};
        // With an empty short name the detail takes the full name, uncut, unlike the message,
        // which shows its last word.
        QTest::newRow("retirement, empty short name")
            << Scenario{home, {}, {}, {{{M()}, {started()}},
                                       {{M(1, MS::RETIRED).retired("home").home_short("")},
                                        {ev("ended", "Rafael Matos retirou · –")}}}};
        // Suspension is reported on the change and not while it lasts. Play that goes on
        // afterwards gives a resumed event and no second start.
        QTest::newRow("suspended, then live again")
            << Scenario{home, {}, {}, {{{M().sets({S(6, 4)})}, {started()}},
                                       {{M(1, MS::SUSPENDED).sets({S(6, 4)})}, {ev("postponed", "Partida suspensa")}},
                                       {{M(1, MS::SUSPENDED).sets({S(6, 4)})}, {}},
                                       {{M().sets({S(6, 4)})}, {ev("resumed", "6–4")}}}};
        // Resumed belongs to a suspended match, and here the pass before says postponed. No start
        // is given either.
        QTest::newRow("postponed, then live: nothing")
            << Scenario{home, {}, {}, {{{M(1, MS::SCHEDULED)}, {}},
                                       {{M(1, MS::POSTPONED)}, {ev("postponed", "Partida adiada")}},
                                       {{M()}, {}}}};
        QTest::newRow("postponed on two refreshes: one notice")
            << Scenario{home, {}, {}, {{{M(1, MS::SCHEDULED)}, {}},
                                       {{M(1, MS::POSTPONED)}, {ev("postponed", "Partida adiada")}},
                                       {{M(1, MS::POSTPONED)}, {}}}};
        // Nothing is reported at first sight, and a change from postponed to suspended is silent.
        // The opposite change is reported.
        QTest::newRow("suspended to postponed, postponed to suspended")
            << Scenario{home, {}, {}, {{{M(1, MS::SUSPENDED)}, {}},
                                       {{M(1, MS::POSTPONED)}, {ev("postponed", "Partida adiada")}},
                                       {{M(1, MS::SUSPENDED)}, {}}}};
        // The side whose games grew won the game: 3–2 to 4–2 is a game for home. The score in the
        // detail is the new one.
        QTest::newRow("a game won at home")
            << Scenario{home, game, {}, {{{M().current(3, 2)}, {started()}},
                                         {{M().current(4, 2)}, {ev("game", "home:4–2")}},
                                         {{M().current(4, 3)}, {ev("game", "away:4–3")}}}};
        QTest::newRow("game off by default")
            << Scenario{home, {}, {}, {{{M().current(3, 2)}, {started()}}, {{M().current(4, 2)}, {}}}};
        // When a set is completed the games disappear and the set event stands for the last game.
        // In the next pass, absent games followed by 0–1 count as a game won by the away side.
        QTest::newRow("a completed set gives no game")
            << Scenario{home, game, {}, {{{M().sets({S(6, 4)}).current(5, 3)}, {started()}},
                                         {{M().sets({S(6, 4), S(6, 3)})}, {ev("set", "Set 2: 6–3")}},
                                         {{M().sets({S(6, 4), S(6, 3)}).current(0, 1)}, {ev("game", "away:0–1")}}}};
        // Two games between refreshes give one event, not two. Home is checked first, so it is
        // named as the winner, with the newest score.
        QTest::newRow("both sides' games grew: home")
            << Scenario{home, game, {}, {{{M().current(3, 2)}, {started()}},
                                         {{M().current(4, 3)}, {ev("game", "home:4–3")}}}};
        QTest::newRow("games fall to absent")
            << Scenario{home, game, {}, {{{M().current(3, 2)}, {started()}}, {{M()}, {}}}};
        // Points use the tennis values, with 50 for advantage. The break point at first sight is
        // not reported, and at 30–40 it still stands, so it is not new. Deuce fires again at the
        // end because an advantage came in between.
        QTest::newRow("break point, deuce, advantage, deuce")
            << Scenario{home, {}, {}, {{{M().server("home").points(15, 40)}, {started()}},
                                       {{M().server("home").points(30, 40)}, {}},
                                       {{M().server("home").points(40, 40)}, {ev("deuce", "–")}},
                                       {{M().server("home").points(40, 50)}, {ev("break_point", "Break point 40–Adv")}},
                                       {{M().server("home").points(40, 40)}, {ev("deuce", "–")}}}};
        // Both passes show 40–40, so nothing tells whether an advantage was played in between. The
        // second one is silent.
        QTest::newRow("a long deuce: one notice")
            << Scenario{home, {}, {}, {{{M().server("home").points(30, 30)}, {started()}},
                                       {{M().server("home").points(40, 40)}, {ev("deuce", "–")}},
                                       {{M().server("home").points(40, 40)}, {}}}};
        QTest::newRow("break point appears")
            << Scenario{home, {}, {}, {{{M().server("home").points(30, 30)}, {started()}},
                                       {{M().server("home").points(30, 40)}, {ev("break_point", "Break point 30–40")}},
                                       {{M().server("home").points(30, 40)}, {}}}};
        // With the away side serving, the home side receives, so 40–0 is a break point. The score
        // keeps home first.
        QTest::newRow("break point for the away server")
            << Scenario{home, {}, {}, {{{M().server("away")}, {started()}},
                                       {{M().server("away").points(40, 0)}, {ev("break_point", "Break point 40–0")}}}};
        // A server at 40–30 has game point, not a break point against him. In the last pass 30–40
        // says nothing, since it is unknown who serves.
        QTest::newRow("no break point: server ahead, or no server")
            << Scenario{home, {}, {}, {{{M().server("home")}, {started()}},
                                       {{M().server("home").points(40, 30)}, {}},
                                       {{M().points(30, 40)}, {}}}};
        // The serving side has no points recorded. The break point still counts, and the missing
        // side is left blank after the dash.
        QTest::newRow("break point absent points show empty")
            << Scenario{home, {}, {}, {{{M().server("away")}, {started()}},
                                       {{M().server("away").points(50, std::nullopt)},
                                        {ev("break_point", "Break point Adv–")}}}};
        // Tie-break points go through the same check as game points. The receiver leads at 5–6 but
        // is below 40, so nothing fires until 38–41.
        QTest::newRow("tie-break counts against 40")
            << Scenario{home, {}, {}, {{{M().server("home").current(6, 6).tiebreak().points(3, 5)}, {started()}},
                                       {{M().server("home").current(6, 6).tiebreak().points(5, 6)}, {}},
                                       {{M().server("home").current(6, 6).tiebreak().points(38, 41)},
                                        {ev("break_point", "Break point 38–41")}}}};
        // The event carries the name that is on the watchlist, so watching a partner gives events
        // under the partner's name.
        QTest::newRow("watched doubles partner")
            << Scenario{{HOME_PARTNER}, {}, {}, {{{M().doubles()}, {started(HOME_PARTNER)}},
                                                 {{M().doubles().sets({S(6, 2)})},
                                                  {ev("set", "Set 1: 6–2", HOME_PARTNER)}}}};
        // One event is sent per change, however many players are watched. The away player comes
        // before both partners, whatever the order in which the names were added.
        QTest::newRow("several watched: the first in player order")
            << Scenario{{AWAY_PARTNER, HOME_PARTNER, AWAY_NAME}, {}, {},
                        {{{M().doubles()}, {started(AWAY_NAME)}}}};
        // Switching off the start silences just that type. The match still counts as live, so its
        // end is reported.
        QTest::newRow("started switched off")
            << Scenario{home, {}, {QStringLiteral("started")},
                        {{{M()}, {}}, {{M(1, MS::FINISHED)}, {ev("ended", "–")}}}};
        // Absent games followed by 1–0 count as a first game, so three rules apply in one pass.
        // Their order is fixed and part of the check.
        QTest::newRow("several events in one pass, in rule order")
            << Scenario{home, game, {}, {{{M(1, MS::SCHEDULED)}, {}},
                                         {{M().current(1, 0).points(40, 40)},
                                          {started(), ev("game", "home:1–0"), ev("deuce", "–")}}}};
        // The first pass must be remembered even with nobody watched. Otherwise the second would
        // be a first sight: it would announce a start and could not see that 3–2 became 4–2.
        QTest::newRow("empty watchlist still renews the snapshot")
            << Scenario{{}, game, {}, {{{M().current(3, 2)}, {}},
                                       {{M().current(4, 2)}, {ev("game", "home:4–2")}, {HOME_NAME}}}};
        // The match is missing from the middle list, so its snapshot is gone and it is seen as
        // new. It stays silent because its start is still remembered.
        QTest::newRow("another day and back: first sight again")
            << Scenario{home, {}, {}, {{{M()}, {started()}},
                                       {{M(7).other_players()}, {}},
                                       {{M()}, {}}}};
        // The match leaves the list before it was ever live. When it returns live its start was
        // not yet announced, so it is now.
        QTest::newRow("a dropped match that comes back scheduled then live")
            << Scenario{home, {}, {}, {{{M(3, MS::SCHEDULED)}, {}},
                                       {{}, {}},
                                       {{M(3)}, {started()}}}};
    }

    void engine()
    {
        QFETCH(Scenario, scenario);
        // Comes before the stores and the engine, so it is in place when they are made and is
        // destroyed after them.
        TempHome home;
        SettingsStore settings;
        WatchlistStore watchlist;
        for (const QString &type : scenario.switched_on)
            settings.set(QStringLiteral("notify_event_") + type, true);
        for (const QString &type : scenario.switched_off)
            settings.set(QStringLiteral("notify_event_") + type, false);
        for (const QString &name : scenario.watched)
            watchlist.add(name);

        NotificationEngine engine(watchlist, settings);
        QStringList fired;
        // Sender and receiver live in one thread, so the slot runs inside process() and the list
        // is complete when that call returns.
        connect(&engine, &NotificationEngine::event_fired, this,
                [&fired](const NotificationEvent &e) { fired.append(describe(e)); });

        for (qsizetype i = 0; i < scenario.passes.size(); ++i) {
            const Pass &pass = scenario.passes.at(i);
            for (const QString &name : pass.watch_before)
                watchlist.add(name);
            // Each pass is compared by itself, so the events of the pass before must go first.
            fired.clear();
            engine.process(pass.matches);
            // The comparison that fails below does not tell which pass it was in, so the number
            // and the events are printed here.
            if (fired != pass.expected)
                qWarning() << "pass" << i << "fired" << fired;
            QCOMPARE(fired, pass.expected);
        }
    }

    void event_carries_the_current_record()
    {
        TempHome home;
        SettingsStore settings;
        WatchlistStore watchlist;
        watchlist.add(AWAY_NAME);
        NotificationEngine engine(watchlist, settings);
        QSignalSpy spy(&engine, &NotificationEngine::event_fired);
        engine.process({M().server("away")});
        // Declared as Match so that the conversion copies the record while the builder still
        // exists.
        const Match cur = M().server("away").points(40, 40).sets({S(6, 4)});
        engine.process({cur});
        // The first pass gives the start. The second adds a set and reaches 40–40, so the deuce is
        // the third signal, at index 2.
        QCOMPARE(spy.size(), 3); // started, set, deuce
        const auto last = spy.at(2).at(0).value<NotificationEvent>();
        // Compares the whole record. The first pass had neither sets nor points, so an event that
        // carried the earlier record would fail here.
        QCOMPARE(last.match, cur);
        QCOMPARE(::compose_message(last), QStringLiteral("Iguais — Berg vs Matos · 6–4"));
    }

    // --- started cache on disk ------------------------------------------

    void start_is_remembered_across_a_restart_data()
    {
        // What the second run sees of a match whose start the first run announced.
        QTest::addColumn<QList<MatchList>>("after_restart");
        QTest::newRow("still live") << QList<MatchList>{MatchList{M(401)}};
        // Within the second run this is a plain change from scheduled to live, which would
        // normally announce a start. Only the file from the first run can prevent it.
        QTest::newRow("seen scheduled, then live again")
            << QList<MatchList>{MatchList{M(401, MatchStatus::SCHEDULED)}, MatchList{M(401)}};
    }

    void start_is_remembered_across_a_restart()
    {
        QFETCH(QList<MatchList>, after_restart);
        TempHome home;
        SettingsStore settings;
        WatchlistStore watchlist;
        watchlist.add(HOME_NAME);
        {
            // The first engine lives in its own block, so it is gone before the second one is made
            // and the two share nothing but the stores and the folder.
            NotificationEngine engine(watchlist, settings);
            QSignalSpy spy(&engine, &NotificationEngine::event_fired);
            engine.process({M(401)});
            QCOMPARE(spy.size(), 1);
        }
        // Ids are member names in the JSON object, hence the quotes around the number.
        QVERIFY(home.read_store_file(QStringLiteral("notified_started.json")).contains("\"401\""));
        NotificationEngine engine(watchlist, settings);
        QSignalSpy spy(&engine, &NotificationEngine::event_fired);
        for (const MatchList &pass : after_restart)
            engine.process(pass);
        QCOMPARE(spy.size(), 0);
    }

    void start_cache_follows_the_match_data()
    {
        // Each way a live match can end for good.
        QTest::addColumn<MatchStatus>("ending");
        // This ending and the cancelled one send no event, yet the start must be forgotten for
        // them as well.
        QTest::newRow("walkover") << MatchStatus::WALKOVER;
        QTest::newRow("finished") << MatchStatus::FINISHED;
        QTest::newRow("retired") << MatchStatus::RETIRED;
        QTest::newRow("cancelled") << MatchStatus::CANCELLED;
    }

    void start_cache_follows_the_match()
    {
        QFETCH(MatchStatus, ending);
        TempHome home;
        SettingsStore settings;
        WatchlistStore watchlist;
        watchlist.add(HOME_NAME);
        const QString file = home.store_file(QStringLiteral("notified_started.json"));

        NotificationEngine engine(watchlist, settings);
        // Uses another id than the rest of the test, so that the first write to the file can come
        // from nothing but the match that goes live below.
        engine.process({M(5, MatchStatus::FINISHED)});
        QVERIFY(!QFile::exists(file)); // a finished match on first sight touches nothing

        // Marked even though "started" is switched off.
        settings.set(QStringLiteral("notify_event_started"), false);
        engine.process({M(6)});
        QVERIFY(QFile::exists(file));
        QVERIFY(home.read_store_file(QStringLiteral("notified_started.json")).contains("\"6\""));

        // The end removes the one id in the file. The empty object is written out, the file is not
        // deleted.
        engine.process({M(6, ending)});
        QCOMPARE(home.read_store_file(QStringLiteral("notified_started.json")), QByteArray("{}"));

        // Forgetting an id that is not there writes nothing.
        QFile::remove(file);
        engine.process({M(6, ending)});
        QVERIFY(!QFile::exists(file));
    }

    // The starts and ends of one pass are written with one save, after the
    // pass's events: every event's listener still finds the file as the
    // pass found it, and the file then holds what the passes left.
    void a_pass_saves_the_started_file_once_data()
    {
        // The counts are matches that go live and matches that are cancelled, both in the pass
        // that is measured.
        QTest::addColumn<int>("starting");
        QTest::addColumn<int>("ending");
        QTest::newRow("one start") << 1 << 0;
        QTest::newRow("two hundred starts") << 200 << 0;
        QTest::newRow("starts and ends together") << 30 << 20;
    }

    void a_pass_saves_the_started_file_once()
    {
        QFETCH(int, starting);
        QFETCH(int, ending);
        TempHome home;
        SettingsStore settings;
        WatchlistStore watchlist;
        watchlist.add(HOME_NAME);
        NotificationEngine engine(watchlist, settings);
        const QString file = QStringLiteral("notified_started.json");

        // The matches that end in the second pass started in the first.
        MatchList first;
        // Ids from 1000 on stay clear of the starting ones, which run from 1 to 200 at most.
        for (int i = 0; i < ending; ++i)
            first.append(M(1000 + i));
        engine.process(first);
        const QByteArray before = home.read_store_file(file);

        MatchList second;
        for (int i = 0; i < ending; ++i)
            second.append(M(1000 + i, MatchStatus::CANCELLED));
        for (int i = 0; i < starting; ++i)
            second.append(M(i + 1));
        int events = 0;
        int saw_a_new_file = 0;
        // Connected after the first pass, so its starts are not counted. Each call reads the file
        // and notes whether it already differs from the state before the pass.
        connect(&engine, &NotificationEngine::event_fired, this, [&](const NotificationEvent &) {
            ++events;
            saw_a_new_file += home.read_store_file(file) != before ? 1 : 0;
        });
        engine.process(second);
        // Cancelled matches send no event, so the count equals the number of starts.
        QCOMPARE(events, starting);
        QCOMPARE(saw_a_new_file, 0);
        // A fresh cache reads the file, so this checks what was saved: the new ids in the order of
        // the list, and none of those that ended.
        const NotifiedStartCache reloaded;
        QStringList expected;
        for (int i = 0; i < starting; ++i)
            expected << QString::number(i + 1);
        QCOMPARE(reloaded.ids(), expected);
    }

    void start_cache_layout()
    {
        TempHome home;
        QDateTime now = at(QStringLiteral("2026-12-20T10:00:05"));
        // The clock captures now by reference, so moving the variable below changes the time the
        // cache sees.
        NotifiedStartCache cache([&now] { return now; });
        cache.mark(30);
        // Sixty-one seconds carry over into the minute: 10:00:05 becomes 10:01:06.
        now = now.addSecs(61);
        // A negative id, and next to it one that does not fit in 32 bits. Both must come through
        // as text without change.
        cache.mark(-4);
        cache.mark(1234567890123);
        // Ids stay in the order in which they were marked, and are not sorted as numbers or as
        // text.
        QCOMPARE(home.read_store_file(QStringLiteral("notified_started.json")),
                 with_line_breaks("{\n"
                                  "  \"30\": \"2026-12-20T10:00:05\",\n"
                                  "  \"-4\": \"2026-12-20T10:01:06\",\n"
                                  "  \"1234567890123\": \"2026-12-20T10:01:06\"\n"
                                  "}",
                                  platform_line_break()));
        QVERIFY(cache.seen(-4));
        // The sign is part of the id, so marking -4 says nothing about 4.
        QVERIFY(!cache.seen(4));
        cache.forget(30);
        // Forgetting an id a second time does nothing and leaves the others in place.
        cache.forget(30);
        QCOMPARE(cache.ids(), (QStringList{"-4", "1234567890123"}));
    }

    void start_cache_load_keeps_file_order()
    {
        TempHome home;
        // 30 stands before 10, which a container sorted by key would turn round. The compact
        // layout also makes any rewrite visible.
        const QByteArray original = "{\"30\":\"2026-12-19T08:00:00\",\"10\":\"2026-12-20T08:00:00\"}";
        home.write_store_file(QStringLiteral("notified_started.json"), original);
        const QDateTime now = at(QStringLiteral("2026-12-20T12:00:00"));
        NotifiedStartCache cache([now] { return now; });
        QCOMPARE(cache.ids(), (QStringList{"30", "10"}));
        // Nothing expired: the file is left exactly as it was.
        QCOMPARE(home.read_store_file(QStringLiteral("notified_started.json")), original);
        // A new id goes to the end, also when its number lies between the others.
        cache.mark(20);
        QCOMPARE(cache.ids(), (QStringList{"30", "10", "20"}));
        cache.mark(30); // a second mark keeps the place
        QCOMPARE(cache.ids(), (QStringList{"30", "10", "20"}));
    }

    void start_cache_expiry()
    {
        TempHome home;
        home.write_store_file(QStringLiteral("notified_started.json"),
                              "{\n"
                              "  \"1\": \"2026-12-16T12:00:00\",\n"
                              "  \"2\": \"2026-12-17T12:00:00\",\n"
                              "  \"3\": \"2026-12-17T12:00:01\",\n"
                              "  \"4\": \"ontem\",\n"
                              "  \"5\": 17,\n"
                              "  \"6\": \"2026-12-20T11:00:00\"\n"
                              "}");
        // The limit is three days before this, 17 December at 12:00:00. Entry 2 lies exactly on it
        // and goes, entry 3 is one second later and stays.
        const QDateTime now = at(QStringLiteral("2026-12-20T12:00:00"));
        NotifiedStartCache cache([now] { return now; });
        // Exactly three days old is expired; a stamp that cannot be read is
        // dropped with the expired ones.
        QCOMPARE(cache.ids(), (QStringList{"3", "6"}));
        // The file is rewritten while loading, without waiting for a mark. Entry 5 holds a number
        // instead of text, which costs that entry alone and not the file.
        QCOMPARE(home.read_store_file(QStringLiteral("notified_started.json")),
                 with_line_breaks("{\n"
                                  "  \"3\": \"2026-12-17T12:00:01\",\n"
                                  "  \"6\": \"2026-12-20T11:00:00\"\n"
                                  "}",
                                  platform_line_break()));
    }

    void start_cache_of_many_entries_keeps_file_order_and_drops_the_expired()
    {
        TempHome home;
        // Large enough that a load which searched or shifted the whole list for each entry would
        // be felt.
        constexpr int ENTRIES = 20000;
        const QDateTime now = at(QStringLiteral("2026-12-20T12:00:00"));
        nlohmann::ordered_json file = nlohmann::ordered_json::object();
        QStringList kept;
        QByteArray expected = "{";
        for (int i = 0; i < ENTRIES; ++i) {
            // Ids in no order, every third one expired.
            const std::int64_t id = (std::int64_t(i) * 7919) % 100003 - 50000;
            // The id above steps by 7919 modulo 100003. Both are prime and there are fewer entries
            // than the modulus, so no id repeats: 0 gives -50000, 1 gives -42081.
            const bool old = i % 3 == 0;
            // Four days is past the limit of three. The others are i seconds old, less than six
            // hours at most, so they stay.
            const QString stamp = now.addSecs(old ? -4 * 86400 : -i).toString(Qt::ISODate);
            // Appends straight to the underlying vector. Inserting by key in ordered_json first
            // searches all members, which would be quadratic here. No duplicate check takes place,
            // so the ids have to be distinct.
            file.get_ref<nlohmann::ordered_json::object_t &>().emplace_back(std::to_string(id), stamp.toStdString());
            if (old)
                continue;
            kept.append(QString::number(id));
            // The id is already in kept at this point, so a size of 1 means the first entry, which
            // gets no comma in front.
            expected += (kept.size() > 1 ? ",\n  \"" : "\n  \"") + QByteArray::number(qlonglong(id)) + "\": \"" +
                        stamp.toLatin1() + "\"";
        }
        expected += "\n}";
        // dump() without an indent gives one line, unlike the layout expected after loading.
        home.write_store_file(QStringLiteral("notified_started.json"), QByteArray::fromStdString(file.dump()));
        NotifiedStartCache cache([now] { return now; });
        QCOMPARE(cache.ids(), kept);
        // Looks up the last id as well, since a list in the right order does not prove that lookup
        // by id finds its entries.
        QVERIFY(cache.seen(kept.constLast().toLongLong()));
        QCOMPARE(home.read_store_file(QStringLiteral("notified_started.json")),
                 with_line_breaks(expected, platform_line_break()));
    }

    void start_cache_bad_file_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // This row and the next hold an entry for id 1 that is one hour old at the test's time. If
        // such a file were accepted, the check for id 1 would find it.
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF{\"1\": \"2026-12-20T11:00:00\"}");
        QTest::newRow("not UTF-8") << QByteArray("{\"1\": \"2026-12-20T11:00:00\", \"\xFF\": \"x\"}");
        QTest::newRow("not JSON") << QByteArray("{\"1\": ");
        QTest::newRow("array") << QByteArray("[\"1\"]");
        QTest::newRow("empty") << QByteArray();
    }

    void start_cache_bad_file()
    {
        QFETCH(QByteArray, bytes);
        TempHome home;
        home.write_store_file(QStringLiteral("notified_started.json"), bytes);
        const QDateTime now = at(QStringLiteral("2026-12-20T12:00:00"));
        NotifiedStartCache cache([now] { return now; });
        QVERIFY(!cache.seen(1));
        QVERIFY(cache.ids().isEmpty());
        // The unusable file stays untouched until the first change.
        QCOMPARE(home.read_store_file(QStringLiteral("notified_started.json")), bytes);
        // The first change replaces the whole file, so it then holds id 2 alone.
        cache.mark(2);
        QCOMPARE(home.read_store_file(QStringLiteral("notified_started.json")),
                 with_line_breaks("{\n  \"2\": \"2026-12-20T12:00:00\"\n}", platform_line_break()));
    }

    void start_cache_survives_an_unwritable_folder()
    {
        TempHome home;
        // A plain file where the folder should be: nothing can be saved.
        QFile blocker(home.store_dir());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Uses the default clock, as no time is checked here. Marking and forgetting must work in
        // memory although neither can be saved.
        NotifiedStartCache cache;
        cache.mark(8);
        QVERIFY(cache.seen(8));
        cache.forget(8);
        QVERIFY(!cache.seen(8));
    }
};

// Needs no display, since the engine and the stores are run under a QCoreApplication.
QTEST_GUILESS_MAIN(TestNotifier)
#include "test_notifier.moc"
