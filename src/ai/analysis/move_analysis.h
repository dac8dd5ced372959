#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <vector>

#include "core/go_game.h"

namespace kestrin {

// The review of one move of a game.
struct MoveEvaluation {
    int moveNumber = 0;  // from 1
    StoneColor color = StoneColor::empty;
    bool isPass = false;
    std::optional<Point> move;      // absent for a pass
    std::optional<Point> bestMove;  // the computer's choice before the move, if it had one
    double loss = 0;                // estimated points given away, never negative
    double scoreAfter = 0;          // black − (white + komi) after the move

    // A mistake proper: 3 to under 8 points. Larger losses are a graver class of their own.
    bool isMistake() const { return loss >= 3.0 && loss < 8.0; }
};

// Reviews a game move by move with the computer player: its best move before each move, the
// estimated loss of the move played against it, and the score after each move.
class GameAnalyzer {
public:
    // Called after each move with (moves done, total moves), in order, on the calling thread.
    using Progress = std::function<void(int done, int total)>;

    explicit GameAnalyzer(int level = 4, std::optional<std::uint64_t> seed = std::nullopt);

    int level() const { return _level; }

    // One evaluation per move record, in game order. Synchronous; the moves are evaluated on
    // every core, the progress reported on the calling thread. Thread-safe.
    // Once `stop` is requested no further move is started or reported, and the result is
    // empty: a review given up part way has nothing to show.
    std::vector<MoveEvaluation> analyze(const GoGame& game, const Progress& progress,
                                        std::stop_token stop = {}) const;

    // A new game with the setup of `game` and its first n move records replayed (n clamped
    // to 0..number of moves). `game` is not changed.
    static GoGame replayTo(const GoGame& game, int n);

private:
    int _level;
    std::optional<std::uint64_t> _seed;
};

}  // namespace kestrin
