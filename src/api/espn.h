#pragma once

#include "api/base.h"
#include "api/failure.h"
#include "api/http.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

// The scoreboard of ESPN's public site API: the day's tournaments, draws and
// matches of the ATP and WTA tours. Fetching and parsing are kept apart: the
// parse is a set of pure functions over the answer's bytes, so tests and
// benchmarks can run it without a network.
namespace espn {

// A field of the answer that has a type the reader cannot use. Inside one
// competition it drops that competition; anywhere else it ends the fetch,
// told to the user as an answer that cannot be read.
class FieldError final : public FetchError
{
public:
    explicit FieldError(const std::string &field);
};

// The `events` list of one tour's answer. A body that is not a JSON object
// (or nests deeper than MAX_ANSWER_DEPTH) gives an empty list, and so does
// an object without `events`. Throws
// FieldError when `events` is present but not a list.
nlohmann::json parse_scoreboard_events(const QByteArray &body);
// The same, but nothing when the body is not a readable scoreboard (not a
// JSON object, or nested too deeply), so a caller can tell a failed answer
// from a day without events.
std::optional<nlohmann::json> read_scoreboard_events(const QByteArray &body);

// Thrown by get_matches when neither tour gave a readable answer: a network
// outage is reported as a failure, never as a day without matches. The
// reasons are failure_text's.
class ScoreboardUnavailable final : public FetchError
{
public:
    ScoreboardUnavailable(const QString &atp_reason, const QString &wta_reason);
};

struct ScoreboardQuery {
    QDate for_date;   // the requested local date
    QDate today;      // today's local date; events that ended before it are dropped
    bool major_only = false;
};

// The matches of one or more tours' event lists (ATP first, then WTA), taken
// once per competition id, filtered by date and sorted. Throws FieldError
// (a std::exception) for a field outside a single competition that has an
// unusable type.
MatchList matches_from_events(const std::vector<nlohmann::json> &tour_events, const ScoreboardQuery &query);

// Sort rank of a state: live and suspended first, then scheduled, finished
// and retired, then the rest.
int sort_rank(MatchStatus status);

// Stable within a run (and across runs), never negative, 0 for the empty text.
std::int64_t stable_text_hash(const QString &text);
// A text of decimal digits that fits a signed 64-bit integer is that number;
// any other text is its stable hash.
std::int64_t match_id_from_text(const QString &id_text);

// The steps of the parse, exposed for tests. Each works on one JSON value of
// the answer and throws FieldError on an unusable type.
Tournament _parse_tournament(const nlohmann::json &event);
// No match when the competition has fewer than two competitors.
std::optional<Match> _parse_competition(const nlohmann::json &competition, const Tournament &tournament,
                                        MatchCategory category);
struct CompetitorPlayers {
    Player player;
    std::optional<Player> partner;
};
CompetitorPlayers _parse_competitor(const nlohmann::json &competitor);
Player _athlete_to_player(const nlohmann::json &athlete, std::optional<int> seed);
QString _extract_cc(const std::optional<QString> &flag_href);
struct LineScores {
    QList<SetScore> sets;
    std::optional<int> current_home;
    std::optional<int> current_away;
};
LineScores _parse_linescores(const nlohmann::json &home_linescores, const nlohmann::json &away_linescores);

} // namespace espn

class ESPNClient final : public TennisAPIClient
{
public:
    static constexpr double HEALTH_TIMEOUT_S = 5.0;

    explicit ESPNClient(bool major_only = false, double timeout = 12.0);
    ~ESPNClient() override;
    Q_DISABLE_COPY_MOVE(ESPNClient)

    MatchList get_matches(const QDate &for_date) override;
    QList<Tournament> get_tournaments(const QDate &for_date) override;
    bool health_check() override;
    void abort() override;
    void close();

    bool major_only() const { return m_major_only; }
    double timeout() const { return m_http.timeout(); }

    // The source of today's local date (the real clock by default); tests
    // and tools set a fixed day.
    void set_today_provider(std::function<QDate()> today);
    QDate today() const;

    // ".../apis/site/v2/sports/tennis/<tour>/scoreboard" on the configured host.
    static QString scoreboard_url(const QString &tour);

private:
    // The tour's events for a date (yyyyMMdd); nothing on a failed transfer,
    // a non-2xx answer or a body that is not a JSON object, with the reason
    // for the user in *why and the detail written to standard error.
    std::optional<nlohmann::json> _fetch_events(const QString &tour, const QString &date, QString *why);

    HttpClient m_http;
    bool m_major_only = false;
    std::function<QDate()> m_today;
};
