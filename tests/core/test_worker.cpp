/*
 * Checks how live scores reach the matches of the scoreboard, from single functions up to the
 * whole path. The lower tests build games with live_game, parse them with snapshot_of, and compare
 * the output of enrich_live_matches with a match built by scored. The upper ones run FetchWorker,
 * the controller with the notification engine, and the command-line tool against local servers.
 * One live server is shared by the class: initTestCase starts it, a test sets m_live_body before a
 * run that needs an answer, and m_live_requests counts the calls.
 */
#include "core/worker.h"

#include "api/espn.h"
#include "core/controller.h"
#include "core/notifier.h"
#include "core/settings.h"
#include "core/watchlist.h"

#include "local_server.h"
#include "message_capture.h"
#include "temp_home.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

#include <nlohmann/json.hpp>

#include <functional>
#include <new>
#include <stdexcept>

using nlohmann::json;
using namespace live_enrichment;

// Throws what a row of a table wants thrown.
using Thrower = std::function<void()>;
// The macro specialises a Qt template, so it has to stand at global scope, before the unnamed
// namespace opens.
Q_DECLARE_METATYPE(Thrower)

namespace {

// How long a run may take: it fetches from a local server, which a machine
// loaded with the sanitizer builds can keep past QSignalSpy's five seconds.
constexpr int RUN_TIMEOUT_MS = 30'000;

// All players share one country code, so the rows can differ by name alone. Leaving out the short
// name makes the family name come from the full name.
Player player(const QString &name, const QString &short_name = {})
{
    Player p;
    p.name = name;
    p.short_name = short_name;
    p.country_code = QStringLiteral("BRA");
    return p;
}

Match live_match(const Player &home, const Player &away, std::optional<Player> home_partner = {},
                 std::optional<Player> away_partner = {})
{
    Match m;
    m.id = 4867638;
    m.tournament.name = QStringLiteral("Curitiba");
    // Read here, before the partner is moved into the match further down; after the move its
    // contents could no longer be relied on.
    m.category = home_partner ? MatchCategory::MENS_DOUBLES : MatchCategory::MENS_SINGLES;
    m.round_name = QStringLiteral("Quartas de final");
    m.court = QStringLiteral("Quadra 1");
    m.status = MatchStatus::LIVE;
    m.home_player = home;
    m.away_player = away;
    m.home_partner = std::move(home_partner);
    m.away_partner = std::move(away_partner);
    // The scoreboard's own view of the score, which the snapshot replaces.
    m.sets = {SetScore{3, 6, {}, {}}};
    // With the sides in the same order, these values differ from what live_game reports: 4-4
    // against 2-1, 15-0 against 30-15, away serving against home, and a tie-break against none. A
    // field that enrichment forgot would therefore show.
    m.current_set_home = 4;
    m.current_set_away = 4;
    m.current_server = QStringLiteral("away");
    m.current_game_home = 15;
    m.current_game_away = 0;
    m.is_tiebreak = true;
    m.start_time_utc = QStringLiteral("2026-10-02T14:00Z");
    return m;
}

// A game in progress of the live service: S1 ended 6-4, S2 ended 6-7 (5-7),
// S3 at 2-1, game 30-15, home serving.
json live_game(const char *home, const char *away, bool with_game = true, bool home_serves = true, int set_home = 2)
{
    // The positions count. Tests below patch stages[2] as the third set and stages[3] as the game,
    // so a new stage must not be put in front of them.
    json stages = json::array();
    stages.push_back({{"shortName", "S1"}, {"homeCompetitorScore", 6.0}, {"awayCompetitorScore", 4.0}, {"isEnded", true}});
    stages.push_back({{"shortName", "S2"}, {"homeCompetitorScore", 6.0}, {"awayCompetitorScore", 7.0},
                      {"homeCompetitorExtraScore", 5.0}, {"awayCompetitorExtraScore", 7.0}, {"isEnded", true}});
    // Tests with two games give each its own set_home and recognise by it which game was taken.
    stages.push_back({{"shortName", "S3"}, {"homeCompetitorScore", set_home}, {"awayCompetitorScore", 1.0}, {"isLive", true}});
    if (with_game)
        stages.push_back({{"shortName", "Game"}, {"homeCompetitorScore", 30.0}, {"awayCompetitorScore", 15.0}, {"isLive", true}});
    // Without the possession mark on this side neither side carries one, and the server of the
    // enriched match is expected to be absent.
    json home_side = {{"name", home}};
    if (home_serves)
        home_side["inPossession"] = true;
    return {{"statusGroup", 3}, {"homeCompetitor", home_side}, {"awayCompetitor", {{"name", away}}}, {"stages", stages}};
}

// Goes through the real parser rather than filling a LiveSnapshot by hand, so the tests also
// notice when parser and enrichment stop agreeing.
LiveSnapshot snapshot_of(const std::vector<json> &games)
{
    json root = json::object();
    root["games"] = json(games);
    return parse_live_games(QByteArray::fromStdString(root.dump()));
}

// The expected counterpart of live_game: the last three arguments must be those given to
// live_game, and reversed says that the snapshot lists the scoreboard's home side as away. With
// the defaults and reversed set, the sets become 4-6 and 7-6 with tie-break points 7 and 5, the
// current set 1-2, the game 15-30, and the server away.
Match scored(Match m, bool reversed, bool with_game = true, bool home_serves = true, int set_home = 2)
{
    m.sets = {SetScore{6, 4, {}, {}}, SetScore{6, 7, 5, 7}};
    m.current_set_home = set_home;
    m.current_set_away = 1;
    m.current_game_home = with_game ? std::optional<int>(30) : std::nullopt;
    m.current_game_away = with_game ? std::optional<int>(15) : std::nullopt;
    m.current_server = home_serves ? std::optional<QString>(QStringLiteral("home")) : std::nullopt;
    // The third set of live_game is not at 6-6 by default. The one row that has it there sets the
    // flag itself.
    m.is_tiebreak = false;
    if (reversed) {
        for (SetScore &s : m.sets) {
            std::swap(s.home, s.away);
            std::swap(s.home_tiebreak, s.away_tiebreak);
        }
        std::swap(m.current_set_home, m.current_set_away);
        std::swap(m.current_game_home, m.current_game_away);
        // An absent server stays absent when the sides are swapped; only a known one changes side.
        if (m.current_server)
            m.current_server = QStringLiteral("away");
    }
    return m;
}

// Puts the score into one line for failure messages, with a dash for an absent value, as in "set
// 2-1 game - - -" style fields. If both texts of a failed comparison agree, the difference lies in
// a field outside the score, such as the status.
QString describe(const Match &m)
{
    auto opt = [](const std::optional<int> &v) { return v ? QString::number(*v) : QStringLiteral("-"); };
    QStringList sets;
    for (const SetScore &s : m.sets)
        sets << QStringLiteral("%1-%2(%3/%4)").arg(s.home).arg(s.away).arg(opt(s.home_tiebreak), opt(s.away_tiebreak));
    return QStringLiteral("sets [%1] set %2-%3 game %4-%5 tb %6 server %7")
        .arg(sets.join(QLatin1Char(' ')), opt(m.current_set_home), opt(m.current_set_away), opt(m.current_game_home),
             opt(m.current_game_away))
        .arg(m.is_tiebreak)
        .arg(m.current_server.value_or(QStringLiteral("-")));
}

// A scoreboard that answers from a script on the worker's thread.
class ScriptedClient final : public TennisAPIClient
{
public:
    // Called on the worker's thread. Whatever it captures by reference must outlive the run and
    // stay unchanged until the thread has finished.
    std::function<MatchList(const QDate &)> answer;
    MatchList get_matches(const QDate &for_date) override { return answer(for_date); }
    QList<Tournament> get_tournaments(const QDate &) override { return {}; }
    bool health_check() override { return true; }
};

} // namespace

