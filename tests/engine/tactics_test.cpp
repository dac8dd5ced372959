// Ladder reading on drawn positions: a chain in atari that runs into the edge dies, one that
// runs into a friendly stone or can capture an attacker lives, and an atari that starts a
// working ladder is recognised as a capture.

#include "engine/tactics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ladder_positions.h"
#include "support/board_diagram.h"

namespace kestrin::engine {
namespace {

Board boardOf(const std::vector<std::string>& rows, StoneColor toMove) {
    return Board::fromGoBoard(testing::boardFromDiagram(rows), toMove, std::nullopt);
}

struct LadderCase {
    const char* name;
    std::vector<std::string> rows;
    Point runner;  // a stone of the chain in atari; its colour is to move
    bool captured;
};

class Ladder : public ::testing::TestWithParam<LadderCase> {};

TEST_P(Ladder, ReadsWhetherRunningEndsInCapture) {
    const LadderCase& c = GetParam();
    const GoBoard diagram = testing::boardFromDiagram(c.rows);
    const Board board = boardOf(c.rows, diagram.at(c.runner.x, c.runner.y));
    const Vertex stone = board.vertex(c.runner.x, c.runner.y);
    ASSERT_TRUE(board.inAtari(stone));
    EXPECT_EQ(isCapturedInLadder(board, stone), c.captured);
    EXPECT_TRUE(board.checkConsistency());
}

const LadderCase kLadderCases[] = {
    {"RunsIntoTheEdgeAndDies", positions::kLadderToTheEdge, {2, 2}, true},
    {"AFriendlyStoneOnTheWayBreaksIt", positions::withLadderBreaker(positions::kLadderToTheEdge),
     {2, 2}, false},
    // White's C8 has one liberty left: Black captures it instead of running.
    {"CapturingAnAttackerEscapes",
     {"..X......",
      ".XO......",
      ".OX......",
      "..OO.....",
      ".........",
      ".........",
      ".........",
      ".........",
      "........."},
     {2, 2}, false},
    // Running reaches three liberties at once.
    {"OpenSpaceLives",
     {".........",
      "..O......",
      ".OX......",
      "..O......",
      ".........",
      ".........",
      ".........",
      ".........",
      "........."},
     {2, 2}, false},
};

INSTANTIATE_TEST_SUITE_P(Positions, Ladder, ::testing::ValuesIn(kLadderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Black's C7 has two liberties, D7 and C6; White's atari on C6 drives it into the ladder
// above, unless a black stone on E8 breaks it.
TEST(LadderCapture, IsTheAtariThatStartsAWorkingLadder) {
    const std::vector<std::string> rows = {".........",
                                           "..O......",
                                           ".OX......",
                                           "...O.....",
                                           ".........",
                                           ".........",
                                           ".........",
                                           ".........",
                                           "........."};
    const Board ladder = boardOf(rows, StoneColor::white);
    EXPECT_TRUE(isLadderCapture(ladder, ladder.vertex(2, 3), Cell::white));
    EXPECT_FALSE(isLadderCapture(ladder, ladder.vertex(5, 5), Cell::white)) << "no atari";

    const Board broken = boardOf(positions::withLadderBreaker(rows), StoneColor::white);
    EXPECT_FALSE(isLadderCapture(broken, broken.vertex(2, 3), Cell::white));
}

}  // namespace
}  // namespace kestrin::engine
