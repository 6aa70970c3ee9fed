#pragma once

#include <functional>

// How the demo server learns that it is asked to end: SIGINT or SIGTERM on
// POSIX systems, Ctrl+C, Ctrl+Break or the console closing on Windows.
namespace stop_request {

// Called first in main, before any thread starts (POSIX threads inherit the
// blocked signals, so only the waiter receives them).
void prepare();

// Runs on_stop once, on a thread of its own, when the process is asked to
// end; not at all when the object goes first.
class Waiter final
{
public:
    explicit Waiter(std::function<void()> on_stop);
    ~Waiter();
    Waiter(const Waiter &) = delete;
    Waiter &operator=(const Waiter &) = delete;

private:
    struct State;
    State *m_state;
};

} // namespace stop_request
