/*
 * Turns successive match lists into notification events, and events into Portuguese sentences.
 * process() picks one watched player per match, finds the match in the previous list by id and
 * lets _compare() look for changes; what the settings allow leaves through event_fired. A
 * persisted cache of announced starts is consulted before a start is told, and its saves are held
 * for the whole pass. The previous list is replaced only at the end, since the comparisons read it
 * until then. compose_message() needs nothing but the event, yet it relies on the detail formats
 * that _compare() writes.
 */
#include "core/notifier.h"

#include "api/scores365.h"
#include "core/settings.h"
#include "core/store_file.h"
#include "core/watchlist.h"

#include <QRegularExpression>
#include <QSet>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace {

const QString EN_DASH = QStringLiteral("\u2013");
const QString SEP = QStringLiteral(" \u00B7 ");

const QString STORE_NAME = QStringLiteral("notified_started.json");
const char *const STAMP_FORMAT = "yyyy-MM-dd'T'HH:mm:ss";

bool is_terminal(MatchStatus status)
{
    // Reaching one of these ends a match for good: its start leaves the cache.
    switch (status) {
    case MatchStatus::FINISHED:
    case MatchStatus::RETIRED:
    case MatchStatus::WALKOVER:
    case MatchStatus::CANCELLED:
        return true;
    // Postponed and suspended matches stay in the cache: if such a match goes back to scheduled
    // and then live, its start is not announced a second time.
    default:
        return false;
    }
}

QString games(int home, int away)
{
    return QString::number(home) + EN_DASH + QString::number(away);
}

// Ids are kept as decimal text because they serve as member names in the JSON file.
QString id_key(std::int64_t match_id)
{
    return QString::number(match_id);
}

} // namespace

// ---------------------------------------------------------------------------
// Rules on one match

namespace notifier {

// The order decides whose name an event carries, as process() takes the first watched one: with
// the home player and the away partner both watched, it is the home player.
QStringList _players_in_match(const Match &match)
{
    QStringList names{match.home_player.name, match.away_player.name};
    if (match.home_partner)
        names.append(match.home_partner->name);
    if (match.away_partner)
        names.append(match.away_partner->name);
    return names;
}

bool _is_deuce(const Match &match)
{
    return match.current_game_home.value_or(0) == 40 && match.current_game_away.value_or(0) == 40;
}

bool _is_break_point(const Match &match)
{
    const int home = match.current_game_home.value_or(0);
    const int away = match.current_game_away.value_or(0);
    // With home serving, 30–40 is a break point and 40–40 is not; an advantage counts only when it
    // is given as a value above 40. Tiebreak points below 40 do not qualify.
    if (match.current_server == QStringLiteral("home"))
        return away >= 40 && away > home;
    if (match.current_server == QStringLiteral("away"))
        return home >= 40 && home > away;
    return false;
}

QString _score_str(const Match &match)
{
    if (match.sets.isEmpty())
        return EN_DASH;
    QStringList parts;
    parts.reserve(match.sets.size());
    for (const SetScore &set : match.sets)
        parts.append(games(set.home, set.away));
    return parts.join(QLatin1Char(' '));
}

QString _surname(const Player &player)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // Empty parts are skipped, so a short name of blanks yields no words and the full name is
    // tried instead.
    QStringList words = player.short_name.split(blanks, Qt::SkipEmptyParts);
    if (words.isEmpty())
        words = player.name.split(blanks, Qt::SkipEmptyParts);
    return words.isEmpty() ? QString() : words.last();
}

QString _ordinal(int number)
{
    return QString::number(number) + QStringLiteral("\u00BA");
}

} // namespace notifier

// ---------------------------------------------------------------------------
// Messages

