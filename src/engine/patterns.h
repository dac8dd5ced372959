#pragma once

#include <cstdint>

#include "engine/board.h"

namespace kestrin::engine {

// The 8 cells around a point packed two bits each (empty 0, black 1, white 2, off-board 3),
// in the order NW, N, NE, W, E, SW, S, SE.
inline std::uint16_t neighborhoodCode(const Board& board, Vertex v) {
    const int s = board.stride();
    const int offsets[8] = {-s - 1, -s, -s + 1, -1, 1, s - 1, s, s + 1};
    std::uint16_t code = 0;
    for (int i = 0; i < 8; ++i) {
        code = static_cast<std::uint16_t>(code | static_cast<unsigned>(board.at(v + offsets[i]))
                                                     << (2 * i));
    }
    return code;
}

// Whether the shape around an empty point matches one of the classic local patterns of
// Monte-Carlo playouts (hane, cut, the edge shapes), in any orientation and for either
// colour. A move there is usually a good local answer.
bool matchesLocalPattern(std::uint16_t neighborhood);

}  // namespace kestrin::engine
