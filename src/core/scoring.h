#pragma once

#include <array>

#include "go_board.h"

namespace kestrin {

// Empty points owned by one colour: a point index → colour map over a fixed array, so
// scoring allocates nothing. Iteration visits owned points in index order.
class TerritoryMap {
public:
    bool contains(int index) const { return _owner[index] != StoneColor::empty; }
    // The owner of an owned point; empty for a point that is absent.
    StoneColor at(int index) const { return _owner[index]; }
    int size() const { return _count; }
    bool empty() const { return _count == 0; }
    void set(int index, StoneColor color) {
        if (!contains(index)) ++_count;
        _owner[index] = color;
    }

    template <typename Visit>  // Visit(int index, StoneColor owner)
    void forEach(int totalPoints, Visit visit) const {
        for (int i = 0; i < totalPoints; ++i) {
            if (contains(i)) visit(i, _owner[i]);
        }
    }

private:
    std::array<StoneColor, kMaxBoardPoints> _owner{};
    int _count = 0;
};

struct ScoreResult {
    double scoreDiff = 0;  // Black's area − (White's area + komi)
    TerritoryMap territory;
};

// Chinese-style area counting of a position as it stands; no dead stones are removed.
class AreaScoring {
public:
    static ScoreResult score(const GoBoard& board, double komi);
};

}  // namespace kestrin
