#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "core/go_board.h"

namespace kestrin::engine {

// A point of the search board: an index into a grid padded by one ring of off-board cells,
// so neighbour steps never need a bounds check. Vertex (x, y) is (x + 1) + (y + 1) · stride.
using Vertex = int;
inline constexpr Vertex kPass = 0;  // a corner of the padding ring: never a board point
inline constexpr int kMaxStride = kMaxBoardSize + 2;
inline constexpr int kMaxVertices = kMaxStride * kMaxStride;

enum class Cell : std::uint8_t { empty = 0, black = 1, white = 2, offBoard = 3 };

constexpr Cell toCell(StoneColor color) { return static_cast<Cell>(color); }
constexpr Cell opponentCell(Cell color) { return color == Cell::black ? Cell::white : Cell::black; }

// The board the strong engine plays its playouts on: same rules as `GoRules` (captures, no
// suicide, one ko point barring the very next move), kept incrementally. Chains hold a
// circular stone list, a size and pseudo-liberties (one per stone–empty-neighbour pair)
// with their sum and sum of squares, which tell in O(1) whether a chain has exactly one
// liberty and which. A list of empty points gives random moves in O(1). A copy is one
// plain memcpy-able value; a search thread keeps its own.
class Board {
public:
    explicit Board(int size);
    // The cells of `board`, `toMove` to play, `koPoint` a core point index (x + y·N) or none.
    static Board fromGoBoard(const GoBoard& board, StoneColor toMove, std::optional<int> koPoint);

    int size() const { return _size; }
    int stride() const { return _size + 2; }
    Vertex vertex(int x, int y) const { return (x + 1) + (y + 1) * stride(); }
    int xOf(Vertex v) const { return v % stride() - 1; }
    int yOf(Vertex v) const { return v / stride() - 1; }
    int pointIndex(Vertex v) const { return xOf(v) + yOf(v) * _size; }
    Vertex fromPointIndex(int index) const { return vertex(index % _size, index / _size); }
    // Steps along the lines from one board point to another.
    int distance(Vertex a, Vertex b) const {
        return std::abs(xOf(a) - xOf(b)) + std::abs(yOf(a) - yOf(b));
    }

    Cell at(Vertex v) const { return _cells[v]; }
    Cell toMove() const { return _toMove; }
    void setToMove(Cell color) { _toMove = color; }
    Vertex koPoint() const { return _ko; }  // kPass when none
    Vertex lastMove() const { return _lastMove; }  // kPass after a pass or at the start
    int consecutivePasses() const { return _passes; }
    int movesPlayed() const { return _moveCount; }
    // What the playouts answer first: the previous move and how many passes ended the game so far.
    void setLastMove(Vertex lastMove, int consecutivePasses) {
        _lastMove = lastMove;
        _passes = consecutivePasses;
    }

    // The four orthogonal offsets and the four diagonal ones.
    const std::array<int, 4>& directions() const { return _directions; }
    const std::array<int, 4>& diagonals() const { return _diagonalOffsets; }

    int emptyCount() const { return _emptyCount; }
    Vertex emptyAt(int i) const { return _emptyList[i]; }

    // The same answer as `GoRules::isLegalMove` with the board's ko point.
    bool isLegal(Vertex v, Cell color) const;
    // Plays a legal stone for `color` (see isLegal), or a pass for kPass; the other colour
    // moves next. Returns the number of stones captured.
    int play(Vertex v, Cell color);

    // Chains, addressed by any of their stones.
    int chainSize(Vertex stone) const { return _chains[_chainOf[stone]].size; }
    Vertex chainHead(Vertex stone) const { return _chainOf[stone]; }
    Vertex nextStone(Vertex stone) const { return _nextStone[stone]; }
    bool inAtari(Vertex stone) const;
    // False only for chains with more than `count` liberties: every liberty is counted at
    // most four times among the pseudo-liberties. O(1), a filter before `liberties`.
    bool mayHaveLibertiesAtMost(Vertex stone, int count) const {
        return _chains[_chainOf[stone]].pseudoLiberties <= 4 * count;
    }
    // The only liberty of a chain in atari.
    Vertex atariLiberty(Vertex stone) const;
    // Distinct liberties of the chain, counted up to `limit`; up to `limit` of them written
    // to `out` when given.
    int liberties(Vertex stone, int limit, Vertex* out = nullptr) const;
    // The liberties the chain of a stone of `color` placed on the empty `v` would have,
    // counting the points freed by its captures, up to `limit`.
    int libertiesAfter(Vertex v, Cell color, int limit) const;

