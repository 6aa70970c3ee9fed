// What a match card costs: the busiest day of the captured Grand Slam
// scoreboard (64 matches, four of them made live) built as cards in a
// column shown offscreen, polished, laid out and painted, under the
// application's style sheet and under none. The heap counters are the main
// thread's malloc arena in use with the cards alive, against the same
// column empty; the time is building, showing and painting the 64 cards and
// deleting them.

#include "png_bytes.h"
#include "widget_bench.h"

#include "api/espn.h"
#include "core/cache.h"
#include "core/watchlist.h"
#include "ui/match_card.h"
#include "ui/styles.h"

#include <QApplication>
#include <QFile>
#include <QSet>
#include <QVBoxLayout>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace {

const QDate BUSIEST_DAY(2025, 5, 19);
constexpr int LIVE_CARDS = 4;

// The day, with LIVE_CARDS matches spread over it live in their third set.
const MatchList &busiest_day()
{
    static const MatchList matches = [] {
        QFile file(QStringLiteral(CORVANE_FIXTURES_DIR "/espn/atp-scoreboard-2025-06-01-roland-garros-full.json"));
        if (!file.open(QIODevice::ReadOnly))
            return MatchList();
        MatchList day =
            espn::matches_from_answers({file.readAll()}, espn::ScoreboardQuery{BUSIEST_DAY, BUSIEST_DAY, false});
        for (int i = 0; i < LIVE_CARDS && !day.isEmpty(); ++i) {
            Match &match = day[(i * day.size()) / LIVE_CARDS];
            match.status = MatchStatus::LIVE;
            match.winner_code.reset();
            match.current_server = QStringLiteral("home");
            match.live_period = QStringLiteral("3º set");
            match.sets = {SetScore{6, 4, {}, {}}, SetScore{3, 6, {}, {}}};
            match.current_set_home = 2;
            match.current_set_away = 1;
            match.current_game_home = 30;
            match.current_game_away = 15;
        }
        return day;
    }();
    return matches;
}

size_t heap_in_use()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Delivers what is posted (polish, layout, paint) and the deferred deletes.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void cards(benchmark::State &state, bool styled)
{
    const MatchList &matches = busiest_day();
    if (matches.isEmpty()) {
        state.SkipWithError("the captured Grand Slam answer is not available");
        return;
    }
    qApp->setStyleSheet(styled ? APP_STYLESHEET : QString());
    FlagCache flags;
    const QByteArray png = png_bytes();
    QSet<QString> codes;
    for (const Match &match : matches)
        for (const Player *player : {&match.home_player, &match.away_player})
            if (!player->country_code.isEmpty())
                flags.set(player->country_code.toLower(), png);
    WatchlistStore watchlist;
    watchlist.add(matches.first().home_player.name);

    QWidget column;
    column.setObjectName(QStringLiteral("PopupWindow"));
    auto *layout = new QVBoxLayout(&column);
    column.resize(500, 800);
    column.show();
    settle();

    double heap_per_card = 0;
    double widgets_per_card = 0;
    const auto widgets_before = static_cast<double>(QApplication::allWidgets().size());
    for (auto _ : state) {
        const size_t before = heap_in_use();
        QList<MatchCard *> built;
        for (const Match &match : matches) {
            auto *card = new MatchCard(match, flags, &watchlist, QStringLiteral("#4A90E2"), &column);
            layout->addWidget(card);
            built.append(card);
        }
        settle();
        column.repaint();
        state.PauseTiming();
        heap_per_card = static_cast<double>(heap_in_use() - before) / static_cast<double>(matches.size());
        widgets_per_card = (static_cast<double>(QApplication::allWidgets().size()) - widgets_before)
            / static_cast<double>(matches.size());
        state.ResumeTiming();
        qDeleteAll(built);
        settle();
    }
    state.counters["cards"] = static_cast<double>(matches.size());
    state.counters["heap_kB_per_card"] = heap_per_card / 1024.0;
    state.counters["widgets_per_card"] = widgets_per_card;
}

void BM_match_cards_styled(benchmark::State &state)
{
    cards(state, true);
}

void BM_match_cards_unstyled(benchmark::State &state)
{
    cards(state, false);
}

} // namespace

BENCHMARK(BM_match_cards_styled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_match_cards_unstyled)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return run_widget_benchmarks(argc, argv);
}
