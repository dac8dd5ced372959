#pragma once

#include "core/go_game.h"
#include "ui/widgets/board_position.h"

namespace kestrin {

// What the board view and the stone bowls show of a game, for every screen that draws one.
// A null game shows nothing.

// The point of the last move (x + y·N); -1 without moves or when the last move was a pass.
int lastMovePointIndex(const GoGame* game);
// The ko point (x + y·N), or -1.
int koPointIndex(const GoGame* game);
// The scored territory of a game that two passes ended; an empty position otherwise.
BoardPosition scoredTerritory(const GoGame* game);
// Stones left in a colour's bowl: N² less the stones that colour has played, never below 0.
int stonesLeftInBowl(const GoGame* game, StoneColor color);

}  // namespace kestrin
