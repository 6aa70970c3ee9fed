/*
 * Checks how scoreboard answers of the ATP and WTA tours become matches and tournaments: which are
 * listed on a day, with which fields, in which order, and what happens when an answer is broken or
 * never comes. Tests of the client talk to a local server: set_answers() stores an Answer per
 * tour, and the server's handler copies it and notes what was asked, both under m_mutex. Tests of
 * the conversion alone edit a small JSON competition and pass it through run() to
 * espn::matches_from_answers(). Tests of the captured Grand Slam answer skip themselves when it is
 * not there.
 */
#include "api/espn.h"
#include "api/models_json.h"

#include "local_server.h"
#include "temp_home.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <atomic>
#include <chrono>
#include <limits>
#include <map>
#include <mutex>
#include <thread>

using nlohmann::json;

// Needed for the MatchStatus column of status_names_data() and its QFETCH.
Q_DECLARE_METATYPE(MatchStatus)

namespace {

// The day of base_competition(), and the day that run() asks for; as the default "today" it also
// lies before the end of the event made by event_with().
const QDate DAY(2025, 6, 1);
const char ATP_PATH[] = "/apis/site/v2/sports/tennis/atp/scoreboard";
const char WTA_PATH[] = "/apis/site/v2/sports/tennis/wta/scoreboard";
// Relative to fixtures_dir(). initTestCase() reads it once, and has_full() tells whether that gave
// anything.
const char FULL_FIXTURE[] = "espn/atp-scoreboard-2025-06-01-roland-garros-full.json";
// The day for which the two small answers in m_both_atp and m_both_wta were made.
const QDate BOTH_TOURS_DAY(2026, 7, 6);

// How the local server answers one tour.
struct Answer {
    // The defaults describe a working tour without matches, so a test only sets the tour it is
    // about and the other one neither fails nor adds anything.
    int status = 200;
    std::string body = R"({"events":[]})";
    // Holds the answer back until m_stop_stalling is set or five seconds have passed, after which
    // it is sent as usual.
    bool stall = false;
    // Sends a 302 to /elsewhere instead; status and body are then not used.
    bool redirect = false;
};

// A small singles competition of 2025-06-01 that every edge case edits.
json base_competition()
{
    // The tests lean on these values. Ana is listed first, is home, has seed 3 and wins 6-4 6-3;
    // Bia has no seed. The date and startDate differ by five minutes so that the scheduled time
    // and the start time can be told apart. Both fall on DAY, in UTC as well as at UTC-03:00.
    return json::parse(R"({
      "id": "401234",
      "date": "2025-06-01T10:00Z",
      "startDate": "2025-06-01T10:05Z",
      "status": {"type": {"name": "STATUS_FINAL", "detail": "Final"}},
      "round": {"displayName": "Round 1"},
      "venue": {"fullName": "Paris, France", "court": "Court 1"},
      "competitors": [
        {"homeAway": "home", "winner": true, "type": "athlete", "curatedRank": {"current": 3},
         "athlete": {"displayName": "Ana Home", "shortName": "A. Home",
                     "flag": {"href": "/i/teamlogos/countries/500/bra.png"}},
         "linescores": [{"value": 6.0, "winner": true}, {"value": 6.0, "winner": true}]},
        {"homeAway": "away", "winner": false, "type": "athlete",
         "athlete": {"displayName": "Bia Away", "shortName": "B. Away",
                     "flag": {"href": "/i/teamlogos/countries/500/arg.png"}},
         "linescores": [{"value": 4.0, "winner": false}, {"value": 3.0, "winner": false}]}
      ]
    })");
}

// Wraps a list of competitions in one event with a single grouping. The event ends on 2025-06-09
// and is major, so with the default "today" neither the end date filter nor major_only drops it.
// The slug decides the category of each match, and the id tells two events apart.
json event_with(const json &competitions, const char *slug = "mens-singles", const char *id = "172-2025")
{
    json event = {{"id", id},
                  {"uid", std::string("s:850~l:851~e:") + id},
                  {"name", "Test Open"},
                  {"date", "2025-05-19T04:00Z"},
                  {"endDate", "2025-06-09T03:59Z"},
                  {"major", true}};
    // json::array() states that groupings is a list of one object. Bare braces would leave it to
    // nlohmann's rules for initializer lists whether an object or a list comes out.
    event["groupings"] = json::array({{{"grouping", {{"slug", slug}}}, {"competitions", competitions}}});
    return event;
}

// Applies edits given as a JSON list of [pointer, value] pairs; a pair
// without a value removes the member.
json edited(json document, const QByteArray &edits)
{
    // The edits are applied in order to the function's own copy, so the caller's document stays as
    // it was. Removing a list entry shifts the ones behind it, which matters to later pairs that
    // address them by index.
    for (const json &edit : json::parse(edits.toStdString())) {
        const json::json_pointer pointer(edit.at(0).get<std::string>());
        // The length of the pair decides, not its value: ["/competitors", []] has two entries and
        // sets an empty list, and a null value sets null. Only ["/competitors"] removes the
        // member. Setting a member that does not exist yet, such as /competitors/1/possession,
        // creates it.
        if (edit.size() == 1) {
            // Removal has to go through the parent. For "/status/type/detail" that is the object
            // at "/status/type", and for "/id" the document itself.
            json &parent = document[pointer.parent_pointer()];
            // A list erases by index and an object by key, and the last part of a pointer is a
            // text either way, so "/competitors/1" needs the 1 converted to a number first.
            if (parent.is_array())
                parent.erase(std::stoul(pointer.back()));
            else
                parent.erase(pointer.back());
        }
        else
            document[pointer] = edit.at(1);
    }
    return document;
}

// The matches of the tours' event lists, each sent as one tour's answer.
MatchList run(const std::vector<json> &tours, QDate today = DAY, bool major_only = false)
{
    // Each entry of tours is a whole event list and becomes an answer of its own, in the given
    // order. The order counts, because of two competitions with the same id the earlier one is
    // kept.
    QList<QByteArray> answers;
    for (const json &events : tours)
        answers.append(QByteArray::fromStdString(json{{"events", events}}.dump()));
    // The day asked for is DAY whatever "today" is; today only decides which events have already
    // ended.
    return espn::matches_from_answers(answers, {DAY, today, major_only});
}

MatchList run_one(const json &competition)
{
    // The inner list holds the competitions of the event and the outer one the events of the tour;
    // the braces around both make that the only tour.
    return run({json::array({event_with(json::array({competition}))})});
}

// For tests in which exactly one match is expected; none or several throw. QCOMPARE cannot be used
// here, since on a failure it returns without a value, which does not compile in a function that
// returns a Match.
Match only_match(const json &competition)
{
    const MatchList matches = run_one(competition);
    if (matches.size() != 1)
        throw std::runtime_error("expected one match");
    return matches.first();
}

// Builds an expected player. Without a seed the player is unseeded, which differs from any number
// and so shows up in a comparison.
Player player(const char *name, const char *short_name, const char *cc, std::optional<int> seed = std::nullopt)
{
    return Player{QString::fromUtf8(name), QString::fromUtf8(short_name), QString::fromLatin1(cc), seed};
}

