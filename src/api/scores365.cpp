/*
 * Requests one day's games and turns those that pass the filter into a snapshot of live scores,
 * keyed by the last names of the two sides. fetch_live_match_states sends the request and passes
 * the body to parse_live_games, which hands each accepted game to _parse_live_scoring. The small
 * readers throw on a value of the wrong kind; parse_live_games catches this and keeps the games
 * stored before it, while scores365::_parse_live_scoring lets it reach the caller.
 */
#include "api/scores365.h"

#include "api/endpoints.h"
#include "api/http.h"
#include "api/answer_reader.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string_view>


// ---------------------------------------------------------------------------
// Keys and the snapshot map

LiveKey::LiveKey(const QString &a, const QString &b)
    : m_low(a < b ? a : b)
    , m_high(a < b ? b : a)
{
}

// The names come in sorted order, not as home and away, and two equal names are given once.
QStringList LiveKey::names() const
{
    if (m_low == m_high)
        return {m_low};
    return {m_low, m_high};
}

// The constructor has already sorted the names, so keys made from ("a", "b") and ("b", "a") hash
// alike.
size_t qHash(const LiveKey &key, size_t seed)
{
    return qHashMulti(seed, key.m_low, key.m_high);
}

// A key that is already present gets its scoring replaced in place and keeps its first position in
// the list.
void LiveSnapshot::insert(const LiveKey &key, const LiveScoring &scoring)
{
    const auto it = m_positions.constFind(key);
    if (it != m_positions.constEnd()) {
        m_entries[*it].scoring = scoring;
        return;
    }
    // The size before the append is the index of the new entry, so this line must come first.
    m_positions.insert(key, m_entries.size());
    m_entries.append(Entry{key, scoring});
}

// The pointer leads into m_entries, so a later insert can make it dangle; use it before the
// snapshot changes.
const LiveScoring *LiveSnapshot::find(const LiveKey &key) const
{
    const auto it = m_positions.constFind(key);
    return it == m_positions.constEnd() ? nullptr : &m_entries.at(*it).scoring;
}

// ---------------------------------------------------------------------------
// Parsing