class TestWorker final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Qt Test calls this once before the other tests. The model types are registered so that
        // signals can carry them from the worker's thread to this one.
        register_model_metatypes();
        m_live.server().Get("/web/games/", [this](const httplib::Request &, httplib::Response &res) {
            ++m_live_requests;
            res.set_content(m_live_body, "application/json");
        });
        m_live.start();
        // The address is asked for once the server is running, and set before any test starts a
        // run that would look it up.
        qputenv("CORVANE_365_API_BASE", m_live.base_url().toUtf8());
    }

    // The key itself comes first, followed by the part after the last hyphen if there is one. So
    // a-b-c gives c and not b-c, a trailing hyphen adds nothing, and an empty key still gives one
    // entry.
    void name_variants_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("variants");
        QTest::newRow("plain") << "costa" << QStringList{"costa"};
        QTest::newRow("hyphenated") << "auger-aliassime" << QStringList{"auger-aliassime", "aliassime"};
        QTest::newRow("two hyphens: after the last") << "a-b-c" << QStringList{"a-b-c", "c"};
        QTest::newRow("trailing hyphen") << "costa-" << QStringList{"costa-"};
        QTest::newRow("empty") << "" << QStringList{""};
    }
    void name_variants()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, variants);
        QCOMPARE(_name_variants(key), variants);
    }

    void espn_family_name_data()
    {
        QTest::addColumn<Player>("who");
        QTest::addColumn<QString>("key");
        // The last word of the short name decides. The full name would have given silva, which is
        // not the name the player is listed under.
        QTest::newRow("short name first") << player("Guido Ivan Justo Silva", "G. Justo") << "justo";
        QTest::newRow("name when the short name is empty") << player("Guido Ivan Justo") << "justo";
        QTest::newRow("hyphen kept") << player("Felix Auger-Aliassime", "F. Auger-Aliassime") << "auger-aliassime";
    }
    void espn_family_name()
    {
        QFETCH(Player, who);
        QFETCH(QString, key);
        QCOMPARE(_espn_family_name(who), key);
    }

    void name_index_holds_every_variant_and_the_later_game_wins()
    {
        // In the two games names come both as family name with initial and as first name with
        // family name. Of the pair LastA F./LastB G. only the first player is indexed, so lastb is
        // missing from the expected keys.
        const LiveSnapshot snapshot = snapshot_of({live_game("Auger-Aliassime F.", "LastA F./LastB G.", true, true, 1),
                                                   live_game("Ruud C.", "Felix Aliassime", true, true, 2)});
        const NameIndex index = _build_name_index(snapshot);
        // The set is wrapped in round brackets because the macro would otherwise take the commas
        // between its braces as separate arguments.
        QCOMPARE(QSet<QString>(index.keyBegin(), index.keyEnd()),
                 (QSet<QString>{"auger-aliassime", "aliassime", "lasta", "ruud"}));
        QCOMPARE(*index.value(QStringLiteral("auger-aliassime")).current_set_home, 1);
        QCOMPARE(*index.value(QStringLiteral("lasta")).current_set_home, 1);
        // Both games claim "aliassime": the later one.
        QCOMPARE(*index.value(QStringLiteral("aliassime")).current_set_home, 2);
    }

    void enrichment_data()
    {
        QTest::addColumn<Match>("match");
        QTest::addColumn<std::vector<json>>("games");
        QTest::addColumn<Match>("expected");
        const Player costa = player("Ana Costa", "A. Costa");
        const Player lima = player("Bia Lima", "B. Lima");
        const Match singles = live_match(costa, lima);

        QTest::newRow("same sides") << singles << std::vector<json>{live_game("Costa A.", "Lima B.")}
                                    << scored(singles, false);
        // The snapshot has Bia Lima as home, serving at 30-15. She is the away player of the
        // scoreboard, so the result must read 15-30 with the away side serving.
        QTest::newRow("reversed sides, found through the away player")
            << singles << std::vector<json>{live_game("Bia Lima", "Ana Costa")} << scored(singles, true);
        QTest::newRow("reversed sides without a server")
            << singles << std::vector<json>{live_game("Bia Lima", "Ana Costa", true, false)}
            << scored(singles, true, true, false);
        // The scoreboard's 15-0 and its tie-break flag must go as well. Keeping them would mix an
        // old game with the new set score.
        QTest::newRow("no game in progress: points absent, no tie-break")
            << singles << std::vector<json>{live_game("Ana Costa", "Bia Lima", false)} << scored(singles, false, false);
        // The snapshot's third set is patched to 6-6. scored(..., 6) reversed gives 1-6, so the
        // expected match has its home value raised to 6 and the tie-break flag set.
        QTest::newRow("6-6 in the snapshot is its tie-break, either way round")
            << singles << std::vector<json>{[] { json g = live_game("Bia Lima", "Ana Costa", true, true, 6);
                                                 g["stages"][2]["awayCompetitorScore"] = 6; return g; }()}
            << [&] { Match m = scored(singles, true, true, true, 6); m.current_set_home = 6; m.is_tiebreak = true; return m; }();
        QTest::newRow("not found: unchanged") << singles << std::vector<json>{live_game("Caio Souza", "Davi Rocha")}
                                              << singles;

        // The snapshot knows this player as aliassime only. The full key auger-aliassime finds
        // nothing, and its second variant does.
        const Match hyphen_home = live_match(player("Felix Auger-Aliassime", "F. Auger-Aliassime"), lima);
        QTest::newRow("hyphenated scoreboard key finds the last segment")
            << hyphen_home << std::vector<json>{live_game("Aliassime F.", "Lima B.")} << scored(hyphen_home, false);
        QTest::newRow("hyphenated scoreboard key, reversed")
            << hyphen_home << std::vector<json>{live_game("Lima B.", "Aliassime F.")} << scored(hyphen_home, true);
        // The opposite case: the scoreboard has the short form, and the index holds the hyphenated
        // name under both variants.
        const Match plain_home = live_match(player("Felix Aliassime"), lima);
        QTest::newRow("hyphenated snapshot key found by the last segment")
            << plain_home << std::vector<json>{live_game("Auger-Aliassime F.", "Lima B.")} << scored(plain_home, false);
        QTest::newRow("hyphenated snapshot key, reversed")
            << plain_home << std::vector<json>{live_game("Lima B.", "Auger-Aliassime F.")} << scored(plain_home, true);

        // The snapshot's pair is indexed under its first player, who may be either partner on the
        // scoreboard. Both therefore have to be tried.
        const Match doubles = live_match(player("Ana Costa"), player("Bia Lima"), player("Lia LastA"), player("Eva Reis"));
        QTest::newRow("doubles pair found through the home partner")
            << doubles << std::vector<json>{live_game("LastA F./LastB G.", "Zeta H./Omega I.")} << scored(doubles, false);
        QTest::newRow("doubles pair found through the home player")
            << doubles << std::vector<json>{live_game("Costa A./Other B.", "Zeta H./Omega I.")} << scored(doubles, false);
        QTest::newRow("doubles pair found through the away partner, reversed")
            << doubles << std::vector<json>{live_game("Reis E./Lima B.", "Costa A./LastA L.")} << scored(doubles, true);

        // Neither game is Abc against Qqq, so the shared key decides, and it belongs to the later
        // game. Abc is the away side there, so its 4-1 set arrives as 1-4.
        const Match abc_only = live_match(player("Joao Abc"), player("Rui Qqq"));
        QTest::newRow("two games share a key: found through it, the later wins")
            << abc_only
            << std::vector<json>{live_game("Joao Abc", "Rui Xyz", true, true, 1), live_game("Caio Def", "Davi Abc", true, true, 4)}
            << scored(abc_only, true, true, true, 4);
        // The key abc again leads to the later game, but the first has both of this match's
        // players and takes precedence. The expected set is 1-1, where the wrong game would bring
        // in a 4.
        const Match abc_xyz = live_match(player("Joao Abc"), player("Rui Xyz"));
        QTest::newRow("two games share a key: the match's own pair wins")
            << abc_xyz
            << std::vector<json>{live_game("Joao Abc", "Rui Xyz", true, true, 1), live_game("Caio Def", "Davi Abc", true, true, 4)}
            << scored(abc_xyz, false, true, true, 1);
        QTest::newRow("own pair listed the other way round, hyphenated")
            << hyphen_home
            << std::vector<json>{live_game("Lima B.", "Aliassime F.", true, true, 1), live_game("Lima C.", "Zed Z.", true, true, 4)}
            << scored(hyphen_home, true, true, true, 1);
        // Costa C. of the second game takes over the key costa, so a lookup by the home player
        // would go wrong. The first game is still recognised because its pairs lead with Reis and
        // LastA, the two partners.
        const Match own_doubles = live_match(player("Ana Costa"), player("Bia Lima"), player("Lia LastA"), player("Eva Reis"));
        QTest::newRow("doubles: own pair through the partners wins")
            << own_doubles
            << std::vector<json>{live_game("Reis E./Lima B.", "LastA L./Costa A.", true, true, 1),
                                 live_game("Costa C./Other O.", "Zed Z./Other P.", true, true, 4)}
            << scored(own_doubles, true, true, true, 1);
        // Each game has just one of the two players, so neither is the match's own. The home key
        // costa is tried before lima and leads to the second game, whose 5-1 set is turned into
        // 1-5.
        QTest::newRow("the home player's key is looked up first")
            << singles << std::vector<json>{live_game("Lima B.", "Other O.", true, true, 3), live_game("Other P.", "Costa A.", true, true, 5)}
            << scored(singles, true, true, true, 5);
    }
    void enrichment()
    {
        QFETCH(Match, match);
        QFETCH(std::vector<json>, games);
        QFETCH(Match, expected);
        const MatchList input{match};
        // Compared again at the end, to show that enrichment leaves the caller's list as it was.
        const MatchList kept = input;
        const MatchList out = enrich_live_matches(input, snapshot_of(games));
        QCOMPARE(out.size(), 1);
        QVERIFY2(out.at(0) == expected, qPrintable(describe(out.at(0)) + QStringLiteral("  expected  ") + describe(expected)));
        QCOMPARE(input, kept);
    }

    void other_matches_pass_and_order_holds()
    {
        // The same two names appear in all three matches, so a lookup would find the game for
        // each. Only the status keeps the scheduled and the finished match untouched.
        Match scheduled = live_match(player("Ana Costa"), player("Bia Lima"));
        scheduled.status = MatchStatus::SCHEDULED;
        scheduled.id = 1;
        Match finished = scheduled;
        finished.status = MatchStatus::FINISHED;
        finished.id = 2;
        const Match live = live_match(player("Ana Costa"), player("Bia Lima"));
        const MatchList input{scheduled, live, finished};
        const MatchList out = enrich_live_matches(input, snapshot_of({live_game("Ana Costa", "Bia Lima")}));
        QCOMPARE(out, (MatchList{scheduled, scored(live, false), finished}));
    }

    void empty_snapshot_returns_the_same_list()
    {
        const MatchList input{live_match(player("Ana Costa"), player("Bia Lima"))};
        const MatchList out = enrich_live_matches(input, LiveSnapshot{});
        // Stricter than equality: the result must share its storage with the input, which means no
        // copy of the matches was made.
        QVERIFY(out.isSharedWith(input));
    }

    // The third column is the number of calls to the live service that one run may make. Without a
    // live match, or after a failed scoreboard, it is none.
    void fetch_worker_emits_one_signal_data()
    {
        QTest::addColumn<MatchList>("scoreboard");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<int>("live_requests");
        QTest::addColumn<MatchList>("expected");
        Match scheduled = live_match(player("Ana Costa"), player("Bia Lima"));
        scheduled.status = MatchStatus::SCHEDULED;
        const Match live = live_match(player("Ana Costa"), player("Bia Lima"));
        QTest::newRow("no live match: the live service is not asked") << MatchList{scheduled} << false << 0
                                                                       << MatchList{scheduled};
        QTest::newRow("a live match is enriched") << MatchList{scheduled, live} << false << 1
                                                  << MatchList{scheduled, scored(live, false)};
        QTest::newRow("a failure reaches fetch_error") << MatchList{} << true << 0 << MatchList{};
    }
    void fetch_worker_emits_one_signal()
    {
        QFETCH(MatchList, scoreboard);
        QFETCH(bool, fails);
        QFETCH(int, live_requests);
        QFETCH(MatchList, expected);
        m_live_body = json{{"games", json::array({live_game("Ana Costa", "Bia Lima")})}}.dump();
        // The counter runs on through the whole class, so a test looks at the difference and not
        // the total.
        const int before = m_live_requests;
        ScriptedClient client;
        client.answer = [&](const QDate &d) -> MatchList {
            // Shows that the worker passes on the date it was given. A wrong one would end in
            // fetch_error and fail the row.
            if (d != QDate(2026, 10, 2))
                throw std::runtime_error("wrong date");
            if (fails)
                throw FetchError(QStringLiteral("placar ilegível"));
            return scoreboard;
        };
        FetchWorker worker(client, QDate(2026, 10, 2));
        QList<MatchList> results;
        QStringList errors;
        // Giving this as the context object makes the lambdas run on the test's thread, so the two
        // lists need no lock.
        connect(&worker, &FetchWorker::result_ready, this, [&](const MatchList &m) { results.append(m); });
        connect(&worker, &FetchWorker::fetch_error, this, [&](const QString &t) { errors.append(t); });
        // Created before start, as a quick run could otherwise end before anyone listens.
        QSignalSpy finished(&worker, &QThread::finished);
        worker.start();
        QVERIFY(finished.wait(RUN_TIMEOUT_MS));
        // The thread can be finished while its signal still waits in this thread's event queue, so
        // the arrival is awaited separately.
        QTRY_COMPARE(results.size() + errors.size(), 1);
        // Keeps the event loop going a little longer, so that a second signal would be delivered
        // and break the count below.
        QTest::qWait(20);
        QCOMPARE(results.size() + errors.size(), 1);
        if (fails) {
            QCOMPARE(errors, QStringList{QStringLiteral("placar ilegível")});
        } else {
            QCOMPARE(results.at(0), expected);
        }
        QCOMPARE(m_live_requests - before, live_requests);
    }

    // What the user reads of a failed run is a text of ours; the rest goes
    // to standard error.
    void fetch_worker_texts_of_failures_data()
    {
        QTest::addColumn<Thrower>("fail");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("detail");
        // A FetchError brings both parts itself: its message is shown to the user and its detail
        // goes to the log behind the prefix "corvane: fetch: ".
        QTest::newRow("a failure of the client, with its detail")
            << Thrower([] { throw FetchError(QStringLiteral("placar indisponível (x)"), QStringLiteral("GET x")); })
            << QStringLiteral("placar indisponível (x)") << QStringLiteral("corvane: fetch: GET x");
        // A field that cannot be read gets a text of its own, apart from the general one for
        // unexpected failures. The field's name appears in the log only.
        QTest::newRow("an event field of a wrong type")
            << Thrower([] { throw espn::FieldError("events[]"); })
            << QStringLiteral("placar indisponível (resposta inválida)")
            << QStringLiteral("corvane: fetch: scoreboard field events[] has a type that cannot be read");
        QTest::newRow("a library's own exception")
            << Thrower([] { throw std::length_error("basic_string::_M_create"); })
            << QStringLiteral("placar indisponível (falha inesperada)")
            << QStringLiteral("corvane: fetch: basic_string::_M_create");
        QTest::newRow("out of memory")
            << Thrower([] { throw std::bad_alloc(); })
            << QStringLiteral("placar indisponível (falha inesperada)") << QStringLiteral("corvane: fetch: std::bad_alloc");
        // An int has no what(), so the log line is a fixed sentence. An exception leaving the
        // thread would end the whole program, which is why even this must be caught.
        QTest::newRow("not a std::exception")
            << Thrower([] { throw 42; })
            << QStringLiteral("placar indisponível (falha inesperada)")
            << QStringLiteral("corvane: fetch: an exception that is not a std::exception");
    }
    void fetch_worker_texts_of_failures()
    {
        QFETCH(Thrower, fail);
        QFETCH(QString, text);
        QFETCH(QString, detail);
        ScriptedClient client;
        client.answer = [&](const QDate &) -> MatchList {
            fail();
            // Each row throws before this point; the return is there for the declared result type.
            return {};
        };
        // In place before the worker starts, so that the message written during the run is caught.
        MessageCapture capture;
        FetchWorker worker(client, QDate(2026, 10, 2));
        QSignalSpy errors(&worker, &FetchWorker::fetch_error);
        QSignalSpy finished(&worker, &QThread::finished);
        worker.start();
        QVERIFY(finished.wait(RUN_TIMEOUT_MS));
        QTRY_COMPARE(errors.size(), 1);
        QCOMPARE(errors.at(0).at(0).toString(), text);
        // The whole list is compared, so a second warning for the same failure would fail the row
        // as well.
        QCOMPARE(capture.warnings(), QStringList{detail});
    }

    // A match after 21:00 at UTC-03:00, the offset of its card, starts after
    // midnight UTC: it is today's, so a favourite's live evening match is in
    // today's list and the engine announces it.
    void a_favourites_evening_match_is_todays_and_announced()
    {
        // Taken once and used for all the dates below, which keeps them consistent with each
        // other.
        const QDate today = QDate::currentDate();
        // Half past midnight UTC tomorrow is 21:30 today at UTC-03:00, so a selection by the UTC
        // date would miss the match.
        const std::string start =
            QDateTime(today.addDays(1), QTime(0, 30), QTimeZone::utc()).toString(Qt::ISODate).toStdString();
        const auto side = [](const char *home_away, const char *name, const char *short_name) {
            return json{{"homeAway", home_away},
                        {"athlete", {{"displayName", name}, {"shortName", short_name}}},
                        {"linescores", json::array({{{"value", 6.0}, {"winner", true}}, {{"value", 2.0}}})}};
        };
        const json competition = {
            {"id", "401999"},
            {"date", start},
            {"startDate", start},
            {"status", {{"type", {{"name", "STATUS_IN_PROGRESS"}, {"detail", "2nd Set"}}}}},
            {"competitors", json::array({side("home", "Ana Costa", "A. Costa"), side("away", "Bia Lima", "B. Lima")})}};
        // The tournament runs from two days ago to three days ahead, so today lies well inside it
        // and only the match's own time decides the day.
        const json event = {
            {"id", "evening-open"},
            {"name", "Evening Open"},
            {"date", today.addDays(-2).toString(Qt::ISODate).toStdString() + "T04:00Z"},
            {"endDate", today.addDays(3).toString(Qt::ISODate).toStdString() + "T03:59Z"},
            {"groupings",
             json::array({{{"grouping", {{"slug", "womens-singles"}}}, {"competitions", json::array({competition})}}})}};
        LocalServer board;
        board.serve("/apis/site/v2/sports/tennis/atp/scoreboard", json{{"events", json::array({event})}}.dump());
        // Both tours are asked for their board. This one is empty, so the match can be listed just
        // once.
        board.serve("/apis/site/v2/sports/tennis/wta/scoreboard", R"({"events":[]})");
        board.start();
        qputenv("CORVANE_ESPN_API_BASE", board.base_url().toUtf8());
        m_live_body = json{{"games", json::array({live_game("Costa A.", "Lima B.")})}}.dump();

        ESPNClient client;
        MatchController controller(client);
        WatchlistStore watchlist;
        watchlist.add(QStringLiteral("Ana Costa"));
        SettingsStore settings;
        NotificationEngine engine(watchlist, settings);
        MatchList shown;
        QList<NotificationEvent> events;
        connect(&controller, &MatchController::data_updated, this, [&](const MatchList &matches) { shown = matches; });
        // The engine listens to the same signal as the lambda above, so it works on the enriched
        // matches the controller hands out.
        connect(&controller, &MatchController::data_updated, &engine, &NotificationEngine::process);
        connect(&engine, &NotificationEngine::event_fired, this, [&](const NotificationEvent &e) { events.append(e); });

        QCOMPARE(controller.selected_date(), today);
        controller.refresh_now();
        QTRY_COMPARE(shown.size(), 1);
        QCOMPARE(shown.at(0).id, 401999);
        // The board gives set scores but no game points, so the 30 can only have come from the
        // live service.
        QCOMPARE(shown.at(0).current_game_home, std::optional<int>(30));
        QTRY_COMPARE(events.size(), 1);
        QCOMPARE(events.at(0).event_type, QStringLiteral("started"));
        QCOMPARE(events.at(0).player_name, QStringLiteral("Ana Costa"));

        // The next refresh finds the game at 40-40.
        json deuce = live_game("Costa A.", "Lima B.");
        // Index 3 is the game stage that live_game adds last. With both sides at 40 the next
        // refresh has a deuce to report.
        deuce["stages"][3]["homeCompetitorScore"] = 40.0;
        deuce["stages"][3]["awayCompetitorScore"] = 40.0;
        m_live_body = json{{"games", json::array({deuce})}}.dump();
        controller.refresh_now();
        // Exactly one more event: the match is still live, and its start must not be announced a
        // second time.
        QTRY_COMPARE(events.size(), 2);
        QCOMPARE(events.at(1).event_type, QStringLiteral("deuce"));
        QCOMPARE(events.at(1).match.id, 401999);
        // The board's server ends with this function, so its address must not stay in the
        // environment for later tests.
        qunsetenv("CORVANE_ESPN_API_BASE");
    }

    void fetch_tool_takes_the_same_step_data()
    {
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<bool>("enriched");
        QTest::newRow("live scoring by default") << QStringList{} << true;
        QTest::newRow("--no-live") << QStringList{QStringLiteral("--no-live")} << false;
    }
    void fetch_tool_takes_the_same_step()
    {
        QFETCH(QStringList, extra);
        QFETCH(bool, enriched);
        const QString dir = fixtures_dir();
        if (dir.isEmpty())
            QSKIP("captured answers not found");
        // A board with a match in progress; the capture lost the groupings'
        // slugs, given back here from their display names.
        json board = json::parse(
            read_file(dir + QStringLiteral("/espn/wta-scoreboard-2026-10-19-fieldtrimmed-in-progress-possession.json")).toStdString());
        // Taken by reference, here and in the inner loop, so that the slugs are written into the
        // board that is served and not into a copy.
        for (auto &event : board["events"]) {
            for (auto &grouping : event["groupings"]) {
                const bool doubles = grouping["grouping"].value("displayName", "").find("Doubles") != std::string::npos;
                grouping["grouping"]["slug"] = doubles ? "womens-doubles" : "womens-singles";
            }
        }
        LocalServer server;
        server.serve("/apis/site/v2/sports/tennis/atp/scoreboard", R"({"events":[]})");
        server.serve("/apis/site/v2/sports/tennis/wta/scoreboard", board.dump());
        // Raised on the server's thread and read on this one, hence atomic.
        std::atomic_int live_requests{0};
        const std::string games = json{{"games", json::array({live_game("Oliynykova O.", "Stoiana M.")})}}.dump();
        // This server answers for both services, so the tool's calls do not mix with the class's
        // shared counter.
        server.server().Get("/web/games/", [&](const httplib::Request &, httplib::Response &res) {
            ++live_requests;
            res.set_content(games, "application/json");
        });
        server.start();

        QProcess tool;
        // The tool is a process of its own and is steered through its environment. The inserted
        // values replace the live address that initTestCase put into this process.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CORVANE_ESPN_API_BASE"), server.base_url());
        env.insert(QStringLiteral("CORVANE_365_API_BASE"), server.base_url());
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral(CORVANE_FETCH_BIN),
                   QStringList{QStringLiteral("--date"), QStringLiteral("2026-10-20"), QStringLiteral("--today"),
                               QStringLiteral("2026-10-20")} + extra);
        // Blocks this thread while the tool runs. The server has to answer from another thread for
        // the tool to get anywhere.
        QVERIFY(tool.waitForFinished(20000));
        QCOMPARE(tool.exitCode(), 0);
        std::optional<json> live;
        for (const QByteArray &line : tool.readAllStandardOutput().split('\n')) {
            // The tool prints one JSON object per line, and splitting after the last line break
            // leaves an empty piece, on which parse would throw.
            if (line.isEmpty())
                continue;
            const json match = json::parse(line.toStdString());
            if (match["status"] == "inprogress")
                live = match;
        }
        QVERIFY(live);
        QCOMPARE(live_requests.load(), enriched ? 1 : 0);
        if (enriched) {
            // The live game lists Oliynykova first with 30-15. Getting the same order back shows
            // that the scoreboard has her as home too and nothing was swapped.
            QVERIFY2((*live)["current_game_home"] == 30 && (*live)["current_game_away"] == 15, live->dump().c_str());
            // Just the two ended sets are listed here; the third is still in play.
            QCOMPARE((*live)["sets"].size(), 2u);
            QVERIFY((*live)["current_server"] == "home");
        } else {
            QVERIFY((*live)["current_game_home"].is_null());
        }
    }

private:
    // Shared by the whole class. The stores in the evening match test make no home of their own
    // and so depend on this one existing.
    TempHome m_home;
    LocalServer m_live;
    // Read by the server's handler on its own thread, so it is changed before a run starts and not
    // while one is fetching.
    std::string m_live_body = R"({"games":[]})";
    std::atomic_int m_live_requests{0};
};


// No GUI type is needed. The core application's event loop is, because it delivers the signals
// that come from the worker's thread.
QTEST_GUILESS_MAIN(TestWorker)
#include "test_worker.moc"
