#pragma once

// Positions drawn as text for table-driven tests: one string per row from the top,
// "B"/"X" black, "W"/"O" white, anything else empty.

#include <string>
#include <vector>

#include "core/go_board.h"

namespace kestrin::testing {

inline GoBoard boardFromDiagram(const std::vector<std::string>& rows) {
    GoBoard board(static_cast<int>(rows.size()));
    for (int y = 0; y < board.size(); ++y) {
        for (int x = 0; x < board.size(); ++x) {
            const char c = rows[y][x];
            if (c == 'B' || c == 'X') board.setAt(x, y, StoneColor::black);
            if (c == 'W' || c == 'O') board.setAt(x, y, StoneColor::white);
        }
    }
    return board;
}

// The diagram form of a board, for readable expectations.
inline std::vector<std::string> diagramOf(const GoBoard& board) {
    std::vector<std::string> rows;
    std::string text = board.toString();
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find('\n', start);
        rows.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return rows;
}

}  // namespace kestrin::testing
