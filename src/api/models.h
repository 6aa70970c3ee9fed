#pragma once

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

// The records in which the whole system speaks about tennis. They are plain
// values: a changed match is a copy with some fields replaced, never an edit
// of a record that someone else holds. Lists of them (QList, implicitly
// shared) cross threads without copying.

enum class MatchStatus {
    LIVE,
    FINISHED,
    SCHEDULED,
    POSTPONED,
    SUSPENDED,
    CANCELLED,
    WALKOVER,
    RETIRED,
};

// "inprogress", "finished", ... ("canceled" for CANCELLED).
QString status_value(MatchStatus status);
std::optional<MatchStatus> status_from_value(const QString &value);

enum class MatchCategory {
    MENS_SINGLES,
    WOMENS_SINGLES,
    MENS_DOUBLES,
    WOMENS_DOUBLES,
    MIXED_DOUBLES,
};

inline constexpr std::array<MatchCategory, 5> ALL_CATEGORIES = {
    MatchCategory::MENS_SINGLES,   MatchCategory::WOMENS_SINGLES, MatchCategory::MENS_DOUBLES,
    MatchCategory::WOMENS_DOUBLES, MatchCategory::MIXED_DOUBLES,
};

// "MS", "WS", "MD", "WD", "XD".
QString category_code(MatchCategory category);
std::optional<MatchCategory> category_from_code(const QString &code);

struct Player {
    QString name;
    QString short_name;
    QString country_code;
    std::optional<int> seed;

    bool operator==(const Player &) const = default;
};

struct SetScore {
    int home = 0;
    int away = 0;
    std::optional<int> home_tiebreak;
    std::optional<int> away_tiebreak;

    bool operator==(const SetScore &) const = default;
};

struct Tournament {
    std::int64_t id = 0;
    QString name;
    QString slug;
    QString country;
    QString surface;
    QString start_date;
    QString end_date;

    bool operator==(const Tournament &) const = default;
};

struct Match {
    std::int64_t id = 0;
    Tournament tournament;
    MatchCategory category = MatchCategory::MENS_SINGLES;
    QString round_name;
    std::optional<QString> court;
    MatchStatus status = MatchStatus::SCHEDULED;
    Player home_player;
    Player away_player;
    std::optional<Player> home_partner;
    std::optional<Player> away_partner;
    QList<SetScore> sets;
    std::optional<int> current_set_home;
    std::optional<int> current_set_away;
    std::optional<QString> current_server;
    std::optional<QString> scheduled_time_utc;
    std::optional<QString> start_time_utc;
    std::optional<QString> live_period;
    std::optional<QString> winner_code;
    // Filled only by the live scoring enrichment.
    std::optional<int> current_game_home;
    std::optional<int> current_game_away;
    bool is_tiebreak = false;
    std::optional<QString> retired_code;

    bool operator==(const Match &) const = default;
};

using MatchList = QList<Match>;

// Match times are the scoreboard's UTC ISO 8601 texts, shown everywhere at
// the fixed offset UTC-03:00.
inline constexpr int MATCH_TIME_OFFSET_S = -3 * 3600;

// The moment of a match time text at that offset: a date and a time of day
// ("2025-06-01T10:00Z"), seconds, milliseconds and an offset other than "Z"
// optional; a text without an offset counts as UTC. Invalid for a text that
// does not read so, a date without a time of day included.
QDateTime match_time_at_display_offset(const QString &iso_utc);

Q_DECLARE_METATYPE(Match)
Q_DECLARE_METATYPE(Tournament)

// Registers the record types for queued connections. Call once at start-up
// (and in tests that cross threads); calling it again is harmless.
void register_model_metatypes();
