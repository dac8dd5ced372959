// Listing the local game records: what the games screen waits for when it opens.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "core/sgf_writer.h"
#include "storage/game_repository.h"

namespace kestrin {
namespace {

namespace fs = std::filesystem;

// A finished 19×19 game of about 200 moves, as the game screen saves it.
std::string finishedGameSgf(std::mt19937& random) {
    GoGame game(19, 6.5);
    while (game.moves().size() < 200) {
        const int x = static_cast<int>(random() % 19);
        const int y = static_cast<int>(random() % 19);
        // Draws that canPlay refuses, such as an occupied point, add no move and are drawn again,
        // so the loop ends at 200 accepted stones.
        if (game.canPlay(x, y)) game.playMove(x, y);
    }
    game.resign();
    return SgfWriter::write(game);
}

void BM_GameRepositoryLoadAll(benchmark::State& state) {
    const fs::path folder = fs::temp_directory_path() / "morvelo-storage-bench";
    // The benchmark library may call this function several times while it settles the iteration
    // count, so leftovers go first; otherwise records from an earlier call could be listed too.
    fs::remove_all(folder);
    const GameRepository repository(folder);
    // The fixed seed gives the same move sequences in each run, which keeps timings comparable.
    std::mt19937 random(11);
    NewGameSettings settings;
    settings.opponent = OpponentType::humanVsAi;
    settings.playerName = "Deniz";
    settings.aiRankLabel = "5 kyu";
    for (int i = 0; i < state.range(0); ++i) {
        const GameRecord record = GameRecord::startNew(settings);
        repository.save(record.copyWith(true, "Beyaz +Terk", finishedGameSgf(random)));
    }
    size_t listed = 0;
    // Only the listing is timed; playing and saving the games is done before the loop starts.
    for (auto _ : state) {
        listed = repository.loadAll().size();
        benchmark::DoNotOptimize(listed);
    }
    state.counters["records"] = static_cast<double>(listed);
    fs::remove_all(folder);
}
BENCHMARK(BM_GameRepositoryLoadAll)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrin
