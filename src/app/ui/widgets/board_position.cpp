/*
 * Wraps a board for shared read-only use, taking it as given or writing the owners from a
 * territory map onto a new one.
 */
#include "ui/widgets/board_position.h"

#include "core/scoring.h"

namespace kestrin {

BoardPosition::BoardPosition(GoBoard board)
    : _board(std::make_shared<const GoBoard>(std::move(board))) {}

BoardPosition BoardPosition::fromTerritory(const TerritoryMap& territory, int boardSize) {
    GoBoard owners(boardSize);
    territory.forEach(owners.totalPoints(),
                      [&owners](int index, StoneColor owner) { owners.setAtIndex(index, owner); });
    return BoardPosition(owners);
}

int BoardPosition::stoneAt(int x, int y) const {
    // The null test comes first, as a default-constructed position has no board to ask.
    if (!_board || !_board->isOnBoard(x, y)) return 0;
    return static_cast<int>(_board->at(x, y));
}

}  // namespace kestrin