    // A point whose on-board neighbours are all `color` and whose diagonals hold too few
    // opponent stones to make it false: filling it would only hurt.
    bool isEyeLike(Vertex v, Cell color) const;

    // Same stones, same player to move and same ko point.
    bool samePosition(const Board& other) const;

    // Walks the whole board, checking that every chain's data equals a fresh count. For tests.
    bool checkConsistency() const;

private:
    struct Chain {
        std::int16_t size = 0;
        std::int16_t pseudoLiberties = 0;
        std::int32_t libertySum = 0;
        std::int64_t libertySquareSum = 0;
    };
    void _addEmpty(Vertex v);
    void _removeEmpty(Vertex v);
    void _addLiberty(Vertex head, Vertex liberty);
    void _removeLiberty(Vertex head, Vertex liberty);
    void _merge(Vertex keep, Vertex absorbed);
    int _capture(Vertex stone);
    std::uint32_t _nextMark() const;

    int _size;
    std::array<int, 4> _directions{};
    std::array<int, 4> _diagonalOffsets{};
    Cell _toMove = Cell::black;
    Vertex _ko = kPass;
    Vertex _lastMove = kPass;
    int _passes = 0;
    int _moveCount = 0;
    int _emptyCount = 0;
    std::array<Cell, kMaxVertices> _cells{};
    std::array<std::int16_t, kMaxVertices> _chainOf{};
    std::array<std::int16_t, kMaxVertices> _nextStone{};
    std::array<Chain, kMaxVertices> _chains{};
    std::array<std::int16_t, kMaxVertices> _emptyList{};
    std::array<std::int16_t, kMaxVertices> _emptyIndex{};
    mutable std::array<std::uint32_t, kMaxVertices> _marks{};
    mutable std::uint32_t _markNumber = 0;
};

inline bool Board::inAtari(Vertex stone) const {
    const Chain& c = _chains[_chainOf[stone]];
    // Every pseudo-liberty is the same point exactly when n · Σv² = (Σv)².
    return c.pseudoLiberties > 0 &&
           static_cast<std::int64_t>(c.pseudoLiberties) * c.libertySquareSum ==
               static_cast<std::int64_t>(c.libertySum) * c.libertySum;
}

inline Vertex Board::atariLiberty(Vertex stone) const {
    const Chain& c = _chains[_chainOf[stone]];
    return c.libertySum / c.pseudoLiberties;
}

inline bool Board::isLegal(Vertex v, Cell color) const {
    if (_cells[v] != Cell::empty || v == _ko) return false;
    for (int d : _directions) {
        if (_cells[v + d] == Cell::empty) return true;
    }
    for (int d : _directions) {
        const Cell c = _cells[v + d];
        if (c == Cell::offBoard) continue;
        // Joining a chain with another liberty, or taking the last one of an opponent chain.
        if ((c == color) != inAtari(v + d)) return true;
    }
    return false;
}

inline bool Board::isEyeLike(Vertex v, Cell color) const {
    for (int d : _directions) {
        const Cell c = _cells[v + d];
        if (c != color && c != Cell::offBoard) return false;
    }
    int bad = 0;
    bool edge = false;
    const Cell opponent = opponentCell(color);
    for (int d : _diagonalOffsets) {
        const Cell c = _cells[v + d];
        if (c == Cell::offBoard) {
            edge = true;
        } else if (c == opponent) {
            ++bad;
        }
    }
    return bad + (edge ? 1 : 0) < 2;
}

inline std::uint32_t Board::_nextMark() const {
    if (++_markNumber == 0) {  // wrapped: old marks could read as current
        _marks.fill(0);
        _markNumber = 1;
    }
    return _markNumber;
}

}  // namespace kestrin::engine
