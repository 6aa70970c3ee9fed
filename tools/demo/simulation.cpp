/*
 * Works out the state of scripted tennis matches at a given step of a simulated clock.
 * load_scenario reads a JSON document and has plan_points expand a match's final set scores into
 * one PointState per point, kept in the match. state_at then derives phase and score from the step
 * number by indexing that list, changing nothing, so steps can be asked for in any order or
 * repeatedly. last_step and fault_at answer for the scenario as a whole. Impossible scores and
 * unknown events throw during loading.
 */
#include "simulation.h"

#include <algorithm>
#include <stdexcept>

namespace demo {

namespace {

// Point patterns of one game, seen from the game's winner: W won the point,
// L lost it. Each ends exactly when the winner takes the game.
const char *const GAME_PATTERNS[] = {
    "WWWW",     // to love
    "WLWWW",    // 40-15
    "LWLWWW",   // through 30-30
    "WLWLWLWW", // deuce, advantage, game
    "LLLWWWWW", // from 0-40: three game points saved against the winner
    "WWWLW",    // 40-15 the other way
    "WLWLWLLWWW", // deuce twice
};
// Derived from the table, so a pattern can be added without another edit, though that also changes
// which pattern existing games get.
constexpr int PATTERN_COUNT = sizeof(GAME_PATTERNS) / sizeof(GAME_PATTERNS[0]);

// The cap at 3 keeps the index inside the table for a fourth point and beyond.
int point_value(int won)
{
    static const int values[] = {0, 15, 30, 40};
    return values[std::min(won, 3)];
}

// Raw points shown for a normal game after (a, b) points.
std::pair<int, int> game_points(int a, int b)
{
    // From three points each only the difference counts: 3-3 and 4-4 both give 40-40, while 4-3
    // gives 50-40, with 50 standing for advantage.
    if (a >= 3 && b >= 3) {
        if (a == b)
            return {40, 40};
        return a > b ? std::pair{50, 40} : std::pair{40, 50};
    }
    return {point_value(a), point_value(b)};
}

// The tb_ fields carry a score only when tiebreak is true; for other sets they stay 0.
struct SetPlan {
    int home = 0;
    int away = 0;
    int tb_home = 0;
    int tb_away = 0;
    bool tiebreak = false;
};

// Takes "6-4", or "7-6:7-3" with the tie-break points after the colon. Throws for a score that
// cannot end a set, such as 6-5 or 8-6.
SetPlan parse_set(const std::string &text)
{
    SetPlan plan;
    int tb_h = -1;
    int tb_a = -1;
    // sscanf returns the number of fields it filled, so two are enough; without a tie-break part
    // tb_h keeps its -1, which is tested below.
    if (std::sscanf(text.c_str(), "%d-%d:%d-%d", &plan.home, &plan.away, &tb_h, &tb_a) < 2)
        throw std::runtime_error("bad set score: " + text);
    const int w = std::max(plan.home, plan.away);
    const int l = std::min(plan.home, plan.away);
    const bool valid = (w == 6 && l <= 4) || (w == 7 && (l == 5 || l == 6));
    if (!valid)
        throw std::runtime_error("not a tennis set: " + text);
    if (w == 7 && l == 6) {
        plan.tiebreak = true;
        // A tie-break left out becomes 7-5 for the side that won the set, so "6-7" gets 5-7.
        if (tb_h < 0) {
            tb_h = plan.home > plan.away ? 7 : 5;
            tb_a = plan.home > plan.away ? 5 : 7;
        }
        const int tw = std::max(tb_h, tb_a);
        const int tl = std::min(tb_h, tb_a);
        // Seven points win against five or fewer; beyond that the margin is exactly two, so 8-6
        // and 10-8 pass while 7-6 and 10-7 do not.
        const bool tb_valid = (tw == 7 && tl <= 5) || (tw >= 8 && tw - tl == 2);
        // The set's winner must also have won the tie-break, so "7-6:5-7" is rejected.
        if (!tb_valid || (tb_h > tb_a) != (plan.home > plan.away))
            throw std::runtime_error("not a tie-break: " + text);
        plan.tb_home = tb_h;
        plan.tb_away = tb_a;
    }
    return plan;
}

} // namespace

// Entry n-1 of the result is the state after n points, which state_at relies on. variety must not
// be negative, as it goes into a table index. winner may be null; it receives an empty string when
// the sets are level or there are none.
std::vector<PointState> plan_points(const std::vector<std::string> &sets, int variety, std::string *winner)
{
    std::vector<PointState> out;
    PointState state;
    state.server = "home";
    int game_index = 0;
    int sets_home = 0;
    int sets_away = 0;

    for (size_t s = 0; s < sets.size(); ++s) {
        const SetPlan plan = parse_set(sets[s]);
        const bool home_wins_set = plan.home > plan.away;
        const int w = std::max(plan.home, plan.away);
        const int l = std::min(plan.home, plan.away);
        // Game winners: winner and loser alternate until the loser's games are
        // used up, then the winner's remaining games; a 7-6 set ends with the
        // tie-break. No set can end early that way.
        std::vector<bool> home_won_game;
        // For 6-4 this gives four pairs, up to 4-4, and then two games for the winner; for 7-6 it
        // gives six pairs, up to 6-6, and nothing after them.
        const int regular_w = plan.tiebreak ? 6 : w;
        const int regular_l = plan.tiebreak ? 6 : l;
        for (int i = 0; i < regular_l; ++i) {
            home_won_game.push_back(home_wins_set);
            home_won_game.push_back(!home_wins_set);
        }
        for (int i = regular_l; i < regular_w; ++i)
            home_won_game.push_back(home_wins_set);

        for (size_t g = 0; g < home_won_game.size(); ++g) {
            const bool home_game = home_won_game[g];
            // The closing game's last point is not pushed inside the loop, because the push after
            // the set covers it; otherwise that point would appear twice.
            const bool ends_set = !plan.tiebreak && g + 1 == home_won_game.size();
            // Steps of 3 through seven patterns visit each one before repeating, so neighbouring
            // games of a set differ: with variety 0 the first set starts with patterns 0, 3, 6, 2.
            const char *pattern = GAME_PATTERNS[(variety + game_index * 3 + static_cast<int>(s)) % PATTERN_COUNT];
            int won = 0;
            int lost = 0;
            for (const char *p = pattern; *p; ++p) {
                (*p == 'W' ? won : lost)++;
                const bool over = won >= 4 && won - lost >= 2;
                if (over) {
                    (home_game ? state.set_home : state.set_away)++;
                    state.game_home = 0;
                    state.game_away = 0;
                    state.server = state.server == "home" ? "away" : "home";
                    // Only a set planned with a tie-break reaches 6-6, so the state that closes
                    // its twelfth game is already marked as one.
                    state.tiebreak = state.set_home == 6 && state.set_away == 6;
                    if (ends_set)
                        break; // the set's end is recorded below
                } else {
                    const auto [wp, lp] = game_points(won, lost);
                    state.game_home = home_game ? wp : lp;
                    state.game_away = home_game ? lp : wp;
                }
                out.push_back(state);
            }
            ++game_index;
        }

        if (plan.tiebreak) {
            state.tiebreak = true;
            const bool home_tb = plan.tb_home > plan.tb_away;
            const int tw = std::max(plan.tb_home, plan.tb_away);
            const int tl = std::min(plan.tb_home, plan.tb_away);
            // The points alternate up to the loser's total and the winner takes the rest: 7-5
            // becomes five "WL" pairs and then "WW", so the tie-break cannot be won early.
            std::string seq;
            for (int i = 0; i < tl; ++i)
                seq += "WL";
            seq += std::string(static_cast<size_t>(tw - tl), 'W');
            int a = 0;
            int b = 0;
            for (size_t i = 0; i < seq.size(); ++i) {
                (seq[i] == 'W' ? a : b)++;
                if (i + 1 == seq.size()) {
                    state.tiebreak = false;
                    (home_tb ? state.set_home : state.set_away)++;
                    state.game_home = 0;
                    state.game_away = 0;
                    state.server = state.server == "home" ? "away" : "home";
                    break; // the set's end is recorded below
                }
                state.game_home = home_tb ? a : b;
                state.game_away = home_tb ? b : a;
                out.push_back(state);
            }
            ++game_index;
        }

        DemoSet done{plan.home, plan.away, std::nullopt, std::nullopt};
        if (plan.tiebreak) {
            done.home_tiebreak = plan.tb_home;
            done.away_tiebreak = plan.tb_away;
        }
        // The set's last point is recorded with the set already in finished and the games back at
        // 0-0.
        state.finished.push_back(done);
        state.set_home = 0;
        state.set_away = 0;
        out.push_back(state);
        (home_wins_set ? sets_home : sets_away)++;
    }
    if (winner)
        *winner = sets_home > sets_away ? "home" : (sets_away > sets_home ? "away" : "");
    return out;
}

// The order of the checks decides which outcome wins: a past day, then postponement, the start, a
// walkover, retirement and finally the finish.
MatchState DemoMatch::state_at(int step) const
{
    MatchState st;
    if (day_offset < 0) {
        st.phase = Phase::Finished;
        st.played = true;
        if (!points.empty())
            st.score = points.back();
        st.winner = planned_winner;
        return st;
    }
    // Tested before the start, so a match can be postponed before or during play, and stays so at
    // later steps.
    if (postpone_at_step && step >= *postpone_at_step) {
        st.phase = Phase::Postponed;
        return st;
    }
    if (step < start_step)
        return st;
    if (!walkover_winner.empty()) {
        st.phase = Phase::Walkover;
        st.winner = walkover_winner;
        return st;
    }

    const int total = static_cast<int>(points.size());
    // At start_step itself elapsed is 0, so the match is on with no point played yet.
    const int elapsed = step - start_step;
    const int pps = std::max(1, points_per_step);
    int played = elapsed * pps;
    bool suspended = false;
    if (suspend_after_point) {
        const int s = *suspend_after_point;
        // Rounded up to the first step that reaches the suspension point. With s = 10, pps = 4 and
        // two suspended steps, elapsed 0 to 2 give 0, 4 and 8 points, 3 and 4 hold at 10, 5
        // resumes at 10 and 6 gives 14.
        const int steps_to_s = (s + pps - 1) / pps;
        if (elapsed >= steps_to_s && elapsed < steps_to_s + suspend_steps) {
            played = s;
            suspended = true;
        } else if (elapsed >= steps_to_s + suspend_steps) {
            played = s + (elapsed - steps_to_s - suspend_steps) * pps;
        }
    }

    st.played = played > 0;
    // Tested before the finish, so a retirement on the very last point still counts as one. The
    // score stays at the retirement point, even if this step would have played past it.
    if (retire_after_point && played >= *retire_after_point) {
        st.phase = Phase::Retired;
        st.score = points[static_cast<size_t>(std::min(*retire_after_point, total) - 1)];
        st.retired = retire_side;
        st.winner = retire_side == "home" ? "away" : "home";
        return st;
    }
    if (played >= total) {
        st.phase = Phase::Finished;
        st.score = points.back();
        st.winner = planned_winner;
        return st;
    }
    st.phase = suspended ? Phase::Suspended : Phase::Live;
    if (played > 0) {
        st.score = points[static_cast<size_t>(played - 1)];
    } else {
        // No planned state exists before the first point; home serves first, as in plan_points.
        st.score.server = "home";
    }
    return st;
}

// Matches of past days do not count, since their state is the same at each step. Without other
// matches or faults the result is 0.
int Scenario::last_step() const
{
    int last = 0;
    for (const DemoMatch &m : matches) {
        if (m.day_offset < 0)
            continue;
        int end = m.start_step;
        // A postponement overrides the planned points, and a walkover is settled at start_step, so
        // neither adds playing time.
        if (m.postpone_at_step) {
            end = std::max(end, *m.postpone_at_step);
        } else if (m.walkover_winner.empty()) {
            int pts = static_cast<int>(m.points.size());
            if (m.retire_after_point)
                pts = std::min(pts, *m.retire_after_point);
            const int pps = std::max(1, m.points_per_step);
            // Rounded up so the last, partly filled step counts: 50 points at 4 per step take 13
            // steps, which ends a match started at step 2 at step 15.
            end += (pts + pps - 1) / pps + m.suspend_steps;
        }
        last = std::max(last, end);
    }
    for (const Fault &f : faults)
        last = std::max(last, f.to);
    return last;
}

// Both ends of the range are included, and the first listed fault wins where two of a kind
// overlap. The pointer refers into faults, so it is valid only while that vector is unchanged.
const Fault *Scenario::fault_at(int step, const std::string &kind) const
{
    for (const Fault &f : faults) {
        if (f.kind == kind && step >= f.from && step <= f.to)
            return &f;
    }
    return nullptr;
}

namespace {

DemoPlayer player_from(const nlohmann::json &j)
{
    DemoPlayer p;
    p.name = j.at("name").get<std::string>();
    p.short_name = j.value("short", std::string());
    // "Ana Lima" becomes "A. Lima"; a name without a space is kept whole.
    if (p.short_name.empty()) {
        const auto space = p.name.find(' ');
        p.short_name = space == std::string::npos ? p.name : p.name.substr(0, 1) + ". " + p.name.substr(space + 1);
    }
    p.cc = j.value("cc", std::string());
    if (j.contains("seed"))
        p.seed = j.at("seed").get<int>();
    p.live_name = j.value("live_name", p.name);
    return p;
}

} // namespace

// Fields read with at() are required and throw when missing; those read with value() fall back to
// a default. Events are loaded first because each match is checked against them.
Scenario load_scenario(const nlohmann::json &doc)
{
    Scenario sc;
    for (const auto &e : doc.at("events")) {
        DemoEvent ev;
        ev.key = e.at("key").get<std::string>();
        ev.id = e.at("id").get<std::string>();
        ev.name = e.at("name").get<std::string>();
        ev.uid = e.value("uid", "s:850~l:851~e:" + ev.id);
        ev.start_offset = e.value("start_offset", -3);
        ev.end_offset = e.value("end_offset", 3);
        ev.major = e.value("major", false);
        sc.events.push_back(ev);
    }
    // Counts matches, so two with the same set scores still go through different point patterns.
    int variety = 0;
    for (const auto &j : doc.at("matches")) {
        DemoMatch m;
        m.id = j.at("id").get<std::string>();
        m.tour = j.value("tour", std::string("atp"));
        m.event = j.at("event").get<std::string>();
        m.draw = j.value("draw", std::string("mens-singles"));
        m.round = j.value("round", std::string());
        m.court = j.value("court", std::string());
        m.time = j.value("time", std::string("12:00"));
        m.day_offset = j.value("day_offset", 0);
        m.home = player_from(j.at("home"));
        m.away = player_from(j.at("away"));
        if (j.contains("home_partner"))
            m.home_partner = player_from(j.at("home_partner"));
        if (j.contains("away_partner"))
            m.away_partner = player_from(j.at("away_partner"));
        m.start_step = j.value("start", 0);
        m.points_per_step = j.value("points_per_step", 1);
        m.sets = j.value("sets", std::vector<std::string>{});
        if (j.contains("suspend")) {
            m.suspend_after_point = j.at("suspend").at("after_point").get<int>();
            m.suspend_steps = j.at("suspend").at("steps").get<int>();
        }
        if (j.contains("retire")) {
            m.retire_after_point = j.at("retire").at("after_point").get<int>();
            m.retire_side = j.at("retire").at("side").get<std::string>();
        }
        m.walkover_winner = j.value("walkover", std::string());
        if (j.contains("postpone_at"))
            m.postpone_at_step = j.at("postpone_at").get<int>();
        m.live_reversed = j.value("live_reversed", false);
        if (!m.sets.empty())
            m.points = plan_points(m.sets, variety, &m.planned_winner);
        // A match needs planned points, a walkover or a postponement to have anything to show.
        if (m.points.empty() && m.walkover_winner.empty() && !m.postpone_at_step)
            throw std::runtime_error("match " + m.id + " has no score to play");
        const bool known_event = std::any_of(sc.events.begin(), sc.events.end(),
                                             [&](const DemoEvent &e) { return e.key == m.event; });
        if (!known_event)
            throw std::runtime_error("match " + m.id + " names an unknown event " + m.event);
        // m is emptied by the move, so the checks that use its id and event come before it.
        sc.matches.push_back(std::move(m));
        ++variety;
    }
    for (const auto &f : doc.value("faults", nlohmann::json::array())) {
        Fault fault;
        fault.from = f.at("from").get<int>();
        fault.to = f.at("to").get<int>();
        fault.kind = f.at("kind").get<std::string>();
        fault.stall_ms = f.value("stall_ms", 14000);
        sc.faults.push_back(fault);
    }
    sc.missing_flags = doc.value("missing_flags", std::vector<std::string>{});
    return sc;
}

} // namespace demo
