#pragma once

// A ladder drawn once for the tactics and the playout tests.

#include <string>
#include <vector>

namespace kestrin::engine::positions {

// The black stone on C7 (x 2, y 2) is in atari with its liberty on D7; running there leaves
// two liberties and the ladder turns towards the upper edge, where it dies.
inline const std::vector<std::string> kLadderToTheEdge = {".........",
                                                          "..O......",
                                                          ".OX......",
                                                          "..OO.....",
                                                          ".........",
                                                          ".........",
                                                          ".........",
                                                          ".........",
                                                          "........."};

// `rows` with a black stone on E8 (x 4, y 1), on the ladder's way: it breaks the ladder.
inline std::vector<std::string> withLadderBreaker(std::vector<std::string> rows) {
    rows[1][4] = 'X';
    return rows;
}

}  // namespace kestrin::engine::positions
