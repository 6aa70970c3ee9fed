// corvane-demo-server: plays a scripted tennis day on 127.0.0.1 in the shapes
// of the scoreboard service, the live scoring service and the flag image
// server, so the app can be run and tested without the outside services.
//
//   corvane-demo-server [--port N] [--scenario FILE] [--step-ms N | --lockstep]
//                       [--today YYYY-MM-DD] [--start-step N]
//
// --port 0 picks a free port. The first line printed is
// "listening on http://127.0.0.1:<port>". With --step-ms the day advances one
// step every N milliseconds; with --lockstep it advances one step on every
// scoreboard request of the ATP tour for today after the first, so a client
// that asks for both tours and the live scores once per refresh sees every step.

#include "demo/simulation.h"

#include "demo/stop_request.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <QBuffer>
#include <QColor>
#include <QDate>
#include <QImage>
#include <QPainter>

#include <atomic>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <mutex>
#include <thread>

using nlohmann::ordered_json;
using namespace demo;

namespace {

// Command-line settings, filled by parse_args and copied into DemoDay. When lockstep is set,
// step_ms has no effect, whichever flag came first, because current_step tests lockstep before it
// looks at the clock. start_step is the starting point in both modes. today is empty until
// parse_args puts the local date there or accepts the given one.
struct Options {
    int port = 8765;
    std::string scenario = CORVANE_DEMO_SCENARIO;
    int step_ms = 2000;
    bool lockstep = false;
    std::string today; // YYYY-MM-DD
    int start_step = 0;
};

// Set by the waiter's callback or after the listen loop ends, and polled by sleep_interruptibly on
// a request thread, so it has to be atomic.
std::atomic_bool g_stopping{false};

// Days since 1970-01-01 for a civil date, and back (Howard Hinnant's algorithms).
long days_from_civil(int y, unsigned m, unsigned d)
{
    // The year is counted from March, which puts the leap day at its end; January and February
    // therefore belong to the year before. For 1970-01-01 this gives y = 1969, era 4, yoe 369, doy
    // 306 and doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted by 399 first to round down.
    // That keeps yoe within 0 to 399 and makes the cast to unsigned valid.
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long>(doe) - 719468;
}

std::string civil_from_days(long z)
{
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing by 365. For day 0, doe is 135080 and yoe is (135080
    // - 92 + 3 - 0) / 365 = 369.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long y = static_cast<long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    char buf[40];
    // Months 1 and 2 belong to the March-based year before, so the civil year is one higher. Day 0
    // arrives here with y = 1969, m = 1 and d = 1 and prints 1970-01-01.
    std::snprintf(buf, sizeof buf, "%04ld-%02u-%02u", y + (m <= 2), m, d);
    return buf;
}

// Turns YYYY-MM-DD into a day number. On failure it returns false and leaves *days untouched,
// which the startDate handler relies on: its asked value stays at -1 when the text does not parse.
bool parse_iso(const std::string &text, long *days)
{
    int y = 0;
    unsigned m = 0;
    unsigned d = 0;
    if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2u-%2u", &y, &m, &d) != 3 || m < 1 || m > 12 || d < 1
        || d > 31)
        return false;
    *days = days_from_civil(y, m, d);
    return true;
}

std::string local_today()
{
    return QDate::currentDate().toString(Qt::ISODate).toStdString();
}

// Holds the scenario and the position in the day. Request handlers first obtain a step, which
// takes the mutex, and then pass that number to scoreboard() or live_games(). Those two take no
// lock and work from the number given, so one reply describes a single moment even if another
// request moves the day on meanwhile.
class DemoDay
{
public:
    DemoDay(Scenario scenario, const Options &options)
        : m_sc(std::move(scenario))
        , m_options(options)
        , m_started(std::chrono::steady_clock::now())
        , m_step(options.start_step)
    {
        // The result needs no check, since parse_args has already refused a date that does not
        // parse. m_today does not change afterwards.
        parse_iso(options.today, &m_today);
    }

