// The computer player's costs: playouts, move choice per level, suggestions and a whole
// game analysis. Positions come from seeded level-1 self-play, so every run measures the
// same positions.

#include <benchmark/benchmark.h>

#include <ctime>
#include <map>
#include <utility>

#include "ai/analysis/move_analysis.h"
#include "ai/heuristic_ai.h"

namespace kestrin {
namespace {

// A self-played game of `moves` moves (or fewer when it ends by two passes).
GoGame selfPlayedGame(int size, int moves) {
    static std::map<std::pair<int, int>, GoGame> cache;
    auto found = cache.find({size, moves});
    if (found != cache.end()) return found->second;
    GoGame game(size, 7.5);
    const HeuristicAi player(1, 1234);
    while (static_cast<int>(game.moves().size()) < moves && !game.isOver()) {
        const AiMove move = player.chooseMove(game, game.currentPlayer());
        if (move.isPass()) {
            game.pass();
        } else {
            game.playMove(*move.x, *move.y);
        }
    }
    cache.emplace(std::pair{size, moves}, game);
    return game;
}

// Mid-game: about a third of the board filled.
GoGame position(int size, bool midGame) {
    if (!midGame) return GoGame(size, 7.5);
    return selfPlayedGame(size, size == 19 ? 120 : 30);
}

void BM_Playout(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    const bool midGame = state.range(1) != 0;
    const GoGame game = position(size, midGame);
    HeuristicAi ai(9, 42);
    const int limit = ai._playoutTurnLimit(size);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ai._randomPlayout(game.board(), game.currentPlayer(), limit, 7.5));
    }
    state.SetItemsProcessed(state.iterations());  // items/s = playouts per second
}
BENCHMARK(BM_Playout)->ArgNames({"size", "mid"})->ArgsProduct({{9, 19}, {0, 1}});

void BM_ChooseMove(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    const int size = static_cast<int>(state.range(1));
    const GoGame game = position(size, state.range(2) != 0);
    const HeuristicAi ai(level, 42);
    for (auto _ : state) benchmark::DoNotOptimize(ai.chooseMove(game, game.currentPlayer()));
}
BENCHMARK(BM_ChooseMove)
    ->ArgNames({"level", "size", "mid"})
    ->ArgsProduct({{1, 5, 9}, {9, 19}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

void BM_EvaluateCandidates(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    const GoGame game = position(size, state.range(1) != 0);
    const HeuristicAi ai(4, 42);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ai.evaluateCandidates(game, game.currentPlayer()));
    }
}
BENCHMARK(BM_EvaluateCandidates)
    ->ArgNames({"size", "mid"})
    ->ArgsProduct({{9, 19}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

void BM_Analyze200Moves19(benchmark::State& state) {
    const GoGame game = selfPlayedGame(19, 200);
    const GameAnalyzer analyzer(4, 42);
    // Process CPU time over every thread: the wall time that two idle cores would need is
    // about half of it, whatever else the machine is running.
    const std::clock_t cpuStart = std::clock();
    for (auto _ : state) {
        benchmark::DoNotOptimize(analyzer.analyze(game, [](int, int) {}));
    }
    const double cpuSeconds = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    state.counters["moves"] = static_cast<double>(game.moves().size());
    state.counters["cpu_s_per_analysis"] = cpuSeconds / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Analyze200Moves19)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace kestrin
