// corvane-footprint: runs the application's own start-up (start::main, the
// same objects and wiring as the corvane program) and reports what
// bench/footprint.sh measures. The window is put in the state to measure the
// way the user puts it there: the tray's show expands it, its close button
// hides it.
//
//   corvane-footprint [--mode collapsed|expanded|hidden|hidden-after-expand]
//                     [--refreshes N [--settle-ms MS]] [--first-paint]
//
// Prints one line per fact, each "<name> <values...>":
//   pid <pid>
//   t_app_ns <ns>          wall clock when the application object exists
//   t_started_ns <ns>      wall clock when start-up is done, before the event loop
//   first_paint_ns <ns>    wall clock of the first paint of the popup
//   ready                  the first list is shown and the mode is applied
//   final <rss kB> <heap kB>   --settle-ms after the last list, then it quits
//   refresh <n> <live> <rss kB> <heap kB> <listed cards> <alive cards> <widgets>
//                          after every list (heap: what malloc has handed
//                          out and not taken back, in its arenas and the
//                          blocks mapped on their own; widgets: every widget
//                          of the application, those waiting for their
//                          deferred delete too)
//   frames <ms> <repaints> <window> <cards> <card dots> <balls> <header dot>
//                          every second from the first list on, counted
//                          since the start: milliseconds, the window's
//                          repaint passes (update requests), and the paint
//                          events of the window itself, of the match cards,
//                          of their live dots and server balls and of the
//                          header's pulsing dot
// --first-paint quits right after the first paint; --refreshes N quits
// --settle-ms (default 0) after the N-th list.

#include "start.h"

#include "api/models.h"
#include "core/controller.h"
#include "ui/animated_widgets.h"
#include "ui/match_card.h"
#include "ui/popup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QRect>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <malloc.h>
#include <string>
#include <vector>

namespace {

long long wall_ns()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

long rss_kb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

long heap_kb()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long>((info.uordblks + info.hblkhd) / 1024);
}

void say(const char *format, auto... values)
{
    std::printf(format, values...);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

struct Options {
    std::string mode = "collapsed";
    int refreshes = 0;
    bool first_paint = false;
    int settle_ms = 0;
};

class FootprintObserver final : public QObject, public start::StartObserver
{
public:
    explicit FootprintObserver(Options options)
        : m_options(std::move(options))
    {
    }

    void application_created(QApplication &app) override
    {
        say("pid %lld", static_cast<long long>(QCoreApplication::applicationPid()));
        say("t_app_ns %lld", wall_ns());
        app.installEventFilter(this);
    }

    void started(PopupWindow &popup, MatchController &controller, TennisTrayIcon &) override
    {
        say("t_started_ns %lld", wall_ns());
        m_popup = &popup;
        if (m_options.mode == "expanded" || m_options.mode == "hidden-after-expand")
            popup.show_near(QRect()); // the tray's show: expanded, refreshes at once
        else if (m_options.mode == "hidden")
            popup.hide_popup();
        QObject::connect(&controller, &MatchController::data_updated, this,
                         [this](const MatchList &matches) { on_list(matches); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            count_paint(watched);
        else if (event->type() == QEvent::UpdateRequest && watched == m_popup)
            ++m_frames.repaints;
        if (!m_painted && event->type() == QEvent::Paint && qobject_cast<PopupWindow *>(watched)) {
            m_painted = true;
            say("first_paint_ns %lld", wall_ns());
            if (m_options.first_paint)
                QTimer::singleShot(0, this, [] { QCoreApplication::quit(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    struct Frames {
        long long repaints = 0;
        long long window = 0;
        long long cards = 0;
        long long card_dots = 0;
        long long balls = 0;
        long long header_dot = 0;
    };

    void count_paint(QObject *watched)
    {
        if (watched == m_popup)
            ++m_frames.window;
        else if (qobject_cast<MatchCard *>(watched))
            ++m_frames.cards;
        else if (qobject_cast<match_card::LiveDot *>(watched))
            ++m_frames.card_dots;
        else if (qobject_cast<match_card::BouncingBall *>(watched))
            ++m_frames.balls;
        else if (qobject_cast<PulsingDot *>(watched))
            ++m_frames.header_dot;
    }

    void report_frames()
    {
        say("frames %lld %lld %lld %lld %lld %lld %lld", m_since_ready.elapsed(), m_frames.repaints,
            m_frames.window, m_frames.cards, m_frames.card_dots, m_frames.balls, m_frames.header_dot);
    }

    void on_list(const MatchList &matches)
    {
        ++m_lists;
        int live = 0;
        for (const Match &match : matches)
            live += match.status == MatchStatus::LIVE ? 1 : 0;
        // After the popup's own listener: hiding now leaves the cards built.
        if (m_lists == 1 && m_options.mode == "hidden-after-expand")
            m_popup->hide_popup();
        // Cards in the list (new ones are shown by their layout a moment
        // later), and every card object still alive (old ones wait for
        // their deferred delete).
        int listed = 0;
        int alive = 0;
        for (const MatchCard *card : m_popup->findChildren<MatchCard *>()) {
            ++alive;
            listed += card->testAttribute(Qt::WA_WState_ExplicitShowHide) && card->isHidden() ? 0 : 1;
        }
        const auto widgets = static_cast<int>(QApplication::allWidgets().size());
        say("refresh %d %d %ld %ld %d %d %d", m_lists, live, rss_kb(), heap_kb(), listed, alive, widgets);
        if (m_lists == 1) {
            say("ready");
            m_since_ready.start();
            auto *every_second = new QTimer(this);
            connect(every_second, &QTimer::timeout, this, [this] { report_frames(); });
            every_second->start(1000);
        }
        if (m_options.refreshes > 0 && m_lists == m_options.refreshes) {
            QTimer::singleShot(m_options.settle_ms, this, [] {
                say("final %ld %ld", rss_kb(), heap_kb());
                QCoreApplication::quit();
            });
        }
    }

    Options m_options;
    PopupWindow *m_popup = nullptr;
    bool m_painted = false;
    int m_lists = 0;
    Frames m_frames;
    QElapsedTimer m_since_ready;
};

} // namespace

int main(int argc, char *argv[])
{
    Options options;
    // Our own arguments are taken out; the rest goes to Qt, as with corvane.
    std::vector<char *> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--mode" && i + 1 < argc)
            options.mode = argv[++i];
        else if (arg == "--refreshes" && i + 1 < argc)
            options.refreshes = std::atoi(argv[++i]);
        else if (arg == "--settle-ms" && i + 1 < argc)
            options.settle_ms = std::atoi(argv[++i]);
        else if (arg == "--first-paint")
            options.first_paint = true;
        else
            rest.push_back(argv[i]);
    }
    int rest_count = static_cast<int>(rest.size());
    rest.push_back(nullptr);
    FootprintObserver observer(options);
    return start::main(rest_count, rest.data(), &observer);
}
