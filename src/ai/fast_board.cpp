/*
 * Represents a position as coloured cells plus chains, where each chain is a circular linked list
 * of stones whose representative holds the size and the cached liberty count. The constructor
 * builds the chains from a plain board, and later stones enter through _placeStone; both join
 * neighbours with _mergeChains, so the lists and representatives stay in step. Neighbour and
 * diagonal tables come from one shared table per size. Liberty counting stamps visited points with
 * a fresh mark number instead of clearing an array, so a const query still writes scratch state.
 */
#include "fast_board.h"

#include <algorithm>
#include <memory>

namespace kestrin {
namespace {

BoardGeometry buildGeometry(int size) {
    BoardGeometry g;
    g.size = size;
    g.totalPoints = size * size;
    const GoBoard board(size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const int index = board.indexOf(x, y);
            for (const Point& n : board.neighborsOf(x, y)) {
                g.neighbors[index][g.neighborCount[index]++] =
                    static_cast<std::int16_t>(board.indexOf(n.x, n.y));
            }
            // The count stored here also tells isLikelyOwnEye what kind of point it has: from size
            // 2 up, a corner has one diagonal, an edge point two and an inner point four.
            for (const Point d : {Point{-1, -1}, Point{1, -1}, Point{-1, 1}, Point{1, 1}}) {
                if (board.isOnBoard(x + d.x, y + d.y)) {
                    g.diagonals[index][g.diagonalCount[index]++] =
                        static_cast<std::int16_t>(board.indexOf(x + d.x, y + d.y));
                }
            }
            const int distance = std::min({x, size - 1 - x, y, size - 1 - y});
            g.edgeTerm[index] = edgeTermForDistance(distance);
        }
    }
    return g;
}

}  // namespace

// Rises from 0 on the first line to 0.12 on the second and 0.5 on the third and fourth, then loses
// 0.04 per line: distance 4 gives 0.46 and distance 9 gives 0.26. The floor of 0.12 takes over
// from distance 13.
double edgeTermForDistance(int distance) {
    if (distance <= 1) return 0.12 * distance;
    if (distance <= 3) return 0.5;
    return std::max(0.5 - 0.04 * (distance - 3), 0.12);
}

// The size is used directly as an index, so it must lie in 1 to kMaxBoardSize; slot 0 stays a
// blank table. The tables live until the program ends, which lets a FastBoard and its copies hold
// a plain pointer to one.
const BoardGeometry& BoardGeometry::forSize(int size) {
    // Built once on first use (thread-safe static initialisation) and never changed.
    static const auto tables = [] {
        auto all = std::make_unique<std::array<BoardGeometry, kMaxBoardSize + 1>>();
        for (int s = 1; s <= kMaxBoardSize; ++s) (*all)[s] = buildGeometry(s);
        return all;
    }();
    return (*tables)[size];
}

FastBoard::FastBoard(const GoBoard& board) : _geometry(&BoardGeometry::forSize(board.size())) {
    _libertyCount.fill(kUnknownLiberties);
    const int total = totalPoints();
    for (int i = 0; i < total; ++i) _color[i] = static_cast<std::uint8_t>(board.atIndex(i));
    // Every stone starts as its own chain; joining neighbours of one colour builds the
    // chains exactly as a sequence of placements would.
    for (int i = 0; i < total; ++i) {
        _chainOf[i] = static_cast<std::int16_t>(i);
        _nextStone[i] = static_cast<std::int16_t>(i);
        _chainSize[i] = 1;
    }
    const BoardGeometry& g = *_geometry;
    for (int i = 0; i < total; ++i) {
        if (_color[i] == kEmptyCell) continue;
        for (int k = 0; k < g.neighborCount[i]; ++k) {
            const int n = g.neighbors[i][k];
            // Each adjacent pair is met from both sides; the second time the representatives
            // already agree. Merging a chain with itself would split its circle in two.
            if (_color[n] == _color[i] && _chainOf[n] != _chainOf[i]) {
                _mergeChains(_chainOf[i], _chainOf[n]);
            }
        }
    }
}

GoBoard FastBoard::toGoBoard() const {
    GoBoard board(size());
    for (int i = 0; i < totalPoints(); ++i) board.setAtIndex(i, at(i));
    return board;
}

