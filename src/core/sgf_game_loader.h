#pragma once

#include <string_view>

#include "go_game.h"
#include "sgf_node.h"

namespace kestrin {

// Rebuilds a game from the main line of a parsed SGF tree by replaying its moves through
// the game's rules; moves that the rules refuse are dropped.
//
// The setup stones (AB, AW, AE) and the player to move (PL) of the nodes before the first
// move become the game's starting position. Without PL a set-up position starts with the
// colour of the first move; black stones alone, with no move saying otherwise, are a
// handicap and White starts.
class SgfGameLoader {
public:
    // Throws SgfParseException for a whole-number size outside 1..kMaxBoardSize, and its
    // SgfUnsupportedContentException for setup that a game cannot hold: a setup point off
    // the board or malformed, a point set twice in one node, a group without liberties,
    // stones set up between moves, or a PL that changes the turn between moves.
    static GoGame loadMainLine(const SgfNode& root);

private:
    static void _refuseSetupBetweenMoves(const SgfNode& node, const GoGame& game, int movesRead);
    // Ends a running game as an SGF result text says ("B+R", "W+3.5", "0", "Draw", …);
    // texts it does not understand change nothing.
    static void _applyResult(GoGame& game, std::string_view text);
};

}  // namespace kestrin
