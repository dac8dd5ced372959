#include "fast_board.h"

#include <algorithm>
#include <memory>

namespace kestrin {
namespace {

constexpr auto kEmpty = static_cast<std::uint8_t>(StoneColor::empty);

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

double edgeTermForDistance(int distance) {
    if (distance <= 1) return 0.12 * distance;
    if (distance <= 3) return 0.5;
    return std::max(0.5 - 0.04 * (distance - 3), 0.12);
}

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
        if (_color[i] == kEmpty) continue;
        for (int k = 0; k < g.neighborCount[i]; ++k) {
            const int n = g.neighbors[i][k];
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

std::uint32_t FastBoard::_nextMark() const {
    if (++_markNumber == 0) {  // wrapped: old marks could read as current
        _marks.fill(0);
        _markNumber = 1;
    }
    return _markNumber;
}

int FastBoard::cachedLiberties(int stone) const {
    const int chain = _chainOf[stone];
    if (_libertyCount[chain] == kUnknownLiberties) {
        _libertyCount[chain] = static_cast<std::uint8_t>(libertiesUpTo(chain, kLibertyCacheLimit));
    }
    return _libertyCount[chain];
}

int FastBoard::libertiesUpTo(int stone, int limit) const {
    const BoardGeometry& g = *_geometry;
    const std::uint32_t mark = _nextMark();
    int count = 0;
    int s = stone;
    do {
        for (int k = 0; k < g.neighborCount[s]; ++k) {
            const int n = g.neighbors[s][k];
            if (_color[n] == kEmpty && _marks[n] != mark) {
                _marks[n] = mark;
                if (++count >= limit) return count;
            }
        }
        s = _nextStone[s];
    } while (s != stone);
    return count;
}

int FastBoard::mergedLibertiesUpTo(int index, StoneColor color, int limit) const {
    const BoardGeometry& g = *_geometry;
    const auto own = static_cast<std::uint8_t>(color);
    const std::uint32_t mark = _nextMark();
    _marks[index] = mark;  // the point itself never counts
    int count = 0;
    for (int k = 0; k < g.neighborCount[index]; ++k) {
        const int n = g.neighbors[index][k];
        if (_color[n] == kEmpty && _marks[n] != mark) {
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
        if (std::find(visitedChains.begin(), visitedChains.begin() + visitedCount, chain) !=
            visitedChains.begin() + visitedCount) {
            continue;
        }
        visitedChains[visitedCount++] = chain;
        int s = chain;
        do {
            for (int j = 0; j < g.neighborCount[s]; ++j) {
                const int liberty = g.neighbors[s][j];
                if (_color[liberty] == kEmpty && _marks[liberty] != mark) {
                    _marks[liberty] = mark;
                    if (++count >= limit) return count;
                }
            }
            s = _nextStone[s];
        } while (s != chain);
    }
    return count;
}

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

bool FastBoard::isLegal(int index, StoneColor color, std::optional<int> koPoint) const {
    if (_color[index] != kEmpty || (koPoint && *koPoint == index)) return false;
    const BoardGeometry& g = *_geometry;
    for (int k = 0; k < g.neighborCount[index]; ++k) {
        if (_color[g.neighbors[index][k]] == kEmpty) return true;
    }
    // No empty neighbour: legal when it joins a chain with a liberty besides this point, or
    // takes the last liberty (necessarily this point) of an opponent chain.
    const auto own = static_cast<std::uint8_t>(color);
    for (int k = 0; k < g.neighborCount[index]; ++k) {
        const int n = g.neighbors[index][k];
        const int liberties = cachedLiberties(n);
        if (_color[n] == own ? liberties >= 2 : liberties == 1) return true;
    }
    return false;
}

double FastBoard::quickHeuristic(int index, StoneColor color) const {
    const BoardGeometry& g = *_geometry;
    const auto own = static_cast<std::uint8_t>(color);
    double score = 0;
    int ownGroups = 0;
    bool touching = false;
    bool capturing = false;
    bool ownChainWithFourLiberties = false;
    std::array<int, 4> seenChains{};
    int seenCount = 0;
    for (int k = 0; k < g.neighborCount[index]; ++k) {
        const int n = g.neighbors[index][k];
        if (_color[n] == kEmpty) continue;
        const int chain = _chainOf[n];
        if (std::find(seenChains.begin(), seenChains.begin() + seenCount, chain) !=
            seenChains.begin() + seenCount) {
            continue;
        }
        seenChains[seenCount++] = chain;
        const int liberties = cachedLiberties(chain);
        if (_color[n] == own) {
            ++ownGroups;
            if (liberties == 1) score += 4.0;
            ownChainWithFourLiberties |= liberties >= 4;
        } else {
            touching = true;
            if (liberties == 1) {
                score += 5.0 + 0.6 * std::min<int>(_chainSize[chain], 5);
                capturing = true;
            } else if (liberties == 2) {
                score += 0.6;
            }
        }
    }
    if (ownGroups >= 2) score += 1.4;
    if (touching && !capturing) score += 0.5;
    if (!capturing) {
        // Four liberties of one own chain leave at least three besides this point.
        const int merged =
            ownChainWithFourLiberties ? 3 : mergedLibertiesUpTo(index, color, 3);
        if (merged <= 1) {
            score -= 8.0;
        } else if (merged == 2) {
            score -= 0.8;
        }
    }
    if (isLikelyOwnEye(index, color)) score -= 9.0;
    score += g.edgeTerm[index];
    return score;
}

void FastBoard::_placeStone(int index, StoneColor color) {
    const BoardGeometry& g = *_geometry;
    _color[index] = static_cast<std::uint8_t>(color);
    _chainOf[index] = static_cast<std::int16_t>(index);
    _nextStone[index] = static_cast<std::int16_t>(index);
    _chainSize[index] = 1;
    for (int k = 0; k < g.neighborCount[index]; ++k) {
        const int n = g.neighbors[index][k];
        if (_color[n] == _color[index] && _chainOf[n] != _chainOf[index]) {
            _mergeChains(_chainOf[index], _chainOf[n]);
        }
    }
    _forgetLiberties(index);  // a new or grown chain
}

void FastBoard::_mergeChains(int keep, int absorbed) {
    // Relabel the smaller chain so that a long game costs O(n log n) relabels at most.
    if (_chainSize[keep] < _chainSize[absorbed]) std::swap(keep, absorbed);
    int s = absorbed;
    do {
        _chainOf[s] = static_cast<std::int16_t>(keep);
        s = _nextStone[s];
    } while (s != absorbed);
    std::swap(_nextStone[keep], _nextStone[absorbed]);  // splice the two circles
    _chainSize[keep] = static_cast<std::int16_t>(_chainSize[keep] + _chainSize[absorbed]);
}

}  // namespace kestrin
