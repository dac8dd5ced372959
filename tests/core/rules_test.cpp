/*
 * Checks GoRules from three sides: tables of accepted placements, tables of refusals with their
 * messages, and random play that compares two ways of deciding legality. applyMove returns a new
 * position and throws on an illegal move, while isLegalMove only answers yes or no; both must
 * agree. The rules keep no ko state themselves: the caller passes the koPoint of the previous
 * result into the next call. Boards are drawn as text rows, and captured stones and ko points are
 * indices, y * size + x.
 */
#include <gtest/gtest.h>

#include <random>

#include "core/errors.h"
#include "core/go_rules.h"
#include "support/board_diagram.h"

namespace kestrin {
namespace {

using testing::boardFromDiagram;
using testing::diagramOf;

constexpr auto B = StoneColor::black;
constexpr auto W = StoneColor::white;

// captured lists indices in the order of removal. An empty koPoint means that the move must not
// create a ko.
struct PlacementCase {
    const char* name;
    std::vector<std::string> before;
    Point move;
    StoneColor color;
    std::vector<std::string> after;
    std::vector<int> captured;
    std::optional<int> koPoint;
};

class PlacementTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PlacementTest, PlacesCapturesAndSetsKo) {
    const PlacementCase& c = GetParam();
    const GoBoard board = boardFromDiagram(c.before);
    const MoveResult result = GoRules::applyMove(board, c.move.x, c.move.y, c.color);
    EXPECT_EQ(diagramOf(result.board), c.after);
    EXPECT_EQ(result.captured.toVector(), c.captured);
    EXPECT_EQ(result.captureCount, static_cast<int>(c.captured.size()));
    EXPECT_EQ(result.koPoint, c.koPoint);
    EXPECT_EQ(board, boardFromDiagram(c.before)) << "the input board must not change";
}

// In KoCapture the new stone stands alone, takes exactly one stone, and has the emptied point 1 *
// 5 + 1 = 6 as its only liberty. The two cases after it each change one condition: two stones
// taken (6 and 8), or a new stone that joins the group below it. Neither sets a ko point.
INSTANTIATE_TEST_SUITE_P(
    Positions, PlacementTest,
    ::testing::Values(
        PlacementCase{"PlainStone", {"...", "...", "..."}, {1, 1}, B, {"...", ".B.", "..."}, {}, {}},
        // Black has no liberty before the capture and still captures the two white stones.
        PlacementCase{"CaptureIntoNoLiberty",
                      {".WB..", "WB...", "B....", ".....", "....."}, {0, 0}, B,
                      {"B.B..", ".B...", "B....", ".....", "....."}, {1, 5}, {}},
        PlacementCase{"CaptureOfTwoStones",
                      {".WWB.", "BBB..", ".....", ".....", "....."}, {0, 0}, B,
                      {"B..B.", "BBB..", ".....", ".....", "....."}, {1, 2}, {}},
        PlacementCase{"KoCapture",
                      {".BW..", "BW.W.", ".BW..", ".....", "....."}, {2, 1}, B,
                      {".BW..", "B.BW.", ".BW..", ".....", "....."}, {6}, 6},
        PlacementCase{"TwoSingleStonesAtOnceAreNotKo",
                      {".B.B.", "BW.WB", ".B.B.", ".....", "....."}, {2, 1}, B,
                      {".B.B.", "B.B.B", ".B.B.", ".....", "....."}, {6, 8}, {}},
        PlacementCase{"CapturingStoneJoiningAGroupIsNotKo",
                      {".BW..", "BW.W.", ".BB..", ".....", "....."}, {2, 1}, B,
                      {".BW..", "B.BW.", ".BB..", ".....", "....."}, {6}, {}}),
    [](const auto& info) { return info.param.name; });

struct RefusalCase {
    const char* name;
    std::vector<std::string> diagram;
    Point move;
    StoneColor color;
    std::optional<int> koPoint;
    std::string message;
};

class RefusalTest : public ::testing::TestWithParam<RefusalCase> {};

// The exception keeps the bare reason in message(), and what() puts a common prefix before it.
// isLegalMove must refuse the same move, and the board must stay as it was.
TEST_P(RefusalTest, RefusesWithTheFirstFailingCheck) {
    const RefusalCase& c = GetParam();
    const GoBoard board = boardFromDiagram(c.diagram);
    try {
        GoRules::applyMove(board, c.move.x, c.move.y, c.color, c.koPoint);
        FAIL() << "move was accepted";
    } catch (const IllegalMoveException& e) {
        EXPECT_EQ(e.message(), c.message);
        EXPECT_EQ(std::string(e.what()), "Geçersiz hamle: " + c.message);
    }
    EXPECT_FALSE(GoRules::isLegalMove(board, c.move.x, c.move.y, c.color, c.koPoint));
    EXPECT_EQ(board, boardFromDiagram(c.diagram));
}

const std::string kSuicide = "İntihar hamlesi: bu hamle kendi grubunu nefessiz bırakıyor";

// The checks run in a fixed order: off the board, occupied, ko, suicide. OffBoardBeforeKo shows
// why the coordinates come first: on size 3, (3, 0) would compute to index 3, the same as the ko
// point at (0, 1). In GroupSuicide the new stone connects three white stones, yet the joined group
// still has no liberty.
INSTANTIATE_TEST_SUITE_P(
    Messages, RefusalTest,
    ::testing::Values(
        RefusalCase{"OffBoardLeft", {"...", "...", "..."}, {-1, 0}, B, {}, "Tahta dışı nokta"},
        RefusalCase{"OffBoardBelow", {"...", "...", "..."}, {0, 3}, B, {}, "Tahta dışı nokta"},
        RefusalCase{"OffBoardBeforeKo", {"...", "...", "..."}, {3, 0}, B, 3, "Tahta dışı nokta"},
        RefusalCase{"Occupied", {"B..", "...", "..."}, {0, 0}, W, {}, "Nokta dolu"},
        RefusalCase{"OccupiedBeforeKo", {"B..", "...", "..."}, {0, 0}, W, 0, "Nokta dolu"},
        RefusalCase{"Ko", {"...", "...", "..."}, {1, 1}, B, 4,
                    "Ko kuralı: bu noktaya hemen geri oynanamaz"},
        RefusalCase{"SingleStoneSuicide", {".B.", "B..", "..."}, {0, 0}, W, {}, kSuicide},
        RefusalCase{"GroupSuicide", {"W.WB", "WBBB", "BB..", "...."}, {1, 0}, W, {}, kSuicide},
        RefusalCase{"FillingOwnLastLiberty", {".BW.", "BBW.", "WW..", "...."}, {0, 0}, B, {}, kSuicide}),
    [](const auto& info) { return info.param.name; });

TEST(GoRulesTest, KoBarsOnlyTheNextMoveOntoThePoint) {
    const GoBoard board = boardFromDiagram({".BW..", "BW.W.", ".BW..", ".....", "....."});
    const MoveResult take = GoRules::applyMove(board, 2, 1, B);
    ASSERT_EQ(take.koPoint, 6);
    EXPECT_FALSE(GoRules::isLegalMove(take.board, 1, 1, W, take.koPoint));
    // Without the ko point (after any other move or a pass) the recapture is legal.
    EXPECT_TRUE(GoRules::isLegalMove(take.board, 1, 1, W));
    // White's recapture takes the stone at (2, 1) and creates a ko the other way round, now at
    // index 1 * 5 + 2 = 7.
    const MoveResult retake = GoRules::applyMove(take.board, 1, 1, W);
    EXPECT_EQ(retake.koPoint, board.indexOf(2, 1));
}

TEST(GoRulesTest, LegalMovesOfAnEmptyBoardInRowMajorOrder) {
    const auto moves = GoRules::legalMoves(GoBoard(9), B);
    ASSERT_EQ(moves.size(), 81u);
    EXPECT_EQ(moves[0], (Point{0, 0}));
    EXPECT_EQ(moves[1], (Point{1, 0}));
    EXPECT_EQ(moves.back(), (Point{8, 8}));
}

// Of the nine points two are occupied, (0, 0) is suicide for White, and the ko at index 8 bars (2,
// 2). The other five remain, in row order.
TEST(GoRulesTest, LegalMovesLeaveOutOccupiedKoAndSuicidePoints) {
    const GoBoard board = boardFromDiagram({".B.", "B..", "..."});
    EXPECT_EQ(GoRules::legalMoves(board, W, 8),
              (std::vector<Point>{{2, 0}, {1, 1}, {2, 1}, {0, 2}, {1, 2}}));
}

// isLegalMove decides without building the position; it must agree with the full placement
// on every point of many random positions.
TEST(GoRulesTest, IsLegalMoveAgreesWithApplyMoveOnRandomPositions) {
    // The seed is fixed and the standard defines the output of mt19937, so a failure comes back in
    // the same game. Taking the remainder further down avoids the library's distributions, whose
    // results may differ between implementations.
    std::mt19937 random(20261215);
    for (int game = 0; game < 40; ++game) {
        const int size = game % 2 ? 9 : 5;
        GoBoard board(size);
        std::optional<int> ko;
        StoneColor toMove = B;
        // The limit is 50 turns on size 5 and 162 on size 9. It is needed because captures keep
        // freeing points, so a game without passes might not end by itself.
        for (int turn = 0; turn < size * size * 2; ++turn) {
            for (int i = 0; i < board.totalPoints(); ++i) {
                const int x = i % size, y = i / size;
                bool applies = true;
                try {
                    GoRules::applyMove(board, x, y, toMove, ko);
                } catch (const IllegalMoveException&) {
                    applies = false;
                }
                // The assertion is fatal and stops at the first disagreement, printing the board
                // and the point.
                ASSERT_EQ(GoRules::isLegalMove(board, x, y, toMove, ko), applies)
                    << board.toString() << "at " << x << "," << y;
            }
            const auto legal = GoRules::legalMoves(board, toMove, ko);
            // Without a legal move the player would have to pass, which this loop does not model,
            // so the game stops here.
            if (legal.empty()) break;
            const Point p = legal[random() % legal.size()];
            const MoveResult result = GoRules::applyMove(board, p.x, p.y, toMove, ko);
            board = result.board;
            // Every move replaces the ko point, with an empty value if it made no ko, so a ban
            // lasts for one turn.
            ko = result.koPoint;
            toMove = opponentOf(toMove);
        }
    }
}

}  // namespace
}  // namespace kestrin
