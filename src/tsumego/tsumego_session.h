#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/go_board.h"
#include "tsumego_problem.h"

namespace kestrin {

enum class TsumegoAttemptResult { correct, wrong, continuing };

// One attempt at a problem: the current board, the walk down the answer tree as the user
// plays, and the opponent's forced replies played automatically.
class TsumegoSession {
public:
    explicit TsumegoSession(TsumegoProblem problem);

    const TsumegoProblem& problem() const { return *_problem; }
    const GoBoard& board() const { return _board; }
    bool isSolved() const { return _isSolved; }
    bool isFailed() const { return _isFailed; }
    const std::optional<std::string>& message() const { return _message; }
    // The side whose move is next.
    StoneColor toMove() const { return _toMove; }

    // Plays the user's move at (x, y). Once solved or failed, returns correct or wrong and
    // changes nothing.
    TsumegoAttemptResult attempt(int x, int y);
    // Back to the start position with the flags and the message cleared.
    void reset();

private:
    void _setupBoard();
    void _autoAdvance();

    // Shared so that copies of a session keep pointing into the same immutable tree.
    std::shared_ptr<const TsumegoProblem> _problem;
    GoBoard _board;
    const TsumegoSolutionNode* _currentNode;
    StoneColor _toMove = StoneColor::black;
    bool _isSolved = false;
    bool _isFailed = false;
    std::optional<std::string> _message;
};

}  // namespace kestrin