// Keeps the order of the list, so that comparing the joined ids checks at once which matches there
// are and how they are sorted.
QStringList ids_of(const MatchList &matches)
{
    QStringList ids;
    for (const Match &m : matches)
        ids.append(QString::number(m.id));
    return ids;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, and a slot with a _data()
// partner once for each of its rows.
class TestEspn final : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests. The handlers are registered before the server starts, and the
    // base address is read after that and put into the environment, where the clients made by the
    // tests pick it up.
    void initTestCase()
    {
        HttpClient::global_init();
        for (const char *path : {ATP_PATH, WTA_PATH}) {
            // The tour's name is the key into m_answers and m_seen_dates. It is derived from the
            // path, so the two handlers share the same code.
            const std::string tour = std::string(path).find("/atp/") != std::string::npos ? "atp" : "wta";
            // The handler runs on a thread of the server, not on that of the test. It captures the
            // tour by value, because the loop variable is gone by the time a request comes.
            m_server.server().Get(path, [this, tour](const httplib::Request &req, httplib::Response &res) {
                Answer answer;
                {
                    // Held only while the answer is copied and the request noted. If it were still
                    // held during the stall below, set_answers() and seen_date() would block for
                    // as long as the answer is held back.
                    std::lock_guard lock(m_mutex);
                    answer = m_answers[tour];
                    // Noted before any stall, which lets a test wait until a request has arrived
                    // although its answer has not been sent.
                    m_seen_dates[tour] = req.get_param_value("dates");
                    m_seen_query_count = static_cast<int>(req.params.size());
                    m_seen_user_agent = req.get_header_value("User-Agent");
                    m_seen_accept = req.get_header_value("Accept");
                }
                if (answer.stall) {
                    // The time limit keeps a handler from waiting forever when no test sets the
                    // flag, since stopping the server has to wait for its handlers.
                    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
                    while (!m_stop_stalling && std::chrono::steady_clock::now() < deadline)
                        std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
                // Decided before the status, so an Answer with status 200 and redirect set still
                // sends the 302.
                if (answer.redirect) {
                    res.set_redirect("/elsewhere", 302);
                    return;
                }
                res.status = answer.status;
                // The service's own content type; it also keeps the test server
                // from compressing large answers on the fly, which is slow.
                res.set_content(answer.body, "application/json;charset=UTF-8");
            });
        }
        // The target of the redirect is a readable answer. A client that followed it would find a
        // healthy tour without matches, and the redirect rows, which expect a failure, would
        // notice.
        m_server.serve("/elsewhere", R"({"events":[]})");
        m_server.start();
        qputenv("CORVANE_ESPN_API_BASE", m_server.base_url().toUtf8());

        const QString fixtures = fixtures_dir();
        // The captured answer is optional. Without it m_full stays empty and the tests that need
        // it skip.
        if (!fixtures.isEmpty())
            m_full = read_file(fixtures + QLatin1Char('/') + QLatin1String(FULL_FIXTURE)).toStdString();
        m_both_atp = read_file(test_data_dir() + QStringLiteral("/network/both_tours_atp_2026-07-06.json")).toStdString();
        m_both_wta = read_file(test_data_dir() + QStringLiteral("/network/both_tours_wta_2026-07-06.json")).toStdString();
        // The two small answers are required: reading them empty fails here instead of leaving the
        // later tests to compare against nothing.
        QVERIFY(!m_both_atp.empty() && !m_both_wta.empty());
    }

    void cleanupTestCase()
    {
        // Set before stop() so that a handler still holding an answer back leaves its loop at once
        // and the server does not have to wait for its time limit.
        m_stop_stalling = true;
        m_server.stop();
    }

    // Runs before each test and each data row, so no test sees the answers or the noted dates of
    // the one before. It does not touch m_stop_stalling.
    void init() { set_answers(Answer{}, Answer{}); }

    // --- requests -------------------------------------------------------

    void asks_both_tours_for_the_date_with_the_default_headers()
    {
        ESPNClient client;
        // Fixes "today", as the result would otherwise depend on the clock of the machine: the end
        // date filter compares events with it.
        client.set_today_provider([] { return DAY; });
        QVERIFY(client.get_matches(QDate(2025, 6, 1)).isEmpty());
        // The handler writes these fields on the server's thread under the same mutex.
        std::lock_guard lock(m_mutex);
        // The date is sent without dashes, so 2025-06-01 becomes 20250601, and each tour's handler
        // has to have seen it.
        QCOMPARE(m_seen_dates["atp"], std::string("20250601"));
        QCOMPARE(m_seen_dates["wta"], std::string("20250601"));
        // Comes from the last request handled. One parameter means that the date is the only thing
        // asked for.
        QCOMPARE(m_seen_query_count, 1);
        QCOMPARE(m_seen_user_agent,
                 std::string("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
                             "Chrome/125.0.0.0 Safari/537.36"));
        QCOMPARE(m_seen_accept, std::string("application/json"));
    }

    // Only a plain 200 counts as healthy. The redirect row has status 200 as well, but the handler
    // sends a 302 for it, so following or accepting redirects would make that row fail.
    void health_check_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("redirect");
        QTest::addColumn<bool>("healthy");
        QTest::newRow("200") << 200 << false << true;
        QTest::newRow("204 is not 200") << 204 << false << false;
        QTest::newRow("500") << 500 << false << false;
        QTest::newRow("redirect") << 200 << true << false;
    }
    void health_check()
    {
        QFETCH(int, status);
        QFETCH(bool, redirect);
        QFETCH(bool, healthy);
        // Only the ATP tour is varied, while the WTA tour keeps a working answer. A single
        // unhealthy answer from ATP is therefore enough for the check to fail.
        Answer atp;
        atp.status = status;
        atp.redirect = redirect;
        set_answers(atp, Answer{});
        ESPNClient client;
        // A date other than DAY shows, in the last comparison, that the health check asks for the
        // provider's today.
        client.set_today_provider([] { return QDate(2026, 7, 6); });
        QCOMPARE(client.health_check(), healthy);
        std::lock_guard lock(m_mutex);
        QCOMPARE(m_seen_dates["atp"], std::string("20260706"));
    }

    void health_check_fails_without_a_server()
    {
        // Starting and stopping a server of its own yields a well-formed local address at which
        // nothing listens any more.
        LocalServer gone;
        gone.start();
        const QString base = gone.base_url();
        gone.stop();
        qputenv("CORVANE_ESPN_API_BASE", base.toUtf8());
        ESPNClient client;
        const bool healthy = client.health_check();
        // Restored before the result is checked. QVERIFY returns from the function when it fails,
        // and the tests that follow would then still be pointed at the stopped server.
        qputenv("CORVANE_ESPN_API_BASE", m_server.base_url().toUtf8());
        QVERIFY(!healthy);
    }

    void connection_is_reused_until_close()
    {
        ESPNClient client;
        client.set_today_provider([] { return DAY; });
        // The server is shared by the tests, so only the difference from this count says anything.
        const int before = m_server.connection_count();
        client.get_matches(DAY);
        client.get_matches(DAY);
        // Two fetches of two tours make four requests, and all of them go over one connection.
        QCOMPARE(m_server.connection_count(), before + 1);
        client.close();
        client.get_matches(DAY);
        // close() drops the connection but leaves the client usable: the next fetch opens a new
        // one, and again a single one for both tours.
        QCOMPARE(m_server.connection_count(), before + 2);
    }

    void abort_ends_a_stalled_fetch()
    {
        Answer atp;
        atp.stall = true;
        // Cleared before the stalling answer is set. Earlier tests may have left it true, and the
        // handler would then answer at once and leave nothing to abort.
        m_stop_stalling = false;
        set_answers(atp, Answer{});
        ESPNClient client; // the full 12 s time-out
        client.set_today_provider([] { return DAY; });
        bool unavailable = false;
        QElapsedTimer timer;
        timer.start();
        // get_matches() blocks until the fetch is over, so it needs a thread of its own for
        // abort() to be called meanwhile. The exception is caught inside, because one that leaves
        // a thread's function ends the whole program.
        std::thread fetch([&] {
            try {
                client.get_matches(DAY);
            } catch (const espn::ScoreboardUnavailable &) {
                unavailable = true;
            }
        });
        // Waits until the ATP handler has noted the request. An abort before that would not show
        // that a transfer already under way is ended.
        QTRY_VERIFY(seen_date("atp") == "20250601");
        client.abort();
        // The join also makes it correct to read unavailable, a plain bool, from this thread.
        fetch.join();
        m_stop_stalling = true;
        // An aborted fetch is a failure, not a day without matches.
        QVERIFY(unavailable);
        // Five seconds lie below the client's 12 s time-out and are no longer than the handler's
        // stall, so neither of them running out can pass for a working abort.
        QVERIFY2(timer.elapsed() < 5000, "abort did not end the transfer");
        // The second tour is not asked once the client is aborted.
        QVERIFY(seen_date("wta").empty());
    }

    // The order follows the sorted matches, not the answer. The live match of the event "second"
    // ranks ahead of the finished ones of "first", so "second" leads although it is listed later.
    // The two matches of "first" give one tournament, not two.
    void tournaments_in_order_of_their_first_match()
    {
        json finished = base_competition();
        json live = edited(base_competition(), R"([["/id", "2"], ["/status/type/name", "STATUS_IN_PROGRESS"]])");
        json later = edited(base_competition(), R"([["/id", "3"], ["/date", "2025-06-01T18:00Z"]])");
        // The three matches need ids of their own, as competitions with the same id are kept once.
        const json events = json::array({event_with(json::array({finished, later}), "mens-singles", "first"),
                                          event_with(json::array({live}), "womens-singles", "second")});
        Answer atp;
        atp.body = json{{"events", events}}.dump();
        set_answers(atp, Answer{});
        ESPNClient client;
        client.set_today_provider([] { return DAY; });
        const QList<Tournament> tournaments = client.get_tournaments(DAY);
        QCOMPARE(tournaments.size(), 2);
        // A tournament's number is the hash of its event's id text.
        QCOMPARE(tournaments.at(0).id, espn::stable_text_hash(QStringLiteral("second")));
        QCOMPARE(tournaments.at(1).id, espn::stable_text_hash(QStringLiteral("first")));
    }

    // --- the real Grand Slam answer --------------------------------------

    void grand_slam_day_counts_data()
    {
        // The counts text lists category and status pairs in sorted order, and its numbers add up
        // to the total: 23 + 1 + 24 + 1 = 49 in the first row. "Today" is the day asked for in
        // each row, so an event that has ended since is not dropped.
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("counts");
        // Counted from the captured answer with a separate script.
        QTest::newRow("first round, two retirements") << QDate(2025, 5, 26) << 49
                                                      << "MS finished=23 MS retired=1 WS finished=24 WS retired=1";
        QTest::newRow("five draws and a walkover")
            << QDate(2025, 5, 31) << 37
            << "MD finished=8 MS finished=7 MS walkover=1 WD finished=8 WS finished=8 XD finished=5";
        QTest::newRow("day of the capture") << QDate(2025, 6, 1) << 19
                                            << "MD finished=4 MS finished=4 WD finished=4 WS finished=4 XD finished=3";
        QTest::newRow("scheduled quarterfinals")
            << QDate(2025, 6, 3) << 18
            << "MD notstarted=4 MS notstarted=4 WD notstarted=4 WS notstarted=4 XD notstarted=2";
        QTest::newRow("a day without play") << QDate(2025, 5, 24) << 0 << "";
    }
    void grand_slam_day_counts()
    {
        if (!has_full())
            QSKIP("the captured Grand Slam answer is not available");
        QFETCH(QDate, date);
        QFETCH(int, total);
        QFETCH(QString, counts);
        const MatchList matches = fetch_full(date);
        QCOMPARE(matches.size(), total);
        // The map sorts its keys, which gives the joined text a fixed order whatever the order of
        // the matches.
        std::map<QString, int> per;
        for (const Match &m : matches)
            ++per[category_code(m.category) + QLatin1Char(' ') + status_value(m.status)];
        QStringList parts;
        for (const auto &[key, count] : per)
            parts.append(key + QLatin1Char('=') + QString::number(count));
        QCOMPARE(parts.join(QLatin1Char(' ')), counts);
    }

    void grand_slam_order()
    {
        if (!has_full())
            QSKIP("the captured Grand Slam answer is not available");
        const MatchList day = fetch_full(QDate(2025, 6, 1));
        // All 19 ids of the day are compared, so a changed rule for ties shows as well as one for
        // ranks or times.
        QCOMPARE(ids_of(day).join(QLatin1Char(' ')),
                 QStringLiteral("156742 157233 156820 157288 156822 157294 157228 157291 157234 156821 "
                                "157293 156819 157227 156743 156848 156846 156853 156737 156736"));
        // The walkover ranks after every finished match, whatever its time.
        const MatchList with_walkover = fetch_full(QDate(2025, 5, 31));
        // Checked first because last() must not be called on an empty list.
        QVERIFY(!with_walkover.isEmpty());
        QCOMPARE(with_walkover.last().id, 156749);
        QCOMPARE(with_walkover.last().status, MatchStatus::WALKOVER);
    }

    // Three matches of the captured answer with all fields spelled out: a retirement, doubles
    // decided by a match tie-break and doubles not yet played. They are compared whole, so a field
    // not set here is expected to have its default.
    void grand_slam_matches_field_by_field_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<Match>("expected");

        // The id is the hash of the event's id, the slug field holds its uid, and the dates are
        // cut to the day. The two empty texts are the country and the surface, which stay empty
        // for these matches.
        Tournament roland_garros{espn::stable_text_hash(QStringLiteral("172-2025")),
                                 QStringLiteral("Roland Garros"),
                                 QStringLiteral("s:850~l:851~e:172-2025"),
                                 QString(),
                                 QString(),
                                 QStringLiteral("2025-05-19"),
                                 QStringLiteral("2025-06-09")};

        Match retired;
        retired.id = 156658;
        retired.tournament = roland_garros;
        retired.category = MatchCategory::MENS_SINGLES;
        retired.round_name = QStringLiteral("Round 1");
        retired.court = QStringLiteral("Court 6");
        retired.status = MatchStatus::RETIRED;
        retired.home_player = player("Yoshihito Nishioka", "Y. Nishioka", "JPN");
        retired.away_player = player("Alexei Popyrin", "A. Popyrin", "AUS", 25);
        // The set broken off at 2-1 is listed like a completed one and does not become the current
        // set. The last two members of each score are the tie-break points, which stay empty.
        retired.sets = {{5, 7, {}, {}}, {4, 6, {}, {}}, {2, 1, {}, {}}};
        retired.live_period = QStringLiteral("Retired");
        retired.winner_code = QStringLiteral("away");
        // The side that retired is the one that did not win, here home because away won.
        retired.retired_code = QStringLiteral("home");
        retired.scheduled_time_utc = retired.start_time_utc = QStringLiteral("2025-05-26T09:10Z");
        QTest::newRow("retired singles, away seed wins") << QDate(2025, 5, 26) << retired;

        Match mixed;
        mixed.id = 156848;
        mixed.tournament = roland_garros;
        mixed.category = MatchCategory::MIXED_DOUBLES;
        mixed.round_name = QStringLiteral("Round 2");
        mixed.court = QStringLiteral("Court Simonne-Mathieu");
        mixed.status = MatchStatus::FINISHED;
        // None of the four players has a seed; a seeded team carries it on its first player alone,
        // as in the next row.
        mixed.home_player = player("Nicole Melichar-Martinez", "N. Melichar-Martinez", "USA");
        mixed.home_partner = player("Christian Harrison", "C. Harrison", "USA");
        mixed.away_player = player("Laura Siegemund", "L. Siegemund", "GER");
        mixed.away_partner = player("Edouard Roger-Vasselin", "E. Roger-Vasselin", "FRA");
        // The match tie-break is a set of 1 to 0.
        mixed.sets = {{6, 3, {}, {}}, {4, 6, {}, {}}, {0, 1, {}, {}}};
        mixed.live_period = QStringLiteral("Final");
        mixed.winner_code = QStringLiteral("away");
        mixed.scheduled_time_utc = mixed.start_time_utc = QStringLiteral("2025-06-01T15:05Z");
        QTest::newRow("mixed doubles with match tie-break") << QDate(2025, 6, 1) << mixed;

        Match scheduled;
        scheduled.id = 156854;
        scheduled.tournament = roland_garros;
        scheduled.category = MatchCategory::MIXED_DOUBLES;
        scheduled.round_name = QStringLiteral("Quarterfinal");
        // The court is empty in the answer: the venue's name stands in.
        scheduled.court = QStringLiteral("Paris, France");
        scheduled.status = MatchStatus::SCHEDULED;
        scheduled.home_player = player("Taylor Townsend", "T. Townsend", "USA", 4);
        scheduled.home_partner = player("Evan King", "E. King", "USA");
        scheduled.away_player = player("Laura Siegemund", "L. Siegemund", "GER");
        scheduled.away_partner = player("Edouard Roger-Vasselin", "E. Roger-Vasselin", "FRA");
        // The status detail is taken over as it stands, even when it is a pattern and not a text
        // for readers.
        scheduled.live_period = QStringLiteral("M/d - 'TBD'");
        scheduled.scheduled_time_utc = scheduled.start_time_utc = QStringLiteral("2025-06-03T04:00Z");
        QTest::newRow("scheduled doubles, seeded home team") << QDate(2025, 6, 3) << scheduled;
    }
    void grand_slam_matches_field_by_field()
    {
        if (!has_full())
            QSKIP("the captured Grand Slam answer is not available");
        QFETCH(QDate, date);
        QFETCH(Match, expected);
        const MatchList matches = fetch_full(date);
        // The match is looked up by id, so this test does not depend on the order, which
        // grand_slam_order() covers.
        const auto it = std::find_if(matches.cbegin(), matches.cend(),
                                     [&](const Match &m) { return m.id == expected.id; });
        QVERIFY(it != matches.cend());
        // Compared as JSON first so that a difference shows which field.
        QCOMPARE(QString::fromStdString(match_to_json(*it).dump()),
                 QString::fromStdString(match_to_json(expected).dump()));
        // Compares the objects themselves too, which catches a difference in a member that the
        // JSON text does not show.
        QCOMPARE(*it, expected);
    }

    // Both tours' answers carry the same competitions (here under events
    // named apart, so that a match tells which answer it came from); the WTA
    // answer has one competition more.
    void same_competition_in_both_tours_is_kept_once_with_the_atp_tournament()
    {
        // Each answer names its tournament differently, which tells from which of them a match was
        // taken. Three competitions are in both answers, and 190102 is in the WTA answer alone.
        Answer atp;
        atp.body = m_both_atp;
        Answer wta;
        wta.body = m_both_wta;
        set_answers(atp, wta);
        const MatchList matches = fetch(BOTH_TOURS_DAY);
        // Four matches and not seven: a competition found in both answers is listed once. The
        // fourth one takes its place by the sort order and is not put behind those of the ATP
        // answer.
        QCOMPARE(ids_of(matches).join(QLatin1Char(' ')), QStringLiteral("190002 190101 190102 190001"));
        for (const Match &m : matches)
            QCOMPARE(m.tournament.name, m.id == 190102 ? QStringLiteral("Open Duplo WTA") : QStringLiteral("Open Duplo"));
        // Makes a new client and fetches again. Both events appear, because 190102 keeps the WTA
        // event in the list.
        const QList<Tournament> tournaments = client_tournaments(BOTH_TOURS_DAY);
        QCOMPARE(tournaments.size(), 2);
        QCOMPARE(tournaments.at(0).id, espn::stable_text_hash(QStringLiteral("820-2026")));
        QCOMPARE(tournaments.at(1).id, espn::stable_text_hash(QStringLiteral("821-2026")));
    }

    void one_tour_failing_keeps_the_other_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("tournament");
        const QString atp_name = QStringLiteral("Open Duplo");
        const QString wta_name = QStringLiteral("Open Duplo WTA");
        // Five ways to fail for each of three cases make fifteen rows. With ATP failing the four
        // WTA matches remain, now all under the WTA tournament's name; with WTA failing the three
        // ATP ones do.
        for (const char *how : {"500", "not JSON", "JSON array", "stalled", "redirect"}) {
            QTest::addRow("atp %s", how) << "atp" << how << 4 << wta_name;
            QTest::addRow("wta %s", how) << "wta" << how << 3 << atp_name;
            // Neither tour answering is an outage: a failure, not an empty day.
            QTest::addRow("both %s", how) << "both" << how << -1 << QString();
        }
    }
    void one_tour_failing_keeps_the_other()
    {
        QFETCH(QString, failing);
        QFETCH(QString, how);
        QFETCH(int, count);
        QFETCH(QString, tournament);
        // Starts from a working Answer and spoils it in the way named by the row. Bodies that are
        // not a JSON object count as a failed tour although they arrive with status 200.
        const auto broken = [&](const std::string &readable) {
            Answer answer;
            if (how == QLatin1String("500"))
                answer.status = 500;
            else if (how == QLatin1String("not JSON"))
                answer.body = "<html>busy</html>";
            else if (how == QLatin1String("JSON array"))
                answer.body = "[1,2,3]";
            else if (how == QLatin1String("stalled"))
                answer.stall = true, m_stop_stalling = false;
            else
                answer.redirect = true;
            // The two failures of transport keep a body with matches, so a client that went on to
            // use it would return too many matches instead of passing by chance.
            if (how == QLatin1String("stalled") || how == QLatin1String("redirect"))
                answer.body = readable; // would be readable if it arrived
            return answer;
        };
        Answer atp;
        atp.body = m_both_atp;
        Answer wta;
        wta.body = m_both_wta;
        // "both" equals neither of the two names, so both conditions hold and both answers are
        // broken.
        if (failing != QLatin1String("wta"))
            atp = broken(m_both_atp);
        if (failing != QLatin1String("atp"))
            wta = broken(m_both_wta);
        set_answers(atp, wta);

        // Half a second of time-out lets the client give up long before the handler's five seconds
        // are over, and keeps the stalled rows short.
        ESPNClient client(false, 0.5);
        client.set_today_provider([] { return BOTH_TOURS_DAY; });
        MatchList matches;
        bool unavailable = false;
        try {
            matches = client.get_matches(BOTH_TOURS_DAY);
        } catch (const espn::ScoreboardUnavailable &) {
            unavailable = true;
        }
        // Releases handlers that are still waiting, and does so before the comparisons, any of
        // which may leave the function.
        m_stop_stalling = true;
        QCOMPARE(unavailable, count < 0);
        // A count of -1 stands for an outage. get_matches() then throws before anything is
        // assigned, so the list is still empty and the size to expect is 0.
        QCOMPARE(matches.size(), std::max(count, 0));
        for (const Match &m : matches)
            QCOMPARE(m.tournament.name, tournament);
    }

    void events_that_ended_before_today_are_skipped()
    {
        Answer atp;
        atp.body = m_both_atp;
        set_answers(atp, Answer{});
        ESPNClient client;
        // The event ends on 2026-07-12: from the 13th on, even its own days are empty.
        client.set_today_provider([] { return QDate(2026, 7, 12); });
        // The last day of the event still counts. Only "today" changes between the two fetches,
        // while the day asked for stays the same.
        QCOMPARE(client.get_matches(BOTH_TOURS_DAY).size(), 3);
        // The provider can be replaced on a client in use, and the next fetch already goes by the
        // new day.
        client.set_today_provider([] { return QDate(2026, 7, 13); });
        QCOMPARE(client.get_matches(BOTH_TOURS_DAY).size(), 0);
    }

    void major_only_keeps_major_events_only_data()
    {
        QTest::addColumn<QByteArray>("major");
        QTest::addColumn<int>("all");
        QTest::addColumn<int>("major_only");
        // Each row gives the number of matches without and with major_only. An event that does not
        // say whether it is major counts as not major.
        QTest::newRow("major") << QByteArray("true") << 1 << 1;
        QTest::newRow("not major") << QByteArray("false") << 1 << 0;
        QTest::newRow("no major field") << QByteArray() << 1 << 0;
    }
    void major_only_keeps_major_events_only()
    {
        QFETCH(QByteArray, major);
        QFETCH(int, all);
        QFETCH(int, major_only);
        json event = event_with(json::array({base_competition()}));
        // An empty value in the row means that the member is to be absent, which is not the same
        // as false or null in the answer.
        if (major.isEmpty())
            event.erase("major");
        else
            event["major"] = json::parse(major.toStdString());
        QCOMPARE(run({json::array({event})}, DAY, false).size(), all);
        QCOMPARE(run({json::array({event})}, DAY, true).size(), major_only);
    }

    // --- filters and ids across the two tours -----------------------------

    void event_end_date_filter_data()
    {
        // "Today" is 2025-06-01 here. An event is dropped only when its end lies before that day;
        // one ending on the day itself stays, and so does one whose end is missing or empty.
        QTest::addColumn<QByteArray>("edits");
        QTest::addColumn<int>("count");
        QTest::newRow("ended yesterday") << QByteArray(R"([["/endDate", "2025-05-31T03:59Z"]])") << 0;
        QTest::newRow("ends today") << QByteArray(R"([["/endDate", "2025-06-01T03:59Z"]])") << 1;
        QTest::newRow("no endDate") << QByteArray(R"([["/endDate"]])") << 1;
        QTest::newRow("empty endDate") << QByteArray(R"([["/endDate", ""]])") << 1;
    }
    void event_end_date_filter()
    {
        QFETCH(QByteArray, edits);
        QFETCH(int, count);
        const json event = edited(event_with(json::array({base_competition()})), edits);
        QCOMPARE(run({json::array({event})}).size(), count);
    }

    // The day asked for is 2025-06-01. The competition's date decides, and startDate stands in
    // when the date is missing or empty. With neither there is nothing to filter by, and the match
    // is listed.
    void competition_date_filter_data()
    {
        QTest::addColumn<QByteArray>("edits");
        QTest::addColumn<int>("count");
        QTest::newRow("scheduled the day before") << QByteArray(R"([["/date", "2025-05-31T23:30Z"]])") << 0;
        // 03:10 UTC is 00:10 at UTC-03:00, so this one already belongs to 2 June.
        QTest::newRow("scheduled the day after") << QByteArray(R"([["/date", "2025-06-02T03:10Z"]])") << 0;
        QTest::newRow("neither date nor startDate") << QByteArray(R"([["/date"], ["/startDate"]])") << 1;
        QTest::newRow("no date, startDate of another day")
            << QByteArray(R"([["/date"], ["/startDate", "2025-06-02T10:00Z"]])") << 0;
        QTest::newRow("empty date, startDate of the day")
            << QByteArray(R"([["/date", ""], ["/startDate", "2025-06-01T10:00Z"]])") << 1;
        QTest::newRow("date wins over startDate")
            << QByteArray(R"([["/date", "2025-06-01T23:00Z"], ["/startDate", "2025-06-02T00:10Z"]])") << 1;
    }
    void competition_date_filter()
    {
        QFETCH(QByteArray, edits);
        QFETCH(int, count);
        QCOMPARE(run_one(edited(base_competition(), edits)).size(), count);
    }

    // A match is listed on the day its card shows, at UTC-03:00: the hours
    // around midnight UTC belong to the evening before.
    void listed_on_the_day_its_card_shows_data()
    {
        QTest::addColumn<QByteArray>("edits");
        QTest::addColumn<QDate>("listed"); // invalid: on none of the days around
        const QDate first(2025, 6, 1);
        const QDate second(2025, 6, 2);
        // 20:30 at UTC-03:00, the same day as in UTC.
        QTest::newRow("23:30 UTC") << QByteArray(R"([["/date", "2025-06-01T23:30Z"]])") << first;
        // Three hours back from 00:30 is 21:30 on 1 June.
        QTest::newRow("00:30 UTC, the evening before") << QByteArray(R"([["/date", "2025-06-02T00:30Z"]])") << first;
        QTest::newRow("02:59 UTC, the evening before") << QByteArray(R"([["/date", "2025-06-02T02:59Z"]])") << first;
        // Exactly 00:00 at UTC-03:00, the first minute of the new day; one minute earlier, in the
        // row above, is still the day before.
        QTest::newRow("03:00 UTC, midnight") << QByteArray(R"([["/date", "2025-06-02T03:00Z"]])") << second;
        QTest::newRow("03:01 UTC") << QByteArray(R"([["/date", "2025-06-02T03:01Z"]])") << second;
        // 23:59 on 31 May: the shift can also carry a match across the end of a month.
        QTest::newRow("02:59 UTC of the first") << QByteArray(R"([["/date", "2025-06-01T02:59Z"]])")
                                                << QDate(2025, 5, 31);
        QTest::newRow("seconds, milliseconds and an offset")
            << QByteArray(R"([["/date", "2025-06-02T00:30:00.000+00:00"]])") << first;
        // 22:30 at -05:00 is 03:30 UTC on 2 June, which is 00:30 at UTC-03:00. The date written in
        // the text is thus not the day listed.
        QTest::newRow("another offset") << QByteArray(R"([["/date", "2025-06-01T22:30-05:00"]])") << second;
        // Taking 23:59 off midnight of 3 June gives 00:01 UTC on 2 June, which is 21:01 on 1 June
        // at UTC-03:00. The day listed is two before the one written.
        QTest::newRow("an offset of almost a day: two days back")
            << QByteArray(R"([["/date", "2025-06-03T00:00+23:59"]])") << first;
        // 24:00 on 31 May is midnight of 1 June; adding 23:59 gives 23:59 UTC, or 20:59 on 1 June
        // at UTC-03:00.
        QTest::newRow("an offset of almost a day: one day on")
            << QByteArray(R"([["/date", "2025-05-31T24:00-23:59"]])") << first;
        QTest::newRow("no offset counts as UTC") << QByteArray(R"([["/date", "2025-06-02T00:30"]])") << first;
        // The blank has to be skipped before the time is read. Cut to ten characters as it stands,
        // the text would lose the last digit of the day.
        QTest::newRow("blanks before the time") << QByteArray(R"([["/date", " 2025-06-02T00:30Z"]])") << first;
        QTest::newRow("startDate without date")
            << QByteArray(R"([["/date"], ["/startDate", "2025-06-02T00:30Z"]])") << first;
        // A text that does not read as a time counts by its first ten characters.
        QTest::newRow("a date alone") << QByteArray(R"([["/date", "2025-06-02"]])") << second;
        // Hour 25 makes the text unreadable as a time, so no shift applies and the date as
        // written, 2 June, counts.
        QTest::newRow("an hour that does not exist") << QByteArray(R"([["/date", "2025-06-02T25:00Z"]])") << second;
        // An invalid QDate equals none of the days tried, so the test expects no match on each of
        // them.
        QTest::newRow("no date at all") << QByteArray(R"([["/date", "TBD"]])") << QDate();
    }
    void listed_on_the_day_its_card_shows()
    {
        QFETCH(QByteArray, edits);
        QFETCH(QDate, listed);
        const json competition = edited(base_competition(), edits);
        const QByteArray answer =
            QByteArray::fromStdString(json{{"events", json::array({event_with(json::array({competition}))})}}.dump());
        // Asks for five days one after the other. The days expected lie between 31 May and 2 June,
        // so a match is also shown to be absent on at least one day before and one after. "Today"
        // moves along and stays before the end of the event.
        for (QDate day(2025, 5, 30); day <= QDate(2025, 6, 3); day = day.addDays(1)) {
            const MatchList matches = espn::matches_from_answers({answer}, {day, day, false});
            QVERIFY2(matches.size() == (day == listed ? 1 : 0), qPrintable(day.toString(Qt::ISODate)));
            // The card's time of a listed match is on the same day.
            const QDateTime shown =
                matches.isEmpty() ? QDateTime() : match_time_at_display_offset(matches.first().scheduled_time_utc.value_or(QString()));
            // Not valid when nothing is listed on the day or when the text has no readable time;
            // then there is no card time to compare.
            if (shown.isValid())
                QCOMPARE(shown.date(), day);
        }
    }

    void a_competition_of_another_day_does_not_take_its_id()
    {
        // Both competitions have the id 401234, the first in the ATP answer but on 2 June. It must
        // be dropped for its date before its id is noted as taken, or the WTA one of the right day
        // would be lost as a duplicate.
        const json other_day = edited(base_competition(), R"([["/date", "2025-06-02T10:00Z"]])");
        const json right_day = edited(base_competition(), R"([["/round/displayName", "From WTA"]])");
        const MatchList matches = run({json::array({event_with(json::array({other_day}))}),
                                       json::array({event_with(json::array({right_day}), "mens-singles", "wta")})});
        QCOMPARE(matches.size(), 1);
        QCOMPARE(matches.first().round_name, QStringLiteral("From WTA"));
    }

    void competitions_without_id_yield_one_match()
    {
        // Without an id, competitions count as the same one, and the first that is listed wins.
        // The one of 31 May is of another day and takes no place, so "Second" is kept and "Third"
        // dropped. The match id is then 0.
        const json first = edited(base_competition(), R"([["/id"], ["/date", "2025-05-31T10:00Z"]])");
        const json second = edited(base_competition(), R"([["/id"], ["/round/displayName", "Second"]])");
        const json third = edited(base_competition(), R"([["/id"], ["/round/displayName", "Third"]])");
        const MatchList matches = run_one_event(json::array({first, second, third}));
        QCOMPARE(matches.size(), 1);
        QCOMPARE(matches.first().round_name, QStringLiteral("Second"));
        QCOMPARE(matches.first().id, 0);
    }

    void text_and_number_ids_are_different_competitions()
    {
        const json text = base_competition();
        const json number = edited(base_competition(), R"([["/id", 401234]])");
        // Duplicates are told by the id as the answer gives it, so the text "401234" and the
        // number 401234 stay apart, although either turns into the match id 401234.
        QCOMPARE(run_one_event(json::array({text, number})).size(), 2);
    }

    void match_ids_data()
    {
        QTest::addColumn<QByteArray>("id");
        // Texts of plain ASCII digits that fit into a signed 64-bit integer are used as the number
        // they show. Others are hashed, except that an empty or missing id gives 0.
        QTest::addColumn<qint64>("expected"); // -1: the stable hash of the id's text
        QTest::newRow("digits") << QByteArray(R"("401234")") << qint64(401234);
        QTest::newRow("number") << QByteArray("401234") << qint64(401234);
        QTest::newRow("leading zeros") << QByteArray(R"("007")") << qint64(7);
        QTest::newRow("largest 64-bit") << QByteArray(R"("9223372036854775807")")
                                        << std::numeric_limits<qint64>::max();
        // 9223372036854775808 is one more than a signed 64-bit integer holds. It must fall back to
        // the hash and not wrap round to a negative number.
        QTest::newRow("one past 64 bits") << QByteArray(R"("9223372036854775808")") << qint64(-1);
        QTest::newRow("twenty digits") << QByteArray(R"("99999999999999999999")") << qint64(-1);
        // This is 2^64 - 1, which JSON parsers can hold as an unsigned number but which does not
        // fit the signed match id.
        QTest::newRow("huge number") << QByteArray("18446744073709551615") << qint64(-1);
        // A minus sign is not a digit. Hashing the text keeps match ids from being negative.
        QTest::newRow("TBD negative text") << QByteArray(R"("-3")") << qint64(-1);
        QTest::newRow("TBD pair") << QByteArray(R"("-3--4")") << qint64(-1);
        QTest::newRow("letters") << QByteArray(R"("abc-12")") << qint64(-1);
        QTest::newRow("float number") << QByteArray("12.5") << qint64(-1);
        QTest::newRow("spaces around digits") << QByteArray(R"(" 12")") << qint64(-1);
        QTest::newRow("non-ASCII digits") << QByteArray(R"("١٢٣")") << qint64(-1);
        QTest::newRow("empty text") << QByteArray(R"("")") << qint64(0);
        QTest::newRow("no id") << QByteArray() << qint64(0);
    }
    void match_ids()
    {
        QFETCH(QByteArray, id);
        QFETCH(qint64, expected);
        json competition = base_competition();
        // The empty row stands for no id at all; the row with an empty text carries the two quotes
        // and so is not empty here.
        if (id.isEmpty())
            competition.erase("id");
        else
            competition["id"] = json::parse(id.toStdString());
        const Match first = only_match(competition);
        // Converted twice to show that the same id text gives the same number each time, also
        // where it is hashed.
        const Match again = only_match(competition);
        QCOMPARE(first.id, again.id);
        QVERIFY(first.id >= 0);
        if (expected >= 0) {
            QCOMPARE(first.id, expected);
        } else {
            const json &raw = competition["id"];
            // A number is hashed by its JSON text, such as 12.5. For a text the content is taken,
            // because dump() would add the quotes and change the hash.
            const QString text = QString::fromStdString(raw.is_string() ? raw.get<std::string>() : raw.dump());
            QCOMPARE(first.id, espn::stable_text_hash(text));
            QVERIFY(first.id != 0);
        }
    }

    void text_hash_is_never_negative()
    {
        // The hash of the empty text is 0, the same value that a missing id gives.
        QCOMPARE(espn::stable_text_hash(QString()), 0);
        // About half of these have the top bit set before it is cleared.
        for (int i = 0; i < 2000; ++i) {
            const QString text = QStringLiteral("id-%1").arg(i);
            const std::int64_t hash = espn::stable_text_hash(text);
            // Greater than 0 and not merely not negative, since 0 is the value for a missing id.
            QVERIFY(hash > 0);
            QCOMPARE(espn::stable_text_hash(text), hash);
        }
    }

    void tournament_of_an_event_data()
    {
        QTest::addColumn<QByteArray>("edits");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        // "[]" is an empty list of edits and leaves the event as event_with() made it. Its dates
        // are expected without their time: "2025-05-19T04:00Z" gives 2025-05-19.
        QTest::newRow("all fields") << QByteArray("[]") << "Test Open" << "s:850~l:851~e:172-2025" << "2025-05-19"
                                    << "2025-06-09";
        // An event without a name becomes "Unknown", while the other texts stay empty. Its match
        // is still listed, since a missing end date does not count as ended.
        QTest::newRow("nothing but groupings")
            << QByteArray(R"([["/id"], ["/name"], ["/uid"], ["/date"], ["/endDate"]])") << "Unknown" << ""
            << "" << "";
    }
    void tournament_of_an_event()
    {
        QFETCH(QByteArray, edits);
        QFETCH(QString, name);
        QFETCH(QString, slug);
        QFETCH(QString, start);
        QFETCH(QString, end);
        const json event = edited(event_with(json::array({base_competition()})), edits);
        const MatchList matches = run({json::array({event})});
        QCOMPARE(matches.size(), 1);
        const Tournament &t = matches.first().tournament;
        QCOMPARE(t.name, name);
        QCOMPARE(t.slug, slug);
        QCOMPARE(t.start_date, start);
        QCOMPARE(t.end_date, end);
        QVERIFY(t.country.isEmpty() && t.surface.isEmpty());
        // When the event has no id, the tournament's id is the hash of the empty text, which is 0.
        QCOMPARE(t.id, espn::stable_text_hash(event.contains("id") ? QStringLiteral("172-2025") : QString()));
    }

    void grouping_slugs_data()
    {
        QTest::addColumn<QString>("slug");
        // An int and not a MatchCategory, so that -1 can say that the grouping is dropped.
        QTest::addColumn<int>("category"); // -1: grouping dropped
        QTest::newRow("mens-singles") << "mens-singles" << int(MatchCategory::MENS_SINGLES);
        QTest::newRow("womens-singles") << "womens-singles" << int(MatchCategory::WOMENS_SINGLES);
        QTest::newRow("mens-doubles") << "mens-doubles" << int(MatchCategory::MENS_DOUBLES);
        QTest::newRow("womens-doubles") << "womens-doubles" << int(MatchCategory::WOMENS_DOUBLES);
        QTest::newRow("mixed-doubles") << "mixed-doubles" << int(MatchCategory::MIXED_DOUBLES);
        QTest::newRow("unknown slug") << "juniors-singles" << -1;
        QTest::newRow("empty slug") << "" << -1;
    }
    void grouping_slugs()
    {
        QFETCH(QString, slug);
        QFETCH(int, category);
        // The std::string made here lives until the end of the statement, and event_with() copies
        // the slug into the event before that, so the pointer does not outlive it.
        const json event = event_with(json::array({base_competition()}), slug.toStdString().c_str());
        const MatchList matches = run({json::array({event})});
        QCOMPARE(matches.size(), category < 0 ? 0 : 1);
        if (category >= 0)
            QCOMPARE(int(matches.first().category), category);
    }

    // --- one competition ----------------------------------------------------

    void status_names_data()
    {
        // The names are JSON texts with their quotes, as they are parsed into the competition.
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<MatchStatus>("status");
        QTest::newRow("final") << QByteArray(R"("STATUS_FINAL")") << MatchStatus::FINISHED;
        QTest::newRow("in progress") << QByteArray(R"("STATUS_IN_PROGRESS")") << MatchStatus::LIVE;
        QTest::newRow("scheduled") << QByteArray(R"("STATUS_SCHEDULED")") << MatchStatus::SCHEDULED;
        QTest::newRow("postponed") << QByteArray(R"("STATUS_POSTPONED")") << MatchStatus::POSTPONED;
        QTest::newRow("canceled") << QByteArray(R"("STATUS_CANCELED")") << MatchStatus::CANCELLED;
        // Abandoned and cancelled matches share one status, as do a rain delay and a suspension in
        // the rows below.
        QTest::newRow("abandoned") << QByteArray(R"("STATUS_ABANDONED")") << MatchStatus::CANCELLED;
        QTest::newRow("rain delay") << QByteArray(R"("STATUS_RAIN_DELAY")") << MatchStatus::SUSPENDED;
        QTest::newRow("suspended") << QByteArray(R"("STATUS_SUSPENDED")") << MatchStatus::SUSPENDED;
        QTest::newRow("walkover") << QByteArray(R"("STATUS_WALKOVER")") << MatchStatus::WALKOVER;
        QTest::newRow("retired") << QByteArray(R"("STATUS_RETIRED")") << MatchStatus::RETIRED;
        // A name that is not known does not drop the match; like a missing name it counts as
        // scheduled.
        QTest::newRow("unknown name") << QByteArray(R"("STATUS_DELAYED")") << MatchStatus::SCHEDULED;
        QTest::newRow("no name") << QByteArray() << MatchStatus::SCHEDULED;
    }
    void status_names()
    {
        QFETCH(QByteArray, name);
        QFETCH(MatchStatus, status);
        json competition = base_competition();
        if (name.isEmpty())
            competition["status"]["type"].erase("name");
        else
            competition["status"]["type"]["name"] = json::parse(name.toStdString());
        QCOMPARE(only_match(competition).status, status);
    }

    void line_scores_data()
    {
        QTest::addColumn<QByteArray>("home");
        QTest::addColumn<QByteArray>("away");
        QTest::addColumn<QString>("sets");    // "h-a h-a"
        QTest::addColumn<QString>("current"); // "h-a" or empty
        // The third pair has no "winner" member on either side, so it is the set being played and
        // goes to the current score, not into the list of sets.
        QTest::newRow("two sets and one in progress")
            << QByteArray(R"([{"value":6.0,"winner":true},{"value":3.0,"winner":false},{"value":2.0}])")
            << QByteArray(R"([{"value":4.0,"winner":false},{"value":6.0,"winner":true},{"value":1.0}])")
            << "6-4 3-6" << "2-1";
        // The member on one of the two sides is enough to make the pair a completed set.
        QTest::newRow("winner key on one side only")
            << QByteArray(R"([{"value":7.0}])") << QByteArray(R"([{"value":6.0,"winner":false}])") << "7-6" << "";
        // What counts is that the member is there, not what it holds: with null the set is
        // completed too.
        QTest::newRow("winner key with null") << QByteArray(R"([{"value":6,"winner":null}])")
                                              << QByteArray(R"([{"value":0}])") << "6-0" << "";
        // Both pairs lack "winner". The later one replaces the earlier, so 5-4 remains and 1-2 is
        // lost.
        QTest::newRow("several without winner: the last counts")
            << QByteArray(R"([{"value":1.0},{"value":5.0}])") << QByteArray(R"([{"value":2.0},{"value":4.0}])")
            << "" << "5-4";
        // Home has two entries and away one. Only the first pair is read, so the 2 without a
        // partner does not become a current set.
        QTest::newRow("unequal lengths pair up to the shorter")
            << QByteArray(R"([{"value":6.0,"winner":true},{"value":2.0}])")
            << QByteArray(R"([{"value":3.0,"winner":false}])") << "6-3" << "";
        // The fraction is cut off and not rounded: 6.9 gives 6 and 4.2 gives 4.
        QTest::newRow("integer part of floats") << QByteArray(R"([{"value":6.9,"winner":true}])")
                                                << QByteArray(R"([{"value":4.2,"winner":false}])") << "6-4" << "";
        QTest::newRow("missing value is 0") << QByteArray(R"([{"winner":true}])")
                                            << QByteArray(R"([{"value":6.0}])") << "0-6" << "";
        QTest::newRow("no line scores") << QByteArray("[]") << QByteArray("[]") << "" << "";
        QTest::newRow("match tie-break as a set") << QByteArray(R"([{"value":1.0,"winner":true}])")
                                                  << QByteArray(R"([{"value":0.0,"winner":false}])") << "1-0"
                                                  << "";
    }
    void line_scores()
    {
        QFETCH(QByteArray, home);
        QFETCH(QByteArray, away);
        QFETCH(QString, sets);
        QFETCH(QString, current);
        json competition = base_competition();
        competition["competitors"][0]["linescores"] = json::parse(home.toStdString());
        competition["competitors"][1]["linescores"] = json::parse(away.toStdString());
        const Match m = only_match(competition);
        QStringList got;
        for (const SetScore &s : m.sets) {
            got.append(QStringLiteral("%1-%2").arg(s.home).arg(s.away));
            // The tie-break points stay unset for each set, also for one of 7-6.
            QVERIFY(!s.home_tiebreak && !s.away_tiebreak);
        }
        QCOMPARE(got.join(QLatin1Char(' ')), sets);
        // Both halves of the current score are set or neither is. That allows the text below to
        // test the home half alone before it reads both.
        QCOMPARE(m.current_set_home.has_value(), m.current_set_away.has_value());
        const QString now = m.current_set_home
                                ? QStringLiteral("%1-%2").arg(*m.current_set_home).arg(*m.current_set_away)
                                : QString();
        QCOMPARE(now, current);
    }

    void sides_server_winner_and_retirement_data()
    {
        // In the last three columns an empty text means that the match has no such value.
        QTest::addColumn<QByteArray>("edits");
        QTest::addColumn<QString>("home_name");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("winner");
        QTest::addColumn<QString>("retired");
        QTest::newRow("home wins a final") << QByteArray("[]") << "Ana Home" << "" << "home" << "";
        // Position in the list does not decide who is home. Ana still has the winner flag but is
        // now the away player, so the winner changes to "away".
        QTest::newRow("listed away first")
            << QByteArray(R"([["/competitors/0/homeAway", "away"], ["/competitors/1/homeAway", "home"]])")
            << "Bia Away" << "" << "away" << "";
        // With no side named, the order of the list decides: the first is home, the second away.
        QTest::newRow("no sides: first is home")
            << QByteArray(R"([["/competitors/0/homeAway"], ["/competitors/1/homeAway"]])") << "Ana Home" << ""
            << "home" << "";
        QTest::newRow("home serving")
            << QByteArray(R"([["/competitors/0/possession", true], ["/competitors/1/possession", false]])")
            << "Ana Home" << "home" << "home" << "";
        // Only the away side has the member here. A missing possession is like false.
        QTest::newRow("away serving") << QByteArray(R"([["/competitors/1/possession", true]])") << "Ana Home"
                                      << "away" << "home" << "";
        // Neither flag is true, so a finished match can be without a winner; it is not guessed
        // from the sets.
        QTest::newRow("both winner flags false")
            << QByteArray(R"([["/competitors/0/winner", false]])") << "Ana Home" << "" << "" << "";
        QTest::newRow("retired, away wins")
            << QByteArray(R"([["/status/type/name", "STATUS_RETIRED"], ["/competitors/0/winner", false],
                              ["/competitors/1/winner", true]])")
            << "Ana Home" << "" << "away" << "home";
        // Ana keeps her winner flag from the base competition, so the retirement falls to away.
        QTest::newRow("retired, home wins") << QByteArray(R"([["/status/type/name", "STATUS_RETIRED"]])")
                                            << "Ana Home" << "" << "home" << "away";
        // The side that retired is known only through the winner. With Ana's flag gone and Bia's
        // false there is neither.
        QTest::newRow("retired without a winner")
            << QByteArray(R"([["/status/type/name", "STATUS_RETIRED"], ["/competitors/0/winner"]])") << "Ana Home"
            << "" << "" << "";
    }
    void sides_server_winner_and_retirement()
    {
        QFETCH(QByteArray, edits);
        QFETCH(QString, home_name);
        QFETCH(QString, server);
        QFETCH(QString, winner);
        QFETCH(QString, retired);
        const Match m = only_match(edited(base_competition(), edits));
        QCOMPARE(m.home_player.name, home_name);
        // value_or() turns an absent value into the empty text that the rows use for it.
        QCOMPARE(m.current_server.value_or(QString()), server);
        QCOMPARE(m.winner_code.value_or(QString()), winner);
        QCOMPARE(m.retired_code.value_or(QString()), retired);
        // The points of the game and the tie-break mark are not filled for any of the rows, not
        // even with a player serving.
        QVERIFY(!m.current_game_home && !m.current_game_away && !m.is_tiebreak);
    }

    void doubles_teams_data()
    {
        QTest::addColumn<QByteArray>("athletes");
        QTest::addColumn<QString>("player");
        QTest::addColumn<QString>("partner"); // "-" when absent
        const QByteArray a = R"({"displayName":"Ana One","flag":{"href":"x/bra.png"}})";
        const QByteArray b = R"({"displayName":"Bia Two"})";
        const QByteArray c = R"({"displayName":"Cris Three"})";
        // The first athlete becomes the player and the second the partner.
        QTest::newRow("two athletes") << "[" + a + "," + b + "]" << "Ana One" << "Bia Two";
        // A third athlete is left out, and the match is kept.
        QTest::newRow("three athletes keep two") << "[" + a + "," + b + "," + c + "]" << "Ana One" << "Bia Two";
        QTest::newRow("one athlete") << "[" + a + "]" << "Ana One" << "-";
        // A team without athletes still gives a match; its player then has an empty name.
        QTest::newRow("no athletes") << QByteArray("[]") << "" << "-";
    }
    void doubles_teams()
    {
        QFETCH(QByteArray, athletes);
        QFETCH(QString, player);
        QFETCH(QString, partner);
        json competition = base_competition();
        // A reference into the competition, so the changes below apply to it directly.
        json &home = competition["competitors"][0];
        // A competitor of type "team" has its players in roster.athletes and none in "athlete".
        home.erase("athlete");
        home["type"] = "team";
        home["roster"] = {{"athletes", json::parse(athletes.toStdString())}};
        const Match m = only_match(competition);
        QCOMPARE(m.home_player.name, player);
        // None of the athletes has a shortName, so the full name takes its place.
        QCOMPARE(m.home_player.short_name, player);
        // The seed of 3 belongs to the competitor and not to an athlete. It goes to the first
        // player only, and the partner has none.
        QCOMPARE(m.home_player.seed, std::optional<int>(3));
        QCOMPARE(m.home_partner.has_value(), partner != QLatin1String("-"));
        if (m.home_partner) {
            QCOMPARE(m.home_partner->name, partner);
            QCOMPARE(m.home_partner->seed, std::nullopt);
        }
        // The two sides are read independently: the away side is still a single athlete.
        QVERIFY(!m.away_partner);
    }

    void players_data()
    {
        QTest::addColumn<QByteArray>("athlete");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("short_name");
        QTest::addColumn<QString>("country");
        // The country code is the last part of the flag's address without ".png" and in capitals,
        // so ".../500/arg.png" gives ARG.
        QTest::newRow("flag address")
            << QByteArray(R"({"displayName":"Ana","shortName":"A.","flag":{"href":"/i/teamlogos/countries/500/arg.png"}})")
            << "Ana" << "A." << "ARG";
        QTest::newRow("no flag") << QByteArray(R"({"displayName":"Ana","shortName":"A."})") << "Ana" << "A." << "";
        QTest::newRow("empty flag address") << QByteArray(R"({"displayName":"Ana","flag":{"href":""}})") << "Ana"
                                            << "Ana" << "";
        // An address without a slash is taken whole as the file name.
        QTest::newRow("file name without a folder") << QByteArray(R"({"flag":{"href":"bra.png"}})") << "" << ""
                                                    << "BRA";
        QTest::newRow("every .png removed") << QByteArray(R"({"flag":{"href":"x/sui.png.png"}})") << "" << ""
                                            << "SUI";
        QTest::newRow("no shortName") << QByteArray(R"({"displayName":"Ana Maria"})") << "Ana Maria"
                                      << "Ana Maria" << "";
        QTest::newRow("non-ASCII names") << QByteArray(R"({"displayName":"Léolia Jeanjean","shortName":"L. Jeanjean"})")
                                         << "Léolia Jeanjean" << "L. Jeanjean" << "";
        // Without an athlete the match is still listed, with empty texts for the player.
        QTest::newRow("no athlete at all") << QByteArray() << "" << "" << "";
    }
    void players()
    {
        QFETCH(QByteArray, athlete);
        QFETCH(QString, name);
        QFETCH(QString, short_name);
        QFETCH(QString, country);
        json competition = base_competition();
        if (athlete.isEmpty())
            competition["competitors"][1].erase("athlete");
        else
            competition["competitors"][1]["athlete"] = json::parse(athlete.toStdString());
        const Player p = only_match(competition).away_player;
        QCOMPARE(p.name, name);
        QCOMPARE(p.short_name, short_name);
        QCOMPARE(p.country_code, country);
        // The competitor on this side has no curatedRank, so the seed has to be absent and not 0.
        QCOMPARE(p.seed, std::nullopt);
    }

    void round_court_and_times_data()
    {
        QTest::addColumn<QByteArray>("edits");
        QTest::addColumn<QString>("round");
        QTest::addColumn<QString>("court"); // "-" when absent
        QTest::addColumn<QString>("detail"); // "-" when absent
        QTest::newRow("as given") << QByteArray("[]") << "Round 1" << "Court 1" << "Final";
        // An empty court is treated like a missing one: the venue's full name takes its place.
        QTest::newRow("empty court: venue name") << QByteArray(R"([["/venue/court", ""]])") << "Round 1"
                                                 << "Paris, France" << "Final";
        QTest::newRow("no court: venue name") << QByteArray(R"([["/venue/court"]])") << "Round 1"
                                              << "Paris, France" << "Final";
        // A missing round gives an empty text, while a missing court or detail leaves the value
        // unset, shown as "-".
        QTest::newRow("neither") << QByteArray(R"([["/venue"], ["/round"], ["/status/type/detail"]])") << ""
                                 << "-" << "-";
        // With the court and the venue's name both empty the court is unset; an empty text is
        // never passed on as a court.
        QTest::newRow("both empty") << QByteArray(R"([["/venue/court", ""], ["/venue/fullName", ""]])")
                                    << "Round 1" << "-" << "Final";
    }
    void round_court_and_times()
    {
        QFETCH(QByteArray, edits);
        QFETCH(QString, round);
        QFETCH(QString, court);
        QFETCH(QString, detail);
        const Match m = only_match(edited(base_competition(), edits));
        QCOMPARE(m.round_name, round);
        QCOMPARE(m.court.value_or(QStringLiteral("-")), court);
        QCOMPARE(m.live_period.value_or(QStringLiteral("-")), detail);
        // The date is the scheduled time and startDate the start time. Their five minutes of
        // difference show if the two were mixed up. Both are kept as the text of the answer, not
        // shifted to UTC-03:00.
        QCOMPARE(m.scheduled_time_utc, std::optional<QString>(QStringLiteral("2025-06-01T10:00Z")));
        QCOMPARE(m.start_time_utc, std::optional<QString>(QStringLiteral("2025-06-01T10:05Z")));
    }

    void fewer_than_two_competitors_give_no_match()
    {
        // One competitor left, an empty list and no list at all: each competition is dropped
        // without an error.
        const json one = edited(base_competition(), R"([["/competitors/1"]])");
        const json none = edited(base_competition(), R"([["/competitors", []]])");
        const json missing = edited(base_competition(), R"([["/competitors"]])");
        QCOMPARE(run_one_event(json::array({one, none, missing})).size(), 0);
    }

    void sort_by_rank_then_time()
    {
        // id, status, scheduled time (empty: none)
        const std::vector<std::tuple<const char *, const char *, const char *>> rows = {
            {"1", "STATUS_FINAL", "2025-06-01T09:00Z"},     {"2", "STATUS_WALKOVER", "2025-06-01T08:00Z"},
            {"3", "STATUS_SCHEDULED", "2025-06-01T15:00Z"}, {"4", "STATUS_IN_PROGRESS", "2025-06-01T12:00Z"},
            {"5", "STATUS_SUSPENDED", "2025-06-01T11:00Z"}, {"6", "STATUS_RETIRED", "2025-06-01T08:30Z"},
            {"7", "STATUS_POSTPONED", "2025-06-01T07:00Z"}, {"8", "STATUS_SCHEDULED", ""},
            {"9", "STATUS_CANCELED", "2025-06-01T06:00Z"},  {"10", "STATUS_SCHEDULED", "2025-06-01T15:00Z"},
            {"11", "STATUS_IN_PROGRESS", "2025-06-01T11:00Z"},
        };
        // The ranks expected are live and suspended together, then scheduled, finished and retired
        // together, cancelled and postponed, and last the walkover. Within a rank the earlier time
        // comes first, and a match without a time before all others: 8 stands ahead of 3 and 10.
        // So 6, retired at 08:30, precedes 1, finished at 09:00.
        json competitions = json::array();
        for (const auto &[id, status, time] : rows) {
            json c = base_competition();
            // Each row needs its own id, or all but the first would be dropped as duplicates.
            c["id"] = id;
            c["status"]["type"]["name"] = status;
            // Removed so that row 8 has no time at all; otherwise startDate could stand in for the
            // missing date.
            c.erase("startDate");
            // Tests the first character: an empty text means no time.
            if (*time)
                c["date"] = time;
            else
                c.erase("date");
            competitions.push_back(c);
        }
        // Ties (5 and 11; 3 and 10) keep the order of the answer.
        QCOMPARE(ids_of(run_one_event(competitions)).join(QLatin1Char(' ')),
                 QStringLiteral("5 11 4 8 3 10 6 1 9 7 2"));
    }

    // --- broken answers --------------------------------------------------

    void broken_answers_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("count");
        // Tells a broken answer that is treated as a failed or empty tour from one that makes
        // get_matches() throw.
        QTest::addColumn<bool>("throws");
        const auto whole = [](const json &events) { return QByteArray::fromStdString(json{{"events", events}}.dump()); };
        const json good = base_competition();
        // Puts a damaged competition ahead of a good one in the same grouping. A count of 1 then
        // shows that the damaged one was dropped and that reading went on behind it. It has an id
        // of its own, as the good one could otherwise be lost as a duplicate, and the id is set
        // first so that the edits can still damage it.
        const auto with_broken = [&](const char *edits) {
            json broken = base_competition();
            broken["id"] = "broken";
            broken = edited(broken, edits);
            return whole(json::array({event_with(json::array({broken, good}))}));
        };

        // An unreadable ATP answer throws nothing here, because the WTA tour still answers with
        // its empty list; an outage takes both.
        QTest::newRow("not JSON") << QByteArray("{\"events\": [") << 0 << false;
        QTest::newRow("empty body") << QByteArray() << 0 << false;
        QTest::newRow("JSON array") << QByteArray("[{\"events\": []}]") << 0 << false;
        QTest::newRow("JSON text") << QByteArray("\"events\"") << 0 << false;
        QTest::newRow("empty object") << QByteArray("{}") << 0 << false;
        QTest::newRow("events null") << QByteArray(R"({"events": null})") << 0 << false;
        // Nulls count as missing. The grouping then has no slug, so it is skipped like one with an
        // unknown slug.
        QTest::newRow("null everywhere")
            << QByteArray(R"({"events":[{"id":null,"name":null,"uid":null,"date":null,"endDate":null,
                 "major":null,"groupings":[{"grouping":null,"competitions":null}]}]})")
            << 0 << false;
        // The first competition has no competitors and gives nothing. The second has two empty
        // ones, which is enough for a match with empty names.
        QTest::newRow("empty objects everywhere")
            << QByteArray(R"({"events":[{"groupings":[{"grouping":{"slug":"mens-singles"},
                 "competitions":[{},{"id":"9","competitors":[{},{}]}]}]}]})")
            << 1 << false;

        // A field outside one competition with an unusable type ends the fetch.
        QTest::newRow("events is a text") << QByteArray(R"({"events": "none"})") << 0 << true;
        QTest::newRow("event is a number") << QByteArray(R"({"events": [7]})") << 0 << true;
        // A list is the wrong type for the first five fields. The groupings are meant to be a
        // list, and there the number inside it is what cannot be read.
        for (const char *field : {"id", "name", "uid", "date", "endDate", "groupings"}) {
            json event = event_with(json::array({good}));
            event[field] = json::array({1});
            QTest::addRow("event %s is a list", field) << whole(json::array({event})) << 0 << true;
        }
        {
            json event = event_with(json::array({good}));
            event["groupings"][0]["grouping"]["slug"] = 5;
            QTest::newRow("grouping slug is a number") << whole(json::array({event})) << 0 << true;
            // The event is built anew before each change, so that each row has one fault only.
            event = event_with(json::array({good}));
            event["groupings"][0]["competitions"] = "many";
            QTest::newRow("competitions is a text") << whole(json::array({event})) << 0 << true;
            event = event_with(json::array({good}));
            event["groupings"] = json::array({"x"});
            QTest::newRow("grouping is a text") << whole(json::array({event})) << 0 << true;
        }
        {
            json event = event_with(json::array({good}));
            // The slug is looked at before the competitions. A grouping with an unknown slug is
            // skipped, and the text in place of its list does no harm.
            event["groupings"][0]["grouping"]["slug"] = "juniors";
            event["groupings"][0]["competitions"] = "ignored with its grouping";
            QTest::newRow("skipped grouping is not read") << whole(json::array({event})) << 0 << false;
        }

        // Anything wrong inside one competition drops it alone.
        QTest::newRow("games as text") << with_broken(R"([["/competitors/0/linescores/0/value", "6"]])") << 1
                                       << false;
        QTest::newRow("games null") << with_broken(R"([["/competitors/1/linescores/1/value", null]])") << 1 << false;
        QTest::newRow("games a list") << with_broken(R"([["/competitors/0/linescores/0/value", [6]]])") << 1
                                      << false;
        // true is not taken as 1; a number of games has to be a number.
        QTest::newRow("games true") << with_broken(R"([["/competitors/0/linescores/0/value", true]])") << 1 << false;
        // Numbers outside the range of an int drop the competition. They are not clipped or
        // converted, which in C++ would be undefined for a floating-point value this large.
        QTest::newRow("games huge float") << with_broken(R"([["/competitors/0/linescores/0/value", 1e300]])") << 1
                                          << false;
        QTest::newRow("games huge integer")
            << with_broken(R"([["/competitors/0/linescores/0/value", 99999999999999]])") << 1 << false;
        // -3e10 lies below the smallest 32-bit int, about -2.1e9, so the lower end of the range is
        // checked as well.
        QTest::newRow("games below int") << with_broken(R"([["/competitors/0/linescores/0/value", -3e10]])") << 1
                                         << false;
        QTest::newRow("line score entry a number") << with_broken(R"([["/competitors/0/linescores/0", 6]])") << 1
                                                   << false;
        // The object is empty, yet it is not read as a list without entries: the type alone drops
        // the competition.
        QTest::newRow("linescores an object") << with_broken(R"([["/competitors/0/linescores", {}]])") << 1
                                              << false;
        QTest::newRow("seed as text") << with_broken(R"([["/competitors/0/curatedRank/current", "3"]])") << 1
                                      << false;
        QTest::newRow("seed huge") << with_broken(R"([["/competitors/0/curatedRank/current", 1e20]])") << 1
                                   << false;
        QTest::newRow("competitors an object") << with_broken(R"([["/competitors", {"a":1,"b":2}]])") << 1
                                               << false;
        QTest::newRow("competitor a text") << with_broken(R"([["/competitors/1", "away"]])") << 1 << false;
        QTest::newRow("athlete a text") << with_broken(R"([["/competitors/0/athlete", "Ana"]])") << 1 << false;
        QTest::newRow("displayName a number") << with_broken(R"([["/competitors/0/athlete/displayName", 5]])") << 1
                                              << false;
        QTest::newRow("flag href a list") << with_broken(R"([["/competitors/0/athlete/flag/href", []]])") << 1
                                          << false;
        // The type is set to "team" as well, since the roster is what holds the players of a team.
        QTest::newRow("roster athletes a text")
            << with_broken(R"([["/competitors/0/type", "team"], ["/competitors/0/roster", {"athletes": "x"}]])") << 1
            << false;
        QTest::newRow("status a text") << with_broken(R"([["/status", "final"]])") << 1 << false;
        QTest::newRow("status name a number") << with_broken(R"([["/status/type/name", 3]])") << 1 << false;
        QTest::newRow("venue a list") << with_broken(R"([["/venue", []]])") << 1 << false;
        QTest::newRow("round name a number") << with_broken(R"([["/round/displayName", 1]])") << 1 << false;
        QTest::newRow("possession a text") << with_broken(R"([["/competitors/0/possession", "yes"]])") << 1
                                           << false;
        // A 1 does not stand for true here; a flag has to be a boolean or be missing.
        QTest::newRow("winner a number") << with_broken(R"([["/competitors/0/winner", 1]])") << 1 << false;
        QTest::newRow("homeAway a number") << with_broken(R"([["/competitors/0/homeAway", 0]])") << 1 << false;
        QTest::newRow("id an object") << with_broken(R"([["/id", {"v": 1}]])") << 1 << false;
        QTest::newRow("date a number") << with_broken(R"([["/date", 20250601]])") << 1 << false;
        QTest::newRow("detail a number") << with_broken(R"([["/status/type/detail", 2]])") << 1 << false;
        // A number, a null and a list in place of competitions are passed over one by one, and the
        // good one behind them is still read.
        QTest::newRow("competition a number")
            << whole(json::array({event_with(json::array({7, nullptr, json::array(), good}))})) << 1 << false;

        // Nulls where a value may be missing take its default.
        {
            // For a value that may be missing, null is the same as missing and does not drop the
            // competition, unlike the wrong types above.
            json nulls = edited(base_competition(), R"([["/venue/court", null], ["/round", null],
                ["/competitors/0/curatedRank", null], ["/competitors/1/athlete/shortName", null],
                ["/competitors/0/possession", null], ["/startDate", null]])");
            QTest::newRow("nulls for optional values")
                << whole(json::array({event_with(json::array({nulls}))})) << 1 << false;
        }
        // 1e400 is beyond the largest double, about 1.8e308. The answer gives no match and no
        // exception.
        QTest::newRow("number beyond a double") << QByteArray(R"({"events":[{"id":1e400}]})") << 0 << false;
    }
    void broken_answers()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, count);
        QFETCH(bool, throws);
        Answer atp;
        atp.body = body.toStdString();
        // The WTA tour keeps a working, empty answer, so a throw comes from the content of the ATP
        // answer and not from an outage.
        set_answers(atp, Answer{});
        ESPNClient client;
        client.set_today_provider([] { return DAY; });
        bool thrown = false;
        MatchList matches;
        try {
            matches = client.get_matches(DAY);
        } catch (const std::exception &e) {
            thrown = true;
            QVERIFY(std::string(e.what()).size() > 0);
        }
        // Compared after the try block, so a fetch that should have thrown and did not is noticed
        // too.
        QCOMPARE(thrown, throws);
        QCOMPARE(matches.size(), count);
    }

    // --- the developer tool -------------------------------------------------

    void fetch_tool_prints_one_line_per_match()
    {
        if (!has_full())
            QSKIP("the captured Grand Slam answer is not available");
        Answer atp;
        atp.body = m_full;
        set_answers(atp, Answer{});
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The tool is a process of its own and finds the local server through this variable.
        env.insert(QStringLiteral("CORVANE_ESPN_API_BASE"), m_server.base_url());
        tool.setProcessEnvironment(env);
        // CORVANE_FETCH_BIN comes from the build and names the tool. Passing --today keeps the
        // test independent of the clock: the event ended on 2025-06-09, and on a later "today" its
        // matches would be skipped.
        tool.start(QStringLiteral(CORVANE_FETCH_BIN),
                   {QStringLiteral("--date"), QStringLiteral("2025-05-26"), QStringLiteral("--today"),
                    QStringLiteral("2025-05-26")});
        // This thread may block here, as the server answers on threads of its own.
        QVERIFY(tool.waitForFinished(20000));
        QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tool.exitCode(), 0);
        // Each match is one line of JSON, so splitting at the line breaks gives one document per
        // match.
        const QList<QByteArray> lines = tool.readAllStandardOutput().split('\n');
        QCOMPARE(lines.size(), 50); // 49 lines and the empty text after the last break
        QVERIFY(lines.last().isEmpty());

        // ordered_json keeps the members as the tool wrote them. The plain json type sorts them by
        // name, which would make the checks of the first and last key below meaningless.
        const auto first = nlohmann::ordered_json::parse(lines.first().toStdString());
        QCOMPARE(first["id"].get<qint64>(), 156643);
        QCOMPARE(QString::fromStdString(first["category"].get<std::string>()), QStringLiteral("MS"));
        QCOMPARE(QString::fromStdString(first["status"].get<std::string>()), QStringLiteral("finished"));
        QCOMPARE(QString::fromStdString(first["round_name"].get<std::string>()), QStringLiteral("Round 1"));
        QCOMPARE(QString::fromStdString(first["court"].get<std::string>()), QStringLiteral("Court 4"));
        QCOMPARE(QString::fromStdString(first["tournament"]["name"].get<std::string>()), QStringLiteral("Roland Garros"));
        QCOMPARE(QString::fromStdString(first["tournament"]["end_date"].get<std::string>()), QStringLiteral("2025-06-09"));
        QCOMPARE(QString::fromStdString(first["home_player"]["name"].get<std::string>()), QStringLiteral("Miomir Kecmanovic"));
        QCOMPARE(QString::fromStdString(first["home_player"]["country_code"].get<std::string>()), QStringLiteral("SER"));
        QCOMPARE(QString::fromStdString(first["away_player"]["short_name"].get<std::string>()), QStringLiteral("S. Baez"));
        // A value that is not set is printed as null and not left out, so each line has the same
        // members.
        QVERIFY(first["home_player"]["seed"].is_null());
        QVERIFY(first["home_partner"].is_null());
        QCOMPARE(first["sets"].size(), 5u);
        // Comparing the dumped text also fixes the order of the members within a set.
        QCOMPARE(first["sets"][0].dump(), std::string(R"({"home":6,"away":7,"home_tiebreak":null,"away_tiebreak":null})"));
        QCOMPARE(QString::fromStdString(first["winner_code"].get<std::string>()), QStringLiteral("home"));
        QVERIFY(first["current_set_home"].is_null());
        QCOMPARE(first["is_tiebreak"].get<bool>(), false);
        std::vector<std::string> keys;
        for (const auto &item : first.items())
            keys.push_back(item.key());
        // Fixes the number of members and the two ends of the line, so that adding, dropping or
        // moving one there is noticed.
        QCOMPARE(keys.size(), 22u);
        QCOMPARE(keys.front(), std::string("id"));
        QCOMPARE(keys.back(), std::string("retired_code"));
    }

    void fetch_tool_rejects_bad_arguments_data()
    {
        // Each row has a single fault. The rows about --today and the unknown option pass a good
        // --date, so the refusal can only come from the other argument.
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("none") << QStringList();
        QTest::newRow("date not ISO") << QStringList{QStringLiteral("--date"), QStringLiteral("01/06/2025")};
        // The text has the right form, but February has no 30th: the date must be checked against
        // the calendar too.
        QTest::newRow("impossible date") << QStringList{QStringLiteral("--date"), QStringLiteral("2025-02-30")};
        QTest::newRow("date without value") << QStringList{QStringLiteral("--date")};
        QTest::newRow("bad today") << QStringList{QStringLiteral("--date"), QStringLiteral("2025-06-01"),
                                                  QStringLiteral("--today"), QStringLiteral("tomorrow")};
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--date"), QStringLiteral("2025-06-01"),
                                                       QStringLiteral("--verbose")};
    }
    void fetch_tool_rejects_bad_arguments()
    {
        QFETCH(QStringList, arguments);
        QProcess tool;
        tool.start(QStringLiteral(CORVANE_FETCH_BIN), arguments);
        QVERIFY(tool.waitForFinished(20000));
        // A refusal prints nothing to standard output, so a reader of the JSON lines never gets
        // part of a result.
        QVERIFY(tool.exitCode() != 0);
        QVERIFY(tool.readAllStandardOutput().isEmpty());
        const QByteArray error = tool.readAllStandardError();
        QVERIFY(!error.isEmpty());
        // One line break, and at the very end: together with the next check this means exactly one
        // line of error text.
        QCOMPARE(error.count('\n'), 1);
        QVERIFY(error.endsWith('\n'));
    }