QString compose_message(const NotificationEvent &event)
{
    using namespace notifier;
    const Match &m = event.match;
    const QString &type = event.event_type;

    // The event's name is matched against the home side only; a name not found there is taken as
    // the away side. A watched partner selects the side, but the sentence then names that side's
    // first player.
    const bool fav_home = event.player_name == m.home_player.name
                          || (m.home_partner && event.player_name == m.home_partner->name);
    const Player &fav = fav_home ? m.home_player : m.away_player;
    const Player &opp = fav_home ? m.away_player : m.home_player;
    const QString S = _surname(fav);
    const QString O = _surname(opp);
    const QString score = _score_str(m);

    // "home" names the home side; any other text the away side.
    const auto is_fav_side = [fav_home](const QString &side) {
        // For an away favourite, "away" compares false with false and gives true, while "home"
        // compares true with false and gives false.
        return (side == QStringLiteral("home")) == fav_home;
    };

    if (type == QStringLiteral("game")) {
        // _compare() writes the side, a colon and the games: "home:4–3" splits into "home" and
        // "4–3". Without a colon the whole detail is taken as the side and the score stays empty.
        const qsizetype colon = event.detail.indexOf(QLatin1Char(':'));
        const QString side = colon < 0 ? event.detail : event.detail.left(colon);
        const QString g = colon < 0 ? QString() : event.detail.mid(colon + 1);
        const QString verb = is_fav_side(side) ? QStringLiteral(" venceu o game") : QStringLiteral(" perdeu o game");
        return S + verb + SEP + g;
    }
    if (type == QStringLiteral("started"))
        return QStringLiteral("Partida de ") + S + QStringLiteral(" começou") + SEP + event.detail;
    if (type == QStringLiteral("set")) {
        if (m.sets.isEmpty())
            return S + SEP + event.detail;
        // The sentence is built from the match, not from the detail. Games are shown home first
        // even for an away favourite, so a second set of 4–6 reads "venceu o 2º set · 4–6" for
        // that player.
        const SetScore &last = m.sets.last();
        const int mine = fav_home ? last.home : last.away;
        const int theirs = fav_home ? last.away : last.home;
        const QString verb = mine > theirs ? QStringLiteral(" venceu o ") : QStringLiteral(" perdeu o ");
        return S + verb + _ordinal(int(m.sets.size())) + QStringLiteral(" set") + SEP
               + games(last.home, last.away);
    }
    if (type == QStringLiteral("ended")) {
        // Retirement is tested before the winner so that the sentence says who gave up. An empty
        // code must not get through: is_fav_side() would take it for the away side.
        if (m.retired_code && !m.retired_code->isEmpty()) {
            if (is_fav_side(*m.retired_code))
                return S + QStringLiteral(" abandonou") + SEP + score;
            return O + QStringLiteral(" abandonou") + SEP + S + QStringLiteral(" venceu") + SEP + score;
        }
        const bool home_won = m.winner_code == QStringLiteral("home");
        // Equal flags mean the favourite won; for an away favourite both are false when the away
        // side wins.
        if (home_won == fav_home)
            return S + QStringLiteral(" venceu") + SEP + score;
        return S + QStringLiteral(" perdeu para ") + O + SEP + score;
    }
    if (type == QStringLiteral("postponed")) {
        // Postponement and suspension share one event type, and only this word in the detail tells
        // them apart. It must stay in step with the texts that _compare() emits.
        const QString what = event.detail.contains(QStringLiteral("suspensa")) ? QStringLiteral(" foi suspensa")
                                                                               : QStringLiteral(" foi adiada");
        return QStringLiteral("Partida de ") + S + what + SEP + score;
    }
    if (type == QStringLiteral("resumed"))
        return QStringLiteral("Partida de ") + S + QStringLiteral(" retomou") + SEP + score;
    if (type == QStringLiteral("deuce"))
        return QStringLiteral("Iguais \u2014 ") + S + QStringLiteral(" vs ") + O + SEP + score;
    if (type == QStringLiteral("break_point")) {
        // The sentence brings its own wording, so the prefix is cut and "Break point 30–40" leaves
        // "30–40". A serving favourite faces the break point ("contra"); a receiving one has it
        // ("para").
        QString p = event.detail;
        const QString prefix = QStringLiteral("Break point ");
        if (p.startsWith(prefix))
            p = p.mid(prefix.size());
        p = p.trimmed();
        const bool fav_serves = m.current_server == (fav_home ? QStringLiteral("home") : QStringLiteral("away"));
        return (fav_serves ? QStringLiteral("Break point contra ") : QStringLiteral("Break point para ")) + S + SEP + p;
    }
    // A type not handled above still gives a readable line, made of the surname and the raw
    // detail.
    return S + SEP + event.detail;
}

// ---------------------------------------------------------------------------
// Started cache

NotifiedStartCache::NotifiedStartCache(Clock clock)
    : m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
{
    // _load() reads the clock at once, which is why an empty Clock was replaced above: calling an
    // empty std::function throws.
    _load();
}

bool NotifiedStartCache::seen(std::int64_t match_id) const
{
    return m_stamps.contains(id_key(match_id));
}

void NotifiedStartCache::mark(std::int64_t match_id)
{
    const QString key = id_key(match_id);
    // m_order and m_stamps must hold the same ids, as _save() walks the first and looks up the
    // second. Marking an id again renews its stamp but keeps its place; appending it twice would
    // leave a stale entry after forget(), which removes one.
    if (!m_stamps.contains(key))
        m_order.append(key);
    m_stamps.insert(key, m_clock().toString(QString::fromLatin1(STAMP_FORMAT)));
    _save();
}

