#pragma once

#include "api/base.h"
#include "api/failure.h"
#include "api/http.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

class AnswerReader;

// The scoreboard of ESPN's public site API: the day's tournaments, draws and
// matches of the ATP and WTA tours. Fetching and parsing are kept apart: the
// parse works over the answer's bytes alone, so tests and benchmarks can run
// it without a network.
namespace espn {

// A field of the answer that has a type the reader cannot use. Inside one
// competition it drops that competition; anywhere else it ends the fetch,
// told to the user as an answer that cannot be read.
class FieldError final : public FetchError
{
public:
    explicit FieldError(const std::string &field);
};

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

// Reads the tours' answers one at a time (ATP first, then WTA) into the
// day's matches: each competition id taken once, filtered by date and sorted.
// The answers go straight into the records; the reader keeps only the
// document of the answer it is reading.
class ScoreboardReader final
{
public:
    ScoreboardReader(AnswerReader &reader, const ScoreboardQuery &query);

    // Takes one tour's answer. False, with nothing taken, when the body is
    // not a readable scoreboard: not a JSON object, nested deeper than
    // MAX_ANSWER_DEPTH or larger than an answer may be. An object without
    // `events` (or with null) is a day without events. Throws FieldError (a
    // std::exception) for a field outside a single competition that has an
    // unusable type, `events` itself included.
    bool add_answer(const QByteArray &body);

    // The matches taken so far, in display order.
    MatchList sorted_matches() const;

private:
    // Whether a competition with this scheduled start (nothing: none) is
    // listed on the requested day.
    bool listed_on_the_day(std::optional<std::string_view> start) const;

    AnswerReader &m_reader;
    ScoreboardQuery m_query;
    QString m_today;
    QString m_wanted;
    std::array<std::string, 5> m_near_days; // the requested day and two on either side
    std::set<std::string> m_taken;
    MatchList m_matches;
};

// The same over whole answers, with a reader of its own (tools, tests,
// fuzzing): an unreadable answer contributes nothing.
MatchList matches_from_answers(const QList<QByteArray> &answers, const ScoreboardQuery &query);

// Sort rank of a state: live and suspended first, then scheduled, finished
// and retired, then the rest.
int sort_rank(MatchStatus status);

// Stable within a run (and across runs), never negative, 0 for the empty text.
std::int64_t stable_text_hash(const QString &text);
// A text of decimal digits that fits a signed 64-bit integer is that number;
// any other text is its stable hash.
std::int64_t match_id_from_text(const QString &id_text);

// Country code of a flag address: its file name without ".png", upper-cased.
QString _extract_cc(const std::optional<QString> &flag_href);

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
    // Reads the tour's answer for a date (yyyyMMdd) into the board; false on
    // a failed transfer, a non-2xx answer or a body that is not a readable
    // scoreboard, with the reason for the user in *why and the detail
    // written to standard error.
    bool _fetch_events(const QString &tour, const QString &date, espn::ScoreboardReader &board, QString *why);

    HttpClient m_http;
    bool m_major_only = false;
    std::function<QDate()> m_today;
};
