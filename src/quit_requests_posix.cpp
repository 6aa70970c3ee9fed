/*
 * Turns SIGTERM and SIGINT into a normal quit: the handler writes one byte to a socket pair, whose
 * other end wakes the event loop through a notifier.
 */
#include "quit_requests.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signal_fds[2] = {-1, -1};

void on_quit_signal(int)
{
    // Only write() is called here: it is async-signal-safe, while Qt's functions are not.
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_signal_fds[0], &byte, 1);
}

} // namespace

void quit_on_termination_requests(QApplication &app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signal_fds) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_signal_fds[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [notifier] {
        notifier->setEnabled(false);
        char byte = 0;
        [[maybe_unused]] const auto got = ::read(g_signal_fds[1], &byte, 1);
        QCoreApplication::quit();
    });
    // Installed last, so that a handler never runs before the pair and notifier exist.
    struct sigaction action = {};
    action.sa_handler = &on_quit_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}
