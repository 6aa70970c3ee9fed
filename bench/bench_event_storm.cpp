// Two hundred favourites starting in one refresh, through the application's
// own start-up (start::main: the same objects and wiring as the corvane
// program), beside the same refresh with no favourite in it (the anchor).
// The window is expanded and shown offscreen, as the tray's show leaves it;
// each refresh is a list announced by the controller, then the event loop
// run turn by turn until the list has built every card. Between two
// measured refreshes, and not measured, the same matches are announced
// scheduled before (so that every favourite's match starts in the measured
// one) and cancelled after (which ends them: the started-match file is back
// to empty for the next). The profile is a throwaway folder on the disk of
// the system's temporary folder (BENCH_HOME_PARENT puts it elsewhere); every
// service host is a closed local port.
//
// Counters per refresh: longest_turn_ms, the longest turn of the GUI thread
// (the turn that gets the list runs the window's rebuild, the engine and
// every event's history, banner and bell; the later turns build the rest of
// the cards); first_turn_ms, that first turn; worst_turn_ms, the longest of
// all; started, the matches on the started-match file after the refresh
// (the favourites' two hundred, or none).

#include "start.h"

#include "api/espn.h"
#include "core/controller.h"
#include "core/store_file.h"
#include "ui/match_list.h"
#include "ui/popup.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int FAVOURITES = 200;

// The busiest day of the captured Grand Slam scoreboard, for cards that look
// like a real day's.
const QDate BUSIEST_DAY(2025, 5, 19);

MatchList busiest_day()
{
    QFile file(QStringLiteral(CORVANE_FIXTURES_DIR "/espn/atp-scoreboard-2025-06-01-roland-garros-full.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return espn::matches_from_answers({file.readAll()}, espn::ScoreboardQuery{BUSIEST_DAY, BUSIEST_DAY, false});
}

QString favourite(int i)
{
    return QStringLiteral("Favourite %1").arg(i);
}

// FAVOURITES matches of the day's records, one per favourite (or per
// player nobody watches), with ids of their own for round `round`.
MatchList refresh_of(const MatchList &day, bool favourites, int round, MatchStatus status)
{
    MatchList out;
    for (int i = 0; i < FAVOURITES; ++i) {
        Match match = day.at(i % day.size());
        match.id = 1'000'000 + std::int64_t(round) * FAVOURITES + i;
        match.home_player.name = favourites ? favourite(i) : QStringLiteral("Nobody %1").arg(i);
        match.status = status;
        match.winner_code.reset();
        if (status == MatchStatus::LIVE) {
            match.sets.clear();
            match.current_set_home = 0;
            match.current_set_away = 0;
            match.current_game_home = 0;
            match.current_game_away = 0;
            match.current_server = QStringLiteral("home");
        }
        out.append(match);
    }
    return out;
}

struct World {
    PopupWindow *popup = nullptr;
    MatchController *controller = nullptr;
    MatchListView *list = nullptr;
};

World g_world;

// Delivers what is posted (polish, layout, paint, deferred deletes) but runs
// no timer.
void deliver_posted()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The matches that the started-match file holds.
qint64 started_matches_on_file()
{
    const StoreRead read = read_store(QStringLiteral("notified_started.json"));
    return read.ok() && read.value.is_object() ? qint64(read.value.size()) : 0;
}

struct Turns {
    qint64 first_ns = 0;
    qint64 longest_ns = 0;
};

// One list announced, then the event loop run turn by turn until the list
// has nothing left to do.
Turns announce(const MatchList &matches)
{
    Turns turns;
    QElapsedTimer first;
    first.start();
    emit g_world.controller->data_updated(matches);
    deliver_posted();
    turns.first_ns = first.nsecsElapsed();
    turns.longest_ns = turns.first_ns;
    for (int guard = 0; g_world.list->card_work_pending() && guard < 10000; ++guard) {
        QElapsedTimer turn;
        turn.start();
        QCoreApplication::processEvents();
        deliver_posted();
        turns.longest_ns = std::max(turns.longest_ns, turn.nsecsElapsed());
    }
    return turns;
}

void storm(benchmark::State &state, bool favourites)
{
    static const MatchList day = busiest_day();
    if (day.isEmpty()) {
        state.SkipWithError("the captured Grand Slam answer is not available");
        return;
    }
    static int round = 0;
    qint64 started = 0;
    Turns sum;
    qint64 longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        announce(refresh_of(day, favourites, round, MatchStatus::SCHEDULED));
        const MatchList live = refresh_of(day, favourites, round, MatchStatus::LIVE);
        state.ResumeTiming();
        const Turns turns = announce(live);
        state.PauseTiming();
        sum.first_ns += turns.first_ns;
        sum.longest_ns += turns.longest_ns;
        longest = std::max(longest, turns.longest_ns);
        started += started_matches_on_file();
        announce(refresh_of(day, favourites, round, MatchStatus::CANCELLED));
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    if (favourites && started != qint64(FAVOURITES) * state.iterations()) {
        state.SkipWithError("the favourites' matches did not all start");
        return;
    }
    state.counters["first_turn_ms"] = double(sum.first_ns) / 1e6 / n;
    state.counters["longest_turn_ms"] = double(sum.longest_ns) / 1e6 / n;
    state.counters["worst_turn_ms"] = double(longest) / 1e6;
    state.counters["started"] = double(started) / n;
}

void BM_refresh_200_favourites_start(benchmark::State &state)
{
    storm(state, true);
}

// The anchor: the same refresh, and nobody in it is watched.
void BM_refresh_no_favourite(benchmark::State &state)
{
    storm(state, false);
}

BENCHMARK(BM_refresh_no_favourite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_refresh_200_favourites_start)->Unit(benchmark::kMillisecond)->UseRealTime();

class StormObserver final : public start::StartObserver
{
public:
    void started(PopupWindow &popup, MatchController &controller, TennisTrayIcon &) override
    {
        // Expanded and in view, as the tray's show leaves it; no refresh of
        // its own meanwhile.
        popup.show_near(QRect());
        controller.set_active(false);
        g_world = {&popup, &controller, popup.findChild<MatchListView *>()};
        QTimer::singleShot(0, &popup, [] {
            // The window's own first fetch (to a closed port) is over.
            QElapsedTimer waited;
            waited.start();
            while (g_world.controller->is_fetching() && waited.elapsed() < 10'000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            benchmark::RunSpecifiedBenchmarks();
            QCoreApplication::quit();
        });
    }
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString parent = qEnvironmentVariable("BENCH_HOME_PARENT", QDir::tempPath());
    QTemporaryDir home(parent + QStringLiteral("/corvane-bench-XXXXXX"));
    for (const char *name : {"HOME", "APPDATA", "CORVANE_HOME"})
        qputenv(name, QFile::encodeName(home.path()));
    for (const char *host : {"CORVANE_ESPN_API_BASE", "CORVANE_365_API_BASE", "CORVANE_FLAGS_BASE"})
        qputenv(host, "http://127.0.0.1:9");

    // The user's two hundred favourites.
    QDir().mkpath(home.path() + QStringLiteral("/.corvane"));
    QFile watchlist(home.path() + QStringLiteral("/.corvane/watchlist.json"));
    if (!watchlist.open(QIODevice::WriteOnly))
        return 1;
    QByteArray names = "[";
    for (int i = 0; i < FAVOURITES; ++i)
        names += (i ? ",\"" : "\"") + favourite(i).toUtf8() + "\"";
    watchlist.write(names + "]");
    watchlist.close();

    StormObserver observer;
    const int code = start::main(argc, argv, &observer);
    benchmark::Shutdown();
    return code;
}
