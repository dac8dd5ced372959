#pragma once

#include <optional>
#include <vector>

#include "go_board.h"

namespace kestrin {

// The position after a placement.
struct MoveResult {
    GoBoard board;
    int captureCount = 0;
    std::optional<int> koPoint;  // a point index barred for the very next move
    PointIndexSet captured;
};

// Placement, captures, the suicide ban and the simple ko rule. Stateless; the caller keeps
// the ko point. The board passed in is never changed.
class GoRules {
public:
    // Throws IllegalMoveException: off the board, occupied, ko, suicide (checked in that order).
    static MoveResult applyMove(const GoBoard& board, int x, int y, StoneColor color,
                                std::optional<int> koPoint = std::nullopt);

    // The same checks as applyMove, without building the new position.
    static bool isLegalMove(const GoBoard& board, int x, int y, StoneColor color,
                            std::optional<int> koPoint = std::nullopt);

    // Every legal point in row-major order.
    static std::vector<Point> legalMoves(const GoBoard& board, StoneColor color,
                                         std::optional<int> koPoint = std::nullopt);

private:
    static MoveResult _simulate(const GoBoard& board, int x, int y, StoneColor color);
};

}  // namespace kestrin