// Counts the distinct empty points next to the chain that a stone here would form, on the position
// before the move, so points freed by captures are not included. The limit must be at least 1,
// because it is tested after counting.
int FastBoard::mergedLibertiesUpTo(int index, StoneColor color, int limit) const {
    const BoardGeometry& g = *_geometry;
    const auto own = static_cast<std::uint8_t>(color);
    const std::uint32_t mark = _nextMark();
    _marks[index] = mark;  // the point itself never counts
    int count = 0;
    for (int k = 0; k < g.neighborCount[index]; ++k) {
        const int n = g.neighbors[index][k];
        if (_color[n] == kEmptyCell && _marks[n] != mark) {
            _marks[n] = mark;
            if (++count >= limit) return count;
        }
    }
    std::array<int, 4> visitedChains{};
    int visitedCount = 0;
    for (int k = 0; k < g.neighborCount[index]; ++k) {
        const int n = g.neighbors[index][k];
        if (_color[n] != own) continue;
        const int chain = _chainOf[n];
        // A chain can touch the point from several sides. Walking it again would add nothing, as
        // its liberties are marked by then, so this only saves time.
        if (std::find(visitedChains.begin(), visitedChains.begin() + visitedCount, chain) !=
            visitedChains.begin() + visitedCount) {
            continue;
        }
        visitedChains[visitedCount++] = chain;
        int s = chain;
        do {
            for (int j = 0; j < g.neighborCount[s]; ++j) {
                const int liberty = g.neighbors[s][j];
                if (_color[liberty] == kEmptyCell && _marks[liberty] != mark) {
                    _marks[liberty] = mark;
                    if (++count >= limit) return count;
                }
            }
            s = _nextStone[s];
        } while (s != chain);
    }
    return count;
}

// Tests the surroundings only, so the caller must know that the point itself is empty. An inner
// point may lack one of its four diagonals, while an edge or corner point needs all it has.
bool FastBoard::isLikelyOwnEye(int index, StoneColor color) const {
    const BoardGeometry& g = *_geometry;
    const auto own = static_cast<std::uint8_t>(color);
    for (int k = 0; k < g.neighborCount[index]; ++k) {
        if (_color[g.neighbors[index][k]] != own) return false;
    }
    const int diagonals = g.diagonalCount[index];
    int owned = 0;
    for (int k = 0; k < diagonals; ++k) owned += _color[g.diagonals[index][k]] == own;
    if (diagonals <= 1) return owned == diagonals;
    if (diagonals == 2) return owned == 2;
    return owned >= 3;
}

void FastBoard::_placeStone(int index, StoneColor color) {
    const BoardGeometry& g = *_geometry;
    _color[index] = static_cast<std::uint8_t>(color);
    // A captured point keeps its old links, since removal clears only the colours; they must be
    // reset before the point can join a chain again.
    _chainOf[index] = static_cast<std::int16_t>(index);
    _nextStone[index] = static_cast<std::int16_t>(index);
    _chainSize[index] = 1;
    for (int k = 0; k < g.neighborCount[index]; ++k) {
        const int n = g.neighbors[index][k];
        // The representative is read afresh for each neighbour, because a merge may hand that role
        // to the absorbed side.
        if (_color[n] == _color[index] && _chainOf[n] != _chainOf[index]) {
            _mergeChains(_chainOf[index], _chainOf[n]);
        }
    }
    _forgetLiberties(index);  // a new or grown chain
}

// Both arguments must be representatives of different chains. The size is updated only at the
// surviving one, and the caller must drop that chain's cached liberties.
void FastBoard::_mergeChains(int keep, int absorbed) {
    // Relabel the smaller chain so that a long game costs O(n log n) relabels at most.
    if (_chainSize[keep] < _chainSize[absorbed]) std::swap(keep, absorbed);
    int s = absorbed;
    do {
        _chainOf[s] = static_cast<std::int16_t>(keep);
        s = _nextStone[s];
    } while (s != absorbed);
    // With circles A→B→A and C→C, swapping the links of A and C gives A→C→B→A.
    std::swap(_nextStone[keep], _nextStone[absorbed]);  // splice the two circles
    _chainSize[keep] = static_cast<std::int16_t>(_chainSize[keep] + _chainSize[absorbed]);
}

}  // namespace kestrin
