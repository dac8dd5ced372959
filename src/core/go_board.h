#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "stone.h"

namespace kestrin {

// Boards from 1×1 to 25×25: the coordinate letters end at Z, and the bound keeps every
// board a fixed-size value that copies with one memcpy and never allocates.
inline constexpr int kMaxBoardSize = 25;
inline constexpr int kMaxBoardPoints = kMaxBoardSize * kMaxBoardSize;

// An insertion-ordered set of point indexes with inline storage (no heap allocation).
// Callers that build one guarantee uniqueness with a mark array; `contains` is a linear scan
// meant for callers outside the hot paths.
class PointIndexSet {
public:
    using const_iterator = const std::int16_t*;

    int size() const { return _count; }
    bool empty() const { return _count == 0; }
    int operator[](int i) const { return _items[i]; }
    const_iterator begin() const { return _items.data(); }
    const_iterator end() const { return _items.data() + _count; }
    bool contains(int index) const { return std::find(begin(), end(), index) != end(); }
    std::vector<int> toVector() const { return {begin(), end()}; }

    // Appends without a uniqueness check; the caller keeps the set property.
    void append(int index) { _items[_count++] = static_cast<std::int16_t>(index); }
    void clear() { _count = 0; }

private:
    std::array<std::int16_t, kMaxBoardPoints> _items;
    int _count = 0;
};

// The group of stones that contains a point, and its liberties, in search order.
struct GroupInfo {
    PointIndexSet stones;
    PointIndexSet liberties;
    int libertyCount() const { return liberties.size(); }
};

// Up to four orthogonal neighbours, in the fixed order left, right, up, down.
class Neighbors {
public:
    int size() const { return _count; }
    const Point* begin() const { return _points.data(); }
    const Point* end() const { return _points.data() + _count; }
    const Point& operator[](int i) const { return _points[i]; }
    void append(Point p) { _points[_count++] = p; }

private:
    std::array<Point, 4> _points{};
    int _count = 0;
};

// A square grid of points, each empty or holding a stone. Holds no rules: it never checks
// legality and never removes stones by itself.
class GoBoard {
public:
    // Throws std::invalid_argument for a size outside 1..kMaxBoardSize.
    explicit GoBoard(int size);

    int size() const { return _size; }
    int totalPoints() const { return _size * _size; }
    int indexOf(int x, int y) const { return x + y * _size; }
    bool isOnBoard(int x, int y) const { return x >= 0 && y >= 0 && x < _size && y < _size; }

    StoneColor at(int x, int y) const { return _cells[indexOf(x, y)]; }
    StoneColor atIndex(int index) const { return _cells[index]; }
    void setAt(int x, int y, StoneColor color) { _cells[indexOf(x, y)] = color; }
    void setAtIndex(int index, StoneColor color) { _cells[index] = color; }

    // A snapshot copy of the N·N cells in row-major order.
    std::vector<StoneColor> cells() const;
    GoBoard copy() const { return *this; }

    // Orthogonal neighbours on the board: left, right, up, down. (x, y) is not validated.
    Neighbors neighborsOf(int x, int y) const;

    // The group at (x, y): stones in depth-first search order from the start point, and
    // its liberties in the order found. Both empty for an empty point. Never recurses.
    GroupInfo groupAt(int x, int y) const;

    // N lines of "B", "W" and ".", each ending with "\n".
    std::string toString() const;

    friend bool operator==(const GoBoard& a, const GoBoard& b) {
        return a._size == b._size &&
               std::equal(a._cells.begin(), a._cells.begin() + a.totalPoints(), b._cells.begin());
    }

private:
    int _size;
    std::array<StoneColor, kMaxBoardPoints> _cells{};
};

}  // namespace kestrin
