/*
 * Tests how live tennis scores are requested, read and keyed by the players' last names. The
 * parsing cases build games as JSON, dump them to bytes and compare the result with an expected
 * LiveScoring or with a short summary of the snapshot. The fetching cases go through a local HTTP
 * server whose address is put in the environment: a test first sets the answer, then fetches, then
 * looks at what the server recorded. The server answers from its own thread, so the answer and the
 * recorded request are shared under a mutex.
 */
#include "api/scores365.h"

#include "api/http.h"

#include "local_server.h"
#include "message_capture.h"
#include "temp_home.h"

#include <QTest>

#include <nlohmann/json.hpp>

using nlohmann::json;

// Lets QTest carry a LiveScoring in a data column. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(LiveScoring)

namespace {

// Gives a failed comparison readable text: a set with tie-break points shows as 6-7(5/7), and
// absent values show as a dash.
QString describe(const LiveScoring &l)
{
    auto opt = [](const std::optional<int> &v) { return v ? QString::number(*v) : QStringLiteral("-"); };
    QStringList sets;
    for (const SetScore &s : l.sets)
        sets << QStringLiteral("%1-%2(%3/%4)").arg(s.home).arg(s.away).arg(opt(s.home_tiebreak), opt(s.away_tiebreak));
    // Each arg call fills the lowest numbers still open: the first takes %1 to %5, the flag takes
    // %6 and the last takes %7 to %9.
    return QStringLiteral("sets [%1] set %2-%3 game %4-%5 tb %6 server %7 keys %8/%9")
        .arg(sets.join(QLatin1Char(' ')), opt(l.current_set_home), opt(l.current_set_away),
             opt(l.current_game_home), opt(l.current_game_away))
        .arg(l.is_tiebreak)
        .arg(l.server.value_or(QStringLiteral("-")), l.home_last_name, l.away_last_name);
}

// The scores are JSON values rather than integers so that rows can pass text, fractions or huge
// numbers. The two flags are left out when false, so their absence is tested too.
json stage(const char *name, json home, json away, bool live = false, bool ended = false)
{
    json s = {{"shortName", name}, {"homeCompetitorScore", home}, {"awayCompetitorScore", away}};
    if (live)
        s["isLive"] = true;
    if (ended)
        s["isEnded"] = true;
    return s;
}

// The home side has the serve and the status is 3 unless a test changes them. These defaults, with
// the names Costa and Lima, match the defaults in scoring, so a row spells out just what differs.
json game(const std::vector<json> &stages, const char *home = "Ana Costa", const char *away = "Bia Lima", json status = 3)
{
    // The explicit json(stages) makes an array even of an empty list, so game({}) still has a
    // stages member.
    return {{"statusGroup", status},
            {"homeCompetitor", {{"name", home}, {"inPossession", true}}},
            {"awayCompetitor", {{"name", away}}},
            {"stages", json(stages)}};
}

QByteArray games_body(const std::vector<json> &games)
{
    json root = json::object();
    root["games"] = json(games);
    return QByteArray::fromStdString(root.dump());
}

// The last names are fixed to the keys that game's default players give, so this fits games built
// with the default names.
LiveScoring scoring(QList<SetScore> sets, std::optional<int> set_home, std::optional<int> set_away,
                    std::optional<int> game_home, std::optional<int> game_away, bool tiebreak,
                    std::optional<QString> server = QStringLiteral("home"))
{
    LiveScoring l;
    l.sets = std::move(sets);
    l.current_set_home = set_home;
    l.current_set_away = set_away;
    l.current_game_home = game_home;
    l.current_game_away = game_away;
    l.is_tiebreak = tiebreak;
    l.server = std::move(server);
    l.home_last_name = QStringLiteral("costa");
    l.away_last_name = QStringLiteral("lima");
    return l;
}

// "home/away@set-home" per entry, in the snapshot's order.
QStringList summary(const LiveSnapshot &snapshot)
{
    QStringList out;
    // Replacing an entry must keep its position, so the rows rely on this order and nothing is
    // sorted here.
    for (const LiveSnapshot::Entry &e : snapshot.entries())
        out << QStringLiteral("%1/%2@%3").arg(e.scoring.home_last_name, e.scoring.away_last_name,
                                               e.scoring.current_set_home ? QString::number(*e.scoring.current_set_home)
                                                                          : QStringLiteral("-"));
    return out;
}

} // namespace

