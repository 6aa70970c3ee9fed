// The scoreboard path without the network: two tours' answers (the full
// Grand Slam capture, which both tours send alike) parsed, filtered to one
// day and sorted, against nlohmann's bare parse of the same bytes.

#include "api/espn.h"

#include <benchmark/benchmark.h>

#include <QFile>

namespace {

const QByteArray &full_answer()
{
    static const QByteArray bytes = [] {
        QFile file(QStringLiteral(CORVANE_FIXTURES_DIR "/espn/atp-scoreboard-2025-06-01-roland-garros-full.json"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    return bytes;
}

void scoreboard_matches(benchmark::State &state, QDate day)
{
    const QByteArray &atp = full_answer();
    if (atp.isEmpty()) {
        state.SkipWithError("the captured Grand Slam answer is not available");
        return;
    }
    const QByteArray wta = atp; // a separate buffer, as a second answer would be
    const espn::ScoreboardQuery query{day, day, false};
    qsizetype matches = 0;
    for (auto _ : state) {
        std::vector<nlohmann::json> tours;
        tours.push_back(espn::parse_scoreboard_events(atp));
        tours.push_back(espn::parse_scoreboard_events(wta));
        const MatchList list = espn::matches_from_events(tours, query);
        matches = list.size();
        benchmark::DoNotOptimize(list.constData());
    }
    state.counters["matches"] = static_cast<double>(matches);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (atp.size() + wta.size()));
}

void BM_scoreboard_day_of_capture(benchmark::State &state)
{
    scoreboard_matches(state, QDate(2025, 6, 1));
}
BENCHMARK(BM_scoreboard_day_of_capture)->Unit(benchmark::kMillisecond);

void BM_scoreboard_busiest_day(benchmark::State &state)
{
    scoreboard_matches(state, QDate(2025, 5, 19));
}
BENCHMARK(BM_scoreboard_busiest_day)->Unit(benchmark::kMillisecond);

void BM_nlohmann_bare_parse(benchmark::State &state)
{
    const QByteArray &atp = full_answer();
    if (atp.isEmpty()) {
        state.SkipWithError("the captured Grand Slam answer is not available");
        return;
    }
    const QByteArray wta = atp;
    for (auto _ : state) {
        nlohmann::json a = nlohmann::json::parse(atp.cbegin(), atp.cend());
        nlohmann::json b = nlohmann::json::parse(wta.cbegin(), wta.cend());
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (atp.size() + wta.size()));
}
BENCHMARK(BM_nlohmann_bare_parse)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
