/*
 * Fetches the scoreboards of two tours and turns them into one sorted list of matches. Each answer
 * goes to a ScoreboardReader, which walks events, groupings and competitions, filters them by
 * tournament, category and day, and keeps each competition id once. The small member readers
 * decide what a missing, null or wrongly typed field means: inside a competition a FieldError
 * drops that competition, above it the error leaves the reader. Both answers share one
 * AnswerReader whose document lasts only until its next read, so everything kept is copied into
 * owning values first.
 */
#include "api/espn.h"

#include "api/endpoints.h"
#include "api/answer_reader.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <string_view>
#include <utility>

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

// Also serves as a filter: add_answer skips a whole grouping whose slug is not listed here.
constexpr SlugCategory SLUG_TO_CATEGORY[] = {
    {"mens-singles", MatchCategory::MENS_SINGLES},     {"womens-singles", MatchCategory::WOMENS_SINGLES},
    {"mens-doubles", MatchCategory::MENS_DOUBLES},     {"womens-doubles", MatchCategory::WOMENS_DOUBLES},
    {"mixed-doubles", MatchCategory::MIXED_DOUBLES},
};

struct StatusName {
    std::string_view name;
    MatchStatus status;
};

// Names match exactly, case included. Cancelled and abandoned matches share one state, and so do
// rain delays and suspensions.
constexpr StatusName STATUS_MAP[] = {
    {"STATUS_FINAL", MatchStatus::FINISHED},       {"STATUS_IN_PROGRESS", MatchStatus::LIVE},
    {"STATUS_SCHEDULED", MatchStatus::SCHEDULED},  {"STATUS_POSTPONED", MatchStatus::POSTPONED},
    {"STATUS_CANCELED", MatchStatus::CANCELLED},   {"STATUS_ABANDONED", MatchStatus::CANCELLED},
    {"STATUS_RAIN_DELAY", MatchStatus::SUSPENDED}, {"STATUS_SUSPENDED", MatchStatus::SUSPENDED},
    {"STATUS_WALKOVER", MatchStatus::WALKOVER},    {"STATUS_RETIRED", MatchStatus::RETIRED},
};

// The side codes stored for server, winner and retired player; _parse_competition compares against
// them to find the opposite side.
const QString HOME = QStringLiteral("home");
const QString AWAY = QStringLiteral("away");

std::optional<MatchCategory> category_of_slug(std::string_view slug)
{
    for (const auto &entry : SLUG_TO_CATEGORY) {
        if (entry.slug == slug)
            return entry.category;
    }
    return std::nullopt;
}

// An unknown name counts as scheduled, and so does a missing one, which the caller passes as an
// empty text.
MatchStatus status_of_name(std::string_view name)
{
    for (const auto &entry : STATUS_MAP) {
        if (entry.name == name)
            return entry.status;
    }
    return MatchStatus::SCHEDULED;
}

namespace dom = simdjson::dom;
using dom::element;
using Kind = dom::element_type;

bool is(element value, Kind kind)
{
    return value.type() == kind;
}