namespace {

namespace dom = simdjson::dom;
using dom::element;
using Kind = dom::element_type;

// The answer is outside data: a value that is present but of the wrong kind
// makes the game malformed.
[[noreturn]] void malformed(const char *what)
{
    throw std::runtime_error(std::string("malformed live game: ") + what);
}

bool is(element value, Kind kind)
{
    return value.type() == kind;
}

// A member of an object; nothing when it is missing or null.
std::optional<element> member(element object, std::string_view name)
{
    std::optional<element> value = json_field(object, name);
    if (value && value->is_null())
        return std::nullopt;
    return value;
}

// A missing object reads as an empty one, so lookups in it simply find nothing and callers need no
// check.
element object_member(element object, const char *name)
{
    const std::optional<element> value = member(object, name);
    if (!value)
        return json_empty_object();
    if (!is(*value, Kind::OBJECT))
        malformed(name);
    return *value;
}

QString text_member(element object, const char *name)
{
    const std::optional<element> value = member(object, name);
    if (!value)
        return {};
    if (!is(*value, Kind::STRING))
        malformed(name);
    // value_unsafe skips the error check, so the kind must be tested first. The view is then
    // copied, and the QString does not depend on the parsed document.
    const std::string_view text = value->get_string().value_unsafe();
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Unlike the other readers, this one does not throw on a wrong kind: the string "true" or the
// number 1 counts as false.
bool is_true(element object, const char *name)
{
    const std::optional<element> value = member(object, name);
    return value && is(*value, Kind::BOOL) && value->get_bool().value_unsafe();
}

std::optional<double> number_member(element object, const char *name)
{
    const std::optional<element> value = member(object, name);
    if (!value)
        return std::nullopt;
    // is_number accepts integers as well as fractions, and get_double converts either, so 6 and
    // 6.0 read the same.
    if (!value->is_number())
        malformed(name);
    return value->get_double().value_unsafe();
}

// Integer part of a score; scores far outside any real game are malformed
// rather than a conversion out of range.
int integer_part(double value)
{
    // Converting a double that does not fit an int is undefined behaviour, so this test must
    // precede the cast. Within the range the fraction is dropped: 6.7 gives 6.
    if (!std::isfinite(value) || std::fabs(value) > 1.0e6)
        malformed("score out of range");
    return static_cast<int>(std::trunc(value));
}

// Points of one side in the game in progress: absent or negative gives
// absent, a value that is not a number is malformed.
std::optional<int> _to_point(element stage, const char *name)
{
    const std::optional<double> value = number_member(stage, name);
    if (!value || *value < 0)
        return std::nullopt;
    // A score of -1 has already become absent, while 0 is a real score and is kept.
    return integer_part(*value);
}

// "S" followed by one or more ASCII digits.
bool is_set_name(const QString &name)
{
    // The size test comes first because front() needs a non-empty string. "S1" and "S12" pass; "S"
    // and "Set1" do not.
    if (name.size() < 2 || name.front() != QLatin1Char('S'))
        return false;
    return std::all_of(name.cbegin() + 1, name.cend(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// One pass over the stages sorts them by short name: a live "Game" stage gives the points, an
// ended set joins the list of sets, and a live set gives the current games. Stages with other
// names are ignored, and the sets keep the order of the answer.
LiveScoring _parse_live_scoring(element game)
{
    if (!is(game, Kind::OBJECT))
        malformed("game");
    const element home = object_member(game, "homeCompetitor");
    const element away = object_member(game, "awayCompetitor");

    LiveScoring live;
    // Home is asked first, so it wins if both sides carry the flag; if neither does, the server is
    // left as constructed.
    if (is_true(home, "inPossession"))
        live.server = QStringLiteral("home");
    else if (is_true(away, "inPossession"))
        live.server = QStringLiteral("away");

    if (const std::optional<element> stages = member(game, "stages")) {
        if (!is(*stages, Kind::ARRAY))
            malformed("stages");
        const dom::array stage_list = stages->get_array().value_unsafe();
        for (const element stage : stage_list) {
            if (!is(stage, Kind::OBJECT))
                malformed("stage");
            const QString name = text_member(stage, "shortName").trimmed();
            if (name == QLatin1String("Game")) {
                if (!is_true(stage, "isLive"))
                    continue;
                live.current_game_home = _to_point(stage, "homeCompetitorScore");
                live.current_game_away = _to_point(stage, "awayCompetitorScore");
            } else if (is_set_name(name)) {
                const std::optional<double> home_score = number_member(stage, "homeCompetitorScore");
                // This comes before the away score is read, so a set that has not begun may lack
                // it; once home has a score, a missing away score makes the whole game malformed.
                if (!home_score || *home_score < 0)
                    continue; // not played yet
                const std::optional<double> away_score = number_member(stage, "awayCompetitorScore");
                if (!away_score)
                    malformed("set without the away score");
                // Ended is tested before live, so a stage with both flags counts as a finished
                // set. A stage with neither adds nothing.
                if (is_true(stage, "isEnded")) {
                    SetScore set;
                    set.home = integer_part(*home_score);
                    set.away = integer_part(*away_score);
                    // The extra scores are optional: a 7-6 set with extras 7 and 5 stores both as
                    // tie-break points, a 6-3 set without them leaves both empty.
                    if (const auto extra = number_member(stage, "homeCompetitorExtraScore"))
                        set.home_tiebreak = integer_part(*extra);
                    if (const auto extra = number_member(stage, "awayCompetitorExtraScore"))
                        set.away_tiebreak = integer_part(*extra);
                    live.sets.append(set);
                } else if (is_true(stage, "isLive")) {
                    live.current_set_home = integer_part(*home_score);
                    live.current_set_away = integer_part(*away_score);
                }
            }
        }
    }

    // Worked out after the loop, once the current set is known: 6-6 is a tie-break, 5-5 and 7-6
    // are not. If either side is absent the result is false.
    live.is_tiebreak = live.current_set_home && live.current_set_away
        && *live.current_set_home == *live.current_set_away && *live.current_set_home >= 6;
    live.home_last_name = scores365::_last_name(text_member(home, "name"));
    live.away_last_name = scores365::_last_name(text_member(away, "name"));
    return live;
}

} // namespace

namespace scores365 {

LiveScoring _parse_live_scoring(const QByteArray &game)
{
    AnswerReader reader;
    element root;
    if (reader.read(game, &root) != AnswerRead::Ok)
        malformed("not JSON");
    // The leading :: is needed to reach the overload that takes an element; without it, lookup
    // inside this namespace stops at the function being defined.
    return ::_parse_live_scoring(root);
}

QString _last_name(const QString &name)
{
    // For a pair such as "J. Roe / A. Poe" only the part before the slash is used, which gives
    // "roe".
    const qsizetype slash = name.indexOf(QLatin1Char('/'));
    const QStringView first_side = QStringView(name).left(slash < 0 ? name.size() : slash);
    // Words are the runs between blanks.
    QList<QStringView> words;
    qsizetype start = -1;
    // The loop runs one step past the end and treats that position as a blank, which closes a last
    // word with no blank after it. The size test comes first so that at(i) stays in range.
    for (qsizetype i = 0; i <= first_side.size(); ++i) {
        const bool blank = i == first_side.size() || first_side.at(i).isSpace();
        if (blank && start >= 0) {
            words.append(first_side.mid(start, i - start));
            start = -1;
        } else if (!blank && start < 0) {
            start = i;
        }
    }
    // With no word before the slash, the whole name is returned in lower case, blanks and slash
    // included.
    if (words.isEmpty())
        return name.toLower();
    // "Roe J." gives "roe" through the first word, and "J. Roe" gives "roe" through the last. The
    // length is counted in code points, so a character stored as a surrogate pair counts once.
    const QStringView last = words.constLast();
    // "Last F." names the family first; an initial has at most 3 characters.
    if (last.endsWith(QLatin1Char('.')) && last.toUcs4().size() <= 3)
        return words.constFirst().toString().toLower();
    return last.toString().toLower();
}

} // namespace scores365

LiveSnapshot parse_live_games(const QByteArray &body)
{
    AnswerReader reader;
    return parse_live_games(body, reader);
}

LiveSnapshot parse_live_games(const QByteArray &body, AnswerReader &reader, bool *unreadable)
{
    LiveSnapshot snapshot;
    element root;
    const bool readable = reader.read(body, &root) == AnswerRead::Ok && is(root, Kind::OBJECT);
    if (unreadable)
        *unreadable = !readable;
    // Only a body that is not a readable JSON object sets the flag. An object without a "games"
    // array also gives an empty snapshot, but counts as readable.
    if (!readable)
        return snapshot;
    const std::optional<element> games = member(root, "games");
    if (!games || !is(*games, Kind::ARRAY))
        return snapshot;
    // The try surrounds the whole loop, so the first malformed game ends the reading and the games
    // after it are not looked at.
    try {
        const dom::array game_list = games->get_array().value_unsafe();
        for (const element game : game_list) {
            if (!is(game, Kind::OBJECT))
                malformed("game");
            const std::optional<element> status = member(game, "statusGroup");
            // A missing or non-numeric status skips the game instead of making it malformed, so
            // the games after it are still read.
            if (!status || !status->is_number() || status->get_double().value_unsafe() != 3.0)
                continue;
            const QString home = text_member(object_member(game, "homeCompetitor"), "name");
            const QString away = text_member(object_member(game, "awayCompetitor"), "name");
            // Games without names would share a key and overwrite one another, so they are left
            // out.
            if (home.isEmpty() || away.isEmpty())
                continue;
            const LiveScoring live = _parse_live_scoring(game);
            // If two games give the same pair of last names, the later one replaces the scoring of
            // the earlier.
            snapshot.insert(LiveKey(live.home_last_name, live.away_last_name), live);
        }
    } catch (const std::exception &) {
        // The games stored so far stand.
    }
    return snapshot;
}

// ---------------------------------------------------------------------------
// Request

HttpHeaders scores365_headers()
{
    const QByteArray origin = scores365_web_origin().toUtf8();
    return {
        {"User-Agent",
         "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
         "Chrome/125.0.0.0 Safari/537.36"},
        {"Accept", "application/json"},
        {"Origin", origin},
        {"Referer", origin + '/'},
    };
}

HttpQuery scores365_query(const QDate &today)
{
    // Both ends of the range use this text, so the query covers a single day: 1 June 2025 becomes
    // "01/06/2025".
    const QString date = today.toString(QStringLiteral("dd/MM/yyyy"));
    return {
        {QStringLiteral("appTypeId"), QStringLiteral("5")},
        {QStringLiteral("langId"), QStringLiteral("31")},
        {QStringLiteral("userCountryId"), QStringLiteral("31")},
        {QStringLiteral("sports"), QStringLiteral("3")},
        {QStringLiteral("startDate"), date},
        {QStringLiteral("endDate"), date},
    };
}

LiveSnapshot fetch_live_match_states(HttpClient *client, const QDate &today)
{
    // Declared outside the if because client points into it until the function returns.
    std::optional<HttpClient> own;
    if (!client) {
        own.emplace(scores365_headers(), SCORES365_TIMEOUT_S);
        client = &*own;
    }
    HttpOptions options;
    // Also on a lent client, whatever its defaults.
    options.headers = scores365_headers();
    options.timeout_s = SCORES365_TIMEOUT_S;
    options.follow_redirects = false;
    // An invalid date falls back to the current date in the machine's local time zone.
    const HttpResult r = client->get(scores365_api_base() + QStringLiteral("/web/games/"),
                                     scores365_query(today.isValid() ? today : QDate::currentDate()),
                                     options);
    // A failed request returns an empty snapshot, which the caller cannot tell from a day without
    // live games.
    if (!r.ok()) {
        // The scoreboard's scores stand; only standard error hears of it.
        warn_failure(QStringLiteral("live scoring"), r.failure_detail());
        return {};
    }
    AnswerReader reader;
    bool unreadable = false;
    LiveSnapshot snapshot = parse_live_games(r.body, reader, &unreadable);
    if (unreadable)
        warn_failure(QStringLiteral("live scoring"),
                     QStringLiteral("GET %1: the answer is not a readable JSON object").arg(r.url));
    return snapshot;
}

// In a tie-break the count is shown as it is, so 7 gives "7". In a normal game any value other
// than 0, 15, 30 and 40 is shown as "Adv", for example 50. An absent value gives an empty string.
QString point_display(std::optional<int> value, bool is_tiebreak)
{
    if (!value)
        return {};
    if (is_tiebreak)
        return QString::number(*value);
    switch (*value) {
    case 0:
    case 15:
    case 30:
    case 40:
        return QString::number(*value);
    default:
        return QStringLiteral("Adv");
    }
}
