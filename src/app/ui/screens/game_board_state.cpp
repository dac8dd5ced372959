/*
 * Reads a game and returns what a view draws, without storing or changing anything; a single point
 * travels as a row-major index, with -1 for none.
 */
#include "ui/screens/game_board_state.h"

#include <algorithm>

namespace kestrin {

int lastMovePointIndex(const GoGame* game) {
    if (!game || game->moves().empty()) return -1;
    const MoveRecord& last = game->moves().back();
    // The pass test must come before the coordinates are dereferenced. On 19×19 the point (3, 15)
    // gives 3 + 15·19 = 288.
    return last.isPass() ? -1 : *last.x + *last.y * game->boardSize();
}

int koPointIndex(const GoGame* game) {
    return game ? game->koPoint().value_or(-1) : -1;
}

BoardPosition scoredTerritory(const GoGame* game) {
    if (!game || game->endReason() != GameEndReason::twoPasses || !game->score()) return BoardPosition();
    return BoardPosition::fromTerritory(game->score()->territory, game->boardSize());
}

int stonesLeftInBowl(const GoGame* game, StoneColor color) {
    if (!game) return 0;
    const int capacity = game->boardSize() * game->boardSize();
    const auto played = std::count_if(game->moves().begin(), game->moves().end(),
                                      [color](const MoveRecord& m) { return m.color == color && !m.isPass(); });
    // Captures let a colour play more stones than the board has points: 85 stones on 9×9 give 0,
    // not -4.
    return std::max(0, capacity - static_cast<int>(played));
}

}  // namespace kestrin
