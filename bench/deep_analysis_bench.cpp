// The deep analysis of a 200-move 19×19 game (GNU Go 3.8 level 1 against itself) with the
// application's budget on two threads: the time of a whole analysis, and how far apart three
// runs with different seeds land — the noise of the estimate (runs with one seed are
// identical, so the application's repeated runs agree exactly).

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "core/sgf_game_loader.h"
#include "core/sgf_parser.h"
#include "engine/deep_analysis.h"

namespace kestrin::engine {
namespace {

GoGame benchmarkGame() {
    std::ifstream file(MORVELO_BENCH_DATA_DIR "/gnugo_selfplay_19x19_200.sgf");
    std::stringstream text;
    text << file.rdbuf();
    return SgfGameLoader::loadMainLine(SgfParser::parse(text.str()));
}

// CPU seconds of the whole process, every thread included.
double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Three whole analyses: the application's seed and two others. The time per analysis is the
// wall time over three; the spread compares the runs move by move.
void BM_DeepAnalysis19x19(benchmark::State& state) {
    const GoGame game = benchmarkGame();
    std::vector<DeepAnalysis> runs;
    double cpu = 0;
    for (auto _ : state) {
        const double before = processCpuSeconds();
        for (std::uint64_t seed : {kDeepAnalysisSeed, std::uint64_t{1}, std::uint64_t{2}}) {
            DeepAnalysisOptions options;
            options.seed = seed;
            runs.push_back(*DeepAnalyzer(options).analyze(game, nullptr));
        }
        cpu += processCpuSeconds() - before;
    }
    state.counters["moves"] = static_cast<double>(game.moves().size());
    state.counters["playouts/position"] = static_cast<double>(DeepAnalyzer::playoutsFor(19));
    // What one analysis costs on free cores: half of it is the wall time on two.
    state.counters["cpu_s_per_analysis"] = cpu / static_cast<double>(runs.size());
    state.counters["analyses"] = static_cast<double>(runs.size());

    // Every pair of runs, move by move.
    double scoreSum = 0, scoreMax = 0, winRateSum = 0, winRateMax = 0;
    int comparisons = 0, sameBestMove = 0, sameClass = 0, sameDeadStones = 0, pairs = 0;
    // The badge the analysis screen gives a move: 0 plain, 1 mistake (3 points), 2 blunder (8).
    const auto lossClass = [](double loss) { return loss >= 8 ? 2 : loss >= 3 ? 1 : 0; };
    for (size_t a = 0; a < runs.size(); ++a) {
        for (size_t b = a + 1; b < runs.size(); ++b) {
            ++pairs;
            sameDeadStones += runs[a].finalOwnership.deadStones == runs[b].finalOwnership.deadStones;
            for (size_t m = 0; m < runs[a].moves.size(); ++m) {
                const DeepMoveEvaluation& x = runs[a].moves[m];
                const DeepMoveEvaluation& y = runs[b].moves[m];
                const double score = std::abs(x.scoreLoss - y.scoreLoss);
                const double winRate = std::abs(x.winRateLoss - y.winRateLoss);
                scoreSum += score;
                scoreMax = std::max(scoreMax, score);
                winRateSum += winRate;
                winRateMax = std::max(winRateMax, winRate);
                sameBestMove += x.bestMove == y.bestMove;
                sameClass += lossClass(x.scoreLoss) == lossClass(y.scoreLoss);
                ++comparisons;
            }
        }
    }
    state.counters["score_loss_mean_abs_diff"] = scoreSum / comparisons;
    state.counters["score_loss_max_abs_diff"] = scoreMax;
    state.counters["winrate_loss_mean_abs_diff_pct"] = 100 * winRateSum / comparisons;
    state.counters["winrate_loss_max_abs_diff_pct"] = 100 * winRateMax;
    state.counters["same_best_move_pct"] = 100.0 * sameBestMove / comparisons;
    state.counters["same_badge_pct"] = 100.0 * sameClass / comparisons;
    state.counters["same_dead_stones_pairs"] = sameDeadStones;
    state.counters["pairs"] = pairs;
}
BENCHMARK(BM_DeepAnalysis19x19)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace kestrin::engine
