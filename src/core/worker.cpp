#include "core/worker.h"

#include "api/endpoints.h"
#include "api/failure.h"
#include "api/http.h"
#include "core/cache.h"
#include "core/job_pool.h"


#include <algorithm>
#include <array>
#include <exception>
#include <utility>

// ---------------------------------------------------------------------------
// Live score enrichment

namespace live_enrichment {

namespace {

bool is_live(const Match &match)
{
    return match.status == MatchStatus::LIVE;
}

// The same score seen from the other side: a 6-4 set becomes 4-6, and its tiebreak points and the
// server change sides with it. A server that is neither "home" nor "away" stays as it is, and so
// does the tiebreak flag, which belongs to no side.
LiveScoring reversed(const LiveScoring &live)
{
    LiveScoring out = live;
    for (SetScore &set : out.sets) {
        std::swap(set.home, set.away);
        std::swap(set.home_tiebreak, set.away_tiebreak);
    }
    std::swap(out.current_set_home, out.current_set_away);
    std::swap(out.current_game_home, out.current_game_away);
    if (out.server == QLatin1String("home"))
        out.server = QStringLiteral("away");
    else if (out.server == QLatin1String("away"))
        out.server = QStringLiteral("home");
    std::swap(out.home_last_name, out.away_last_name);
    return out;
}

// The snapshot entry keyed by one home-side and one away-side key (any of
// their variants), in either order.
using SideKeys = std::array<std::optional<QString>, 2>; // a player and a partner

// Tries players before partners and whole names before their last segments. With two keys a side
// and two variants a key, that is at most 16 look-ups.
const LiveScoring *find_own_game(const LiveSnapshot &snapshot, const SideKeys &home_keys, const SideKeys &away_keys)
{
    for (const auto &home : home_keys) {
        if (!home)
            continue;
        for (const auto &away : away_keys) {
            if (!away)
                continue;
            for (const QString &h : _name_variants(*home)) {
                for (const QString &a : _name_variants(*away)) {
                    if (h.isEmpty() || a.isEmpty())
                        continue;
                    if (const LiveScoring *live = snapshot.find(LiveKey(h, a)))
                        return live;
                }
            }
        }
    }
    return nullptr;
}

// The first key, and within it the first variant, that the index knows.
const LiveScoring *find_by_name(const NameIndex &index, const QStringList &keys)
{
    // The order of the keys decides between several hits; the caller puts the two players before
    // their partners. The result points into the index, which must outlive it.
    for (const QString &key : keys) {
        for (const QString &variant : _name_variants(key)) {
            // An empty key names nobody.
            if (variant.isEmpty())
                continue;
            const auto it = index.constFind(variant);
            if (it != index.constEnd())
                return &*it;
        }
    }
    return nullptr;
}

} // namespace

// The key itself, then the part after its last hyphen, for sources that shorten double names:
// "smith-jones" gives "smith-jones" and "jones", while "smith" gives only itself.
QStringList _name_variants(const QString &key)
{
    QStringList variants{key};
    const qsizetype dash = key.lastIndexOf(QLatin1Char('-'));
    if (dash >= 0) {
        const QString tail = key.mid(dash + 1);
        // "x-" has no last segment to be found by.
        if (!tail.isEmpty() && tail != key)
            variants.append(tail);
    }
    return variants;
}

QString _espn_family_name(const Player &player)
{
    return scores365::_last_name(player.short_name.isEmpty() ? player.name : player.short_name);
}

// Makes each person of a doubles pair findable alone: "smith-jones/lee" is entered as
// "smith-jones", "jones" and "lee".
NameIndex _build_name_index(const LiveSnapshot &snapshot)
{
    NameIndex index;
    for (const LiveSnapshot::Entry &entry : snapshot.entries()) {
        for (const QString &key : entry.key.names()) {
            for (const QString &piece : key.split(QLatin1Char('/'))) {
                for (const QString &variant : _name_variants(piece))
                    index.insert(variant, entry.scoring);
            }
        }
    }
    return index;
}

// Returns as many matches as it was given, in the same order. A match that is not live, or that
// has no entry in the snapshot, passes through unchanged.
MatchList enrich_live_matches(const MatchList &matches, const LiveSnapshot &snapshot)
{
    if (snapshot.is_empty())
        return matches;
    const NameIndex index = _build_name_index(snapshot);

    MatchList out;
    out.reserve(matches.size());
    for (const Match &match : matches) {
        if (!is_live(match)) {
            out.append(match);
            continue;
        }
        const QString home_key = _espn_family_name(match.home_player);
        const QString away_key = _espn_family_name(match.away_player);
        QStringList keys{home_key, away_key};
        std::optional<QString> home_partner_key;
        if (match.home_partner) {
            home_partner_key = _espn_family_name(*match.home_partner);
            keys.append(*home_partner_key);
        }
        std::optional<QString> away_partner_key;
        if (match.away_partner) {
            away_partner_key = _espn_family_name(*match.away_partner);
            keys.append(*away_partner_key);
        }

        // The game whose two keys are this match's own sides comes first:
        // two matches in progress may share a family name, and one name
        // alone would hand this match the other one's score.
        const LiveScoring *hit = find_own_game(snapshot, {home_key, home_partner_key}, {away_key, away_partner_key});
        if (!hit)
            hit = find_by_name(index, keys);
        if (!hit) {
            out.append(match);
            continue;
        }

        QStringList home_set = _name_variants(home_key);
        if (home_partner_key)
            home_set += _name_variants(*home_partner_key);
        // The snapshot may list the two sides the other way round. One variant shared between its
        // home names and ours means the same order; with none shared, the score is turned. If our
        // home player is "lee" and the entry has "smith" at home leading 6-4, the match gets 4-6.
        bool same_sides = false;
        for (const QString &piece : hit->home_last_name.split(QLatin1Char('/'))) {
            for (const QString &variant : _name_variants(piece))
                same_sides = same_sides || home_set.contains(variant);
        }
        const LiveScoring live = same_sides ? *hit : reversed(*hit);

        // Only the score fields are replaced, and the sets as a whole rather than one by one;
        // players, status and the rest stay as the first source gave them.
        Match enriched = match;
        enriched.sets = live.sets;
        enriched.current_set_home = live.current_set_home;
        enriched.current_set_away = live.current_set_away;
        enriched.current_game_home = live.current_game_home;
        enriched.current_game_away = live.current_game_away;
        enriched.current_server = live.server;
        enriched.is_tiebreak = live.is_tiebreak;
        out.append(enriched);
    }
    return out;
}

MatchList _enrich_live_from_365(const MatchList &matches, HttpClient *client, const QDate &today)
{
    return enrich_live_matches(matches, fetch_live_match_states(client, today));
}

MatchList with_live_scoring(const MatchList &matches, HttpClient *client, const QDate &today)
{
    // Without a live match there is nothing to enrich, so the second source is not contacted at
    // all.
    if (!std::any_of(matches.cbegin(), matches.cend(), is_live))
        return matches;
    return _enrich_live_from_365(matches, client, today);
}

} // namespace live_enrichment

