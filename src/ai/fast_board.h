#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "core/go_board.h"

namespace kestrin {

// Per-size tables of a board's geometry: neighbours in `GoBoard::neighborsOf` order
// (left, right, up, down), on-board diagonals and the heuristic's edge term of each point.
// Built once per size and shared read-only between threads.
struct BoardGeometry {
    int size = 0;
    int totalPoints = 0;
    std::array<std::array<std::int16_t, 4>, kMaxBoardPoints> neighbors{};
    std::array<std::uint8_t, kMaxBoardPoints> neighborCount{};
    std::array<std::array<std::int16_t, 4>, kMaxBoardPoints> diagonals{};
    std::array<std::uint8_t, kMaxBoardPoints> diagonalCount{};
    std::array<double, kMaxBoardPoints> edgeTerm{};

    static const BoardGeometry& forSize(int size);
};

// The heuristic's bonus for a point at distance d from the nearest edge (0 on the first line).
double edgeTermForDistance(int distance);

// The board the computer player thinks on: the cells of a `GoBoard` plus its chains, kept up
// to date move by move (a circular stone list and a representative per chain), so that a
// group's size and its first few liberties are found without a flood fill and without
// allocating. Every answer equals the one `GoBoard`/`GoRules` give for the same position;
// the tests check that on random games. Not thread-safe: even const queries use the
// scratch marks.
class FastBoard {
public:
    explicit FastBoard(const GoBoard& board);

    int size() const { return _geometry->size; }
    int totalPoints() const { return _geometry->totalPoints; }
    StoneColor at(int index) const { return static_cast<StoneColor>(_color[index]); }
    GoBoard toGoBoard() const;

    // The same answer as `GoRules::isLegalMove`.
    bool isLegal(int index, StoneColor color, std::optional<int> koPoint) const;

    // Places a legal stone (see isLegal), removes the opponent stones left without a
    // liberty, and returns the new ko point as `GoRules::applyMove` computes it. The indices
    // of the removed stones are appended to `captured` in `GoRules::applyMove` order.
    template <typename CapturedSink>  // CapturedSink(int index)
    std::optional<int> play(int index, StoneColor color, CapturedSink&& captured);

    // The quick heuristic of a stone of `color` on the empty point `index`, computed exactly
    // as `HeuristicAi::_quickHeuristic` does, term by term in the same order.
    double quickHeuristic(int index, StoneColor color) const;

    // The liberties of the chain through `stone`, counted up to `limit`.
    int libertiesUpTo(int stone, int limit) const;
    // min(liberties of the chain through `stone`, kLibertyCacheLimit), remembered until a
    // move changes the emptiness of a point next to the chain.
    int cachedLiberties(int stone) const;
    static constexpr int kLibertyCacheLimit = 4;
    // min(`HeuristicAi::_mergedLibertyCount`, limit).
    int mergedLibertiesUpTo(int index, StoneColor color, int limit) const;
    bool isLikelyOwnEye(int index, StoneColor color) const;
    int chainSize(int stone) const { return _chainSize[_chainOf[stone]]; }

private:
    void _placeStone(int index, StoneColor color);
    void _mergeChains(int keep, int absorbed);
    // Removes the chain through `start`, visiting its stones in `GoBoard::groupAt` order.
    template <typename CapturedSink>
    int _removeChain(int start, CapturedSink& captured);
    std::uint32_t _nextMark() const;
    void _forgetLiberties(int stone) { _libertyCount[_chainOf[stone]] = kUnknownLiberties; }