QString text_of(std::string_view text)
{
    // The size is passed because a string_view need not end in a zero byte. The result is a copy
    // and so outlives the parser's document.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Readers of one member of a JSON object. A missing member and a null one
// both take the default; a member of another type throws FieldError.

std::optional<element> member(element object, std::string_view key)
{
    // Asking a value that is no object for a member is a type error too, reported under the key
    // that was asked for.
    if (!is(object, Kind::OBJECT))
        throw espn::FieldError(std::string(key));
    std::optional<element> value = json_field(object, key);
    // Null is folded into absence here, so the readers below have one absent case to handle. Code
    // that must tell the two apart calls json_field directly.
    if (value && value->is_null())
        return std::nullopt;
    return value;
}

// The view points into the reader's document and ends with its next read; use opt_text for a text
// that is kept.
std::optional<std::string_view> opt_string(element object, std::string_view key)
{
    const std::optional<element> value = member(object, key);
    if (!value)
        return std::nullopt;
    if (!is(*value, Kind::STRING))
        throw espn::FieldError(std::string(key));
    return value->get_string().value_unsafe();
}

// Only absence takes the fallback: a member that is present but empty stays empty.
std::string_view string_or(element object, std::string_view key, std::string_view fallback)
{
    return opt_string(object, key).value_or(fallback);
}

std::optional<QString> opt_text(element object, std::string_view key)
{
    const auto value = opt_string(object, key);
    if (!value)
        return std::nullopt;
    return text_of(*value);
}

// Accepts JSON booleans alone: a 1 or a "true" throws and does not count as set.
bool flag(element object, std::string_view key)
{
    const std::optional<element> value = member(object, key);
    if (!value)
        return false;
    if (!is(*value, Kind::BOOL))
        throw espn::FieldError(std::string(key));
    return value->get_bool().value_unsafe();
}

// The shared empty object lets lookups be chained: with "status" missing, asking the result for
// "type" gives an empty object again, with no test in between.
element object_or_empty(element object, std::string_view key)
{
    const std::optional<element> value = member(object, key);
    if (!value)
        return json_empty_object();
    if (!is(*value, Kind::OBJECT))
        throw espn::FieldError(std::string(key));
    return *value;
}

// A missing list becomes an empty one, so loops over the result simply run zero times.
element list_or_empty(element object, std::string_view key)
{
    const std::optional<element> value = member(object, key);
    if (!value)
        return json_empty_list();
    if (!is(*value, Kind::ARRAY))
        throw espn::FieldError(std::string(key));
    return *value;
}

dom::array items(element list)
{
    // Unchecked access: the element must already be known to be an array, from list_or_empty or a
    // test of its kind.
    return list.get_array().value_unsafe();
}

// An entry of a list that must be an object; a null entry is an empty one.
element entry_object(element entry, const char *what)
{
    if (entry.is_null())
        return json_empty_object();
    if (!is(entry, Kind::OBJECT))
        throw espn::FieldError(what);
    return entry;
}

// The integer part of a JSON number (the service sends games as 6.0).
int integer_part(element value, const char *key)
{
    switch (value.type()) {
    case Kind::INT64: {
        // Tested at 64 bits before the cast, which would otherwise change the value: 2147483648
        // throws.
        const std::int64_t n = value.get_int64().value_unsafe();
        if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
            throw espn::FieldError(key);
        return static_cast<int>(n);
    }
    case Kind::DOUBLE: {
        // Truncation comes before the range test and goes toward zero: 6.0 and 6.9 give 6, and
        // -0.5 gives 0. The test must precede the cast, since converting a double outside the
        // range of int is undefined.
        const double n = std::trunc(value.get_double().value_unsafe());
        if (!std::isfinite(n) || n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
            throw espn::FieldError(key);
        return static_cast<int>(n);
    }
    default:
        // Another type, or an integer beyond int64 (the reader's unsigned kind).
        throw espn::FieldError(key);
    }
}

// A number as text: integers in decimal, other numbers as a JSON writer
// gives them (12.5, 100.0, 1e+20).
std::string number_text(element value)
{
    switch (value.type()) {
    case Kind::INT64:
        return std::to_string(value.get_int64().value_unsafe());
    case Kind::UINT64:
        return std::to_string(value.get_uint64().value_unsafe());
    // Takes what is left to be a double, so callers make sure first that the value is a number.
    default:
        return nlohmann::json(value.get_double().value_unsafe()).dump();
    }
}

// An identifier that may come as text or as a number, as text; absent when
// missing or null. Other types throw.
std::optional<QString> id_text(element object, std::string_view key)
{
    const std::optional<element> value = member(object, key);
    if (!value)
        return std::nullopt;
    // The text "12" and the number 12 give the same result here; raw_id_key is the function that
    // keeps them apart.
    if (is(*value, Kind::STRING))
        return text_of(value->get_string().value_unsafe());
    if (value->is_number())
        return QString::fromStdString(number_text(*value));
    throw espn::FieldError(std::string(key));
}

// Cuts an ISO time to its day: "2026-07-06T14:00Z" gives "2026-07-06". A shorter text is returned
// whole, and nothing checks that it is a date.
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

// Carries the general text for an unreadable answer and, apart from it, a detail that names the
// field.
FieldError::FieldError(const std::string &field)
    : FetchError(scoreboard_unavailable_text(failure_text(FailureKind::INVALID_ANSWER)),
                 QStringLiteral("scoreboard field %1 has a type that cannot be read").arg(QString::fromStdString(field)))
{
}

// Lower ranks are listed first: 0 in play or interrupted, 1 to come, 2 played, 3 not played. The
// switch has no default, so a compiler can warn when a new state is not placed.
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

// The same text gives the same number in every run, which qHash with its random seed does not
// promise. Empty text gives 0.
std::int64_t stable_text_hash(const QString &text)
{
    if (text.isEmpty())
        return 0;
    // FNV-1a over the UTF-8 bytes, with the sign bit cleared: never negative
    // and so never in need of an absolute value.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    const QByteArray bytes = text.toUtf8();
    for (const char byte : bytes) {
        // char may be signed: without the cast a byte above 127 would be sign-extended on some
        // platforms and give another hash there.
        hash ^= static_cast<unsigned char>(byte);
        hash *= 0x100000001b3ULL;
    }
    return static_cast<std::int64_t>(hash & 0x7fffffffffffffffULL);
}

// A decimal id keeps its value ("401" gives 401) and any other text is hashed. The digits are
// tested first because toLongLong would also accept a sign or surrounding blanks.
// 9223372036854775808 is all digits but one too large for the type, so it is hashed as well.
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

// Takes the code from the file name of the flag picture: a path ending in "/bra.png" gives "BRA".
QString _extract_cc(const std::optional<QString> &flag_href)
{
    if (!flag_href || flag_href->isEmpty())
        return {};
    // Without a slash lastIndexOf gives -1, so mid(0) keeps the whole text.
    QString file = flag_href->mid(flag_href->lastIndexOf(QLatin1Char('/')) + 1);
    file.remove(QStringLiteral(".png"));
    return file.toUpper();
}

} // namespace espn

namespace {

using espn::FieldError;

// The id is hashed even when it is a number, unlike the id of a match, and a missing one gives 0.
// Both dates are cut to their day, and the slug is filled from the "uid" member.
Tournament _parse_tournament(element event)
{
    Tournament tournament;
    tournament.id = espn::stable_text_hash(id_text(event, "id").value_or(QString()));
    tournament.name = text_of(string_or(event, "name", "Unknown"));
    tournament.slug = opt_text(event, "uid").value_or(QString());
    tournament.start_date = first_ten(opt_text(event, "date"));
    tournament.end_date = first_ten(opt_text(event, "endDate"));
    return tournament;
}

// The seed is passed in because it belongs to the competitor and not to the athlete. The short
// name falls back to the full one only when it is missing or null.
Player _athlete_to_player(element athlete, std::optional<int> seed)
{
    Player player;
    player.name = opt_text(athlete, "displayName").value_or(QString());
    player.short_name = opt_text(athlete, "shortName").value_or(player.name);
    player.country_code = espn::_extract_cc(opt_text(object_or_empty(athlete, "flag"), "href"));
    player.seed = seed;
    return player;
}

// partner is set only for a team whose roster lists at least two athletes.
struct CompetitorPlayers {
    Player player;
    std::optional<Player> partner;
};

CompetitorPlayers _parse_competitor(element competitor)
{
    std::optional<int> seed;
    // No rank leaves the seed empty, while a rank that is no number throws and so costs the whole
    // competition.
    if (const auto current = member(object_or_empty(competitor, "curatedRank"), "current"))
        seed = integer_part(*current, "curatedRank.current");

    CompetitorPlayers players;
    if (string_or(competitor, "type", "") == "team") {
        const dom::array athletes = items(list_or_empty(object_or_empty(competitor, "roster"), "athletes"));
        auto it = athletes.begin();
        // Guards the dereference below: a team with an empty roster still gives a player, with an
        // empty name. The seed goes to the first athlete only, and athletes after the second are
        // ignored.
        const bool none = it == athletes.end();
        players.player = _athlete_to_player(none ? json_empty_object() : entry_object(*it, "roster.athletes"), seed);
        if (!none && ++it != athletes.end())
            players.partner = _athlete_to_player(entry_object(*it, "roster.athletes"), std::nullopt);
    } else {
        players.player = _athlete_to_player(object_or_empty(competitor, "athlete"), seed);
    }
    return players;
}

// sets holds the pairs marked as decided. The current counts hold the last pair without that mark
// and stay empty when there is none.
struct LineScores {
    QList<SetScore> sets;
    std::optional<int> current_home;
    std::optional<int> current_away;
};

LineScores _parse_linescores(element home_linescores, element away_linescores)
{
    const dom::array home_entries = items(home_linescores);
    const dom::array away_entries = items(away_linescores);
    LineScores result;
    // Paired entry by entry, as far as the shorter list goes.
    for (auto home_it = home_entries.begin(), away_it = away_entries.begin();
         home_it != home_entries.end() && away_it != away_entries.end(); ++home_it, ++away_it) {
        const element home = *home_it;
        const element away = *away_it;
        if (!is(home, Kind::OBJECT) || !is(away, Kind::OBJECT))
            throw FieldError("linescores");
        // A game count that is present must be a number; null is not 0 games.
        const auto games = [](element entry) {
            // Uses json_field and not member(), so that a null reaches integer_part and throws.
            // Only an absent count becomes 0.
            const std::optional<element> value = json_field(entry, "value");
            return value ? integer_part(*value, "linescores.value") : 0;
        };
        const int home_games = games(home);
        const int away_games = games(away);
        // The presence of "winner" on either side closes the set, whatever its value, false
        // included. Pairs 6-4 with the member and 2-1 without it give one finished set and a
        // current score of 2-1.
        if (json_field(home, "winner") || json_field(away, "winner")) {
            result.sets.append(SetScore{home_games, away_games, std::nullopt, std::nullopt});
        } else {
            result.current_home = home_games;
            result.current_away = away_games;
        }
    }
    return result;
}

// Gives nothing for fewer than two competitors and throws when a field has the wrong type;
// add_answer leaves the competition out in both cases. The match is returned complete or not at
// all.
std::optional<Match> _parse_competition(element competition, const Tournament &tournament, MatchCategory category)
{
    const dom::array competitors = items(list_or_empty(competition, "competitors"));
    std::optional<element> first;
    std::optional<element> second;
    std::optional<element> home;
    std::optional<element> away;
    for (const element competitor : competitors) {
        if (!is(competitor, Kind::OBJECT))
            throw FieldError("competitors");
        if (!first)
            first = competitor;
        else if (!second)
            second = competitor;
        // The first competitor to claim a side keeps it; a later one with the same label does not
        // replace it.
        const std::string_view side = string_or(competitor, "homeAway", "");
        if (!home && side == "home")
            home = competitor;
        if (!away && side == "away")
            away = competitor;
    }
    if (!second)
        return std::nullopt;
    if (!home)
        home = first;
    if (!away)
        away = second;

    const CompetitorPlayers home_players = _parse_competitor(*home);
    const CompetitorPlayers away_players = _parse_competitor(*away);
    const LineScores scores = _parse_linescores(list_or_empty(*home, "linescores"), list_or_empty(*away, "linescores"));

    // Kept for two uses: its name gives the state here, and its detail becomes live_period below.
    const element status_type = object_or_empty(object_or_empty(competition, "status"), "type");
    const MatchStatus status = status_of_name(string_or(status_type, "name", ""));

    std::optional<QString> server;
    // Home is asked first, so it wins if both sides carry the flag; if neither does, the server
    // stays unknown. The winner below follows the same rule.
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
    // The player who retired is the one who did not win: winner home gives retired away. Without a
    // known winner nothing is set.
    if (status == MatchStatus::RETIRED && winner)
        retired = *winner == HOME ? AWAY : HOME;

    const element venue = object_or_empty(competition, "venue");
    // The court's own name comes first, then the venue's full name. An empty text counts as
    // missing, so a stored court is never empty.
    std::optional<QString> court = opt_text(venue, "court");
    if (!court || court->isEmpty())
        court = opt_text(venue, "fullName");
    if (court && court->isEmpty())
        court.reset();

    Match match;
    match.id = espn::match_id_from_text(id_text(competition, "id").value_or(QString()));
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

// The raw id of a competition as a key of the taken set: text and number
// ids stay apart, as the service's own values do.
std::string raw_id_key(element competition)
{
    // The prefix carries the type: text "12" gives "s:12" and the number 12 gives "n:12". A
    // missing id shares the key "s:" with an empty text.
    const std::optional<element> value = member(competition, "id");
    if (!value)
        return "s:";
    if (is(*value, Kind::STRING))
        return "s:" + std::string(value->get_string().value_unsafe());
    if (value->is_number())
        return "n:" + number_text(*value);
    throw FieldError("id");
}

// The scheduled start of a competition: `date`, or `startDate` when `date` is
// missing or empty.
std::optional<std::string_view> scheduled_start(element competition)
{
    std::optional<std::string_view> start = opt_string(competition, "date");
    if (!start || start->empty())
        start = opt_string(competition, "startDate");
    return start;
}

} // namespace

namespace espn {

// Keeps a reference to the reader, which must outlive this object. The two days are stored as ISO
// text, whose alphabetical order is also the order of the dates.
ScoreboardReader::ScoreboardReader(AnswerReader &reader, const ScoreboardQuery &query)
    : m_reader(reader)
    , m_query(query)
    , m_today(query.today.toString(Qt::ISODate))
    , m_wanted(query.for_date.toString(Qt::ISODate))
{
    // The list starts two days before the requested day: for 2026-07-06, i = 0 gives 2026-07-04
    // and i = 2 the day itself.
    for (int i = 0; i < int(m_near_days.size()); ++i)
        m_near_days[i] = query.for_date.addDays(i - 2).toString(Qt::ISODate).toStdString();
}

bool ScoreboardReader::listed_on_the_day(std::optional<std::string_view> start) const
{
    // A competition without a start cannot be tested by day, so it is listed and not lost.
    if (!start || start->empty())
        return true;
    // A text that begins with its date (a digit first) and names none of the
    // days around the requested one is listed on another day: its time of
    // day and an offset of less than a day move its day at the display
    // offset by less than two days. Only the others are read as times.
    if (std::isdigit(static_cast<unsigned char>(start->front()))
        && std::find(m_near_days.cbegin(), m_near_days.cend(), start->substr(0, 10)) == m_near_days.cend())
        return false;
    // The calendar day of the start at the offset at which the card shows
    // its time, so that an evening match is listed on the evening's day; a
    // text that does not read as a time counts by its first ten characters.
    const QString text = text_of(*start);
    const QDateTime shown = match_time_at_display_offset(text);
    return shown.isValid() ? shown.date() == m_query.for_date : text.left(10) == m_wanted;
}

// Returns false only when the body is not a readable JSON object; an answer without events is a
// valid empty one. A FieldError from the levels above a competition leaves the function, with the
// matches appended before it still in the list. May be called once per answer, and the matches add
// up.
bool ScoreboardReader::add_answer(const QByteArray &body)
{
    // Points into the reader's buffers, so it and everything reached from it end with the next
    // read.
    element root;
    if (m_reader.read(body, &root) != AnswerRead::Ok || !is(root, Kind::OBJECT))
        return false;
    const std::optional<element> events = member(root, "events");
    if (!events)
        return true;
    if (!is(*events, Kind::ARRAY))
        throw FieldError("events");

    for (const element event : items(*events)) {
        if (!is(event, Kind::OBJECT))
            throw FieldError("events[]");
        // Tested first, so the other fields of a skipped tournament are never read and cannot
        // throw.
        if (m_query.major_only && !flag(event, "major"))
            continue;
        // Compared as ISO text with today, not with the day asked for. With today 2026-07-06, an
        // end of 2026-07-05 is skipped, while one of 2026-07-06 or an absent one stays.
        const QString end_date = first_ten(opt_text(event, "endDate"));
        if (!end_date.isEmpty() && end_date < m_today)
            continue;
        const Tournament tournament = _parse_tournament(event);

        for (const element grouping : items(list_or_empty(event, "groupings"))) {
            if (!is(grouping, Kind::OBJECT))
                throw FieldError("groupings[]");
            const auto category = category_of_slug(string_or(object_or_empty(grouping, "grouping"), "slug", ""));
            if (!category)
                continue;
            // The set of taken ids lasts for all answers and groupings of this reader, so a
            // competition that both tours list appears once, with the tournament and category
            // under which it was first met.
            for (const element competition : items(list_or_empty(grouping, "competitions"))) {
                // Everything about one competition, its id and dates
                // included, drops only that competition when unreadable.
                try {
                    if (!is(competition, Kind::OBJECT))
                        continue;
                    if (!listed_on_the_day(scheduled_start(competition)))
                        continue;
                    // Taken only once it passes the date test.
                    if (!m_taken.insert(raw_id_key(competition)).second)
                        continue;
                    if (auto match = _parse_competition(competition, tournament, *category))
                        m_matches.append(std::move(*match));
                } catch (const std::exception &) {
                    // Also takes the FieldError of the member readers, so one unreadable
                    // competition leaves its neighbours untouched.
                    continue;
                }
            }
        }
    }
    return true;
}

// Sorts a copy, so m_matches keeps its order of arrival and more answers can still be added.
MatchList ScoreboardReader::sorted_matches() const
{
    MatchList result = m_matches;
    // Stable, so matches of equal rank and start stay in the order in which the answers were
    // added.
    std::stable_sort(result.begin(), result.end(), [](const Match &a, const Match &b) {
        const int rank_a = sort_rank(a.status);
        const int rank_b = sort_rank(b.status);
        if (rank_a != rank_b)
            return rank_a < rank_b;
        // Starts are compared as text, which orders times written in one ISO form. A missing start
        // counts as empty and comes first within its rank.
        return a.scheduled_time_utc.value_or(QString()) < b.scheduled_time_utc.value_or(QString());
    });
    return result;
}

// The same path as a fetch, without the network. An unreadable answer adds nothing and is not
// reported, but a FieldError still reaches the caller.
MatchList matches_from_answers(const QList<QByteArray> &answers, const ScoreboardQuery &query)
{
    AnswerReader reader;
    ScoreboardReader board(reader, query);
    for (const QByteArray &answer : answers)
        board.add_answer(answer);
    return board.sorted_matches();
}

} // namespace espn

ESPNClient::ESPNClient(bool major_only, double timeout)
    : m_http(DEFAULT_HEADERS, timeout)
    , m_major_only(major_only)
{
}

ESPNClient::~ESPNClient() = default;

// Replaces the clock behind today(); an empty function brings back the system date.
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
    // The base is looked up at each call, so a changed environment variable applies from the next
    // request on. tour is one path segment, such as "atp".
    return espn_api_base() + QStringLiteral("/apis/site/v2/sports/tennis/") + tour + QStringLiteral("/scoreboard");
}

// Downloads one tour's answer and adds it to the board. On false, *why holds a text for the user
// and the longer detail has gone to the log helper; on true *why is untouched. A FieldError from
// the board is not caught here and so ends get_matches.
bool ESPNClient::_fetch_events(const QString &tour, const QString &date, espn::ScoreboardReader &board, QString *why)
{
    const HttpResult result = m_http.get(scoreboard_url(tour), {{QStringLiteral("dates"), date}});
    const QString where = QStringLiteral("scoreboard ") + tour;
    if (!result.ok()) {
        *why = failure_text(result.failure(), result.status);
        warn_failure(where, result.failure_detail());
        return false;
    }
    if (!board.add_answer(result.body)) {
        *why = failure_text(FailureKind::INVALID_ANSWER);
        warn_failure(where, QStringLiteral("GET %1: the answer (%2 bytes) is not a readable scoreboard")
                                .arg(result.url)
                                .arg(result.body.size()));
        return false;
    }
    return true;
}

MatchList ESPNClient::get_matches(const QDate &for_date)
{
    // The service is asked in compact form: 6 July 2026 is sent as 20260706.
    const QString date = for_date.toString(QStringLiteral("yyyyMMdd"));
    // A reader for this fetch: its buffers serve both answers and go back
    // when the fetch ends. Kept from one fetch to the next, they would hold
    // about 5 MB (for a Grand Slam answer) all the time in between.
    AnswerReader reader;
    // today() is asked once, so both answers are filtered against the same day even when midnight
    // passes between them.
    espn::ScoreboardReader board(reader, {for_date, today(), m_major_only});
    QString atp_why;
    QString wta_why;
    // Each answer is read as soon as it arrives, ATP first.
    const bool atp = _fetch_events(QStringLiteral("atp"), date, board, &atp_why);
    // Stored in its own variable before the test, so the second tour is fetched whether or not the
    // first one succeeded.
    const bool wta = _fetch_events(QStringLiteral("wta"), date, board, &wta_why);
    // One tour failing only removes its matches; both failing is an outage,
    // reported as such so the popup keeps its last list and shows why.
    if (!atp && !wta)
        throw espn::ScoreboardUnavailable(atp_why, wta_why);
    return board.sorted_matches();
}

// Costs a full get_matches, with both requests and the same exceptions. Only tournaments with a
// listed match appear, in the order of their first match in the sorted list.
QList<Tournament> ESPNClient::get_tournaments(const QDate &for_date)
{
    QList<Tournament> tournaments;
    std::set<std::int64_t> seen;
    for (const Match &match : get_matches(for_date)) {
        // insert() reports whether the id was new, so each tournament id is added once.
        if (seen.insert(match.tournament.id).second)
            tournaments.append(match.tournament);
    }
    return tournaments;
}

// Sends one request, to the ATP scoreboard only and with its own timeout. The body is not parsed,
// so true says that the service answers, not that its answer can be read.
bool ESPNClient::health_check()
{
    HttpOptions options;
    options.timeout_s = HEALTH_TIMEOUT_S;
    const HttpResult result = m_http.get(scoreboard_url(QStringLiteral("atp")),
                                         {{QStringLiteral("dates"), today().toString(QStringLiteral("yyyyMMdd"))}},
                                         options);
    // Only status 200 counts; other success codes give false.
    return result.transferred() && result.status == 200;
}

// Replaces the empty default of the interface, so a get_matches waiting on another thread can be
// stopped.
void ESPNClient::abort()
{
    m_http.abort();
}

void ESPNClient::close()
{
    m_http.close();
}