// ---------------------------------------------------------------------------
// Fetch worker

FetchWorker::FetchWorker(TennisAPIClient &client, const QDate &date, QObject *parent)
    : QThread(parent)
    , m_client(client)
    , m_date(date)
    , m_live_client(scores365_headers(), SCORES365_TIMEOUT_S)
{
}

// Reaches only the live-score client, which this worker owns; m_client is borrowed from the caller
// and is not touched.
void FetchWorker::abort()
{
    m_live_client.abort();
}

// Runs on the new thread. An exception leaving this function would end the program, so the last
// handler catches whatever the others do not. Each path closes the live client before it emits its
// signal.
void FetchWorker::run()
{
    try {
        const MatchList matches = live_enrichment::with_live_scoring(m_client.get_matches(m_date), &m_live_client);
        m_live_client.close();
        emit result_ready(matches);
    } catch (const FetchError &e) {
        m_live_client.close();
        if (!e.detail().isEmpty())
            warn_failure(QStringLiteral("fetch"), e.detail());
        emit fetch_error(e.text());
    } catch (const std::exception &e) {
        // Not a failure the clients describe for the user (out of memory, a
        // library's own exception): its text is for standard error only.
        m_live_client.close();
        warn_failure(QStringLiteral("fetch"), QString::fromLocal8Bit(e.what()));
        emit fetch_error(scoreboard_unavailable_text(failure_text(FailureKind::UNEXPECTED)));
    } catch (...) {
        m_live_client.close();
        warn_failure(QStringLiteral("fetch"), QStringLiteral("an exception that is not a std::exception"));
        emit fetch_error(scoreboard_unavailable_text(failure_text(FailureKind::UNEXPECTED)));
    }
}

// ---------------------------------------------------------------------------
// Flag downloads

JobPool &flag_download_pool()
{
    // Statics end in reverse order: with curl (and OpenSSL under it) set up
    // first, the pool's threads end at exit while the per-thread state that
    // they hold there can still be released.
    HttpClient::global_init();
    // Built on the first call, even if several threads arrive at once, and then shared by every
    // FlagWorker.
    static JobPool pool(MAX_FLAG_DOWNLOADS);
    return pool;
}

std::optional<QByteArray> download_flag(const QString &code, FlagCache &flag_cache)
{
    if (!is_safe_flag_code(code))
        return std::nullopt;
    const QString key = code.toLower();
    HttpClient client({}, 8.0);
    HttpOptions options;
    options.follow_redirects = true;
    const HttpResult r = client.get(
        flags_base() + QStringLiteral("/i/teamlogos/countries/500/%1.png").arg(key), {}, options);
    if (!r.transferred() || r.status != 200)
        return std::nullopt;
    // A page of a captive portal, an SVG or a PNG cut short is no flag:
    // neither kept nor shown, so a later try can bring the real one.
    if (!is_png(r.body))
        return std::nullopt;
    if (!flag_cache.set(code, r.body))
        return std::nullopt;
    return r.body;
}

FlagWorker::FlagWorker(const QString &code, FlagCache &flag_cache, QObject *parent)
    : QObject(parent)
    , m_code(code)
    , m_flag_cache(flag_cache)
{
}

void FlagWorker::start()
{
    // The job holds a bare pointer to this object, so the worker and the cache it refers to must
    // live until finished() is emitted.
    flag_download_pool().run([this] { _run(); });
}

void FlagWorker::_run()
{
    // A failed download sends no loaded(); finished() follows in both cases, so it is the signal
    // to wait for.
    if (const std::optional<QByteArray> body = download_flag(m_code, m_flag_cache))
        emit loaded(m_code, *body);
    // The last use of this object on the pool's thread.
    emit finished();
}
