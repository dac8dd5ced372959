// The strong engine's speed: playouts per second from the empty board with the engine's own
// policy on one thread, and the tree search's playouts per second on one and two threads.

#include <benchmark/benchmark.h>

#include "engine/playout.h"
#include "engine/search.h"

namespace kestrin::engine {
namespace {

void BM_Playout(benchmark::State& state) {
    const Board empty(static_cast<int>(state.range(0)));
    FastRandom random(1234);
    std::int64_t moves = 0;
    for (auto _ : state) {
        Board board = empty;
        moves += runPlayout(board, random, 3 * board.size() * board.size(), nullptr, 0);
        benchmark::DoNotOptimize(playoutScore(board, 7.5));
    }
    state.counters["playouts/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate);
    state.counters["moves/playout"] =
        static_cast<double>(moves) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Playout)->Arg(9)->Arg(19)->Unit(benchmark::kMicrosecond);

// One search of a fixed number of playouts from the empty board, with the tree, RAVE updates
// and ownership counting; real time, since the threads share the work.
void BM_Search(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    const int threads = static_cast<int>(state.range(1));
    const std::int64_t playouts = size == 9 ? 20000 : 4000;
    for (auto _ : state) {
        Search search(7.5, threads, 1234);
        search.setRoot(Board(size), std::nullopt);
        benchmark::DoNotOptimize(search.run({std::chrono::hours(1), playouts}));
    }
    state.counters["playouts/s"] = benchmark::Counter(
        static_cast<double>(state.iterations() * playouts), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Search)
    ->Args({9, 1})
    ->Args({9, 2})
    ->Args({19, 1})
    ->Args({19, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace kestrin::engine
