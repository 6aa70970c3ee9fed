#include "start.h"

#include "api/base.h"
#include "api/espn.h"
#include "api/http.h"
#include "branding.h"
#include "core/allocator.h"
#include "core/command_line.h"
#include "core/controller.h"
#include "core/held_saves.h"
#include "core/mute.h"
#include "core/notification_history.h"
#include "core/notifier.h"
#include "core/settings.h"
#include "core/single_instance.h"
#include "core/store_file.h"
#include "core/thread_exit.h"
#include "core/watchlist.h"
#include "core/win_identity.h"
#include "quit_requests.h"
#include "ui/notification_channels.h"
#include "ui/styles.h"
#include "ui/popup.h"
#include "ui/tray.h"

#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

#include <QApplication>
#include <QDateTime>
#include <QFontDatabase>
#include <QTimer>

namespace {

// This long after start-up the instance listens even without a frame.
constexpr int INSTANCE_LISTEN_FALLBACK_MS = 500;

// A developer knob for tests and the demo: CORVANE_TIME_SCALE=N runs the
// refresh cycle N times faster (intervals divided by N, the cache's clock N
// times faster). Unset, or anything but a number above 1, means real time.
MatchController::Timing refresh_timing()
{
    MatchController::Timing timing;
    bool ok = false;
    const double scale = qEnvironmentVariable("CORVANE_TIME_SCALE").toDouble(&ok);
    if (!ok || scale <= 1.0)
        return timing;
    timing.live_ms = std::max(1, static_cast<int>(MatchController::LIVE_MS / scale));
    timing.normal_ms = std::max(1, static_cast<int>(MatchController::NORMAL_MS / scale));
    timing.clock = [scale] {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count() * scale;
    };
    return timing;
}

void say_it_did_not_answer(const SingleInstance &instance)
{
    std::fprintf(stderr, "corvane: already running; it did not answer; %s\n", qPrintable(instance.lock_advice()));
}

// A start that found another instance running on the same profile: that
// one shows its window, this one ends with 0. One line on stderr says which
// happened, for a start from a terminal, and which lock file keeps this
// start out when nothing answered.
int hand_over_to_running_instance(const SingleInstance &instance)
{
    if (instance.ask_to_show(SingleInstance::ANSWER_TIMEOUT_MS))
        std::fputs("corvane: already running; its window was shown\n", stderr);
    else
        say_it_did_not_answer(instance);
    return 0;
}

// A start with a mute request that found another instance running: that
// one applies it, this one prints the mute's new state and ends with 0, or
// with 1 when nothing answered.
int pass_mute_to_running_instance(const SingleInstance &instance, const MuteRequest &request)
{
    const std::optional<QDateTime> until = instance.ask_to_mute(request, SingleInstance::ANSWER_TIMEOUT_MS);
    if (!until) {
        say_it_did_not_answer(instance);
        return 1;
    }
    std::printf("%s\n", qPrintable(mute_state_line(*until, QDateTime::currentDateTime())));
    return 0;
}

// A start with --quit: the running instance ends, and this start waits
// for it (the installer does this before it replaces the program). With
// none running there is nothing to end.
int end_running_instance(SingleInstance &instance, SingleInstance::Claim claim)
{
    if (claim != SingleInstance::Claim::AlreadyRunning) {
        std::fputs("corvane: not running\n", stderr);
        return 0;
    }
    if (!instance.ask_to_quit(SingleInstance::QUIT_TIMEOUT_MS)) {
        say_it_did_not_answer(instance);
        return 1;
    }
    std::fputs("corvane: the running instance has ended\n", stderr);
    return 0;
}

// Reading the system's fonts (the font configuration and the list of
// families) takes several milliseconds. A thread of its own reads them while
// start-up builds the window, whose first text then finds them ready; the
// thread has ended before the application object goes.
class FontsReadAhead final
{
public:
    FontsReadAhead()
        : m_thread([] { QFontDatabase::families(); })
    {
    }
    ~FontsReadAhead() { m_thread.join(); }
    Q_DISABLE_COPY_MOVE(FontsReadAhead)

private:
    std::thread m_thread;
};

} // namespace

namespace start {

int main(int argc, char *argv[], StartObserver *observer)
{
    // Before any thread and any regular expression.
    make_thread_exit_safe();

    // The program's own options: --help and a malformed line end here,
    // before anything is loaded. The other arguments go on to Qt.
    CommandLine command = parse_command_line(argc, argv);
    if (command.action == CommandLine::Action::Help) {
        std::fputs(HELP, stdout);
        return 0;
    }
    if (command.action == CommandLine::Action::Malformed) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    int qt_argc = int(command.rest.size()) - 1;
    // --quit needs no window system (the installer runs it, whatever the
    // session has): the request and the wait, and the end.
    if (command.quit) {
        const QCoreApplication core(qt_argc, command.rest.data());
        SingleInstance instance(store_folder());
        return end_running_instance(instance, instance.claim(SingleInstance::Listening::Later));
    }

    // Before any thread starts: the memory of each fetch goes back to the
    // system when the fetch ends. libcurl is loaded and set up by the first
    // transfer, on the fetch worker's thread, once the window is up.
    configure_allocator();
    register_model_metatypes();

    // The process's identity for the shell has to be set before the
    // application object exists.
    win_identity::set_explicit_app_user_model_id();

    // The application: hiding or closing the popup never ends it, only a
    // quit does; it carries the product's name.
    QApplication app(qt_argc, command.rest.data());
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(QString::fromLatin1(APP_NAME));
    // One instance per user: two would announce every event twice and
    // overwrite each other's files. The lock is taken now, the socket that
    // later starts ask through is opened once the window is up (they wait
    // for it).
    SingleInstance instance(store_folder());
    if (instance.claim(SingleInstance::Listening::Later) == SingleInstance::Claim::AlreadyRunning)
        return command.mute ? pass_mute_to_running_instance(instance, *command.mute)
                            : hand_over_to_running_instance(instance);
    const FontsReadAhead fonts;
    quit_on_termination_requests(app);
    if (observer)
        observer->application_created(app);
    // Quitting ends running transfers at once instead of after their
    // time-outs; threads still waiting for them then finish promptly. A
    // start after an earlier one in the same process (the start-up tests)
    // transfers again.
    HttpClient::resume_all();
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &app, [] { HttpClient::abort_all(); });

