/*
 * Provides the board's size check, neighbour lookup, group search and text form over a row-major
 * array. Only the first size × size cells are in use, and the searches read the board without
 * changing it.
 */
#include "go_board.h"

#include <stdexcept>

namespace kestrin {

GoBoard::GoBoard(int size) : _size(size) {
    if (size < 1 || size > kMaxBoardSize) {
        throw std::invalid_argument("Tahta boyutu 1 ile 25 arasında olmalı: " + std::to_string(size));
    }
}

std::vector<StoneColor> GoBoard::cells() const {
    return {_cells.begin(), _cells.begin() + totalPoints()};
}

Neighbors GoBoard::neighborsOf(int x, int y) const {
    Neighbors result;
    // Without the edge tests an index would wrap into another row: on size 9, (-1,1) maps to 8,
    // which is (8,0).
    if (x > 0) result.append({x - 1, y});
    if (x < _size - 1) result.append({x + 1, y});
    if (y > 0) result.append({x, y - 1});
    if (y < _size - 1) result.append({x, y + 1});
    return result;
}

GroupInfo GoBoard::groupAt(int x, int y) const {
    GroupInfo group;
    const int start = indexOf(x, y);
    const StoneColor color = _cells[start];
    if (color == StoneColor::empty) return group;

    // Marks stand in for the visited and liberty sets; the explicit stack bounds the
    // search by the board, not by the call stack.
    std::array<bool, kMaxBoardPoints> visited{};
    std::array<bool, kMaxBoardPoints> isLiberty{};
    // Left uninitialised on purpose, since only slots below top are read.
    std::array<std::int16_t, kMaxBoardPoints> stack;
    int top = 0;
    stack[top++] = static_cast<std::int16_t>(start);
    visited[start] = true;

    while (top > 0) {
        const int index = stack[--top];
        group.stones.append(index);
        // Reverses indexOf: on size 19, index 41 is x = 3, y = 2.
        for (const Point& n : neighborsOf(index % _size, index / _size)) {
            const int ni = indexOf(n.x, n.y);
            const StoneColor c = _cells[ni];
            if (c == StoneColor::empty) {
                // An empty point touched by two stones of the group counts as one liberty.
                if (!isLiberty[ni]) {
                    isLiberty[ni] = true;
                    group.liberties.append(ni);
                }
            } else if (c == color && !visited[ni]) {
                // Marking on push, not on pop, lets a stone enter the stack only once, so
                // kMaxBoardPoints slots suffice and stones gets no duplicates.
                visited[ni] = true;
                stack[top++] = static_cast<std::int16_t>(ni);
            }
        }
    }
    return group;
}

std::string GoBoard::toString() const {
    std::string text;
    text.reserve(static_cast<size_t>(_size) * (_size + 1));
    for (int y = 0; y < _size; ++y) {
        for (int x = 0; x < _size; ++x) {
            switch (at(x, y)) {
            case StoneColor::black: text += 'B'; break;
            case StoneColor::white: text += 'W'; break;
            case StoneColor::empty: text += '.'; break;
            }
        }
        text += '\n';
    }
    return text;
}

}  // namespace kestrin
