// The search board must follow the rules engine move for move: seeded random games on
// several sizes compare legality of every point, captures, the ko point, chains and
// liberties after each move, and the board's own bookkeeping.

#include "engine/board.h"

#include <gtest/gtest.h>

#include <random>

#include "core/go_rules.h"

namespace kestrin::engine {
namespace {

// Compares every point of the two boards with `toMove` next to play and `ko` as the point barred
// to that player. A failed ASSERT only leaves this function, so callers wrap it in
// ASSERT_NO_FATAL_FAILURE to stop the game as well.
void expectSameAsRules(const Board& board, const GoBoard& reference, std::optional<int> ko,
                       StoneColor toMove) {
    ASSERT_TRUE(board.checkConsistency());
    const int n = reference.size();
    for (int i = 0; i < reference.totalPoints(); ++i) {
        // Reference points are numbered row by row: on a 9×9 board, 20 is x = 2, y = 2. The search
        // board has its own vertex numbers, hence the conversions.
        const int x = i % n, y = i / n;
        const Vertex v = board.vertex(x, y);
        SCOPED_TRACE(::testing::Message() << "point " << x << "," << y);
        ASSERT_EQ(board.at(v), toCell(reference.at(x, y)));
        if (reference.at(x, y) != StoneColor::empty) {
            const GroupInfo group = reference.groupAt(x, y);
            ASSERT_EQ(board.chainSize(v), group.stones.size());
            // 1000 is above the 169 points of the largest board played here, so no liberty count
            // can reach it.
            ASSERT_EQ(board.liberties(v, 1000), group.libertyCount());
            ASSERT_EQ(board.inAtari(v), group.libertyCount() == 1);
            if (group.libertyCount() == 1) {
                ASSERT_EQ(board.pointIndex(board.atariLiberty(v)), group.liberties[0]);
            }
            continue;
        }
        ASSERT_EQ(board.isLegal(v, toCell(toMove)), GoRules::isLegalMove(reference, x, y, toMove, ko));
        for (StoneColor color : {StoneColor::black, StoneColor::white}) {
            // No ko point is passed and both colours are tried, so the liberty count is also
            // compared for moves that the side to play could not make now.
            if (!GoRules::isLegalMove(reference, x, y, color)) continue;
            const MoveResult after = GoRules::applyMove(reference, x, y, color);
            const int expected = after.board.groupAt(x, y).libertyCount();
            ASSERT_EQ(board.libertiesAfter(v, toCell(color), 1000), expected);
        }
    }
}

class BoardAgainstRules : public ::testing::TestWithParam<int> {};

TEST_P(BoardAgainstRules, RandomGamesMatchMoveForMove) {
    const int size = GetParam();
    // One generator runs through all four games, so they differ from each other yet repeat on
    // every run.
    std::mt19937_64 random(1234 + size);
    for (int game = 0; game < 4; ++game) {
        GoBoard reference(size);
        Board board(size);
        StoneColor side = StoneColor::black;
        std::optional<int> ko;
        // Two passes do not end the loop: play goes on through captures and refilled areas, for
        // 507 moves on 13×13.
        for (int move = 0; move < 3 * size * size; ++move) {
            const std::vector<Point> legal = GoRules::legalMoves(reference, side, ko);
            // The empty check comes first and keeps the modulo below from dividing by zero;
            // otherwise about one turn in forty is a pass.
            if (legal.empty() || random() % 40 == 0) {
                board.play(kPass, toCell(side));
                ko.reset();
            } else {
                const Point p = legal[random() % legal.size()];
                const MoveResult result = GoRules::applyMove(reference, p.x, p.y, side, ko);
                ASSERT_EQ(board.play(board.vertex(p.x, p.y), toCell(side)), result.captureCount);
                reference = result.board;
                // Replaced only after applyMove has used the old ko, which barred a point for this
                // move alone.
                ko = result.koPoint;
            }
            // The turn changes before the comparison, because the new ko point and the legality
            // checks concern the opponent.
            side = opponentOf(side);
            ASSERT_EQ(board.toMove(), toCell(side));
            // The rules engine reports no ko as an empty optional, the search board as kPass.
            ASSERT_EQ(board.koPoint(), ko ? board.fromPointIndex(*ko) : kPass);
            ASSERT_NO_FATAL_FAILURE(expectSameAsRules(board, reference, ko, side));
            // Moves 0, 17, 34 and so on; the 12 moves of a 2×2 game reach this only once.
            if (move % 17 == 0) {
                // A board rebuilt from the position answers the same as the one played into it.
                const Board rebuilt = Board::fromGoBoard(reference, side, ko);
                ASSERT_TRUE(rebuilt.samePosition(board));
                ASSERT_NO_FATAL_FAILURE(expectSameAsRules(rebuilt, reference, ko, side));
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, BoardAgainstRules, ::testing::Values(2, 3, 5, 7, 9, 13));

TEST(Board, RefusesSizesOutsideTheBoardRange) {
    EXPECT_THROW(Board(0), std::invalid_argument);
    EXPECT_THROW(Board(kMaxBoardSize + 1), std::invalid_argument);
    EXPECT_EQ(Board(kMaxBoardSize).emptyCount(), kMaxBoardPoints);
}

}  // namespace
}  // namespace kestrin::engine
