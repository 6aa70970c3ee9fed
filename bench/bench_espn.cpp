// The scoreboard path without the network: two tours' answers (the full
// Grand Slam capture, which both tours send alike) parsed, filtered to one
// day and sorted, against nlohmann's bare parse of the same bytes (the
// anchor) and simdjson's own bare parse (the limit).

#include "api/espn.h"
#include "api/answer_reader.h"

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <QFile>

namespace {

// The capture in a buffer of its own with spare room after its end, as an
// HTTP body has it.
QByteArray answer_buffer()
{
    QFile file(QStringLiteral(CORVANE_FIXTURES_DIR "/espn/atp-scoreboard-2025-06-01-roland-garros-full.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    QByteArray body;
    body.reserve(bytes.size() + HttpClient::BODY_SPARE_BYTES);
    body.append(bytes);
    return body;
}

// Two separate buffers, as two answers would be.
struct Answers {
    QByteArray atp = answer_buffer();
    QByteArray wta = answer_buffer();
    qint64 bytes() const { return atp.size() + wta.size(); }
};

const Answers &answers()
{
    static const Answers both;
    return both;
}

bool skip_without_capture(benchmark::State &state)
{
    if (!answers().atp.isEmpty())
        return false;
    state.SkipWithError("the captured Grand Slam answer is not available");
    return true;
}

void scoreboard_matches(benchmark::State &state, QDate day)
{
    if (skip_without_capture(state))
        return;
    const Answers &both = answers();
    const espn::ScoreboardQuery query{day, day, false};
    // Kept from one refresh to the next, as the client keeps it.
    AnswerReader reader;
    qsizetype matches = 0;
    for (auto _ : state) {
        espn::ScoreboardReader board(reader, query);
        board.add_answer(both.atp);
        board.add_answer(both.wta);
        const MatchList list = board.sorted_matches();
        matches = list.size();
        benchmark::DoNotOptimize(list.constData());
    }
    state.counters["matches"] = static_cast<double>(matches);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * both.bytes());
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

// The anchor: the parse that the scoreboard path used to start with.
void BM_nlohmann_bare_parse(benchmark::State &state)
{
    if (skip_without_capture(state))
        return;
    const Answers &both = answers();
    for (auto _ : state) {
        nlohmann::json a = nlohmann::json::parse(both.atp.cbegin(), both.atp.cend());
        nlohmann::json b = nlohmann::json::parse(both.wta.cbegin(), both.wta.cend());
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * both.bytes());
}
BENCHMARK(BM_nlohmann_bare_parse)->Unit(benchmark::kMillisecond);

// The limit: simdjson's parse of the same bytes in place, nothing read.
void BM_simdjson_bare_parse(benchmark::State &state)
{
    if (skip_without_capture(state))
        return;
    const Answers &both = answers();
    simdjson::dom::parser parser;
    for (auto _ : state) {
        for (const QByteArray *body : {&both.atp, &both.wta}) {
            simdjson::dom::element root;
            if (parser.parse(body->constData(), static_cast<size_t>(body->size()), false).get(root)) {
                state.SkipWithError("simdjson refused the capture");
                return;
            }
            benchmark::DoNotOptimize(root);
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * both.bytes());
}
BENCHMARK(BM_simdjson_bare_parse)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
