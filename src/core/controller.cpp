#include "core/controller.h"

#include "core/worker.h"

#include <algorithm>

namespace {

QString cache_key(const QDate &date)
{
    return date.toString(Qt::ISODate);
}

} // namespace

MatchController::MatchController(TennisAPIClient &client, QObject *parent)
    : MatchController(client, Timing{}, parent)
{
}

MatchController::MatchController(TennisAPIClient &client, Timing timing, QObject *parent)
    : QObject(parent)
    , m_client(client)
    , m_timing(std::move(timing))
    , m_cache(m_timing.clock)
    , m_timer(this)
{
    if (!m_timing.today)
        m_timing.today = [] { return QDate::currentDate(); };
    m_today = today();
    m_selected_date = m_today;
    register_model_metatypes();
    m_timer.setSingleShot(false);
    m_timer.setInterval(m_timing.normal_ms);
    connect(&m_timer, &QTimer::timeout, this, &MatchController::_refresh);
}

MatchController::~MatchController()
{
    // Quitting during a fetch: end its transfers and let its thread finish
    // before the worker object goes away with its parent.
    if (m_worker && m_worker->isRunning()) {
        m_client.abort();
        m_worker->abort();
        m_worker->wait();
    }
}

bool MatchController::is_fetching() const
{
    return m_worker && m_worker->isRunning();
}

void MatchController::set_active(bool active)
{
    if (!active) {
        m_timer.stop();
        return;
    }
    _refresh();
    m_timer.start(m_timing.normal_ms);
}

QDate MatchController::today() const
{
    return m_timing.today();
}

void MatchController::set_date(const QDate &target)
{
    // A pick stands, whatever the calendar did before it.
    m_today = today();
    m_selected_date = target;
    m_cache.invalidate(cache_key(m_selected_date));
    _refresh();
}

void MatchController::navigate(int delta)
{
    set_date(m_selected_date.addDays(delta));
}

void MatchController::refresh_now()
{
    m_cache.invalidate(cache_key(m_selected_date));
    _refresh();
}

void MatchController::_follow_the_calendar()
{
    const QDate now = today();
    if (now == m_today)
        return;
    const bool today_selected = m_selected_date == m_today;
    m_today = now;
    if (!today_selected)
        return;
    m_selected_date = now;
    emit date_followed_today(now);
}

void MatchController::_refresh()
{
    _follow_the_calendar();
    if (const auto cached = m_cache.get(cache_key(m_selected_date))) {
        emit data_updated(*cached);
        return;
    }
    if (is_fetching())
        return;

    emit loading_state(true);

    if (m_worker)
        m_worker->deleteLater();
    const QDate date = m_selected_date;
    auto *worker = new FetchWorker(m_client, date, this);
    connect(worker, &FetchWorker::result_ready, this,
            [this, date](const MatchList &matches) { _on_done(date, matches); }, Qt::QueuedConnection);
    connect(worker, &FetchWorker::fetch_error, this,
            [this, date](const QString &text) { _on_error(date, text); }, Qt::QueuedConnection);
    const quint64 generation = ++m_generation;
    connect(worker, &QThread::finished, this, [this, generation] { _on_worker_finished(generation); },
            Qt::QueuedConnection);
    m_worker = worker;
    worker->start();
}

void MatchController::_on_done(const QDate &date, const MatchList &matches)
{
    m_cache.set(cache_key(date), matches);
    const bool live = std::any_of(matches.cbegin(), matches.cend(),
                                  [](const Match &m) { return m.status == MatchStatus::LIVE; });
    m_timer.setInterval(live ? m_timing.live_ms : m_timing.normal_ms);
    emit loading_state(false);
    // The popup and the engine take every announced list as the selected
    // day's; a list of another day waits in the cache.
    if (date == m_selected_date)
        emit data_updated(matches);
}

void MatchController::_on_error(const QDate &date, const QString &text)
{
    emit loading_state(false);
    // The failure of a day no longer shown is not this day's; the selected
    // day is fetched next and reports its own outcome.
    if (date == m_selected_date)
        emit error_occurred(text);
}

void MatchController::_on_worker_finished(quint64 generation)
{
    FetchWorker *worker = m_worker;
    if (!worker || generation != m_generation)
        return;
    // finished() comes from the thread's last moments; waiting here lasts
    // only until it has returned.
    worker->wait();
    // The date changed while the fetch ran: fetch the one now selected.
    if (worker->date() != m_selected_date)
        _refresh();
}
