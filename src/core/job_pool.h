#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A fixed number of threads that run jobs in the order they were handed
// in. The threads start as jobs need them, up to their number, and are
// reused until the pool ends. Destroying the pool drops the jobs not yet
// begun and waits for the running ones.
class JobPool final
{
public:
    explicit JobPool(int max_threads);
    ~JobPool();
    Q_DISABLE_COPY_MOVE(JobPool)

    // Queues the job; a free thread runs it. Any thread.
    void run(std::function<void()> job);
    // Blocks until no job is queued or running.
    void wait_idle();

private:
    void _work();

    const int m_max_threads;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_jobs;
    std::vector<std::thread> m_threads;
    int m_running = 0;
    bool m_stopping = false;
};