    int step()
    {
        std::lock_guard lock(m_mutex);
        return current_step();
    }

    // Called on a scoreboard request; in lock-step mode an ATP request for
    // today moves the day on by one step.
    int step_for_scoreboard(const std::string &tour, long day)
    {
        std::lock_guard lock(m_mutex);
        // The first ATP request for today is answered with the starting step, because
        // m_served_first is still false here and is set below. With start step 0, the first three
        // such requests see steps 0, 1 and 2. Requests for the WTA or for another day read the
        // step without moving it, and at the last step the day stays put.
        if (m_options.lockstep && tour == "atp" && day == m_today && m_served_first && !m_held) {
            if (m_step < m_sc.last_step())
                ++m_step;
        }
        // Counted in both modes and also while held, so the number in state() can be larger than
        // the number of steps taken.
        if (tour == "atp" && day == m_today) {
            m_served_first = true;
            ++m_atp_requests;
        }
        return current_step();
    }

    // While held, lock-step requests do not move the day on (a test restarts
    // the client in between without losing a step).
    void set_held(bool held)
    {
        std::lock_guard lock(m_mutex);
        m_held = held;
    }

    // A snapshot for /demo/state and /demo/hold. Step, hold flag and request count are read under
    // one lock, so they belong together. Reading it does not move a lock-step day on.
    ordered_json state()
    {
        std::lock_guard lock(m_mutex);
        const int step = current_step();
        const int last = m_sc.last_step();
        return {{"step", step}, {"last_step", last}, {"done", step >= last}, {"held", m_held},
                {"atp_requests", m_atp_requests}};
    }

    const Scenario &scenario() const { return m_sc; }
    long today() const { return m_today; }

    // Builds the reply for one tour and day. Matches are grouped by event and then by draw, in the
    // fixed order of the slugs below; a match whose draw is not among those slugs does not appear.
    // A match marked "both", such as one in a mixed draw, is given to either tour.
    ordered_json scoreboard(const std::string &tour, long day, int step) const
    {
        ordered_json events = ordered_json::array();
        for (const DemoEvent &ev : m_sc.events) {
            bool listed = false;
            ordered_json groupings = ordered_json::array();
            for (const char *slug : {"mens-singles", "womens-singles", "mens-doubles", "womens-doubles", "mixed-doubles"}) {
                ordered_json comps = ordered_json::array();
                for (const DemoMatch &m : m_sc.matches) {
                    if (m.event != ev.key || m.draw != slug)
                        continue;
                    if (m.tour != "both" && m.tour != tour)
                        continue;
                    // Set before the day is compared: an event with a match for this tour is
                    // listed even when none of its matches falls on the asked day, and its
                    // groupings are then empty. An event without a match for this tour is left
                    // out.
                    listed = true;
                    if (m_today + m.day_offset != day)
                        continue;
                    comps.push_back(competition(m, step));
                }
                if (!comps.empty())
                    groupings.push_back({{"grouping", {{"slug", slug}}}, {"competitions", comps}});
            }
            if (!listed)
                continue;
            events.push_back({
                {"id", ev.id},
                {"uid", ev.uid},
                {"date", civil_from_days(m_today + ev.start_offset) + "T04:00Z"},
                {"endDate", civil_from_days(m_today + ev.end_offset) + "T03:59Z"},
                {"major", ev.major},
                {"name", ev.name},
                {"groupings", groupings},
            });
        }
        return {{"events", events}};
    }

