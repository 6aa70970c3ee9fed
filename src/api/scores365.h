#pragma once

#include "api/http.h"
#include "api/models.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class AnswerReader;

// The whole scoring state of one game in progress, as the live scoring
// service gives it. "home" and "away" are that service's sides, which may be
// the reverse of the scoreboard's.
struct LiveScoring {
    QList<SetScore> sets;
    std::optional<int> current_set_home;
    std::optional<int> current_set_away;
    std::optional<int> current_game_home;
    std::optional<int> current_game_away;
    bool is_tiebreak = false;
    std::optional<QString> server;
    QString home_last_name;
    QString away_last_name;

    bool operator==(const LiveScoring &) const = default;
};

// The unordered pair of the two sides' family-name keys (a set of one when
// both are equal).
class LiveKey final
{
public:
    LiveKey() = default;
    LiveKey(const QString &a, const QString &b);

    // One or two keys, in a fixed order.
    QStringList names() const;

    bool operator==(const LiveKey &) const = default;

private:
    friend size_t qHash(const LiveKey &key, size_t seed);
    QString m_low;
    QString m_high;
};

size_t qHash(const LiveKey &key, size_t seed = 0);

// Today's games in progress by their sides' keys, in the order in which each
// key was first inserted; a later game with the same key replaces the value
// and keeps the key's place.
class LiveSnapshot final
{
public:
    struct Entry {
        LiveKey key;
        LiveScoring scoring;
    };

    void insert(const LiveKey &key, const LiveScoring &scoring);
    const LiveScoring *find(const LiveKey &key) const;
    const QList<Entry> &entries() const { return m_entries; }
    qsizetype size() const { return m_entries.size(); }
    bool is_empty() const { return m_entries.isEmpty(); }

private:
    QList<Entry> m_entries;
    QHash<LiveKey, qsizetype> m_positions;
};

// Request settings of the live scoring service.
inline constexpr double SCORES365_TIMEOUT_S = 10.0;
// User-Agent, Accept, Origin and Referer.
HttpHeaders scores365_headers();
// appTypeId, langId, userCountryId, sports, startDate, endDate, in this order.
HttpQuery scores365_query(const QDate &today);

// The snapshot of today's games in progress; empty on any failure. Without a
// client it makes (and closes) its own; a lent client is left open. An
// invalid today means the local date of today.
LiveSnapshot fetch_live_match_states(HttpClient *client = nullptr, const QDate &today = {});

// The walk over an answer body: games read before a malformed one are kept.
// A body that is not a readable answer (not JSON, nested deeper than
// MAX_ANSWER_DEPTH, too large) or not an object gives an empty snapshot, and
// sets *unreadable when given. The first form makes a reader of its own for
// the one answer.
LiveSnapshot parse_live_games(const QByteArray &body);
LiveSnapshot parse_live_games(const QByteArray &body, AnswerReader &reader, bool *unreadable = nullptr);

// Text shown for a game's points: "0", "15", "30", "40", else "Adv"; the plain
// count in a tie-break; empty when absent.
QString point_display(std::optional<int> value, bool is_tiebreak = false);

namespace scores365 {

// One game of the answer, given as its JSON text; throws std::exception when
// it is malformed (or not JSON).
LiveScoring _parse_live_scoring(const QByteArray &game);
// Family-name key of a player or team name (a pair counts by its first player).
QString _last_name(const QString &name);

} // namespace scores365