class TestScores365 final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        HttpClient::global_init();
        // Runs in the server's thread, so it holds the mutex while it records the request and
        // reads the answer the test prepared.
        m_server.server().Get("/web/games/", [this](const httplib::Request &req, httplib::Response &res) {
            std::lock_guard lock(m_mutex);
            m_target = QString::fromStdString(req.target);
            m_headers.clear();
            // The headers are stored in this fixed order whatever order they were sent in, which
            // allows a plain list comparison later.
            for (const char *h : {"User-Agent", "Accept", "Origin", "Referer"})
                m_headers << QString::fromStdString(std::string(h) + ": " + req.get_header_value(h));
            res.status = m_status;
            res.set_content(m_body.toStdString(), "application/json");
            // The redirect comes after the prepared status and sets 302 and the target itself.
            if (m_redirect)
                res.set_redirect("/elsewhere", 302);
        });
        // Serves the same body as the first address, so a client that followed the redirect would
        // get games and also raise the counter.
        m_server.server().Get("/elsewhere", [this](const httplib::Request &, httplib::Response &res) {
            ++m_elsewhere_hits;
            res.set_content(m_body.toStdString(), "application/json");
        });
        m_server.start();
        // The address can be read once the server has started, and the fetches then go to it.
        qputenv("CORVANE_365_API_BASE", m_server.base_url().toUtf8());
        // The trailing slash is deliberate: the Origin header is expected without it and the
        // Referer with it.
        qputenv("CORVANE_365_WEB_ORIGIN", "https://www.scores.example/");
    }

    void parse_of_one_game_data()
    {
        QTest::addColumn<QByteArray>("game_json");
        QTest::addColumn<LiveScoring>("expected");
        // Dumps the game to text, because the parser under test takes bytes and not a JSON object.
        auto row = [](const char *name, const json &g, const LiveScoring &l) {
            QTest::newRow(name) << QByteArray::fromStdString(g.dump()) << l;
        };
        // S1 and S2 have ended and go into the list of sets, S3 is live and gives 2-1, S4 with its
        // -1 scores is neither and drops out, and the Game stage gives the points 30-40.
        row("sets, tie-break points, set and game in progress",
            game({stage("S1", 6, 4, false, true),
                  [] { json s = stage("S2", 6, 7, false, true); s["homeCompetitorExtraScore"] = 5; s["awayCompetitorExtraScore"] = 7; return s; }(),
                  stage("S3", 2, 1, true), stage("S4", -1, -1), stage("Game", 30, 40, true)}),
            scoring({{6, 4, {}, {}}, {6, 7, 5, 7}}, 2, 1, 30, 40, false));
        row("6-6 is a tie-break", game({stage("S1", 6, 6, true), stage("Game", 3, 2, true)}),
            scoring({}, 6, 6, 3, 2, true));
        // The level score of the live set decides the tie-break, not the points: there is no Game
        // stage here, yet the flag is set.
        row("7-7 is a tie-break", game({stage("S1", 7, 7, true)}), scoring({}, 7, 7, {}, {}, true));
        row("5-5 is not", game({stage("S1", 5, 5, true)}), scoring({}, 5, 5, {}, {}, false));
        // The fraction is dropped and not rounded, so 40.9 becomes 40.
        row("floats are cut to their integer part",
            game({stage("S1", 6.0, 2.0, false, true), stage("S2", 5.0, 4.0, true), stage("Game", 15.0, 40.9, true)}),
            scoring({{6, 2, {}, {}}}, 5, 4, 15, 40, false));
        // Each side is judged by itself: -1 leaves the home points absent while the away 15 is
        // kept.
        row("negative game points are absent", game({stage("Game", -1, 15, true)}),
            scoring({}, {}, {}, {}, 15, false));
        // Missing points are allowed in a live game stage. A played set without its away score is
        // an error instead, as malformed_game_throws shows.
        row("game without scores", game({json{{"shortName", "Game"}, {"isLive", true}}}),
            scoring({}, {}, {}, {}, {}, false));
        row("a game stage that is not live is ignored", game({stage("Game", 30, 15)}),
            scoring({}, {}, {}, {}, {}, false));
        row("a later live game overwrites", game({stage("Game", 0, 15, true), stage("Game", 40, 15, true)}),
            scoring({}, {}, {}, 40, 15, false));
        // With two live sets the later one gives the current score, so the result is 1-0 and 3-2
        // is lost.
        row("a later live set overwrites", game({stage("S1", 3, 2, true), stage("S2", 1, 0, true)}),
            scoring({}, 1, 0, {}, {}, false));
        row("a set neither ended nor live is ignored", game({stage("S1", 6, 4)}),
            scoring({}, {}, {}, {}, {}, false));
        // The home score of -1 settles that the set was not played, so the missing away score does
        // not throw.
        row("an unplayed set without an away score is skipped",
            game({json{{"shortName", "S3"}, {"homeCompetitorScore", -1}, {"isEnded", true}}}),
            scoring({}, {}, {}, {}, {}, false));
        // A set stage is a capital S followed by digits, so these five names must leave no trace
        // in the result.
        row("stage names S, Set 1, SX, Sets and s1 are ignored",
            game({stage("S", 6, 4, false, true), stage("Set 1", 6, 4, false, true), stage("SX", 6, 4, false, true),
                  stage("Sets", 1, 0, true), stage("s1", 6, 4, false, true)}),
            scoring({}, {}, {}, {}, {}, false));
        // Two digits after the S are accepted, and a tab counts as a blank.
        row("blanks around the stage name are removed",
            game({stage(" S12 ", 7, 6, false, true), stage(" Game\t", 15, 0, true)}),
            scoring({{7, 6, {}, {}}}, {}, {}, 15, 0, false));
        // A null extra score counts as absent, and the other side's value is still kept.
        row("one extra score alone",
            game({[] { json s = stage("S1", 7, 6, false, true); s["homeCompetitorExtraScore"] = 7; s["awayCompetitorExtraScore"] = nullptr; return s; }()}),
            scoring({{7, 6, 7, {}}}, {}, {}, {}, {}, false));
        json away_serves = game({});
        away_serves["homeCompetitor"].erase("inPossession");
        away_serves["awayCompetitor"]["inPossession"] = true;
        row("away serves", away_serves, scoring({}, {}, {}, {}, {}, false, QStringLiteral("away")));
        json nobody = game({});
        // The text "true" is not a boolean and false does not mark a server, so neither side has
        // the serve.
        nobody["homeCompetitor"]["inPossession"] = "true";
        nobody["awayCompetitor"]["inPossession"] = false;
        row("no server unless a true boolean", nobody, scoring({}, {}, {}, {}, {}, false, std::nullopt));
        // A missing list of stages is fine and leaves the scores empty, while a stages member of
        // another type throws.
        json no_stages = game({});
        no_stages.erase("stages");
        row("no stages at all", no_stages, scoring({}, {}, {}, {}, {}, false));
    }
    void parse_of_one_game()
    {
        QFETCH(QByteArray, game_json);
        QFETCH(LiveScoring, expected);
        const LiveScoring got = scores365::_parse_live_scoring(game_json);
        // The message shows both sides in full, which a plain QCOMPARE could not print for this
        // type.
        QVERIFY2(got == expected, qPrintable(describe(got) + QStringLiteral("  expected  ") + describe(expected)));
    }

    void malformed_game_throws_data()
    {
        QTest::addColumn<QByteArray>("game_json");
        // The home score of 3 says the set was played, so the away score is required.
        QTest::newRow("set with a home score and no away score")
            << QByteArray::fromStdString(game({json{{"shortName", "S1"}, {"homeCompetitorScore", 3}, {"isLive", true}}}).dump());
        QTest::newRow("score as text")
            << QByteArray::fromStdString(game({stage("S1", "6", 4, false, true)}).dump());
        QTest::newRow("stages not a list") << QByteArray(R"({"stages":{"S1":1}})");
        QTest::newRow("stage not an object") << QByteArray(R"({"stages":[5]})");
        QTest::newRow("competitor not an object") << QByteArray(R"({"homeCompetitor":"Ana"})");
        // 1e300 does not fit an int, so it has to be refused before any conversion.
        QTest::newRow("score beyond any game") << QByteArray::fromStdString(game({stage("S1", 1e300, 4, true)}).dump());
    }
    void malformed_game_throws()
    {
        QFETCH(QByteArray, game_json);
        // Any exception derived from std::exception will do. The walk over the games counts on
        // such a failure to know where to stop.
        QVERIFY_THROWS_EXCEPTION(std::exception, scores365::_parse_live_scoring(game_json));
    }

    void walk_over_the_games_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("entries");
        const json a = game({stage("S1", 1, 0, true)}, "Ana Costa", "Bia Lima");
        const json b = game({stage("S1", 2, 0, true)}, "Caio Souza", "Davi Rocha");
        const json c = game({stage("S1", 3, 0, true)}, "Eva Reis", "Fabi Melo");
        // The missing away score makes this game fail to parse, which marks the point where a walk
        // must end.
        const json broken = game({json{{"shortName", "S2"}, {"homeCompetitorScore", 4}, {"isLive", true}}}, "Gil Dias", "Hugo Paz");
        QTest::newRow("three games") << games_body({a, b, c})
                                     << QStringList{"costa/lima@1", "souza/rocha@2", "reis/melo@3"};
        // The failure ends the walk but does not undo it: three entries stay, and the good fifth
        // game is not read.
        QTest::newRow("failure in the fourth game keeps the first three")
            << games_body({a, b, c, broken, game({}, "Ivo Luz", "Joao Sa")})
            << QStringList{"costa/lima@1", "souza/rocha@2", "reis/melo@3"};
        QTest::newRow("failure in the first game keeps nothing") << games_body({broken, a}) << QStringList{};
        // The 7 stops the walk in the same way as a broken game, so b after it is lost.
        QTest::newRow("a game that is not an object ends the walk") << games_body({a, 7, b}) << QStringList{"costa/lima@1"};
        // These games are skipped without ending the walk, since a and the last game are still
        // read. The text "3" does not count, but 3.0 equals the number 3 and does.
        QTest::newRow("status other than the number 3 is left out")
            << games_body({game({}, "X Um", "Y Dois", "3"), game({}, "X Um", "Y Dois", 2), game({}, "X Um", "Y Dois", nullptr), a,
                           game({stage("S1", 5, 5, true)}, "Caio Souza", "Davi Rocha", 3.0)})
            << QStringList{"costa/lima@1", "souza/rocha@5"};
        // An empty name and a missing competitor are both skipped without an error, so b after
        // them is still read.
        json nameless = a;
        nameless["awayCompetitor"]["name"] = "";
        json no_competitor = a;
        no_competitor.erase("homeCompetitor");
        QTest::newRow("a side without a name is left out") << games_body({nameless, no_competitor, b})
                                                           << QStringList{"souza/rocha@2"};
        // The key ignores which side is home, so this is the same match as a. Its scoring replaces
        // the first entry in place, with home and away as the later game has them.
        const json a_reversed = game({stage("S1", 9, 0, true)}, "Bia Lima", "Ana Costa");
        QTest::newRow("same two keys: the later game replaces and keeps the place")
            << games_body({a, b, a_reversed}) << QStringList{"lima/costa@9", "souza/rocha@2"};
        QTest::newRow("no games member") << QByteArray(R"({"other":[]})") << QStringList{};
        QTest::newRow("games not a list") << QByteArray(R"({"games":{}})") << QStringList{};
        QTest::newRow("top level a list") << QByteArray(R"([{"games":[]}])") << QStringList{};
        QTest::newRow("not JSON") << QByteArray("<html>busy</html>") << QStringList{};
        // Cuts the last closing brace and the ends of the list and the object. The first game is
        // still complete in the text, but nothing is kept because the whole body has to parse
        // first.
        QTest::newRow("cut off") << games_body({a, b}).chopped(3) << QStringList{};
        QTest::newRow("empty body") << QByteArray() << QStringList{};
    }
    void walk_over_the_games()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, entries);
        QCOMPARE(summary(parse_live_games(body)), entries);
    }

    void same_key_of_one_name_is_a_set_of_one()
    {
        const LiveSnapshot snapshot =
            parse_live_games(games_body({game({}, "Ana Silva", "Bia Silva"), game({stage("S1", 4, 4, true)}, "Caio Silva", "Davi Silva")}));
        // All four players share a last name, so both games have the same key and the second
        // replaces the first. The 4 found below comes from that second game.
        QCOMPARE(snapshot.size(), 1);
        QCOMPARE(snapshot.entries().at(0).key.names(), QStringList{QStringLiteral("silva")});
        QVERIFY(snapshot.find(LiveKey(QStringLiteral("silva"), QStringLiteral("silva"))));
        QCOMPARE(*snapshot.find(LiveKey(QStringLiteral("silva"), QStringLiteral("silva")))->current_set_home, 4);
    }

    void real_answer()
    {
        const QString dir = fixtures_dir();
        if (dir.isEmpty())
            QSKIP("captured answers not found");
        const QByteArray bytes =
            read_file(dir + QStringLiteral("/scores365/web-game-tennis-live-4867638-challenger-curitiba-2026-10-02.json"));
        QVERIFY(!bytes.isEmpty());
        // One game's answer: put it into the list answer's shape.
        json root = json::parse(bytes.toStdString());
        const LiveSnapshot snapshot = parse_live_games(games_body({root.at("game")}));
        QCOMPARE(snapshot.size(), 1);
        // The names are given in the opposite order to home and away in the expected scoring, so
        // the lookup also shows that the key has no order.
        const LiveScoring *live = snapshot.find(LiveKey(QStringLiteral("sakamoto"), QStringLiteral("justo")));
        QVERIFY(live);
        LiveScoring expected;
        expected.sets = {SetScore{6, 2, {}, {}}};
        expected.current_set_home = 5;
        expected.current_set_away = 4;
        expected.current_game_home = 15;
        expected.current_game_away = 15;
        expected.server = QStringLiteral("home");
        expected.home_last_name = QStringLiteral("justo");
        expected.away_last_name = QStringLiteral("sakamoto");
        QVERIFY2(*live == expected, qPrintable(describe(*live)));
    }

    void last_name_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::newRow("First Last") << "First Last" << "last";
        QTest::newRow("Last F.") << "Last F." << "last";
        // A final word that is no initial is the key. After a final initial, as in the row above,
        // the key is the first word instead.
        QTest::newRow("F. Last") << "F. Last" << "last";
        // For a pair, just the part before the slash counts, and then the rule for a final initial
        // applies to it.
        QTest::newRow("pair LastA F./LastB G.") << "LastA F./LastB G." << "lasta";
        QTest::newRow("pair with blanks") << "First Last / Other Name" << "last";
        QTest::newRow("one word") << "Last" << "last";
        QTest::newRow("three words") << "First Middle Last" << "last";
        // The length includes the dot, so "Xy." with three characters is taken as an initial and
        // the key becomes the first word.
        QTest::newRow("Xy. taken for an initial") << "First Last Xy." << "first";
        QTest::newRow("Jr. is three characters") << "Guido Ivan Justo Jr." << "guido";
        QTest::newRow("four characters with a dot are a word") << "Ana Abcd." << "abcd.";
        // With no word to take, the input comes back whole and in lower case, blanks included. The
        // row with nothing before the slash ends the same way.
        QTest::newRow("blank") << "   " << "   ";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("nothing before the slash") << " /Other Name" << " /other name";
        QTest::newRow("runs of blanks and tabs") << "  Ana \t  Costa  " << "costa";
        QTest::newRow("hyphen stays") << "Felix Auger-Aliassime" << "auger-aliassime";
        QTest::newRow("accents and capitals") << "Iga ŚWIĄTEK" << "świątek";
        // The length is counted in characters, not bytes: the accented initial takes two bytes in
        // UTF-8 but is still one letter and a dot.
        QTest::newRow("initial with an accent") << "Ćorić Ž." << "ćorić";
    }
    void last_name()
    {
        QFETCH(QString, name);
        QFETCH(QString, key);
        QCOMPARE(scores365::_last_name(name), key);
    }

    void point_display_data()
    {
        QTest::addColumn<std::optional<int>>("value");
        QTest::addColumn<bool>("tiebreak");
        QTest::addColumn<QString>("text");
        QTest::newRow("absent") << std::optional<int>() << false << "";
        QTest::newRow("absent in a tie-break") << std::optional<int>() << true << "";
        QTest::newRow("0") << std::optional<int>(0) << false << "0";
        QTest::newRow("15") << std::optional<int>(15) << false << "15";
        QTest::newRow("30") << std::optional<int>(30) << false << "30";
        QTest::newRow("40") << std::optional<int>(40) << false << "40";
        QTest::newRow("45") << std::optional<int>(45) << false << "Adv";
        QTest::newRow("50") << std::optional<int>(50) << false << "Adv";
        // Outside a tie-break, a number other than 0, 15, 30 and 40 is shown as Adv. In a
        // tie-break the same number is shown as it is.
        QTest::newRow("1 outside a tie-break") << std::optional<int>(1) << false << "Adv";
        QTest::newRow("tie-break 0") << std::optional<int>(0) << true << "0";
        QTest::newRow("tie-break 7") << std::optional<int>(7) << true << "7";
        QTest::newRow("tie-break 12") << std::optional<int>(12) << true << "12";
        QTest::newRow("tie-break 15") << std::optional<int>(15) << true << "15";
    }
    void point_display()
    {
        QFETCH(std::optional<int>, value);
        QFETCH(bool, tiebreak);
        QFETCH(QString, text);
        // The leading colons are needed because this slot has the same name and would hide the
        // free function.
        QCOMPARE(::point_display(value, tiebreak), text);
    }

    void request_is_as_the_service_expects()
    {
        set_answer(200, games_body({game({stage("S1", 2, 1, true)})}));
        const LiveSnapshot snapshot = fetch_live_match_states(nullptr, QDate(2025, 6, 1));
        QCOMPARE(summary(snapshot), QStringList{QStringLiteral("costa/lima@2")});
        std::lock_guard lock(m_mutex);
        // The slashes of the dates may be sent plain or as %2F, so both are brought to one form
        // before the exact comparison.
        const QString target = m_target.replace(QStringLiteral("%2F"), QStringLiteral("/"));
        QCOMPARE(target, QStringLiteral("/web/games/?appTypeId=5&langId=31&userCountryId=31&sports=3"
                                        "&startDate=01/06/2025&endDate=01/06/2025"));
        QCOMPARE(m_headers, (QStringList{
                                QStringLiteral("User-Agent: Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 "
                                               "(KHTML, like Gecko) Chrome/125.0.0.0 Safari/537.36"),
                                QStringLiteral("Accept: application/json"),
                                QStringLiteral("Origin: https://www.scores.example"),
                                QStringLiteral("Referer: https://www.scores.example/"),
                            }));
    }

    void today_is_the_local_date_by_default()
    {
        set_answer(200, games_body({}));
        QVERIFY(fetch_live_match_states().is_empty());
        std::lock_guard lock(m_mutex);
        const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
        // Just the start date is compared here; the complete query is covered by the test with a
        // fixed date.
        QVERIFY2(m_target.replace(QStringLiteral("%2F"), QStringLiteral("/")).contains(QStringLiteral("startDate=") + today),
                 qPrintable(m_target));
    }

    // Only a 2xx answer that reads as games counts; any other answer gives
    // nothing and a line on standard error naming the address.
    void only_a_2xx_answer_is_read_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("redirect");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("entries");
        QTest::addColumn<QString>("warning"); // empty: none
        // The game has no stages but has two names and status 3, which is enough for one entry.
        const QByteArray one_game = games_body({game({})});
        QTest::newRow("200") << 200 << false << one_game << 1 << QString();
        QTest::newRow("203") << 203 << false << one_game << 1 << QString();
        QTest::newRow("404 with games") << 404 << false << one_game << 0 << QStringLiteral("status 404");
        QTest::newRow("500 with games") << 500 << false << one_game << 0 << QStringLiteral("status 500");
        // The size of 0 and the unchanged counter together show that the second address was not
        // asked.
        QTest::newRow("redirect not followed") << 302 << true << one_game << 0 << QStringLiteral("status 302");
        QTest::newRow("200, not JSON") << 200 << false << QByteArray("<html>busy</html>") << 0
                                       << QStringLiteral("not a readable JSON object");
        QTest::newRow("200, a JSON array") << 200 << false << QByteArray("[1, 2]") << 0
                                           << QStringLiteral("not a readable JSON object");
        QTest::newRow("200, cut off") << 200 << false << one_game.left(one_game.size() / 2) << 0
                                      << QStringLiteral("not a readable JSON object");
        // An object without games is a valid answer with nothing live, so no warning is expected.
        QTest::newRow("200, no games") << 200 << false << QByteArray("{}") << 0 << QString();
    }
    void only_a_2xx_answer_is_read()
    {
        QFETCH(int, status);
        QFETCH(bool, redirect);
        QFETCH(QByteArray, body);
        QFETCH(int, entries);
        QFETCH(QString, warning);
        set_answer(status, body, redirect);
        // The counter runs on over all rows, so it is compared with its value before the fetch and
        // not with zero.
        const int elsewhere_before = m_elsewhere_hits;
        // Has to exist before the fetch so that the warnings it causes are caught.
        MessageCapture capture;
        QCOMPARE(fetch_live_match_states().size(), entries);
        QCOMPARE(m_elsewhere_hits.load(), elsewhere_before);
        const QStringList warnings = capture.warnings();
        if (warning.isEmpty()) {
            QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n')));
        } else {
            QCOMPARE(warnings.size(), 1);
            QVERIFY2(warnings.first().contains(QStringLiteral("live scoring")), qPrintable(warnings.first()));
            QVERIFY2(warnings.first().contains(QStringLiteral("/web/games/")), qPrintable(warnings.first()));
            QVERIFY2(warnings.first().contains(warning), qPrintable(warnings.first()));
            // The warning names the path but leaves out the query, so the dates must not appear in
            // it.
            QVERIFY2(!warnings.first().contains(QStringLiteral("startDate")), qPrintable(warnings.first()));
        }
    }

    void unreachable_service_gives_an_empty_snapshot()
    {
        // Starting and stopping a server yields an address where nothing listens any more. The
        // address is taken while the server still runs.
        LocalServer gone;
        gone.start();
        const QByteArray url = gone.base_url().toUtf8();
        gone.stop();
        qputenv("CORVANE_365_API_BASE", url);
        QVERIFY(fetch_live_match_states().is_empty());
        // The environment is shared by the whole process, so later tests would otherwise go to the
        // stopped server.
        qputenv("CORVANE_365_API_BASE", m_server.base_url().toUtf8());
    }

    void lent_client_is_used_and_left_open()
    {
        set_answer(200, games_body({game({})}));
        HttpClient client;
        // Earlier tests have already connected to this server, so the difference is what counts.
        const int before = m_server.connection_count();
        QCOMPARE(fetch_live_match_states(&client).size(), 1);
        QCOMPARE(fetch_live_match_states(&client).size(), 1);
        // Both requests went over the one connection the lent client kept.
        QCOMPARE(m_server.connection_count(), before + 1);
        std::lock_guard lock(m_mutex);
        QVERIFY(m_headers.contains(QStringLiteral("Origin: https://www.scores.example")));
    }

private:
    // Prepares what the server sends from now on. The values stay until the next call, so each
    // test that uses the server calls this before it fetches.
    void set_answer(int status, const QByteArray &body, bool redirect = false)
    {
        std::lock_guard lock(m_mutex);
        m_status = status;
        m_body = body;
        m_redirect = redirect;
    }

    LocalServer m_server;
    // Guards the recorded target and headers and the prepared answer, which the server's thread
    // and the test both use.
    std::mutex m_mutex;
    QString m_target;
    QStringList m_headers;
    int m_status = 200;
    QByteArray m_body;
    bool m_redirect = false;
    // Atomic because the server's thread raises it while the test reads it without taking the
    // mutex.
    std::atomic_int m_elsewhere_hits{0};
};

QTEST_GUILESS_MAIN(TestScores365)
#include "test_scores365.moc"
