// Rebuilding the popup's match list when a new list arrives: the window
// expanded and shown offscreen under the application's style sheet, a list
// announced by the controller, then the event loop run until the new cards
// are laid out and painted and the old ones deleted. The lists sent take
// turns, so that each one differs from the one shown before it: in every
// match (a new day), in a few live scores (a refresh), or in nothing.

#include "day_client.h"
#include "png_bytes.h"
#include "widget_bench.h"

#include "api/base.h"
#include "api/espn.h"
#include "core/controller.h"
#include "core/notification_history.h"
#include "core/settings.h"
#include "core/watchlist.h"
#include "ui/match_card.h"
#include "ui/match_list.h"
#include "ui/popup.h"
#include "ui/styles.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMutex>
#include <QLayout>
#include <QScrollBar>
#include <QSpacerItem>
#include <QSet>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <memory>

namespace {

// The busiest day of the captured Grand Slam scoreboard.
const QDate BUSIEST_DAY(2025, 5, 19);

const MatchList &busiest_day()
{
    static const MatchList matches = [] {
        QFile file(QStringLiteral(CORVANE_FIXTURES_DIR "/espn/atp-scoreboard-2025-06-01-roland-garros-full.json"));
        if (!file.open(QIODevice::ReadOnly))
            return MatchList();
        // A day inside the tournament, so that nothing counts as over.
        return espn::matches_from_answers({file.readAll()}, espn::ScoreboardQuery{BUSIEST_DAY, BUSIEST_DAY, false});
    }();
    return matches;
}

// count matches: the busiest day repeated with distinct ids.
MatchList repeated(const MatchList &day, int count)
{
    MatchList out;
    for (int i = 0; i < count; ++i) {
        Match match = day.at(i % day.size());
        match.id += static_cast<std::int64_t>(i / day.size()) * 1'000'000'000'000;
        out.append(match);
    }
    return out;
}

// The day with every id moved, so that no match is the same as the day's.
MatchList other_ids(const MatchList &day)
{
    MatchList out = day;
    for (Match &match : out)
        match.id += 500'000'000'000;
    return out;
}

// LIVE_CARDS matches of the day live, at a point that step moves on; the
// rest as captured.
constexpr int LIVE_CARDS = 4;

MatchList with_live(const MatchList &day, int step)
{
    MatchList out = day;
    for (int i = 0; i < LIVE_CARDS && !out.isEmpty(); ++i) {
        Match &match = out[(i * out.size()) / LIVE_CARDS];
        match.status = MatchStatus::LIVE;
        match.winner_code.reset();
        match.current_server = QStringLiteral("home");
        match.live_period = QStringLiteral("2º set");
        SetScore first;
        first.home = 6;
        first.away = 4;
        SetScore second;
        second.home = 2;
        second.away = 3;
        match.sets = {first, second};
        match.current_set_home = 2;
        match.current_set_away = 3;
        match.current_game_home = step % 2 == 0 ? 15 : 30;
        match.current_game_away = 40;
    }
    return out;
}

int cards_in(const QWidget &window)
{
    return static_cast<int>(window.findChildren<MatchCard *>().size());
}

// Delivers what is posted (polish, layout, the paint of the window) but runs
// no timer: the work the list leaves for later turns stays queued.
void deliver_posted()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Whether every card in the list's view is built (a card still to come
// holds a fixed slot there).
bool view_complete(const MatchListView &list)
{
    const QRect view(0, list.verticalScrollBar()->value(), list.viewport()->width(), list.viewport()->height());
    const QLayout *layout = list.widget()->layout();
    for (int i = 0; i < layout->count(); ++i) {
        QSpacerItem *slot = layout->itemAt(i)->spacerItem();
        if (slot && slot->sizePolicy().verticalPolicy() == QSizePolicy::Fixed && slot->geometry().intersects(view))
            return false;
    }
    return true;
}

struct RefreshTimes {
    qint64 first_frame_ns = 0; // the list announced, up to the window painted
    qint64 view_ns = 0;         // up to the view painted with all its cards
    qint64 longest_turn_ns = 0; // the longest later turn of the event loop
    qint64 total_ns = 0;        // until every card is built and every old one deleted
    qint64 turns = 0;           // later turns
};

// One list announced, then the event loop run turn by turn until the list
// has nothing left to do. Kept out of line so that a profiler can collect
// it alone (valgrind --toggle-collect).
[[gnu::noinline]] void one_refresh(const MatchListView &list, MatchController &controller, const MatchList &matches,
                                   RefreshTimes &times)
{
    QElapsedTimer total;
    total.start();
    emit controller.data_updated(matches);
    deliver_posted();
    times.first_frame_ns += total.nsecsElapsed();
    qint64 view_ns = view_complete(list) ? total.nsecsElapsed() : -1;
    qint64 longest = 0;
    for (int guard = 0; list.card_work_pending() && guard < 10000; ++guard) {
        QElapsedTimer turn;
        turn.start();
        QCoreApplication::processEvents();
        deliver_posted();
        longest = std::max(longest, turn.nsecsElapsed());
        ++times.turns;
        if (view_ns < 0 && view_complete(list))
            view_ns = total.nsecsElapsed();
    }
    times.view_ns += view_ns < 0 ? total.nsecsElapsed() : view_ns;
    times.longest_turn_ns += longest;
    times.total_ns += total.nsecsElapsed();
}

// The lists are sent in turn, starting with the second (the window's own
// first fetch brings the first).
void rebuild(benchmark::State &state, const QList<MatchList> &lists)
{
    const MatchList &matches = lists.first();
    if (matches.isEmpty()) {
        state.SkipWithError("the captured Grand Slam answer is not available");
        return;
    }
    DayClient client;
    client.set_matches(matches);
    MatchController controller(client);
    WatchlistStore watchlist;
    PlayerCache players;
    NotificationHistory history;
    SettingsStore settings;

    // Every flag of the list is in the cache, as after the first day.
    const QByteArray png = png_bytes();
    QSet<QString> codes;
    for (const Match &match : matches)
        for (const Player *player : {&match.home_player, &match.away_player})
            if (!player->country_code.isEmpty())
                codes.insert(player->country_code.toLower());
    for (const QString &code : std::as_const(codes))
        controller.flag_cache().set(code, png);
    // Two of the day's players are favourites, so some stars are lit.
    watchlist.add(matches.first().home_player.name);
    watchlist.add(matches.last().away_player.name);

    PopupWindow window(controller, &watchlist, &players, &history, &settings);
    window.show_near(QRect());
    // The first fetch (from the fixed client) ends; no further refresh.
    // processEvents returns at once when nothing is queued, so the wait is
    // bounded by time, not by a count of turns.
    QElapsedTimer waited;
    waited.start();
    while ((controller.is_fetching() || cards_in(window) == 0) && waited.elapsed() < 10'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    controller.set_active(false);
    // A list still queued from the fetch thread, then the list finished.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    MatchListView &list = *window.findChild<MatchListView *>();
    list.complete_card_work();
    deliver_posted();
    if (cards_in(window) != matches.size()) {
        const std::string why = "the window shows " + std::to_string(cards_in(window)) + " cards for " +
                                std::to_string(matches.size()) + " matches";
        state.SkipWithError(why.c_str());
        return;
    }

    // One list sent first and not counted: the lists measured find the
    // heap as the window's own refreshes leave it, not as the one bulk
    // deletion above left it (the first large allocation after that pays
    // for merging thousands of small free blocks).
    RefreshTimes warm_up;
    qsizetype turn = 1 % lists.size();
    one_refresh(list, controller, lists.at(turn), warm_up);
    RefreshTimes times;
    for (auto _ : state) {
        turn = (turn + 1) % lists.size();
        one_refresh(list, controller, lists.at(turn), times);
    }
    if (cards_in(window) != matches.size()) {
        state.SkipWithError("old cards were left behind");
        return;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["cards"] = static_cast<double>(matches.size());
    // The first frame of the new list; the view full; the longest of the
    // turns that build the rest and delete the old cards; all of it.
    state.counters["first_frame_ms"] = static_cast<double>(times.first_frame_ns) / 1e6 / n;
    state.counters["view_ms"] = static_cast<double>(times.view_ns) / 1e6 / n;
    state.counters["longest_turn_ms"] = static_cast<double>(times.longest_turn_ns) / 1e6 / n;
    state.counters["total_ms"] = static_cast<double>(times.total_ns) / 1e6 / n;
    state.counters["turns"] = static_cast<double>(times.turns) / n;
    state.counters["ms_per_card"] = static_cast<double>(times.total_ns) / 1e6 / n / static_cast<double>(matches.size());
}

// Every card new (a new day, or the first list): no card can be kept.
void BM_match_list_busiest_day(benchmark::State &state)
{
    rebuild(state, {busiest_day(), other_ids(busiest_day())});
}

// A refresh of the day in which LIVE_CARDS live matches moved on a point.
void BM_match_list_busiest_day_few_live_changed(benchmark::State &state)
{
    rebuild(state, {with_live(busiest_day(), 0), with_live(busiest_day(), 1)});
}

// The same number of cards changed, none of them live.
MatchList with_changed(const MatchList &day, int step)
{
    MatchList out = day;
    for (int i = 0; i < LIVE_CARDS && !out.isEmpty(); ++i) {
        Match &match = out[(i * out.size()) / LIVE_CARDS];
        match.round_name = step % 2 == 0 ? QStringLiteral("1ª rodada") : QStringLiteral("2ª rodada");
    }
    return out;
}

void BM_match_list_busiest_day_few_changed_none_live(benchmark::State &state)
{
    rebuild(state, {with_changed(busiest_day(), 0), with_changed(busiest_day(), 1)});
}

// A refresh that changed nothing.
void BM_match_list_busiest_day_unchanged(benchmark::State &state)
{
    rebuild(state, {busiest_day()});
}

// The busiest day repeated to the argument's number of cards.
MatchList many(benchmark::State &state)
{
    return busiest_day().isEmpty() ? MatchList() : repeated(busiest_day(), static_cast<int>(state.range(0)));
}

// A new list of that many cards, every one new.
void BM_match_list_cards(benchmark::State &state)
{
    const MatchList cards = many(state);
    rebuild(state, {cards, other_ids(cards)});
}

// A refresh of that many cards in which LIVE_CARDS live matches moved on a
// point (the first one in sight, the others spread down the list).
void BM_match_list_cards_few_live_changed(benchmark::State &state)
{
    const MatchList cards = many(state);
    rebuild(state, {with_live(cards, 0), with_live(cards, 1)});
}

} // namespace

BENCHMARK(BM_match_list_busiest_day)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_match_list_busiest_day_few_live_changed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_match_list_busiest_day_few_changed_none_live)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_match_list_busiest_day_unchanged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_match_list_cards)->Arg(200)->Arg(600)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_match_list_cards_few_live_changed)->Arg(600)->Arg(2000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return run_widget_benchmarks(argc, argv);
}
