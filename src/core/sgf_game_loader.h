#pragma once

#include <string_view>

#include "go_game.h"
#include "sgf_node.h"

namespace kestrin {

// Rebuilds a game from the main line of a parsed SGF tree by replaying its moves through
// the game's rules; moves that the rules refuse are dropped.
class SgfGameLoader {
public:
    // Throws SgfParseException for a whole-number size outside 1..kMaxBoardSize; nothing
    // else in the content makes it fail. Handicap points off the board are skipped.
    static GoGame loadMainLine(const SgfNode& root);

private:
    // Ends a running game as an SGF result text says ("B+R", "W+3.5", "0", "Draw", …);
    // texts it does not understand change nothing.
    static void _applyResult(GoGame& game, std::string_view text);
};

}  // namespace kestrin
