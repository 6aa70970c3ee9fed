/*
 * Turns a console event into one call of the waiter's callback. The handler is a plain function
 * without a context argument, so the callback travels through a global that the mutex guards.
 */
#include "demo/stop_request.h"

#include <mutex>
#include <utility>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace stop_request {

namespace {

std::mutex g_mutex;
std::function<void()> g_on_stop;

// Windows calls it on a thread of its own.
BOOL WINAPI on_console_event(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
        return FALSE;
    // Taking the callback out under the lock leaves null behind, so a second Ctrl+C finds nothing
    // to run. The call itself happens with the lock released.
    std::function<void()> on_stop;
    {
        const std::lock_guard lock(g_mutex);
        on_stop = std::exchange(g_on_stop, nullptr);
    }
    if (on_stop)
        on_stop();
    return TRUE;
}

} // namespace

struct Waiter::State
{
};

void prepare() {}

Waiter::Waiter(std::function<void()> on_stop)
    : m_state(nullptr)
{
    {
        const std::lock_guard lock(g_mutex);
        g_on_stop = std::move(on_stop);
    }
    SetConsoleCtrlHandler(&on_console_event, TRUE);
}

Waiter::~Waiter()
{
    SetConsoleCtrlHandler(&on_console_event, FALSE);
    const std::lock_guard lock(g_mutex);
    g_on_stop = nullptr;
}

} // namespace stop_request
