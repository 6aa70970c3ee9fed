// One comparison pass of the notification engine over a day's list.
#include "core/notifier.h"
#include "core/settings.h"
#include "core/watchlist.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int WATCHED = 20;

Player player(const QString &name)
{
    return Player{name, name, QStringLiteral("BRA"), {}};
}

// A day of n matches: a third live, the rest scheduled or finished; the
// first WATCHED of them involve a watched player. `step` moves the live
// matches on by a game and a point so that rules fire on every pass.
MatchList day(int n, int step)
{
    MatchList list;
    list.reserve(n);
    for (int i = 0; i < n; ++i) {
        Match m;
        m.id = 1000 + i;
        m.tournament.name = QStringLiteral("Torneio %1").arg(i % 12);
        m.home_player = player(i < WATCHED ? QStringLiteral("Watched %1").arg(i) : QStringLiteral("Home %1").arg(i));
        m.away_player = player(QStringLiteral("Away %1").arg(i));
        if (i % 7 == 0) {
            m.category = MatchCategory::MENS_DOUBLES;
            m.home_partner = player(QStringLiteral("Partner H %1").arg(i));
            m.away_partner = player(QStringLiteral("Partner A %1").arg(i));
        }
        switch (i % 3) {
        case 0:
            m.status = MatchStatus::LIVE;
            m.sets = {SetScore{6, 4, {}, {}}};
            m.current_set_home = 2 + step % 2;
            m.current_set_away = 3;
            m.current_game_home = step % 2 ? 40 : 30;
            m.current_game_away = 40;
            m.current_server = QStringLiteral("home");
            break;
        case 1:
            m.status = MatchStatus::SCHEDULED;
            break;
        default:
            m.status = MatchStatus::FINISHED;
            m.sets = {SetScore{6, 4, {}, {}}, SetScore{7, 6, 7, 3}};
            m.winner_code = QStringLiteral("home");
            break;
        }
        list.append(m);
    }
    return list;
}

void BM_process(benchmark::State &state)
{
    QTemporaryDir home;
    qputenv("CORVANE_HOME", QFile::encodeName(home.path()));
    qputenv("HOME", QFile::encodeName(home.path()));
    SettingsStore settings;
    settings.set(QStringLiteral("notify_event_game"), true);
    WatchlistStore watchlist;
    for (int i = 0; i < WATCHED; ++i)
        watchlist.add(QStringLiteral("Watched %1").arg(i));

    const int n = int(state.range(0));
    const MatchList lists[2] = {day(n, 0), day(n, 1)};
    NotificationEngine engine(watchlist, settings);
    qint64 events = 0;
    QObject::connect(&engine, &NotificationEngine::event_fired, &engine,
                     [&events](const NotificationEvent &) { ++events; });
    engine.process(lists[0]); // first sight: the start announcements and their writes
    events = 0;

    int k = 1;
    for (auto _ : state) {
        engine.process(lists[k]);
        k ^= 1;
    }
    state.SetComplexityN(n);
    state.counters["events/pass"] = benchmark::Counter(double(events), benchmark::Counter::kAvgIterations);
}

} // namespace

BENCHMARK(BM_process)->Arg(150)->Arg(600)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
