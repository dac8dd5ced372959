// Problem generation runs on the interface thread when a problem screen opens, so one
// problem of each category must take far less than a frame.
#include <benchmark/benchmark.h>

#include "tsumego/tsumego_generator.h"

namespace kestrin {
namespace {

// A new seed per iteration, so that the figure averages over many drawn problems.
void BM_Generate(benchmark::State& state, TsumegoCategory category) {
    std::uint64_t seed = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(TsumegoGenerator::generateForCategory(category, seed++));
    }
}

BENCHMARK_CAPTURE(BM_Generate, Capture, TsumegoCategory::capture)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Generate, Ladder, TsumegoCategory::ladder)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Generate, LifeAndDeath, TsumegoCategory::lifeAndDeath)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kestrin