    // The icon of every window, and the identity under which the shell
    // shows our notifications (it needs the application object).
    const QIcon icon = app_icon();
    QApplication::setWindowIcon(icon);
    win_identity::register_toast_identity(icon);

    // The saved settings, and the style sheet of the saved theme from the
    // first frame on. Only the exact text "light" picks the light sheet.
    SettingsStore settings;
    const QString theme = settings.theme();
    apply_theme(app, theme);

    // The scoreboard service and the controller that refreshes from it;
    // its timer does not run yet.
    ESPNClient client;
    MatchController controller(client, refresh_timing());

    // The stores of favourite players, known players and past
    // notifications, each loaded from its file.
    WatchlistStore watchlist;
    PlayerCache known_players;
    NotificationHistory history;

    // The window, which connects itself to the controller's signals, so it
    // takes in each new list before the listeners below.
    PopupWindow popup(controller, &watchlist, &known_players, &history, &settings, theme);
    // Notifications kept quiet for a while, from the tray menu or the
    // command line; a mute of an earlier run goes on until its end. A mute
    // request on this start's command line applies now.
    NotificationMute mute(settings);
    if (command.mute) {
        mute.apply(*command.mute);
        std::printf("%s\n", qPrintable(mute_state_line(mute.until(), mute.now())));
        std::fflush(stdout);
    }
    // The tray icon opens and hides the popup, reaches the controller
    // through it, and mutes from its menu.
    TennisTrayIcon tray(popup, &mute);

    // A later start asked for the window: shown as the tray's "Abrir" shows
    // it, with one line on stderr that tells how it now stands.
    QObject::connect(&instance, &SingleInstance::show_requested, &tray, [&tray, &popup] {
        tray.open_popup();
        std::fprintf(stderr, "corvane: window shown for another start (%s)\n",
                     !popup.isVisible() ? "hidden" : popup.is_collapsed() ? "collapsed" : "expanded");
    });
    // A later start asked this one to end: it does once the answer is out,
    // as from the tray menu's "Fechar".
    QObject::connect(&instance, &SingleInstance::quit_requested, &app, [] {
        std::fputs("corvane: ending for another start\n", stderr);
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    });
    // A later start's mute request, likewise told on stderr.
    instance.set_mute_handler([&mute](const MuteRequest &request) {
        mute.apply(request);
        std::fprintf(stderr, "%s (asked by another start)\n", qPrintable(mute_state_line(mute.until(), mute.now())));
        return mute.until();
    });

    // Detects the events of the watched players' matches.
    NotificationEngine engine(watchlist, settings);

    // Listeners of every announced list, after the popup's own: the tray
    // badge with the number of live matches, then the engine.
    QObject::connect(&controller, &MatchController::data_updated, &tray, [&tray](const MatchList &matches) {
        int live = 0;
        for (const Match &match : matches)
            live += match.status == MatchStatus::LIVE ? 1 : 0;
        tray.update_live_count(live);
    });
    // The events of one list are recorded with one save of the history.
    QObject::connect(&controller, &MatchController::data_updated, &engine,
                     [&engine, &history](const MatchList &matches) {
                         const HeldSaves held(history);
                         engine.process(matches);
                     });

    // Every event is recorded, whatever the channels say; a visible popup
    // is told, and the tray shows a balloon when system notifications are
    // on. While muted only the history and the bell hear of it, and the
    // mute's end sums up what it held back.
    NotificationChannels channels(history, popup, settings, tray, mute);
    QObject::connect(&engine, &NotificationEngine::event_fired, &channels, &NotificationChannels::deliver);

    // The bell shows the entries left unread by an earlier run.
    if (const int unread = history.unread_count(); unread > 0)
        popup.update_notification_badge(unread);
    // The tray icon; retried for a while when there is no notification
    // area yet.
    tray.show_when_available();
    // Later starts are heard from the first frame on, or from half a second
    // after start-up should the window never be painted.
    QObject::connect(&popup, &PopupWindow::first_frame_shown, &instance, &SingleInstance::listen);
    QTimer::singleShot(INSTANCE_LISTEN_FALLBACK_MS, &instance, &SingleInstance::listen);
    // Shown collapsed at the top of the screen; starts the first fetch.
    popup.show_at_startup();
    // Only restarts the refresh timer: the first fetch is still running.
    controller.set_active(true);
    if (observer)
        observer->started(popup, controller, tray);

    // A quit from the tray menu (or a termination signal) ends the loop.
    return QApplication::exec();
}

} // namespace start
