#include "demo/stop_request.h"

#include <csignal>
#include <pthread.h>
#include <thread>

namespace stop_request {

namespace {

sigset_t stop_signals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

} // namespace

struct Waiter::State
{
    std::thread thread;
};

void prepare()
{
    const sigset_t set = stop_signals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

Waiter::Waiter(std::function<void()> on_stop)
    : m_state(new State)
{
    m_state->thread = std::thread([on_stop = std::move(on_stop)] {
        const sigset_t set = stop_signals();
        int sig = 0;
        sigwait(&set, &sig);
        on_stop();
    });
}

Waiter::~Waiter()
{
    // Wakes the waiter should no signal have come; on_stop then runs
    // once more, which stopping twice allows.
    pthread_kill(m_state->thread.native_handle(), SIGTERM);
    m_state->thread.join();
    delete m_state;
}

} // namespace stop_request
