#pragma once

// A scripted tennis day for the demo server: matches that go from scheduled
// to live point by point, game by game and set by set, driven by a step
// counter. Nothing here knows about HTTP; the server turns a state into the
// answers of the two services.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace demo {

struct DemoPlayer {
    std::string name;       // full display name, as the scoreboard spells it
    std::string short_name; // initial and family name
    std::string cc;         // lower-case flag code, may be empty
    std::optional<int> seed;
    std::string live_name;  // how the live service spells the side (first player of a pair)
};

struct DemoSet {
    int home = 0;
    int away = 0;
    std::optional<int> home_tiebreak;
    std::optional<int> away_tiebreak;
};

// One point of the script: who won it, and where it leaves the match.
struct PointState {
    std::vector<DemoSet> finished;
    int set_home = 0;
    int set_away = 0;
    int game_home = 0; // raw live-service points: 0, 15, 30, 40, 50 (advantage); plain counts in a tie-break
    int game_away = 0;
    bool tiebreak = false;
    std::string server; // "home" / "away"
};

enum class Phase { Scheduled, Live, Suspended, Finished, Retired, Walkover, Postponed };

struct MatchState {
    Phase phase = Phase::Scheduled;
    PointState score;       // meaningful once play has begun
    bool played = false;    // any point played (or the match is over after play)
    std::string winner;     // "home" / "away" / ""
    std::string retired;    // side that retired
};

struct DemoMatch {
    std::string id;
    std::string tour;       // "atp", "wta" or "both"
    std::string event;      // key into the events
    std::string draw;       // grouping slug
    std::string round;
    std::string court;
    std::string time;       // "HH:MM" UTC on the match's day
    int day_offset = 0;     // 0 today, -1 yesterday (then finished from the start)
    DemoPlayer home;
    DemoPlayer away;
    std::optional<DemoPlayer> home_partner;
    std::optional<DemoPlayer> away_partner;
    int start_step = 0;
    int points_per_step = 1;
    std::vector<std::string> sets;            // planned final score, "6-4", "7-6:7-4"
    std::optional<int> suspend_after_point;   // suspension after this many points
    int suspend_steps = 0;
    std::optional<int> retire_after_point;
    std::string retire_side;
    std::string walkover_winner;              // decided without play
    std::optional<int> postpone_at_step;
    bool live_reversed = false;               // the live service lists the sides the other way round

    std::vector<PointState> points;           // computed from `sets`: state after each point
    std::string planned_winner;

    MatchState state_at(int step) const;
};

struct DemoEvent {
    std::string key;
    std::string id;
    std::string name;
    std::string uid;
    int start_offset = -3;
    int end_offset = 3;
    bool major = false;
};

struct Fault {
    int from = 0;
    int to = 0;
    std::string kind; // "atp_500", "wta_500", "stall", "not_json", "live_down"
    int stall_ms = 14000;
};

struct Scenario {
    std::vector<DemoEvent> events;
    std::vector<DemoMatch> matches;
    std::vector<Fault> faults;
    std::vector<std::string> missing_flags;

    int last_step() const;
    const Fault *fault_at(int step, const std::string &kind) const;
};

// Throws std::exception with a readable text on a malformed scenario.
Scenario load_scenario(const nlohmann::json &doc);

// Builds the point-by-point states of a planned score. Throws on a score
// that tennis does not allow.
std::vector<PointState> plan_points(const std::vector<std::string> &sets, int variety, std::string *winner);

} // namespace demo