    ordered_json live_games(int step) const
    {
        ordered_json games = ordered_json::array();
        int n = 0;
        for (const DemoMatch &m : m_sc.matches) {
            // Counts every match, including those skipped below, so the ids depend on the position
            // in the scenario and not on the day. The first match gets game id 4800001 and
            // competitor ids 700002 and 700003.
            ++n;
            if (m.day_offset != 0)
                continue;
            const MatchState st = m.state_at(step);
            // Scheduled, suspended and postponed matches stay in group 2. Group 3 is what turns on
            // the game stage, the open set's score and the serve mark below.
            int group = 2;
            if (st.phase == Phase::Live)
                group = 3;
            else if (st.phase == Phase::Finished || st.phase == Phase::Retired || st.phase == Phase::Walkover)
                group = 4;
            std::string home_name = m.home.live_name;
            std::string away_name = m.away.live_name;
            if (m.home_partner)
                home_name += "/" + m.home_partner->live_name;
            if (m.away_partner)
                away_name += "/" + m.away_partner->live_name;
            // A reversed match lists its players the other way round than the scoreboard does.
            // Names, server and scores must all swap together. With the scenario's home player
            // leading 6-4, the reversed game names that player as awayCompetitor, with
            // homeCompetitorScore 4 and awayCompetitorScore 6.
            const bool rev = m.live_reversed;
            const PointState &s = st.score;
            auto side = [&](bool home_side) {
                ordered_json c = {{"id", 700000 + n * 2 + (home_side ? 0 : 1)},
                                  {"name", home_side != rev ? home_name : away_name}};
                // Server is translated to the sides of this reply before the comparison, so the
                // mark stays with the same player as the name above.
                const std::string server_side = rev ? (s.server == "home" ? "away" : "home") : s.server;
                if (group == 3 && server_side == (home_side ? "home" : "away"))
                    c["inPossession"] = true;
                return c;
            };
            auto hs = [&](int h, int a) { return static_cast<double>(rev ? a : h); };
            auto as = [&](int h, int a) { return static_cast<double>(rev ? h : a); };
            ordered_json stages = ordered_json::array();
            if (group == 3) {
                stages.push_back({{"id", 34},
                                  {"name", "Game"},
                                  {"shortName", "Game"},
                                  {"homeCompetitorScore", hs(s.game_home, s.game_away)},
                                  {"awayCompetitorScore", as(s.game_home, s.game_away)},
                                  {"isLive", true}});
            }
            // At least three set stages are sent, and more if the scenario plays more: a match
            // with five sets gets S1 to S5, with ids 27 to 31. Sets that have not begun carry -1
            // for both sides.
            const int planned_sets = std::max<int>(3, static_cast<int>(m.sets.size()));
            for (int i = 0; i < planned_sets; ++i) {
                ordered_json stage = {{"id", 27 + i},
                                      {"name", "Set " + std::to_string(i + 1)},
                                      {"shortName", "S" + std::to_string(i + 1)}};
                if (i < static_cast<int>(s.finished.size()) && st.played) {
                    const DemoSet &d = s.finished[static_cast<size_t>(i)];
                    stage["homeCompetitorScore"] = hs(d.home, d.away);
                    stage["awayCompetitorScore"] = as(d.home, d.away);
                    // The home value stands for the pair: a set that has home_tiebreak must have
                    // away_tiebreak as well, because both are dereferenced here.
                    if (d.home_tiebreak) {
                        stage["homeCompetitorExtraScore"] = hs(*d.home_tiebreak, *d.away_tiebreak);
                        stage["awayCompetitorExtraScore"] = as(*d.home_tiebreak, *d.away_tiebreak);
                    }
                    stage["isEnded"] = true;
                } else if (i == static_cast<int>(s.finished.size()) && group == 3) {
                    stage["homeCompetitorScore"] = hs(s.set_home, s.set_away);
                    stage["awayCompetitorScore"] = as(s.set_home, s.set_away);
                    stage["isLive"] = true;
                } else {
                    stage["homeCompetitorScore"] = -1.0;
                    stage["awayCompetitorScore"] = -1.0;
                }
                stages.push_back(stage);
            }
            games.push_back({{"id", 4800000 + n},
                             {"sportId", 3},
                             {"statusGroup", group},
                             {"homeCompetitor", side(true)},
                             {"awayCompetitor", side(false)},
                             {"stages", stages}});
        }
        return {{"games", games}};
    }

private:
    // The caller must hold m_mutex. It does not lock by itself because its callers already do, and
    // std::mutex cannot be locked twice by one thread.
    int current_step() const
    {
        if (m_options.lockstep)
            return m_step;
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now()
                                                                              - m_started)
                            .count();
        // In timed mode the step is derived from the elapsed time on each call, so no timer is
        // needed. With start step 3, a step of 2000 ms and 5000 ms elapsed, it is 3 + 2 = 5. The
        // result is capped at the scenario's last step.
        const int s = m_options.start_step + static_cast<int>(ms / std::max(1, m_options.step_ms));
        return std::min(s, m_sc.last_step());
    }

