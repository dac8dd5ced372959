#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "go_board.h"
#include "scoring.h"

namespace kestrin {

// The declaration order is stored data (variant documents keep the index).
enum class GameEndReason { none = 0, twoPasses = 1, resignation = 2, timeout = 3 };

// One move or pass of a game, with the position after it.
struct MoveRecord {
    std::optional<int> x;  // both none for a pass
    std::optional<int> y;
    StoneColor color = StoneColor::empty;
    GoBoard boardAfter;

    bool isPass() const { return !x.has_value(); }
};

// The stones on the board before the first move and the colour that moves first. A
// handicap is the common case: black stones only, White to move.
struct SetupPosition {
    std::vector<Point> black;
    std::vector<Point> white;
    StoneColor firstPlayer = StoneColor::black;
};

// One game in progress or finished: setup, position, turn, ko, moves, captures and result.
class GoGame {
public:
    // An empty board with every handicap point set to black (not validated). White moves
    // first when there is a handicap.
    GoGame(int boardSize, double komi, std::vector<Point> handicap = {});
    // A game that starts from a set-up position (points not validated; a point in both
    // lists holds a white stone).
    GoGame(int boardSize, double komi, SetupPosition setup);

    int boardSize() const { return _boardSize; }
    double komi() const { return _komi; }
    // The black stones placed before the first move: the handicap, or the black stones of
    // a set-up position.
    const std::vector<Point>& handicap() const { return _handicap; }
    // The white stones placed before the first move; empty unless the game was loaded from
    // a set-up position.
    const std::vector<Point>& whiteSetup() const { return _whiteSetup; }
    StoneColor firstPlayer() const { return _firstPlayer; }
    // No white setup stones and the usual first player (White after a handicap, else
    // Black): the setup that the three-argument constructor makes.
    bool hasPlainHandicapSetup() const;
    // A new game with the same size, komi and setup and no moves.
    GoGame startingGame() const;
    const GoBoard& board() const { return _board; }
    StoneColor currentPlayer() const { return _currentPlayer; }
    const std::vector<MoveRecord>& moves() const { return _moves; }
    std::optional<int> koPoint() const { return _koPoint; }
    int consecutivePasses() const { return _consecutivePasses; }
    GameEndReason endReason() const { return _endReason; }
    bool isOver() const { return _endReason != GameEndReason::none; }
    std::optional<StoneColor> winner() const { return _winner; }
    // Signed Black-minus-White difference of a game scored in play; the number as read for
    // a result loaded from SGF.
    std::optional<double> margin() const { return _margin; }
    const std::optional<ScoreResult>& score() const { return _score; }
    // Stones captured by `color`.
    int captures(StoneColor color) const { return _captures[static_cast<int>(color)]; }

    // Plays a stone for the current player. Throws StateError in an ended game and
    // IllegalMoveException for a refused point; the game is then unchanged.
    void playMove(int x, int y);
    // Throws StateError in an ended game. The second pass in a row ends the game by scoring.
    void pass();
    // The player to move resigns. Ignored in an ended game, as are the next two.
    void resign();
    void loseOnTime(StoneColor color);
    void endWithResult(GameEndReason reason, std::optional<StoneColor> winner,
                       std::optional<double> margin = std::nullopt);

    // Direct edits of the position for callers that change it outside the move rules: the
    // card variant and its state document. None of them records a move or ends the game.
    // Throws std::invalid_argument for a board of another size.
    void setBoard(const GoBoard& board);
    void setCurrentPlayer(StoneColor color) { _currentPlayer = color; }
    void setCaptures(StoneColor color, int count) { _captures[static_cast<int>(color)] = count; }
    void setKoPoint(std::optional<int> koPoint) { _koPoint = koPoint; }
    void setConsecutivePasses(int count) { _consecutivePasses = count; }

    bool canPlay(int x, int y) const;
    // The position after the first n moves; the setup position for n ≤ 0.
    GoBoard boardAtMove(int n) const;

    std::string statusText() const;
    std::string compactResultText() const;

private:
    void _finishByScoring();
    GoBoard _initialBoard() const;

    int _boardSize;
    double _komi;
    std::vector<Point> _handicap;
    std::vector<Point> _whiteSetup;
    StoneColor _firstPlayer;
    GoBoard _board;
    StoneColor _currentPlayer;
    std::vector<MoveRecord> _moves;
    std::optional<int> _koPoint;
    int _consecutivePasses = 0;
    GameEndReason _endReason = GameEndReason::none;
    std::optional<StoneColor> _winner;
    std::optional<double> _margin;
    std::optional<ScoreResult> _score;
    std::array<int, 3> _captures{};
};

}  // namespace kestrin
