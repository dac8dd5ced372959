/*
 * Checks the board's storage, neighbour lookup, text output and group search, along with the
 * tables of star lines and handicap points. Points turn into indices row by row, as y * size + x,
 * and many expected values are written as such indices. Order is part of what is checked:
 * neighbours come left, right, up, down, and the group search and handicap tables are compared
 * element by element. Changing the traversal order therefore breaks these tests even if the same
 * points are found.
 */
#include <gtest/gtest.h>

#include "core/board_constants.h"
#include "core/go_board.h"
#include "support/board_diagram.h"

namespace kestrin {
namespace {

using testing::boardFromDiagram;

// Copies the neighbours into a vector so that they can be compared, order included, with a literal
// list.
std::vector<Point> neighborList(const GoBoard& board, int x, int y) {
    const Neighbors n = board.neighborsOf(x, y);
    return {n.begin(), n.end()};
}

TEST(GoBoardTest, NeighboursComeLeftRightUpDownAndStayOnTheBoard) {
    const GoBoard board(9);
    // At the corner the left and up neighbours are off the board and are skipped, which leaves
    // right and then down.
    EXPECT_EQ(neighborList(board, 0, 0), (std::vector<Point>{{1, 0}, {0, 1}}));
    EXPECT_EQ(neighborList(board, 4, 0), (std::vector<Point>{{3, 0}, {5, 0}, {4, 1}}));
    EXPECT_EQ(neighborList(board, 4, 4), (std::vector<Point>{{3, 4}, {5, 4}, {4, 3}, {4, 5}}));
    EXPECT_EQ(neighborList(board, 8, 8), (std::vector<Point>{{7, 8}, {8, 7}}));
    EXPECT_TRUE(neighborList(GoBoard(1), 0, 0).empty());
}

// Sizes 0 and 26 lie just outside the accepted range; 25 is its upper end and gives 25 * 25 = 625
// points.
TEST(GoBoardTest, SizesOutsideOneToTwentyFiveAreRefused) {
    EXPECT_THROW(GoBoard(0), std::invalid_argument);
    EXPECT_THROW(GoBoard(26), std::invalid_argument);
    EXPECT_EQ(GoBoard(25).totalPoints(), 625);
}

// On a board of size 3, (1, 2) has index 2 * 3 + 1 = 7. The list taken before the move must not
// see the new stone.
TEST(GoBoardTest, CellsAreASnapshot) {
    GoBoard board(3);
    const auto before = board.cells();
    board.setAt(1, 2, StoneColor::white);
    EXPECT_EQ(before[board.indexOf(1, 2)], StoneColor::empty);
    EXPECT_EQ(board.cells()[7], StoneColor::white);
    EXPECT_EQ(board.atIndex(7), StoneColor::white);
}

TEST(GoBoardTest, CopyIsIndependent) {
    GoBoard board(5);
    GoBoard copy = board.copy();
    copy.setAt(0, 0, StoneColor::black);
    EXPECT_EQ(board.at(0, 0), StoneColor::empty);
    EXPECT_NE(board, copy);
}

TEST(GoBoardTest, ToStringWritesOneLinePerRow) {
    EXPECT_EQ(GoBoard(2).toString(), "..\n..\n");
    GoBoard board(3);
    board.setAt(0, 0, StoneColor::black);
    board.setAt(2, 1, StoneColor::white);
    EXPECT_EQ(board.toString(), "B..\n..W\n...\n");
}

// Stones and liberties are board indices, and their order has to match as well.
struct GroupCase {
    const char* name;
    std::vector<std::string> diagram;
    Point at;
    std::vector<int> stones;     // in search order
    std::vector<int> liberties;  // in the order found
};

class GroupAtTest : public ::testing::TestWithParam<GroupCase> {};

TEST_P(GroupAtTest, FindsStonesAndLibertiesInSearchOrder) {
    const GroupCase& c = GetParam();
    const GroupInfo group = boardFromDiagram(c.diagram).groupAt(c.at.x, c.at.y);
    EXPECT_EQ(group.stones.toVector(), c.stones);
    EXPECT_EQ(group.liberties.toVector(), c.liberties);
    EXPECT_EQ(group.libertyCount(), static_cast<int>(c.liberties.size()));
}

// The lone centre stone at 4 shows the neighbour order: liberties 3, 5, 1, 7. In
// SharedLibertyCountsOnce, stone 3 finds 4 and 6, then stone 1 meets 4 again and adds only 2. An
// empty starting point yields an empty group. The lambda turns each name into part of the test
// name, so names must be unique and contain only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Positions, GroupAtTest,
    ::testing::Values(
        GroupCase{"EmptyPoint", {"...", "...", "..."}, {1, 1}, {}, {}},
        GroupCase{"LoneCentreStone", {"...", ".B.", "..."}, {1, 1}, {4}, {3, 5, 1, 7}},
        // Start (0,0): pushes (1,0) then (0,1); (0,1) is popped first.
        GroupCase{"SharedLibertyCountsOnce", {"BB.", "B..", "..."}, {0, 0}, {0, 3, 1}, {4, 6, 2}},
        GroupCase{"EnemyStonesAreNotLiberties", {"BW.", "W..", "..."}, {0, 0}, {0}, {}},
        GroupCase{"WhiteGroupAlongEdge", {"WWW", "BBB", "..."}, {2, 0}, {2, 1, 0}, {}}),
    [](const auto& info) { return info.param.name; });

// This is the largest group the size limit permits: all 625 points are stones and none is a
// liberty.
TEST(GoBoardTest, GroupCoveringTheWholeBoardNeedsNoRecursion) {
    GoBoard board(25);
    for (int i = 0; i < board.totalPoints(); ++i) board.setAtIndex(i, StoneColor::black);
    const GroupInfo group = board.groupAt(12, 12);
    EXPECT_EQ(group.stones.size(), 625);
    EXPECT_EQ(group.libertyCount(), 0);
}

// Lines count from 0 and lie symmetrically: on 19 the outer ones are 3 and 18 - 3 = 15, with 9 in
// the middle. A size without an entry gives an empty list.
TEST(BoardConstantsTest, StarPointLines) {
    EXPECT_EQ(hoshiPointsForSize(9), (std::vector<int>{2, 4, 6}));
    EXPECT_EQ(hoshiPointsForSize(13), (std::vector<int>{3, 6, 9}));
    EXPECT_EQ(hoshiPointsForSize(19), (std::vector<int>{3, 9, 15}));
    EXPECT_TRUE(hoshiPointsForSize(15).empty());
}

struct HandicapCase {
    int size;
    int count;
    std::vector<Point> points;
};

class HandicapTest : public ::testing::TestWithParam<HandicapCase> {};

TEST_P(HandicapTest, PointsInPlacementOrder) {
    const HandicapCase& c = GetParam();
    EXPECT_EQ(standardHandicapPoints(c.size, c.count), c.points) << c.size << "/" << c.count;
}

// The order for four stones differs from that for two or three, which start at (15, 3), so a
// smaller count is not simply the beginning of a larger one.
const std::vector<Point> k19Four{{3, 3}, {15, 3}, {3, 15}, {15, 15}};
// The base is taken by value, so the shared k19Four stays unchanged.
std::vector<Point> plus(std::vector<Point> base, std::initializer_list<Point> more) {
    base.insert(base.end(), more);
    return base;
}

// Counts below 2 give no points, and 12 gives the same nine as 9. The centre comes last and only
// for 5, 7 and 9, so eight stones are not seven plus one. Size 15 has no points at any count tried
// here.
INSTANTIATE_TEST_SUITE_P(
    Table, HandicapTest,
    ::testing::Values(HandicapCase{19, 0, {}}, HandicapCase{19, -3, {}}, HandicapCase{19, 1, {}},
                      HandicapCase{19, 2, {{15, 3}, {3, 15}}},
                      HandicapCase{19, 3, {{15, 3}, {3, 15}, {3, 3}}},
                      HandicapCase{19, 4, k19Four}, HandicapCase{19, 5, plus(k19Four, {{9, 9}})},
                      HandicapCase{19, 6, plus(k19Four, {{3, 9}, {15, 9}})},
                      HandicapCase{19, 7, plus(k19Four, {{3, 9}, {15, 9}, {9, 9}})},
                      HandicapCase{19, 8, plus(k19Four, {{3, 9}, {15, 9}, {9, 3}, {9, 15}})},
                      HandicapCase{19, 9, plus(k19Four, {{3, 9}, {15, 9}, {9, 3}, {9, 15}, {9, 9}})},
                      HandicapCase{19, 12, plus(k19Four, {{3, 9}, {15, 9}, {9, 3}, {9, 15}, {9, 9}})},
                      HandicapCase{15, 4, {}},
                      HandicapCase{9, 5, {{2, 2}, {6, 2}, {2, 6}, {6, 6}, {4, 4}}},
                      HandicapCase{13, 2, {{9, 3}, {3, 9}}}));

}  // namespace
}  // namespace kestrin