    // A player without a country code gets no flag key at all. The address starts with flags_base,
    // which main points at this server, so flag requests come back to the flag handler below.
    static ordered_json athlete(const DemoPlayer &p, const std::string &flags_base)
    {
        ordered_json a = {{"displayName", p.name}, {"shortName", p.short_name}, {"fullName", p.name}};
        if (!p.cc.empty())
            a["flag"] = {{"href", flags_base + "/i/teamlogos/countries/500/" + p.cc + ".png"}, {"alt", p.cc}};
        return a;
    }

    // Renders one match in the scoreboard's shape at the given step. The phase selects the status
    // texts, and the competitor lambda then builds both sides from the same MatchState, so their
    // set scores and winner marks agree.
    ordered_json competition(const DemoMatch &m, int step) const
    {
        const MatchState st = m.state_at(step);
        std::string name = "STATUS_SCHEDULED";
        std::string state = "pre";
        std::string detail = m.time + " UTC";
        const int sets_done = static_cast<int>(st.score.finished.size());
        switch (st.phase) {
        case Phase::Scheduled:
            break;
        case Phase::Live:
            name = "STATUS_IN_PROGRESS";
            state = "in";
            // Names the set being played, one past those finished: with one finished set,
            // sets_done is 1 and the text is "2nd Set".
            detail = std::to_string(sets_done + 1) + (sets_done == 0 ? "st" : sets_done == 1 ? "nd" : sets_done == 2 ? "rd" : "th")
                     + " Set";
            break;
        case Phase::Suspended:
            name = "STATUS_SUSPENDED";
            state = "in";
            detail = "Suspended";
            break;
        case Phase::Finished:
            name = "STATUS_FINAL";
            state = "post";
            detail = "Final";
            break;
        case Phase::Retired:
            name = "STATUS_RETIRED";
            state = "post";
            detail = "Retired";
            break;
        case Phase::Walkover:
            name = "STATUS_WALKOVER";
            state = "post";
            detail = "Walkover";
            break;
        case Phase::Postponed:
            name = "STATUS_POSTPONED";
            state = "post";
            detail = "Postponed";
            break;
        }
        const bool in_play = st.phase == Phase::Live;
        // One partner on either side is enough to make the whole match a team match. Both
        // competitors then carry a roster instead of an athlete, even a side that has no partner
        // itself.
        const bool doubles = m.home_partner || m.away_partner;
        auto competitor = [&](bool home) {
            const DemoPlayer &p = home ? m.home : m.away;
            const std::optional<DemoPlayer> &partner = home ? m.home_partner : m.away_partner;
            const std::string side = home ? "home" : "away";
            ordered_json c = {{"id", m.id + (home ? "1" : "2")},
                              {"type", doubles ? "team" : "athlete"},
                              {"order", home ? 1 : 2},
                              {"homeAway", side},
                              {"winner", st.winner == side}};
            // The possession key is present on both sides during live play and absent in other
            // phases, so a suspended match shows no server.
            if (in_play)
                c["possession"] = st.score.server == side;
            if (p.seed)
                c["curatedRank"] = {{"current", *p.seed}};
            ordered_json lines = ordered_json::array();
            if (st.played) {
                for (const DemoSet &d : st.score.finished) {
                    const int mine = home ? d.home : d.away;
                    const int theirs = home ? d.away : d.home;
                    ordered_json e = {{"value", static_cast<double>(mine)}, {"winner", mine > theirs}};
                    if (d.home_tiebreak)
                        e["tiebreak"] = home ? *d.home_tiebreak : *d.away_tiebreak;
                    lines.push_back(e);
                }
                // Decides whether the unfinished set gets a line, which has a value but no winner
                // key. A retirement at 6-4, 0-0 shows just the finished set, while one at 0-0 in
                // the first set still shows a 0, so the match is not left without a line.
                const bool open_set = st.phase == Phase::Live || st.phase == Phase::Suspended
                                      || (st.phase == Phase::Retired
                                          && (st.score.set_home > 0 || st.score.set_away > 0 || st.score.finished.empty()));
                if (open_set)
                    lines.push_back({{"value", static_cast<double>(home ? st.score.set_home : st.score.set_away)}});
            }
            c["linescores"] = lines;
            if (doubles) {
                ordered_json roster = ordered_json::array();
                roster.push_back(athlete(p, m_flags_base));
                if (partner)
                    roster.push_back(athlete(*partner, m_flags_base));
                c["roster"] = {{"athletes", roster}};
            } else {
                c["athlete"] = athlete(p, m_flags_base);
            }
            return c;
        };
        const std::string day = civil_from_days(m_today + m.day_offset);
        return {
            {"id", m.id},
            {"date", day + "T" + m.time + "Z"},
            {"startDate", day + "T" + m.time + "Z"},
            {"status", {{"period", sets_done + 1}, {"type", {{"name", name}, {"state", state}, {"detail", detail}, {"shortDetail", detail}}}}},
            {"venue", {{"fullName", "Demo City"}, {"court", m.court}}},
            {"round", {{"displayName", m.round}}},
            {"competitors", ordered_json::array({competitor(true), competitor(false)})},
        };
    }

public:
    // Public because main replaces it once the port is known. That must happen before the server
    // listens, since the handlers read it without a lock.
    std::string m_flags_base = "https://a.espncdn.com";

private:
    Scenario m_sc;
    Options m_options;
    long m_today = 0;
    std::chrono::steady_clock::time_point m_started;
    // Guards m_step, m_served_first, m_held and m_atp_requests, which handlers on several server
    // threads use. The scenario, the options and m_today are fixed after construction and are read
    // without it.
    mutable std::mutex m_mutex;
    int m_step = 0;
    bool m_served_first = false;
    bool m_held = false;
    int m_atp_requests = 0;
};

