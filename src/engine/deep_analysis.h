#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <vector>

#include "core/go_game.h"
#include "engine/strong_engine.h"

namespace kestrin::engine {

// The seed the deep analysis draws its playouts from unless told otherwise: fixed, so that
// the same game always gets the same review.
inline constexpr std::uint64_t kDeepAnalysisSeed = 0x5EED'DEE9'A7A1'7515ull;

struct DeepAnalysisOptions {
    // Playouts spent on each position; 0 for `DeepAnalyzer::playoutsFor` the board size.
    std::int64_t playoutsPerPosition = 0;
    // Positions searched at once, each on its own thread with its own single-threaded search,
    // so that the result does not depend on how the threads are scheduled.
    int threads = 2;
    std::uint64_t seed = kDeepAnalysisSeed;
};

// What the search makes of one position, from Black's side.
struct PositionValue {
    double blackWinRate = 0.5;
    double blackScore = 0;  // Black's expected area margin, komi included
    // The most visited move of the side to move; none when it would pass or the game is over.
    std::optional<Point> bestMove;
};

// The review of one move record.
struct DeepMoveEvaluation {
    int moveNumber = 0;  // from 1
    StoneColor color = StoneColor::empty;
    bool isPass = false;
    std::optional<Point> move;      // absent for a pass
    std::optional<Point> bestMove;  // the engine's choice in the position before the record
    double winRateLoss = 0;  // share of the game (0–1) the mover gave away, never negative
    double scoreLoss = 0;    // points the mover gave away, never negative
    PositionValue after;     // the position the record left
};

struct DeepAnalysis {
    std::vector<DeepMoveEvaluation> moves;
    PositionValue start;  // the position before the first record
    // Who owns what at the end of the last position, and the stones that are dead there.
    OwnershipEstimate finalOwnership;
};

// Reviews a game with the strong engine: every position of the game gets a search of a fixed
// number of playouts, and each record's loss is the difference between the mover's value of
// the position before it and of the position after it, both as a win rate and as a score
// (each the mean over all the position's playouts).
// A record that plays the engine's own choice loses nothing. A position whose game has ended
// (two passes) is worth its count as it stands, every stone alive, which is how the game is
// scored: a pass that leaves dead stones in one's own area shows the points it gives away.
// Records after the end of the game are kept but cost nothing.
// Deterministic for a given seed and budget; thread-safe (no shared state).
class DeepAnalyzer {
public:
    // Called with (positions done, positions in all) after each position, from the worker
    // that finished it, one call at a time with `done` rising.
    using Progress = std::function<void(int done, int total)>;

    explicit DeepAnalyzer(DeepAnalysisOptions options = {});

    // None once `stop` has been requested: a review given up part way has nothing to show.
    // Positions already searching finish first.
    std::optional<DeepAnalysis> analyze(const GoGame& game, const Progress& progress,
                                        std::stop_token stop = {}) const;

    // The default budget: about the same time per position on every board size.
    static std::int64_t playoutsFor(int boardSize);

    // The number of progress steps `analyze` reports for a game of `moveCount` records.
    static int stepsFor(int moveCount) { return moveCount + 2; }

private:
    DeepAnalysisOptions _options;
};

// Who owns what in the game's current position and which stones are dead there, judged as the
// deep analysis judges a game's final position (same budget and seed, so the two agree).
OwnershipEstimate judgeFinalPosition(const GoGame& game, const DeepAnalysisOptions& options = {});

}  // namespace kestrin::engine