void NotifiedStartCache::forget(std::int64_t match_id)
{
    const QString key = id_key(match_id);
    // remove() returns how many entries went, so 0 means the id was unknown and the file need not
    // be written.
    if (m_stamps.remove(key) == 0)
        return;
    m_order.removeOne(key);
    _save();
}

void NotifiedStartCache::_load()
{
    const StoreRead read = read_store(STORE_NAME);
    if (!read.ok() || !read.value.is_object())
        return;

    const QDateTime cutoff = m_clock().addDays(-NOTIFIED_STARTED_MAX_AGE_DAYS);
    bool dropped = false;
    for (const auto &[key, value] : read.value.items()) {
        const QString id = to_qstring(key);
        // A value that is not a string becomes a null text, which does not parse as a date and is
        // therefore dropped below.
        const QString text = value.is_string() ? to_qstring(value.get<std::string>()) : QString();
        // A stamp that does not parse could never expire: it goes with the
        // expired ones.
        const QDateTime stamp = QDateTime::fromString(text, Qt::ISODate);
        if (!stamp.isValid() || stamp <= cutoff) {
            dropped = true;
            continue;
        }
        if (!m_stamps.contains(id))
            m_order.append(id);
        m_stamps.insert(id, text);
    }
    // The file is rewritten only when something was dropped; otherwise it already holds what is in
    // memory.
    if (dropped)
        _save();
}

void NotifiedStartCache::hold_saves()
{
    m_save_holds.hold();
}

void NotifiedStartCache::release_saves()
{
    if (m_save_holds.release())
        _save();
}

void NotifiedStartCache::_save()
{
    if (m_save_holds.postpone())
        return;
    // The ordered variant keeps the ids in the file in the order they entered, and _load()
    // restores m_order from it.
    nlohmann::ordered_json doc = nlohmann::ordered_json::object();
    MemberIndex index;
    for (const QString &id : m_order)
        index.set(doc.get_ref<nlohmann::ordered_json::object_t &>(), to_utf8(id), to_utf8(m_stamps.value(id)));
    // A failed write leaves the memory as it is; the next change tries again.
    write_store(STORE_NAME, doc);
}

// ---------------------------------------------------------------------------
// Engine

NotificationEngine::NotificationEngine(WatchlistStore &watchlist, SettingsStore &settings, QObject *parent)
    : QObject(parent)
    , m_watchlist(watchlist)
    , m_settings(settings)
{
}

NotificationEngine::~NotificationEngine() = default;

void NotificationEngine::process(const MatchList &matches)
{
    const QSet<QString> watched = m_watchlist.all();
    // The starts and ends of one pass are written with one save.
    const HeldSaves held(m_started);

    // With nobody watched the comparison is skipped, but the list is still stored below. A player
    // added later is thus compared with the latest refresh, not with an old one.
    if (!watched.isEmpty()) {
        for (const Match &cur : matches) {
            const QStringList players = notifier::_players_in_match(cur);
            const auto first_watched = std::find_if(players.cbegin(), players.cend(),
                                                    [&watched](const QString &name) { return watched.contains(name); });
            if (first_watched == players.cend())
                continue;
            const QString &player_name = *first_watched;

            const auto prev = m_previous_index.constFind(cur.id);
            // Without an earlier record only a start can be told, since the other events need two
            // states to compare. This covers the first refresh after launch, where the cache
            // prevents a repeat for matches already announced.
            if (prev == m_previous_index.cend()) {
                if (cur.status == MatchStatus::LIVE && !m_started.seen(cur.id)) {
                    _emit(QStringLiteral("started"), player_name, cur, cur.tournament.name);
                    // The id is marked even when the settings kept _emit() silent, here and in
                    // _compare(). Allowing starts later therefore does not announce a match that
                    // is already running.
                    m_started.mark(cur.id);
                }
                continue;
            }
            _compare(m_previous.at(*prev), cur, player_name);
            // A finished match may stay in the list for many refreshes; from the second time on
            // forget() finds nothing and asks for no save.
            if (is_terminal(cur.status))
                m_started.forget(cur.id);
        }
    }

    // The new list becomes the previous one; with a repeated id the later
    // record wins.
    QHash<std::int64_t, qsizetype> index;
    index.reserve(matches.size());
    for (qsizetype i = 0; i < matches.size(); ++i)
        index.insert(matches.at(i).id, i);
    // The list and its index must be replaced together: the stored positions hold for this list
    // alone, and against another they could name the wrong match or lie past its end.
    m_previous = matches;
    m_previous_index = std::move(index);
}

// The checks are independent, so one refresh can emit several events, in the order below: a match
// won with its last set gives "set" and then "ended". Deuce and break point are told on entering
// the state; while it lasts from one refresh to the next nothing is repeated, but a return to
// 40–40 after an advantage is told again.
void NotificationEngine::_compare(const Match &prev, const Match &cur, const QString &player_name)
{
    using namespace notifier;

    // Start.
    if (prev.status == MatchStatus::SCHEDULED && cur.status == MatchStatus::LIVE && !m_started.seen(cur.id)) {
        _emit(QStringLiteral("started"), player_name, cur, cur.tournament.name);
        m_started.mark(cur.id);
    }

    // Game: a game of the current set was completed.
    const int cur_home = cur.current_set_home.value_or(0);
    const int cur_away = cur.current_set_away.value_or(0);
    const int prev_home = prev.current_set_home.value_or(0);
    const int prev_away = prev.current_set_away.value_or(0);
    // From 3–2 to 4–2 the sum grows from 5 to 6 and a game is told; a correction downwards tells
    // nothing. The number of sets must be unchanged, so the game that completes a set is told by
    // the set event alone.
    if (cur.sets.size() == prev.sets.size() && cur_home + cur_away > prev_home + prev_away) {
        const QString side = cur_home > prev_home ? QStringLiteral("home") : QStringLiteral("away");
        _emit(QStringLiteral("game"), player_name, cur, side + QLatin1Char(':') + games(cur_home, cur_away));
    }

    // Set.
    if (cur.sets.size() > prev.sets.size() && !cur.sets.isEmpty()) {
        // If more than one set was completed between two refreshes, a single event tells the last
        // of them.
        const SetScore &last = cur.sets.last();
        _emit(QStringLiteral("set"), player_name, cur,
              QStringLiteral("Set ") + QString::number(cur.sets.size()) + QStringLiteral(": ")
                  + games(last.home, last.away));
    }

    // End.
    if (prev.status == MatchStatus::LIVE && cur.status == MatchStatus::FINISHED)
        _emit(QStringLiteral("ended"), player_name, cur, _score_str(cur));

    // Retirement.
    if (prev.status == MatchStatus::LIVE && cur.status == MatchStatus::RETIRED) {
        const Player &retired = cur.retired_code == QStringLiteral("home") ? cur.home_player : cur.away_player;
        const QString name = retired.short_name.isEmpty() ? retired.name : retired.short_name;
        // compose_message() does not read this detail for "ended", as it words the retirement from
        // the match itself; NotificationHistory::push() is what copies the text.
        _emit(QStringLiteral("ended"), player_name, cur, name + QStringLiteral(" retirou") + SEP + _score_str(cur));
    }

    // Postponement.
    if (cur.status == MatchStatus::POSTPONED && prev.status != MatchStatus::POSTPONED)
        _emit(QStringLiteral("postponed"), player_name, cur, QStringLiteral("Partida adiada"));

    // Suspension.
    if (cur.status == MatchStatus::SUSPENDED && prev.status != MatchStatus::SUSPENDED
        && prev.status != MatchStatus::POSTPONED)
        _emit(QStringLiteral("postponed"), player_name, cur, QStringLiteral("Partida suspensa"));

    // Resumption.
    if (cur.status == MatchStatus::LIVE && prev.status == MatchStatus::SUSPENDED)
        _emit(QStringLiteral("resumed"), player_name, cur, _score_str(cur));

    // Deuce.
    if (_is_deuce(cur) && !_is_deuce(prev))
        _emit(QStringLiteral("deuce"), player_name, cur, _score_str(cur));

    // Break point.
    if (_is_break_point(cur) && !_is_break_point(prev))
        _emit(QStringLiteral("break_point"), player_name, cur,
              QStringLiteral("Break point ") + point_display(cur.current_game_home, cur.is_tiebreak) + EN_DASH
                  + point_display(cur.current_game_away, cur.is_tiebreak));
}

void NotificationEngine::_emit(const QString &event_type, const QString &player_name, const Match &match,
                               const QString &detail)
{
    // The settings are asked here alone, so a new kind of event is filtered too as long as it is
    // sent through this method.
    if (!m_settings.notify_event(event_type))
        return;
    // The event holds its own copy of the match but lives only during the emit, so a directly
    // connected slot must copy whatever it wants to keep.
    emit event_fired(NotificationEvent{event_type, player_name, match, detail});
}