// Draws a stand-alone PNG of three colour bands picked from an FNV-1a hash of the code, so one
// code gives the same picture on each request and no image files are needed.
std::string flag_png(const std::string &code)
{
    unsigned h = 2166136261u;
    for (char c : code)
        h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    QImage image(30, 20, QImage::Format_RGB32);
    QPainter p(&image);
    for (int i = 0; i < 3; ++i) {
        const unsigned v = h >> (i * 8);
        // Three bands of 7 rows make 21, one more than the image has; the last band is clipped to
        // 6 rows.
        p.fillRect(0, i * 7, 30, 7, QColor::fromHsv(static_cast<int>(v % 360), 160 + static_cast<int>(v % 90), 220));
    }
    // The painter must be finished with the image before it is saved.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// Waits in slices of 10 ms and looks at g_stopping between them. A plain sleep for the whole stall
// would keep its server thread busy, and the shutdown waits for that thread.
void sleep_interruptibly(int ms)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!g_stopping && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// Ends the process with status 2. Being noreturn, it lets the number lambda in parse_args finish
// in its catch block without returning a value.
[[noreturn]] void usage(const std::string &why)
{
    std::cerr << "corvane-demo-server: " << why
              << " (usage: corvane-demo-server [--port N] [--scenario FILE] [--step-ms N | --lockstep] "
                 "[--today YYYY-MM-DD] [--start-step N])\n";
    std::exit(2);
}

Options parse_args(int argc, char **argv)
{
    Options o;
    // Reads the value after the option at i and moves i onto it, so the loop's own ++i goes past
    // both.
    auto number = [&](int &i) {
        if (i + 1 >= argc)
            usage(std::string(argv[i]) + " needs a value");
        try {
            size_t used = 0;
            const int v = std::stoi(argv[i + 1], &used);
            // std::stoi stops at the first character that is not a digit: "12x" yields 12 with
            // used = 2, while the text has length 3. The throw sends this case and negative
            // numbers to the same message as text that stoi refuses or that overflows.
            if (used != std::strlen(argv[i + 1]) || v < 0)
                throw std::invalid_argument("x");
            ++i;
            return v;
        } catch (const std::exception &) {
            usage(std::string("bad number for ") + argv[i]);
        }
    };
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--port")
            o.port = number(i);
        else if (a == "--step-ms")
            o.step_ms = std::max(1, number(i));
        else if (a == "--start-step")
            o.start_step = number(i);
        else if (a == "--lockstep")
            o.lockstep = true;
        else if (a == "--scenario" && i + 1 < argc)
            o.scenario = argv[++i];
        else if (a == "--today" && i + 1 < argc)
            o.today = argv[++i];
        else
            usage("unknown argument " + a);
    }
    // Only the validity of the date matters here; the number is dropped, and DemoDay parses the
    // text again.
    long days = 0;
    if (o.today.empty())
        o.today = local_today();
    else if (!parse_iso(o.today, &days))
        usage("--today takes YYYY-MM-DD");
    return o;
}

