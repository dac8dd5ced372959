// The card variant through its engine: whole random games, and the state document that an
// online game writes after every action and every client reads back on every change.
#include <benchmark/benchmark.h>

#include "varkande/random_varkande_player.h"
#include "varkande/varkande_engine.h"

namespace kestrin {
namespace {

// One whole game per iteration: random draws, card resolutions and stones until the end,
// at most `range(1)` actions before both sides pass.
void BM_RandomGame(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    std::uint64_t seed = 0;
    std::int64_t actions = 0;
    for (auto _ : state) {
        VarkandeEngine engine(GoGame(size, 6.5), seed);
        testing::RandomVarkandePlayer player(seed++);
        actions += player.playGame(engine, static_cast<int>(state.range(1)), [](const VarkandeEngine&) {});
        benchmark::DoNotOptimize(engine.game().board());
    }
    state.counters["actions/game"] =
        benchmark::Counter(static_cast<double>(actions), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RandomGame)->Args({9, 400})->Args({13, 600})->Unit(benchmark::kMillisecond);

// A 19×19 game 120 actions in, with cards in every pile.
VarkandeEngine midGame() {
    VarkandeEngine engine(GoGame(19, 6.5), 11);
    testing::RandomVarkandePlayer player(11);
    for (int i = 0; i < 120 && !engine.isOver(); ++i) player.act(engine);
    return engine;
}

void BM_StateDocumentWrite(benchmark::State& state) {
    const VarkandeEngine engine = midGame();
    for (auto _ : state) benchmark::DoNotOptimize(engine.toJson().dump());
}
BENCHMARK(BM_StateDocumentWrite)->Unit(benchmark::kMicrosecond);

void BM_StateDocumentRead(benchmark::State& state) {
    const std::string text = midGame().toJson().dump();
    for (auto _ : state) {
        benchmark::DoNotOptimize(VarkandeEngine::fromJson(nlohmann::ordered_json::parse(text)));
    }
}
BENCHMARK(BM_StateDocumentRead)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kestrin
