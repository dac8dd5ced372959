// One round of a 40-player Swiss tournament, as the tournament service pairs it after each
// round: standings and every pairing stored so far.
#include <benchmark/benchmark.h>

#include "pairing/random_tournament.h"
#include "pairing/swiss_pairing.h"

namespace kestrin {
namespace {

constexpr int kField = 40;
// Ids as long as the backend's uuids, sharing their first characters.
const std::string kIdPrefix = "6f1c2d3e-4b5a-4c6d-8e7f-0000000000";

// After `range(0)` rounds of random results; a quarter of the field are computers.
void BM_PairRoundAfterRounds(benchmark::State& state) {
    testing::RandomTournament tournament(kField, kField / 4, 40, kIdPrefix);
    for (int r = 0; r < state.range(0); ++r) tournament.playRound();
    state.counters["earlier pairings"] = static_cast<double>(tournament.history().size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            SwissPairing::pairRound(tournament.participants(), tournament.history()));
    }
}
// 5: the last of the six rounds a 40-player tournament gets; 30: far longer histories.
BENCHMARK(BM_PairRoundAfterRounds)->Arg(5)->Arg(30)->Unit(benchmark::kMicrosecond);

// Everyone has met everyone and all are computers with equal standings: no wish can be kept,
// so every candidate is tried at every level, and with `range(0)` odd every participant is
// weighed for the bye.
void BM_PairRoundEveryoneMet(benchmark::State& state) {
    std::vector<PairingParticipant> field;
    std::vector<Pairing> history;
    for (int i = 0; i < state.range(0); ++i) {
        field.push_back({kIdPrefix + std::to_string(i), true, 1500, 20, 0});
        for (int j = 0; j < i; ++j) history.push_back({field[j].id, field[i].id});
    }
    state.counters["earlier pairings"] = static_cast<double>(history.size());
    for (auto _ : state) benchmark::DoNotOptimize(SwissPairing::pairRound(field, history));
}
BENCHMARK(BM_PairRoundEveryoneMet)->Arg(kField - 1)->Arg(kField)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kestrin