// Reads the scoreboard's YYYYMMDD form by inserting the dashes: "20250703" becomes "2025-07-03".
// Malformed text gives -1, and the handler answers any negative day with status 400, which covers
// dates before 1970 too.
long day_of_query(const std::string &dates)
{
    if (dates.size() != 8)
        return -1;
    long days = 0;
    if (!parse_iso(dates.substr(0, 4) + "-" + dates.substr(4, 2) + "-" + dates.substr(6, 2), &days))
        return -1;
    return days;
}

} // namespace

int main(int argc, char **argv)
{
    const Options options = parse_args(argc, argv);
    Scenario scenario;
    // An unreadable file, broken JSON and an error thrown by load_scenario all end here with
    // status 2, before a port is taken.
    try {
        std::ifstream in(options.scenario);
        if (!in)
            throw std::runtime_error("cannot read " + options.scenario);
        scenario = load_scenario(nlohmann::json::parse(in));
    } catch (const std::exception &e) {
        std::cerr << "corvane-demo-server: scenario: " << e.what() << "\n";
        return 2;
    }

    stop_request::prepare();

    DemoDay day(std::move(scenario), options);
    httplib::Server server;
    // In seconds. An idle kept-alive connection occupies a server thread, so a short limit frees
    // it soon and keeps shutdown quick.
    server.set_keep_alive_timeout(1);

    const std::string tours = R"(/apis/site/v2/sports/tennis/(atp|wta)/scoreboard)";
    server.Get(tours, [&day](const httplib::Request &req, httplib::Response &res) {
        const std::string tour = req.matches[1];
        const long query_day = day_of_query(req.get_param_value("dates"));
        if (query_day < 0) {
            res.status = 400;
            res.set_content(R"({"error":"dates"})", "application/json");
            return;
        }
        // Runs before the faults are looked up, so a request that is then answered with an error
        // still moves a lock-step day on. Otherwise the day would stay on the fault's step for
        // good.
        const int step = day.step_for_scoreboard(tour, query_day);
        const Scenario &sc = day.scenario();
        if (sc.fault_at(step, tour + "_500")) {
            res.status = 500;
            res.set_content("Internal Server Error", "text/plain");
            return;
        }
        // Only the WTA reply is delayed, and it still describes the step taken before the wait.
        // The stall can combine with the not_json fault below.
        if (const Fault *stall = sc.fault_at(step, "stall"); stall && tour == "wta")
            sleep_interruptibly(stall->stall_ms);
        if (sc.fault_at(step, "not_json") && tour == "wta") {
            // Keeps the success status and the JSON content type on purpose of the fault: the
            // client finds out from the body alone.
            res.set_content("<html><body>Service Unavailable</body></html>", "application/json");
            return;
        }
        res.set_content(day.scoreboard(tour, query_day, step).dump(), "application/json");
    });

    server.Get("/web/games/", [&day](const httplib::Request &req, httplib::Response &res) {
        // Reads the step without moving it, so in lock-step mode this reply matches the latest
        // scoreboard step.
        const int step = day.step();
        if (day.scenario().fault_at(step, "live_down")) {
            res.status = 503;
            res.set_content("down", "text/plain");
            return;
        }
        // startDate is DD/MM/YYYY.
        const std::string d = req.get_param_value("startDate");
        long asked = -1;
        // "03/07/2025" becomes "2025-07-03". Text of another length or one that does not parse
        // leaves asked at -1, which differs from today and gives an empty list instead of an
        // error.
        if (d.size() == 10)
            parse_iso(d.substr(6, 4) + "-" + d.substr(3, 2) + "-" + d.substr(0, 2), &asked);
        if (asked != day.today()) {
            res.set_content(R"({"games":[]})", "application/json");
            return;
        }
        res.set_content(day.live_games(step).dump(), "application/json");
    });

    server.Get(R"(/i/teamlogos/countries/500/([a-z0-9]+)\.png)", [&day](const httplib::Request &req,
                                                                          httplib::Response &res) {
        const std::string code = req.matches[1];
        const auto &missing = day.scenario().missing_flags;
        // Flags named in the scenario's missing_flags are answered with 404; any other code that
        // fits the pattern gets a drawn image.
        if (std::find(missing.begin(), missing.end(), code) != missing.end()) {
            res.status = 404;
            res.set_content("not found", "text/plain");
            return;
        }
        res.set_content(flag_png(code), "image/png");
    });

    server.Get("/demo/state", [&day](const httplib::Request &, httplib::Response &res) {
        res.set_content(day.state().dump(), "application/json");
    });
    server.Get("/demo/hold", [&day](const httplib::Request &req, httplib::Response &res) {
        // Any value but "0" turns the hold on, and so does leaving the parameter out. The reply
        // shows the state after the change.
        day.set_held(req.get_param_value("on") != "0");
        res.set_content(day.state().dump(), "application/json");
    });

    // Binding is kept apart from listening because the real port, which port 0 leaves to the
    // system, is needed for the flag addresses and the printed line before any request is served.
    const int port = options.port == 0 ? server.bind_to_any_port("127.0.0.1")
                                       : (server.bind_to_port("127.0.0.1", options.port) ? options.port : -1);
    if (port <= 0) {
        std::cerr << "corvane-demo-server: cannot listen on 127.0.0.1:" << options.port << "\n";
        return 1;
    }
    day.m_flags_base = "http://127.0.0.1:" + std::to_string(port);
    // std::endl flushes, so a program that started the server and reads its output through a pipe
    // gets the port at once.
    std::cout << "listening on http://127.0.0.1:" << port << std::endl;

    {
        // Asked to end, the server stops from the waiter's thread.
        const stop_request::Waiter waiter([&server] {
            // The flag goes up before stop(), so a handler waiting in a stall returns early and
            // the listen call below can finish.
            g_stopping = true;
            server.stop();
        });
        // Blocks until the server stops. The enclosing scope then ends the waiter, whose callback
        // refers to server, while server still exists.
        server.listen_after_bind();
        g_stopping = true;
    }
    return 0;
}
