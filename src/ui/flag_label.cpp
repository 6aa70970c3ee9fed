#include "ui/flag_label.h"

#include "core/cache.h"
#include "core/job_pool.h"
#include "core/worker.h"

#include <QCoreApplication>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QQueue>
#include <QSet>
#include <QTimer>

namespace {

constexpr int FLAG_W = 24;
constexpr int FLAG_H = 16;

// Shared by every label of the process, touched only on the GUI thread.
struct FlagState {
    // Decoded flags, already scaled to 24 x 16.
    QHash<QString, QPixmap> PIXMAP_CACHE;
    // Codes whose download is queued, running or has failed in this run.
    QSet<QString> PENDING;
    // Labels waiting for a queued or running download, in order of registration.
    QHash<QString, QList<QPointer<FlagLabel>>> CALLBACKS;
    // Running downloads by code (at most MAX_FLAG_DOWNLOADS), held until
    // they have finished.
    QHash<QString, FlagWorker *> ACTIVE_WORKERS;
    // Codes waiting for a free download, in order of request, once each.
    QQueue<QString> QUEUE;
    QSet<QString> QUEUED;
    // Failed downloads of each code in this run, and the codes whose next
    // try waits for its time (their labels wait with them).
    QHash<QString, int> FAILURES;
    QSet<QString> RETRYING;
    QList<int> RETRY_DELAYS_MS{FLAG_RETRY_DELAYS_MS.cbegin(), FLAG_RETRY_DELAYS_MS.cend()};
    // Counts the resets, so that a try timed before one is dropped.
    quint64 generation = 0;
};

// Lives until the process ends; never destroyed, so no image outlives the
// application object in a static destructor.
FlagState &state()
{
    static FlagState *s = new FlagState;
    return *s;
}

// Decodes and scales into the image cache; false when the bytes are no image.
bool cache_image(const QString &code, const QByteArray &bytes)
{
    // As a PNG and nothing else: a reader that guessed the format from the
    // bytes would take an SVG, which may name a local file to read.
    QImage image;
    if (!image.loadFromData(bytes, "PNG"))
        return false;
    const QImage scaled =
        image.scaled(FLAG_W, FLAG_H, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    state().PIXMAP_CACHE.insert(code, QPixmap::fromImage(scaled));
    return true;
}

// A download still running when the event loop ends would write into a flag
// cache that is about to be destroyed; quitting waits for them instead (each
// ends within its 8 s time-out).
void wait_at_quit()
{
    static bool connected = false;
    if (connected || !QCoreApplication::instance())
        return;
    connected = true;
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                     QCoreApplication::instance(), [] { finish_flag_downloads(); });
}

} // namespace

FlagLabel::FlagLabel(const QString &code, FlagCache &flag_cache, QWidget *parent)
    : QLabel(parent)
    , m_code(code.toLower())
    , m_flag_cache(flag_cache)
{
    setFixedSize(FLAG_W, FLAG_H);
    setAlignment(Qt::AlignCenter);
    _load();
}

FlagLabel::~FlagLabel()
{
    // Ends the registration, so no finished download calls a dead label.
    auto &callbacks = state().CALLBACKS;
    const auto it = callbacks.find(m_code);
    if (it == callbacks.end())
        return;
    it->removeIf([this](const QPointer<FlagLabel> &p) { return p.isNull() || p.data() == this; });
    if (it->isEmpty())
        callbacks.erase(it);
}

void FlagLabel::_load()
{
    // Anything but a plain short code stays a blank space: it would end up
    // in a file name and a URL path.
    if (!is_safe_flag_code(m_code))
        return;
    FlagState &s = state();
    const auto cached = s.PIXMAP_CACHE.constFind(m_code);
    if (cached != s.PIXMAP_CACHE.constEnd()) {
        _apply(*cached);
        return;
    }
    if (const std::optional<QByteArray> bytes = m_flag_cache.get(m_code)) {
        // Bytes that are no image leave the label empty, without a download.
        if (cache_image(m_code, *bytes))
            _apply(s.PIXMAP_CACHE.value(m_code));
        return;
    }
    if (s.PENDING.contains(m_code)) {
        // Failed every try of this run: nothing to wait for.
        if (!s.ACTIVE_WORKERS.contains(m_code) && !s.QUEUED.contains(m_code) && !s.RETRYING.contains(m_code))
            return;
        s.CALLBACKS[m_code].append(QPointer<FlagLabel>(this));
        return;
    }
    s.CALLBACKS[m_code].append(QPointer<FlagLabel>(this));
    s.PENDING.insert(m_code);
    s.QUEUE.enqueue(m_code);
    s.QUEUED.insert(m_code);
    _start_queued();
}

