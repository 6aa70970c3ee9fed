#pragma once

#include "api/base.h"
#include "api/http.h"
#include "api/models.h"
#include "api/scores365.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QThread>

#include <optional>

class FlagCache;
class JobPool;

// ---------------------------------------------------------------------------
// Live score enrichment: the scoring of every live match found in the live
// scoring snapshot (by family name) is taken entirely from the snapshot,
// turned to the scoreboard's sides.

namespace live_enrichment {

using NameIndex = QHash<QString, LiveScoring>;

// The key itself and, for a hyphenated key, the part after its last "-".
QStringList _name_variants(const QString &key);
// Key of a scoreboard player: its short name's, or its name's when that is empty.
QString _espn_family_name(const Player &player);
// Every variant of every key of the snapshot; a later game wins a shared name.
NameIndex _build_name_index(const LiveSnapshot &snapshot);

// The list with the scoring of each live match that the snapshot knows
// replaced; an empty snapshot gives the very same list. The input is not changed.
// A match is found first by the game keyed by its own two sides, then by the
// first of its family names (home, away, home partner, away partner) that
// the index knows.
MatchList enrich_live_matches(const MatchList &matches, const LiveSnapshot &snapshot);
// Fetches today's snapshot (through client when one is lent) and enriches.
// An invalid today means the local date of today.
MatchList _enrich_live_from_365(const MatchList &matches, HttpClient *client = nullptr, const QDate &today = {});
// The step after the scoreboard, shared by the fetch worker and the tools:
// the live scoring service is asked only when some match is live.
MatchList with_live_scoring(const MatchList &matches, HttpClient *client = nullptr, const QDate &today = {});

} // namespace live_enrichment

// ---------------------------------------------------------------------------
// One background fetch of a day's matches, live-enriched when any is live.
// Each run emits exactly one of its two signals.
class FetchWorker final : public QThread
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FetchWorker)

public:
    FetchWorker(TennisAPIClient &client, const QDate &date, QObject *parent = nullptr);

    QDate date() const { return m_date; }
    // Ends this worker's own live scoring transfer (the scoreboard client is
    // aborted by its owner). Safe from any thread.
    void abort();

signals:
    void result_ready(const MatchList &matches);
    void fetch_error(const QString &text);

protected:
    void run() override;

private:
    TennisAPIClient &m_client;
    QDate m_date;
    HttpClient m_live_client;
};

// ---------------------------------------------------------------------------
// Flag downloads.

// Flag downloads running at once: the flag download pool has this many threads.
constexpr int MAX_FLAG_DOWNLOADS = 4;

// The threads that flag downloads run on: MAX_FLAG_DOWNLOADS, reused.
JobPool &flag_download_pool();

// GET of the code's flag image (lower-cased, 8 s, following redirects); on
// status 200 with a PNG (is_png) the body is stored in the flag cache and
// returned. Nothing on any other status or answer, a failed transfer or a
// failed write. Any thread.
std::optional<QByteArray> download_flag(const QString &code, FlagCache &flag_cache);

// One flag download. The object lives on the GUI thread; the download runs
// on a thread of the flag download pool, which emits the signals, so that
// connections to GUI-thread objects are queued. The owner deletes the
// worker once `finished` has arrived, or once the pool is idle.
class FlagWorker final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FlagWorker)

public:
    FlagWorker(const QString &code, FlagCache &flag_cache, QObject *parent = nullptr);

    // Hands the download to the pool; a free thread runs it.
    void start();

signals:
    // Only after a successful download (status 200) stored in the cache.
    void loaded(const QString &code, const QByteArray &data);
    // The download has ended, after `loaded` when it succeeded.
    void finished();

private:
    void _run();

    QString m_code;
    FlagCache &m_flag_cache;
};
