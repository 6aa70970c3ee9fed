// The live scoring path without the network: the parse of a 100-game answer
// of the live service, and the enrichment of 64 live scoreboard matches
// against that snapshot (half of them listed the other way round, some
// hyphenated family names, some doubles).

#include "api/scores365.h"
#include "core/worker.h"

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

// Game g and scoreboard match m use the same player numbers (2g and 2g + 1), so LIVE_MATCHES must
// not exceed GAMES: a match beyond the last game would have no counterpart in the snapshot.
constexpr int GAMES = 100;
constexpr int LIVE_MATCHES = 64;

// The number keeps each name distinct; it is also the only link between the two data sets, so both
// must build their names here. 3 gives "Família3", 14 gives "Duplo-Família14".
QString family(int i)
{
    // Every seventh player has a hyphenated family name.
    const QString base = QStringLiteral("Família%1").arg(i);
    return i % 7 == 0 ? QStringLiteral("Duplo-") + base : base;
}

QByteArray live_answer()
{
    json games = json::array();
    for (int g = 0; g < GAMES; ++g) {
        const int home = 2 * g;
        const int away = 2 * g + 1;
        // Must stay the same rule as m % 5 in scoreboard_matches(), or singles would face doubles
        // under the same family names.
        const bool doubles = g % 5 == 0;
        // The family name comes first and the initial after it: player 3 is "Família3 A.", and
        // player 10, in a doubles game, is "Família10 A./Parceiro10 B.".
        auto side = [&](int p) {
            QString name = family(p) + QStringLiteral(" A.");
            if (doubles)
                name += QStringLiteral("/Parceiro%1 B.").arg(p);
            return name.toStdString();
        };
        json stages = json::array();
        // The "Game" stage carries the points (30-15) in the same fields in which the S stages
        // carry games.
        stages.push_back({{"shortName", "Game"}, {"homeCompetitorScore", 30.0}, {"awayCompetitorScore", 15.0}, {"isLive", true}});
        stages.push_back({{"shortName", "S1"}, {"homeCompetitorScore", 6.0}, {"awayCompetitorScore", 4.0}, {"isEnded", true}});
        // A 6-7 set, with its 5-7 tie-break in the extra scores.
        stages.push_back({{"shortName", "S2"}, {"homeCompetitorScore", 6.0}, {"awayCompetitorScore", 7.0},
                          {"homeCompetitorExtraScore", 5.0}, {"awayCompetitorExtraScore", 7.0}, {"isEnded", true}});
        stages.push_back({{"shortName", "S3"}, {"homeCompetitorScore", 3.0}, {"awayCompetitorScore", 2.0}, {"isLive", true}});
        // A set without a score yet: -1 on both sides and neither isLive nor isEnded.
        stages.push_back({{"shortName", "S4"}, {"homeCompetitorScore", -1.0}, {"awayCompetitorScore", -1.0}});
        games.push_back({{"id", 4867000 + g},
                         {"statusGroup", 3},
                         {"homeCompetitor", {{"name", side(home)}, {"inPossession", true}}},
                         {"awayCompetitor", {{"name", side(away)}}},
                         {"stages", stages}});
    }
    json root = json::object();
    root["games"] = games;
    return QByteArray::fromStdString(root.dump());
}

MatchList scoreboard_matches()
{
    MatchList matches;
    for (int m = 0; m < LIVE_MATCHES; ++m) {
        // Odd matches list the live service's away side first.
        const bool reversed = m % 2 == 1;
        // Match 3 is reversed, so home is player 7 and away is player 6, while game 3 has 6 at
        // home.
        const int home = reversed ? 2 * m + 1 : 2 * m;
        const int away = reversed ? 2 * m : 2 * m + 1;
        Match match;
        match.id = 1000 + m;
        match.status = MatchStatus::LIVE;
        // The given name comes first here and its initial is N., not the answer's A., so the
        // family name is the part both sides share.
        match.home_player.name = QStringLiteral("Nome ") + family(home);
        match.home_player.short_name = QStringLiteral("N. ") + family(home);
        match.away_player.name = QStringLiteral("Nome ") + family(away);
        match.away_player.short_name = QStringLiteral("N. ") + family(away);
        if (m % 5 == 0) {
            match.category = MatchCategory::MENS_DOUBLES;
            // Numbered by the already swapped home and away, so partners stay with their players
            // in reversed matches.
            match.home_partner = Player{QStringLiteral("Outro Parceiro%1").arg(home), {}, {}, {}};
            match.away_partner = Player{QStringLiteral("Outro Parceiro%1").arg(away), {}, {}, {}};
        }
        match.sets = {SetScore{6, 4, {}, {}}};
        // Behind the answer's 3-2 on purpose of contrast, and the current game is left unset:
        // BM_enrich_64_live_matches takes a value there as proof that the match was found.
        match.current_set_home = 1;
        match.current_set_away = 1;
        matches.append(match);
    }
    return matches;
}

void BM_live_parse_100_games(benchmark::State &state)
{
    const QByteArray body = live_answer();
    for (auto _ : state) {
        LiveSnapshot snapshot = parse_live_games(body);
        benchmark::DoNotOptimize(snapshot);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * body.size());
}
BENCHMARK(BM_live_parse_100_games)->Unit(benchmark::kMicrosecond);

void BM_enrich_64_live_matches(benchmark::State &state)
{
    // Parsed once before the loop, so the time covers the enrichment without the parse.
    const LiveSnapshot snapshot = parse_live_games(live_answer());
    const MatchList matches = scoreboard_matches();
    qsizetype found = 0;
    for (auto _ : state) {
        const MatchList out = live_enrichment::enrich_live_matches(matches, snapshot);
        benchmark::DoNotOptimize(out.constData());
        // This scan runs inside the timed loop; the check below sees the count of the last pass.
        found = std::count_if(out.cbegin(), out.cend(), [](const Match &m) { return m.current_game_home.has_value(); });
    }
    if (found != LIVE_MATCHES)
        state.SkipWithError("not every live match was found in the snapshot");
    state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_enrich_64_live_matches)->Unit(benchmark::kMicrosecond);

void BM_live_parse_and_enrich(benchmark::State &state)
{
    const QByteArray body = live_answer();
    const MatchList matches = scoreboard_matches();
    for (auto _ : state) {
        // The snapshot is a temporary, so its destruction is timed along with the parse and the
        // enrichment.
        const MatchList out = live_enrichment::enrich_live_matches(matches, parse_live_games(body));
        benchmark::DoNotOptimize(out.constData());
    }
}
BENCHMARK(BM_live_parse_and_enrich)->Unit(benchmark::kMicrosecond);

} // namespace