private:
    // Replaces both answers under one lock, so a handler never sees a mix of old and new. The
    // noted dates are cleared, which makes an empty seen_date() mean that the tour has not been
    // asked since. The other noted values stay until the next request.
    void set_answers(const Answer &atp, const Answer &wta)
    {
        std::lock_guard lock(m_mutex);
        m_answers["atp"] = atp;
        m_answers["wta"] = wta;
        m_seen_dates.clear();
    }

    // Returns a copy taken under the lock, as a handler may write at any time. For a tour that has
    // not been asked it is empty.
    std::string seen_date(const std::string &tour)
    {
        std::lock_guard lock(m_mutex);
        return m_seen_dates[tour];
    }

    // A test without the capture skips itself (a skip here would only
    // leave this function).
    bool has_full() const { return !m_full.empty(); }

    // Serves the full answer on the ATP path and fetches a day with "today"
    // set to it.
    MatchList fetch_full(const QDate &date)
    {
        // Without the capture there is nothing to serve, and an empty list is returned before the
        // server's answers are changed.
        if (m_full.empty())
            return {};
        // Only the ATP tour gets the capture; the WTA tour answers with an empty list, so all
        // matches come from the one answer.
        Answer atp;
        atp.body = m_full;
        set_answers(atp, Answer{});
        return fetch(date);
    }

    MatchList fetch(const QDate &date)
    {
        ESPNClient client;
        // "Today" is the day asked for, so an event running on that day never counts as ended,
        // however long ago it was.
        client.set_today_provider([date] { return date; });
        return client.get_matches(date);
    }

    QList<Tournament> client_tournaments(const QDate &date)
    {
        // A client of its own, so the tournaments come from a new fetch and not from one made
        // earlier in the test.
        ESPNClient client;
        client.set_today_provider([date] { return date; });
        return client.get_tournaments(date);
    }

    // For several competitions in one event of one tour. The list has to be a JSON array already.
    static MatchList run_one_event(const json &competitions)
    {
        return run({json::array({event_with(competitions)})});
    }

    LocalServer m_server;
    std::string m_full;
    // Two small answers of our own for 2026-07-06, one per tour.
    std::string m_both_atp;
    std::string m_both_wta;
    // Guards m_answers and the m_seen_ fields, which the test's thread and the server's handlers
    // share.
    std::mutex m_mutex;
    // Keyed by "atp" and "wta", the names that initTestCase() derives from the paths.
    std::map<std::string, Answer> m_answers;
    std::map<std::string, std::string> m_seen_dates;
    // Like the two headers below, this holds the value of the last request on either path.
    int m_seen_query_count = 0;
    std::string m_seen_user_agent;
    std::string m_seen_accept;
    // Atomic because the handlers poll it without the mutex. It keeps its value between tests, so
    // each one that stalls an answer clears it first and sets it again when done.
    std::atomic_bool m_stop_stalling{false};
};

// Makes a main() that runs the tests with a QCoreApplication, so no display is needed. The include
// below brings in the moc output, which a Q_OBJECT class defined in a .cpp file requires.
QTEST_GUILESS_MAIN(TestEspn)
#include "test_espn.moc"