    const BoardGeometry* _geometry;
    std::array<std::uint8_t, kMaxBoardPoints> _color{};
    std::array<std::int16_t, kMaxBoardPoints> _chainOf{};    // representative stone
    std::array<std::int16_t, kMaxBoardPoints> _nextStone{};  // circular list of a chain
    std::array<std::int16_t, kMaxBoardPoints> _chainSize{};  // valid at representatives
    // Scratch marks: a point is marked when it holds the current mark number.
    mutable std::array<std::uint32_t, kMaxBoardPoints> _marks{};
    mutable std::uint32_t _markNumber = 0;
    // Capped liberty counts of chains, at their representatives.
    static constexpr std::uint8_t kUnknownLiberties = 0xFF;
    mutable std::array<std::uint8_t, kMaxBoardPoints> _libertyCount;
};

inline constexpr auto kEmptyCell = static_cast<std::uint8_t>(StoneColor::empty);

// The playouts call these for every sampled point: defined here so that they inline.

inline int FastBoard::cachedLiberties(int stone) const {
    const int chain = _chainOf[stone];
    if (_libertyCount[chain] == kUnknownLiberties) {
        _libertyCount[chain] = static_cast<std::uint8_t>(libertiesUpTo(chain, kLibertyCacheLimit));
    }
    return _libertyCount[chain];
}

inline int FastBoard::libertiesUpTo(int stone, int limit) const {
    const BoardGeometry& g = *_geometry;
    const std::uint32_t mark = _nextMark();
    int count = 0;
    int s = stone;
    do {
        for (int k = 0; k < g.neighborCount[s]; ++k) {
            const int n = g.neighbors[s][k];
            if (_color[n] == kEmptyCell && _marks[n] != mark) {
                _marks[n] = mark;
                if (++count >= limit) return count;
            }
        }
        s = _nextStone[s];
    } while (s != stone);
    return count;
}

inline bool FastBoard::isLegal(int index, StoneColor color,
                               std::optional<int> koPoint) const {
    if (_color[index] != kEmptyCell || (koPoint && *koPoint == index)) return false;
    const BoardGeometry& g = *_geometry;
    for (int k = 0; k < g.neighborCount[index]; ++k) {
        if (_color[g.neighbors[index][k]] == kEmptyCell) return true;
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

inline double FastBoard::quickHeuristic(int index, StoneColor color) const {
    const BoardGeometry& g = *_geometry;
    const auto own = static_cast<std::uint8_t>(color);
    double score = 0;
    int ownGroups = 0;
    int emptyNeighbors = 0;
    bool touching = false;
    bool capturing = false;
    bool ownChainWithFourLiberties = false;
    std::array<int, 4> seenChains{};
    int seenCount = 0;
    for (int k = 0; k < g.neighborCount[index]; ++k) {
        const int n = g.neighbors[index][k];
        if (_color[n] == kEmptyCell) {
            ++emptyNeighbors;
            continue;
        }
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
        // Three empty neighbours, or four liberties of one own chain (one of them perhaps
        // this point), already make three merged liberties.
        const int merged = emptyNeighbors >= 3 || ownChainWithFourLiberties
                               ? 3
                               : mergedLibertiesUpTo(index, color, 3);
        if (merged <= 1) {
            score -= 8.0;
        } else if (merged == 2) {
            score -= 0.8;
        }
    }
    // Only a point whose every neighbour is an own stone can be an eye.
    if (emptyNeighbors == 0 && !touching && isLikelyOwnEye(index, color)) score -= 9.0;
    score += g.edgeTerm[index];
    return score;
}

inline std::uint32_t FastBoard::_nextMark() const {
    if (++_markNumber == 0) {  // wrapped: old marks could read as current
        _marks.fill(0);
        _markNumber = 1;
    }
    return _markNumber;
}

template <typename CapturedSink>
std::optional<int> FastBoard::play(int index, StoneColor color, CapturedSink&& captured) {
    _placeStone(index, color);
    const auto opponent = static_cast<std::uint8_t>(opponentOf(color));
    const BoardGeometry& g = *_geometry;
    int capturedCount = 0;
    int lastCaptured = -1;
    for (int k = 0; k < g.neighborCount[index]; ++k) {
        const int n = g.neighbors[index][k];
        // A chain removed through an earlier neighbour has already left the board. The cache
        // is stale until the move is complete, so count afresh.
        if (_color[n] != opponent) continue;
        if (libertiesUpTo(n, 1) > 0) {
            _forgetLiberties(n);  // it lost this point
            continue;
        }
        lastCaptured = n;
        capturedCount += _removeChain(n, captured);
    }
    if (capturedCount == 1 && chainSize(index) == 1 && cachedLiberties(index) == 1) {
        return lastCaptured;
    }
    return std::nullopt;
}

template <typename CapturedSink>
int FastBoard::_removeChain(int start, CapturedSink& captured) {
    const BoardGeometry& g = *_geometry;
    const std::uint8_t color = _color[start];
    const std::uint32_t mark = _nextMark();
    std::array<std::int16_t, kMaxBoardPoints> stack;
    int top = 0;
    int removed = 0;
    stack[top++] = static_cast<std::int16_t>(start);
    _marks[start] = mark;
    while (top > 0) {
        const int stone = stack[--top];
        captured(stone);
        ++removed;
        for (int k = 0; k < g.neighborCount[stone]; ++k) {
            const int n = g.neighbors[stone][k];
            if (_color[n] == color && _marks[n] != mark) {
                _marks[n] = mark;
                stack[top++] = static_cast<std::int16_t>(n);
            }
        }
    }
    // Clear only after the walk: the search above reads the colours of the chain.
    int stone = start;
    do {
        _color[stone] = static_cast<std::uint8_t>(StoneColor::empty);
        stone = _nextStone[stone];
    } while (stone != start);
    // The chains around the freed points gained liberties.
    do {
        for (int k = 0; k < g.neighborCount[stone]; ++k) {
            const int n = g.neighbors[stone][k];
            if (_color[n] != static_cast<std::uint8_t>(StoneColor::empty)) _forgetLiberties(n);
        }
        stone = _nextStone[stone];
    } while (stone != start);
    return removed;
}

}  // namespace kestrin
