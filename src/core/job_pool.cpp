/*
 * Runs queued functions on worker threads, with one mutex guarding the queue, the running count
 * and the stop flag. run() adds a job and wakes a thread; _work() takes the oldest and releases
 * the lock while it runs, so jobs can overlap.
 */
#include "core/job_pool.h"

#include <utility>

JobPool::JobPool(int max_threads)
    : m_max_threads(max_threads)
{
}

JobPool::~JobPool()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_jobs.clear();
    }
    m_wake.notify_all();
    for (std::thread &t : m_threads)
        t.join();
}

void JobPool::run(std::function<void()> job)
{
    std::lock_guard lock(m_mutex);
    m_jobs.push_back(std::move(job));
    // A new thread only when every one there is has work.
    const std::size_t wanted = m_jobs.size() + static_cast<std::size_t>(m_running);
    // With one job running and one just queued, two are wanted, so a second thread starts if the
    // limit allows.
    if (m_threads.size() < wanted && m_threads.size() < static_cast<std::size_t>(m_max_threads))
        m_threads.emplace_back([this] { _work(); });
    m_wake.notify_one();
}

void JobPool::wait_idle()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_jobs.empty() && m_running == 0; });
}

void JobPool::_work()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
        if (m_stopping)
            return;
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        ++m_running;
        lock.unlock();
        job();
        // Destroys the job's captures before it stops counting as running, so wait_idle() returns
        // after they are gone.
        job = nullptr;
        lock.lock();
        --m_running;
        if (m_jobs.empty() && m_running == 0)
            m_idle.notify_all();
    }
}