void FlagLabel::_start_queued()
{
    FlagState &s = state();
    while (s.ACTIVE_WORKERS.size() < MAX_FLAG_DOWNLOADS && !s.QUEUE.isEmpty()) {
        const QString code = s.QUEUE.dequeue();
        s.QUEUED.remove(code);
        // The labels unregister when destroyed; a code that no label waits
        // for any more is forgotten instead of downloaded, and a later label
        // asks for it again.
        FlagLabel *label = nullptr;
        for (const QPointer<FlagLabel> &waiting : s.CALLBACKS.value(code)) {
            if (waiting) {
                label = waiting;
                break;
            }
        }
        if (!label) {
            s.PENDING.remove(code);
            s.CALLBACKS.remove(code);
            continue;
        }
        // The cache that a waiting label draws from receives the download.
        auto *worker = new FlagWorker(code, label->m_flag_cache);
        connect(worker, &FlagWorker::loaded, worker, [](const QString &c, const QByteArray &data) {
            _on_worker_done(c, data);
        });
        connect(worker, &FlagWorker::finished, worker, [worker, code] {
            state().ACTIVE_WORKERS.remove(code);
            worker->deleteLater();
            _on_worker_finished(code);
            _start_queued();
        });
        s.ACTIVE_WORKERS.insert(code, worker);
        wait_at_quit();
        worker->start();
    }
}

void FlagLabel::_on_worker_done(const QString &code, const QByteArray &bytes)
{
    FlagState &s = state();
    const QString key = code.toLower();
    s.PENDING.remove(key);
    cache_image(key, bytes);
    const QList<QPointer<FlagLabel>> waiting = s.CALLBACKS.take(key);
    for (const QPointer<FlagLabel> &label : waiting) {
        if (label)
            label->_on_cc_loaded(key);
    }
}

void FlagLabel::_on_worker_finished(const QString &code)
{
    // A successful download has already served its labels. A failed one
    // (the flag host down for a while, an answer that is no flag) is tried
    // again later with its labels waiting, a few times; after the last
    // try the code stays pending for the rest of the run, its labels stay
    // empty and need not be held any longer.
    FlagState &s = state();
    if (!s.PENDING.contains(code))
        return;
    const int failures = ++s.FAILURES[code];
    if (failures > s.RETRY_DELAYS_MS.size()) {
        s.CALLBACKS.remove(code);
        return;
    }
    s.RETRYING.insert(code);
    QTimer::singleShot(s.RETRY_DELAYS_MS.at(failures - 1), QCoreApplication::instance(),
                       [code, generation = s.generation] { _retry(code, generation); });
}

void FlagLabel::_retry(const QString &code, quint64 generation)
{
    FlagState &s = state();
    if (generation != s.generation || !s.RETRYING.remove(code))
        return;
    // Queued as a new request: a code that no label waits for any more is
    // forgotten there, and a later label asks for it again.
    s.QUEUE.enqueue(code);
    s.QUEUED.insert(code);
    _start_queued();
}

void FlagLabel::_on_cc_loaded(const QString &code)
{
    if (code != m_code)
        return;
    const auto it = state().PIXMAP_CACHE.constFind(m_code);
    if (it != state().PIXMAP_CACHE.constEnd())
        _apply(*it);
}

void FlagLabel::_apply(const QPixmap &pixmap)
{
    setPixmap(pixmap);
}

void finish_flag_downloads()
{
    FlagState &s = state();
    // Nothing new starts once quitting has begun.
    for (const QString &code : std::as_const(s.QUEUE)) {
        s.PENDING.remove(code);
        s.CALLBACKS.remove(code);
    }
    for (const QString &code : std::as_const(s.RETRYING)) {
        s.PENDING.remove(code);
        s.CALLBACKS.remove(code);
    }
    s.QUEUE.clear();
    s.QUEUED.clear();
    s.RETRYING.clear();
    flag_download_pool().wait_idle();
}

void reset_flag_labels_for_tests()
{
    FlagState &s = state();
    flag_download_pool().wait_idle();
    // Their reports, still on the way, go with them.
    qDeleteAll(s.ACTIVE_WORKERS);
    s.ACTIVE_WORKERS.clear();
    s.PIXMAP_CACHE.clear();
    s.PENDING.clear();
    s.CALLBACKS.clear();
    s.QUEUE.clear();
    s.QUEUED.clear();
    s.FAILURES.clear();
    s.RETRYING.clear();
    s.RETRY_DELAYS_MS = QList<int>(FLAG_RETRY_DELAYS_MS.cbegin(), FLAG_RETRY_DELAYS_MS.cend());
    ++s.generation;
}

void set_flag_retry_delays_for_tests(const QList<int> &delays_ms)
{
    state().RETRY_DELAYS_MS = delays_ms;
}

int waiting_flag_label_count()
{
    int n = 0;
    for (const auto &list : std::as_const(state().CALLBACKS))
        n += static_cast<int>(list.size());
    return n;
}
