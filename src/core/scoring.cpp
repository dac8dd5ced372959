/*
 * Scores a position by area: counts the stones, then flood-fills each empty region once and
 * credits it to the colour that alone borders it. Owned regions go into both the territory map and
 * the running counts, and komi enters only in the final difference.
 */
#include "scoring.h"

namespace kestrin {

ScoreResult AreaScoring::score(const GoBoard& board, double komi) {
    ScoreResult result;
    const int size = board.size();
    const int total = board.totalPoints();
    std::array<int, 3> area{};  // indexed by StoneColor
    for (int i = 0; i < total; ++i) ++area[static_cast<int>(board.atIndex(i))];

    std::array<bool, kMaxBoardPoints> seen{};
    // Left uninitialised because only slots already written are read. Points are marked seen when
    // pushed, not when popped, so each enters once and neither array outgrows the board's point
    // count.
    std::array<std::int16_t, kMaxBoardPoints> stack;
    std::array<std::int16_t, kMaxBoardPoints> region;
    for (int start = 0; start < total; ++start) {
        if (seen[start] || board.atIndex(start) != StoneColor::empty) continue;
        int top = 0, regionSize = 0;
        bool bordersBlack = false, bordersWhite = false;
        stack[top++] = static_cast<std::int16_t>(start);
        seen[start] = true;
        while (top > 0) {
            const int index = stack[--top];
            region[regionSize++] = static_cast<std::int16_t>(index);
            for (const Point& n : board.neighborsOf(index % size, index / size)) {
                const int ni = board.indexOf(n.x, n.y);
                switch (board.atIndex(ni)) {
                case StoneColor::empty:
                    if (!seen[ni]) {
                        seen[ni] = true;
                        stack[top++] = static_cast<std::int16_t>(ni);
                    }
                    break;
                case StoneColor::black: bordersBlack = true; break;
                case StoneColor::white: bordersWhite = true; break;
                }
            }
        }
        if (bordersBlack == bordersWhite) continue;  // both colours, or no stone at all
        const StoneColor owner = bordersBlack ? StoneColor::black : StoneColor::white;
        for (int k = 0; k < regionSize; ++k) result.territory.set(region[k], owner);
        area[static_cast<int>(owner)] += regionSize;
    }

    const double black = area[static_cast<int>(StoneColor::black)];
    const double white = area[static_cast<int>(StoneColor::white)];
    // With 44 black and 37 white points and komi 6.5 this gives 44 − 43.5 = 0.5 for Black; an
    // empty board gives −6.5.
    result.scoreDiff = black - (white + komi);
    return result;
}

}  // namespace kestrin
