#include "api/espn.h"

#include "api/endpoints.h"
#include "api/json_depth.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string_view>
#include <utility>

using nlohmann::json;

namespace {

const HttpHeaders DEFAULT_HEADERS = {
    {"User-Agent",
     "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
     "Chrome/125.0.0.0 Safari/537.36"},
    {"Accept", "application/json"},
};

struct SlugCategory {
    std::string_view slug;
    MatchCategory category;
};

constexpr SlugCategory SLUG_TO_CATEGORY[] = {
    {"mens-singles", MatchCategory::MENS_SINGLES},     {"womens-singles", MatchCategory::WOMENS_SINGLES},
    {"mens-doubles", MatchCategory::MENS_DOUBLES},     {"womens-doubles", MatchCategory::WOMENS_DOUBLES},
    {"mixed-doubles", MatchCategory::MIXED_DOUBLES},
};

struct StatusName {
    std::string_view name;
    MatchStatus status;
};

constexpr StatusName STATUS_MAP[] = {
    {"STATUS_FINAL", MatchStatus::FINISHED},       {"STATUS_IN_PROGRESS", MatchStatus::LIVE},
    {"STATUS_SCHEDULED", MatchStatus::SCHEDULED},  {"STATUS_POSTPONED", MatchStatus::POSTPONED},
    {"STATUS_CANCELED", MatchStatus::CANCELLED},   {"STATUS_ABANDONED", MatchStatus::CANCELLED},
    {"STATUS_RAIN_DELAY", MatchStatus::SUSPENDED}, {"STATUS_SUSPENDED", MatchStatus::SUSPENDED},
    {"STATUS_WALKOVER", MatchStatus::WALKOVER},    {"STATUS_RETIRED", MatchStatus::RETIRED},
};

const QString HOME = QStringLiteral("home");
const QString AWAY = QStringLiteral("away");

std::optional<MatchCategory> category_of_slug(const std::string &slug)
{
    for (const auto &entry : SLUG_TO_CATEGORY) {
        if (entry.slug == slug)
            return entry.category;
    }
    return std::nullopt;
}

MatchStatus status_of_name(const std::string &name)
{
    for (const auto &entry : STATUS_MAP) {
        if (entry.name == name)
            return entry.status;
    }
    return MatchStatus::SCHEDULED;
}

// Readers of one member of a JSON object. A missing member and a null one
// both take the default; a member of another type throws FieldError.

const json &empty_object()
{
    static const json value = json::object();
    return value;
}

const json &empty_list()
{
    static const json value = json::array();
    return value;
}

const json *member(const json &object, const char *key)
{
    if (!object.is_object())
        throw espn::FieldError(key);
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

std::optional<std::string> opt_string(const json &object, const char *key)
{
    const json *value = member(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        throw espn::FieldError(key);
    return value->get_ref<const std::string &>();
}

std::string string_or(const json &object, const char *key, const char *fallback)
{
    return opt_string(object, key).value_or(fallback);
}

std::optional<QString> opt_text(const json &object, const char *key)
{
    const auto value = opt_string(object, key);
    if (!value)
        return std::nullopt;
    return QString::fromStdString(*value);
}

bool flag(const json &object, const char *key)
{
    const json *value = member(object, key);
    if (!value)
        return false;
    if (!value->is_boolean())
        throw espn::FieldError(key);
    return value->get<bool>();
}

const json &object_or_empty(const json &object, const char *key)
{
    const json *value = member(object, key);
    if (!value)
        return empty_object();
    if (!value->is_object())
        throw espn::FieldError(key);
    return *value;
}

const json &list_or_empty(const json &object, const char *key)
{
    const json *value = member(object, key);
    if (!value)
        return empty_list();
    if (!value->is_array())
        throw espn::FieldError(key);
    return *value;
}

// An entry of a list that must be an object; a null entry is an empty one.
const json &entry_object(const json &entry, const char *what)
{
    if (entry.is_null())
        return empty_object();
    if (!entry.is_object())
        throw espn::FieldError(what);
    return entry;
}

// The integer part of a JSON number (the service sends games as 6.0).
int integer_part(const json &value, const char *key)
{
    if (value.is_number_integer()) {
        if (value.is_number_unsigned()) {
            const auto n = value.get<std::uint64_t>();
            if (n > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
                throw espn::FieldError(key);
            return static_cast<int>(n);
        }
        const auto n = value.get<std::int64_t>();
        if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
            throw espn::FieldError(key);
        return static_cast<int>(n);
    }
    if (value.is_number_float()) {
        const double n = std::trunc(value.get<double>());
        if (!std::isfinite(n) || n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
            throw espn::FieldError(key);
        return static_cast<int>(n);
    }
    throw espn::FieldError(key);
}

// An identifier that may come as text or as a number, as text; absent when
// missing or null. Other types throw.
std::optional<QString> id_text(const json &object, const char *key)
{
    const json *value = member(object, key);
    if (!value)
        return std::nullopt;
    if (value->is_string())
        return QString::fromStdString(value->get_ref<const std::string &>());
    if (value->is_number())
        return QString::fromStdString(value->dump());
    throw espn::FieldError(key);
}

QString first_ten(const std::optional<QString> &text)
{
    return text ? text->left(10) : QString();
}

} // namespace

namespace espn {

ScoreboardUnavailable::ScoreboardUnavailable(const QString &atp_reason, const QString &wta_reason)
    : FetchError(scoreboard_unavailable_text(atp_reason, wta_reason))
{
}

FieldError::FieldError(const std::string &field)
    : FetchError(scoreboard_unavailable_text(failure_text(FailureKind::INVALID_ANSWER)),
                 QStringLiteral("scoreboard field %1 has a type that cannot be read").arg(QString::fromStdString(field)))
{
}

json parse_scoreboard_events(const QByteArray &body)
{
    return read_scoreboard_events(body).value_or(json::array());
}

std::optional<json> read_scoreboard_events(const QByteArray &body)
{
    if (json_nesting_exceeds(body))
        return std::nullopt;
    json document = json::parse(body.cbegin(), body.cend(), nullptr, false);
    if (document.is_discarded() || !document.is_object())
        return std::nullopt;
    const auto it = document.find("events");
    if (it == document.end() || it->is_null())
        return json::array();
    if (!it->is_array())
        throw FieldError("events");
    return std::move(*it);
}

int sort_rank(MatchStatus status)
{
    switch (status) {
    case MatchStatus::LIVE:
    case MatchStatus::SUSPENDED:
        return 0;
    case MatchStatus::SCHEDULED:
        return 1;
    case MatchStatus::FINISHED:
    case MatchStatus::RETIRED:
        return 2;
    case MatchStatus::POSTPONED:
    case MatchStatus::CANCELLED:
    case MatchStatus::WALKOVER:
        break;
    }
    return 3;
}

std::int64_t stable_text_hash(const QString &text)
{
    if (text.isEmpty())
        return 0;
    // FNV-1a over the UTF-8 bytes, with the sign bit cleared: never negative
    // and so never in need of an absolute value.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    const QByteArray bytes = text.toUtf8();
    for (const char byte : bytes) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 0x100000001b3ULL;
    }
    return static_cast<std::int64_t>(hash & 0x7fffffffffffffffULL);
}

std::int64_t match_id_from_text(const QString &id_text)
{
    const bool all_digits = !id_text.isEmpty() && std::all_of(id_text.cbegin(), id_text.cend(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
    if (all_digits) {
        bool fits = false;
        const qlonglong number = id_text.toLongLong(&fits, 10);
        if (fits)
            return number;
        // Too large for 64 bits: the hash keeps it stable instead.
    }
    return stable_text_hash(id_text);
}

Tournament _parse_tournament(const json &event)
{
    Tournament tournament;
    tournament.id = stable_text_hash(id_text(event, "id").value_or(QString()));
    tournament.name = QString::fromStdString(string_or(event, "name", "Unknown"));
    tournament.slug = opt_text(event, "uid").value_or(QString());
    tournament.start_date = first_ten(opt_text(event, "date"));
    tournament.end_date = first_ten(opt_text(event, "endDate"));
    return tournament;
}

QString _extract_cc(const std::optional<QString> &flag_href)
{
    if (!flag_href || flag_href->isEmpty())
        return {};
    QString file = flag_href->mid(flag_href->lastIndexOf(QLatin1Char('/')) + 1);
    file.remove(QStringLiteral(".png"));
    return file.toUpper();
}

Player _athlete_to_player(const json &athlete, std::optional<int> seed)
{
    Player player;
    player.name = opt_text(athlete, "displayName").value_or(QString());
    player.short_name = opt_text(athlete, "shortName").value_or(player.name);
    player.country_code = _extract_cc(opt_text(object_or_empty(athlete, "flag"), "href"));
    player.seed = seed;
    return player;
}

CompetitorPlayers _parse_competitor(const json &competitor)
{
    std::optional<int> seed;
    if (const json *current = member(object_or_empty(competitor, "curatedRank"), "current"))
        seed = integer_part(*current, "curatedRank.current");

    CompetitorPlayers players;
    if (string_or(competitor, "type", "") == "team") {
        const json &athletes = list_or_empty(object_or_empty(competitor, "roster"), "athletes");
        const json &first = athletes.empty() ? empty_object() : entry_object(athletes[0], "roster.athletes");
        players.player = _athlete_to_player(first, seed);
        if (athletes.size() > 1)
            players.partner = _athlete_to_player(entry_object(athletes[1], "roster.athletes"), std::nullopt);
    } else {
        players.player = _athlete_to_player(object_or_empty(competitor, "athlete"), seed);
    }
    return players;
}

LineScores _parse_linescores(const json &home_linescores, const json &away_linescores)
{
    if (!home_linescores.is_array() || !away_linescores.is_array())
        throw FieldError("linescores");
    LineScores result;
    const std::size_t pairs = std::min(home_linescores.size(), away_linescores.size());
    for (std::size_t i = 0; i < pairs; ++i) {
        const json &home = home_linescores[i];
        const json &away = away_linescores[i];
        if (!home.is_object() || !away.is_object())
            throw FieldError("linescores");
        // A game count that is present must be a number; null is not 0 games.
        const auto games = [](const json &entry) {
            const auto it = entry.find("value");
            return it == entry.end() ? 0 : integer_part(*it, "linescores.value");
        };
        const int home_games = games(home);
        const int away_games = games(away);
        if (home.contains("winner") || away.contains("winner")) {
            result.sets.append(SetScore{home_games, away_games, std::nullopt, std::nullopt});
        } else {
            result.current_home = home_games;
            result.current_away = away_games;
        }
    }
    return result;
}

std::optional<Match> _parse_competition(const json &competition, const Tournament &tournament,
                                        MatchCategory category)
{
    const json &competitors = list_or_empty(competition, "competitors");
    if (competitors.size() < 2)
        return std::nullopt;
    for (const json &competitor : competitors) {
        if (!competitor.is_object())
            throw FieldError("competitors");
    }

    const json *home = nullptr;
    const json *away = nullptr;
    for (const json &competitor : competitors) {
        const std::string side = string_or(competitor, "homeAway", "");
        if (!home && side == "home")
            home = &competitor;
        if (!away && side == "away")
            away = &competitor;
    }
    if (!home)
        home = &competitors[0];
    if (!away)
        away = &competitors[1];

    const CompetitorPlayers home_players = _parse_competitor(*home);
    const CompetitorPlayers away_players = _parse_competitor(*away);
    const LineScores scores = _parse_linescores(list_or_empty(*home, "linescores"), list_or_empty(*away, "linescores"));

    const json &status_type = object_or_empty(object_or_empty(competition, "status"), "type");
    const MatchStatus status = status_of_name(string_or(status_type, "name", ""));

    std::optional<QString> server;
    if (flag(*home, "possession"))
        server = HOME;
    else if (flag(*away, "possession"))
        server = AWAY;

    std::optional<QString> winner;
    if (flag(*home, "winner"))
        winner = HOME;
    else if (flag(*away, "winner"))
        winner = AWAY;

    std::optional<QString> retired;
    if (status == MatchStatus::RETIRED && winner)
        retired = *winner == HOME ? AWAY : HOME;

    const json &venue = object_or_empty(competition, "venue");
    std::optional<QString> court = opt_text(venue, "court");
    if (!court || court->isEmpty())
        court = opt_text(venue, "fullName");
    if (court && court->isEmpty())
        court.reset();

    Match match;
    match.id = match_id_from_text(id_text(competition, "id").value_or(QString()));
    match.tournament = tournament;
    match.category = category;
    match.round_name = opt_text(object_or_empty(competition, "round"), "displayName").value_or(QString());
    match.court = court;
    match.status = status;
    match.home_player = home_players.player;
    match.away_player = away_players.player;
    match.home_partner = home_players.partner;
    match.away_partner = away_players.partner;
    match.sets = scores.sets;
    match.current_set_home = scores.current_home;
    match.current_set_away = scores.current_away;
    match.current_server = server;
    match.scheduled_time_utc = opt_text(competition, "date");
    match.start_time_utc = opt_text(competition, "startDate");
    match.live_period = opt_text(status_type, "detail");
    match.winner_code = winner;
    match.retired_code = retired;
    return match;
}

namespace {

// The raw id of a competition as a key of the taken set: text and number
// ids stay apart, as the service's own values do.
QString raw_id_key(const json &competition)
{
    const json *value = member(competition, "id");
    if (!value)
        return QStringLiteral("s:");
    if (value->is_string())
        return QStringLiteral("s:") + QString::fromStdString(value->get_ref<const std::string &>());
    if (value->is_number())
        return QStringLiteral("n:") + QString::fromStdString(value->dump());
    throw FieldError("id");
}

} // namespace

MatchList matches_from_events(const std::vector<json> &tour_events, const ScoreboardQuery &query)
{
    const QString today = query.today.toString(Qt::ISODate);
    const QString wanted = query.for_date.toString(Qt::ISODate);
    std::set<QString> taken;
    MatchList result;

    for (const json &events : tour_events) {
        if (!events.is_array())
            throw FieldError("events");
        for (const json &event : events) {
            if (!event.is_object())
                throw FieldError("events[]");
            if (query.major_only && !flag(event, "major"))
                continue;
            const QString end_date = first_ten(opt_text(event, "endDate"));
            if (!end_date.isEmpty() && end_date < today)
                continue;
            const Tournament tournament = _parse_tournament(event);

            for (const json &grouping : list_or_empty(event, "groupings")) {
                if (!grouping.is_object())
                    throw FieldError("groupings[]");
                const auto category = category_of_slug(string_or(object_or_empty(grouping, "grouping"), "slug", ""));
                if (!category)
                    continue;
                for (const json &competition : list_or_empty(grouping, "competitions")) {
                    // Everything about one competition, its id and dates
                    // included, drops only that competition when unreadable.
                    try {
                        if (!competition.is_object())
                            continue;
                        const QString key = raw_id_key(competition);
                        if (taken.count(key))
                            continue;
                        std::optional<QString> day = opt_text(competition, "date");
                        if (!day || day->isEmpty())
                            day = opt_text(competition, "startDate");
                        const QString match_day = first_ten(day);
                        if (!match_day.isEmpty() && match_day != wanted)
                            continue;
                        taken.insert(key);
                        if (auto match = _parse_competition(competition, tournament, *category))
                            result.append(std::move(*match));
                    } catch (const std::exception &) {
                        continue;
                    }
                }
            }
        }
    }

    std::stable_sort(result.begin(), result.end(), [](const Match &a, const Match &b) {
        const int rank_a = sort_rank(a.status);
        const int rank_b = sort_rank(b.status);
        if (rank_a != rank_b)
            return rank_a < rank_b;
        return a.scheduled_time_utc.value_or(QString()) < b.scheduled_time_utc.value_or(QString());
    });
    return result;
}

} // namespace espn

ESPNClient::ESPNClient(bool major_only, double timeout)
    : m_http(DEFAULT_HEADERS, timeout)
    , m_major_only(major_only)
{
}

ESPNClient::~ESPNClient() = default;

void ESPNClient::set_today_provider(std::function<QDate()> today)
{
    m_today = std::move(today);
}

QDate ESPNClient::today() const
{
    return m_today ? m_today() : QDate::currentDate();
}

QString ESPNClient::scoreboard_url(const QString &tour)
{
    return espn_api_base() + QStringLiteral("/apis/site/v2/sports/tennis/") + tour + QStringLiteral("/scoreboard");
}

std::optional<json> ESPNClient::_fetch_events(const QString &tour, const QString &date, QString *why)
{
    const HttpResult result = m_http.get(scoreboard_url(tour), {{QStringLiteral("dates"), date}});
    const QString where = QStringLiteral("scoreboard ") + tour;
    if (!result.ok()) {
        *why = failure_text(result.failure(), result.status);
        warn_failure(where, result.failure_detail());
        return std::nullopt;
    }
    std::optional<json> events = espn::read_scoreboard_events(result.body);
    if (!events) {
        *why = failure_text(FailureKind::INVALID_ANSWER);
        warn_failure(where, QStringLiteral("GET %1: the answer (%2 bytes) is not a JSON object, or nests too deeply")
                                .arg(result.url)
                                .arg(result.body.size()));
    }
    return events;
}

MatchList ESPNClient::get_matches(const QDate &for_date)
{
    const QString date = for_date.toString(QStringLiteral("yyyyMMdd"));
    QString atp_why;
    QString wta_why;
    std::optional<json> atp = _fetch_events(QStringLiteral("atp"), date, &atp_why);
    std::optional<json> wta = _fetch_events(QStringLiteral("wta"), date, &wta_why);
    // One tour failing only removes its matches; both failing is an outage,
    // reported as such so the popup keeps its last list and shows why.
    if (!atp && !wta)
        throw espn::ScoreboardUnavailable(atp_why, wta_why);
    std::vector<json> tours;
    tours.push_back(atp ? std::move(*atp) : json::array());
    tours.push_back(wta ? std::move(*wta) : json::array());
    return espn::matches_from_events(tours, {for_date, today(), m_major_only});
}

QList<Tournament> ESPNClient::get_tournaments(const QDate &for_date)
{
    QList<Tournament> tournaments;
    std::set<std::int64_t> seen;
    for (const Match &match : get_matches(for_date)) {
        if (seen.insert(match.tournament.id).second)
            tournaments.append(match.tournament);
    }
    return tournaments;
}

bool ESPNClient::health_check()
{
    HttpOptions options;
    options.timeout_s = HEALTH_TIMEOUT_S;
    const HttpResult result = m_http.get(scoreboard_url(QStringLiteral("atp")),
                                         {{QStringLiteral("dates"), today().toString(QStringLiteral("yyyyMMdd"))}},
                                         options);
    return result.transferred() && result.status == 200;
}

void ESPNClient::abort()
{
    m_http.abort();
}

void ESPNClient::close()
{
    m_http.close();
}
