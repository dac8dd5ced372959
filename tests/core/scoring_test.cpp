/*
 * Scores small boards drawn as text and compares two results with a table: the score difference
 * and the owner of the empty points. Owners are redrawn as rows of letters, so a mismatch prints
 * as a readable diagram. One parameterized test body serves the whole table, and a new position
 * needs just a new row.
 */
#include <gtest/gtest.h>

#include "core/scoring.h"
#include "support/board_diagram.h"

namespace kestrin {
namespace {

using testing::boardFromDiagram;

struct ScoringCase {
    const char* name;
    std::vector<std::string> diagram;
    double komi;
    // Black's stones and territory minus White's, minus komi: a lone black stone on 9x9 gives 81 -
    // 6.5 = 74.5.
    double scoreDiff;
    std::vector<std::string> territory;  // "b"/"w" for owned empty points, "." otherwise
};

class AreaScoringTest : public ::testing::TestWithParam<ScoringCase> {};

TEST_P(AreaScoringTest, CountsStonesAndSingleColourRegions) {
    const ScoringCase& c = GetParam();
    const GoBoard board = boardFromDiagram(c.diagram);
    const ScoreResult result = AreaScoring::score(board, c.komi);
    EXPECT_DOUBLE_EQ(result.scoreDiff, c.scoreDiff);
    std::vector<std::string> owners;
    for (int y = 0; y < board.size(); ++y) {
        std::string row;
        for (int x = 0; x < board.size(); ++x) {
            const int i = board.indexOf(x, y);
            row += !result.territory.contains(i)                       ? '.'
                   : result.territory.at(i) == StoneColor::black ? 'b'
                                                                       : 'w';
        }
        owners.push_back(row);
    }
    if (!c.territory.empty()) {
        EXPECT_EQ(owners, c.territory);
    }
    // A territory entry whose index lies outside the board would not show in the rows, but it
    // would make these sizes differ.
    int owned = 0;
    for (const auto& row : owners) owned += static_cast<int>(std::count_if(row.begin(), row.end(), [](char ch) { return ch != '.'; }));
    EXPECT_EQ(result.territory.size(), owned);
}

const std::vector<std::string> kEmpty9(9, ".........");
// Takes the rows by value, so kEmpty9 stays unchanged and calls can be nested.
std::vector<std::string> with(std::vector<std::string> rows, int x, int y, char stone) {
    rows[y][x] = stone;
    return rows;
}

// In the eye case Black has 9 stones and 2 eyes, White 5 stones and 3 points at the right edge.
// The point (2, 2) and the bottom row touch both colours and count for nobody, so the result is 11
// - 8.5 = 2.5.
INSTANTIATE_TEST_SUITE_P(
    Positions, AreaScoringTest,
    ::testing::Values(
        ScoringCase{"EmptyBoardIsNobodys", kEmpty9, 6.5, -6.5, kEmpty9},
        ScoringCase{"LoneBlackStoneOwnsEverything", with(kEmpty9, 4, 4, 'B'), 6.5, 74.5, {}},
        ScoringCase{"OneStoneEachMakesOneNeutralRegion", with(with(kEmpty9, 4, 4, 'B'), 0, 0, 'W'),
                    6.5, 1 - (1 + 6.5), kEmpty9},
        ScoringCase{"EyeCountsDameDoesNot",
                    {"B.BW.", "BBBW.", ".B.W.", "BBBWW", "....."}, 0.5, (9 + 2) - (5 + 3 + 0.5),
                    {".b..w", "....w", "b...w", ".....", "....."}},
        ScoringCase{"WhiteStoneInsideBlackAreaNeutralisesTheRegion",
                    {"..B..", ".WB..", "..B..", "..B..", "..B.."}, 0, (5 + 10) - 1,
                    {"...bb", "...bb", "...bb", "...bb", "...bb"}},
        ScoringCase{"WholeNumberKomiCanTie", {"B.W", "B.W", "B.W"}, 0, 0, {}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace kestrin
