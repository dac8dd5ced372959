// The playout board must answer exactly as the rules engine and the plainly written
// heuristic do. Random games on several sizes compare every query on every point.

#include "ai/fast_board.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ai/heuristic_ai.h"
#include "core/go_rules.h"
#include "core/scoring.h"

namespace kestrin {
namespace {

// Plays `moves` random legal moves (passing when none is drawn), leaving many captures and
// ko fights on small boards. Returns the position, the side to move and the ko point.
struct RandomPosition {
    GoBoard board;
    StoneColor toMove;
    std::optional<int> koPoint;
};

// A turn without a legal move counts towards `moves` as a pass, so the side to move depends only
// on whether `moves` is even or odd.
RandomPosition randomPosition(int size, int moves, AiRandom& random) {
    GoBoard board(size);
    StoneColor side = StoneColor::black;
    std::optional<int> ko;
    for (int i = 0; i < moves; ++i) {
        const std::vector<Point> legal = GoRules::legalMoves(board, side, ko);
        if (legal.empty()) {
            // A ko bars only the immediate recapture, so a pass lifts it.
            ko.reset();
        } else {
            const Point p = legal[random() % legal.size()];
            MoveResult result = GoRules::applyMove(board, p.x, p.y, side, ko);
            board = result.board;
            ko = result.koPoint;
        }
        side = opponentOf(side);
    }
    return {board, side, ko};
}

// Every answer on `fast` equals the rules engine's and the plain heuristic's on `board`.
void expectSameAnswers(const FastBoard& fast, const GoBoard& board, std::optional<int> koPoint) {
    // A failed ASSERT leaves only this function, not the test that called it. The callers
    // therefore have to look at HasFatalFailure() afterwards.
    ASSERT_EQ(fast.toGoBoard(), board);
    const int size = board.size();
    for (int index = 0; index < board.totalPoints(); ++index) {
        const int x = index % size, y = index / size;
        SCOPED_TRACE(::testing::Message() << "point " << index);
        if (board.atIndex(index) != StoneColor::empty) {
            const GroupInfo group = board.groupAt(x, y);
            ASSERT_EQ(fast.chainSize(index), group.stones.size());
            // The cap of 1000 is above the 625 points of the largest board tested, so this
            // compares the full liberty count.
            ASSERT_EQ(fast.libertiesUpTo(index, 1000), group.libertyCount());
            // The cached count stops at kLibertyCacheLimit, so the exact count is cut to the same
            // limit before comparing.
            ASSERT_EQ(fast.cachedLiberties(index),
                      std::min(group.libertyCount(), FastBoard::kLibertyCacheLimit));
            // The queries below are about placing a stone and are compared on empty points only.
            continue;
        }
        // Both colours are asked whichever side is to move, with the same ko point for each.
        for (StoneColor color : {StoneColor::black, StoneColor::white}) {
            ASSERT_EQ(fast.isLegal(index, color, koPoint),
                      GoRules::isLegalMove(board, x, y, color, koPoint));
            // Bit for bit: the playouts compare these sums.
            ASSERT_EQ(fast.quickHeuristic(index, color),
                      HeuristicAi::_quickHeuristic(board, x, y, color));
            ASSERT_EQ(fast.mergedLibertiesUpTo(index, color, 3),
                      std::min(HeuristicAi::_mergedLibertyCount(board, x, y, color), 3));
            ASSERT_EQ(fast.isLikelyOwnEye(index, color),
                      HeuristicAi::_isLikelyOwnEye(board, x, y, color));
        }
    }
}

TEST(FastBoard, EveryQueryMatchesTheRulesEngineOnRandomGames) {
    AiRandom random(20260415);
    for (int size : {1, 2, 3, 5, 9, 13, 19, 25}) {
        for (int game = 0; game < 12; ++game) {
            SCOPED_TRACE(::testing::Message() << "size " << size << " game " << game);
            // The length runs from 0 to 2 · size², for example 0 to 18 on a board of size 3, so
            // empty boards and long fights both occur.
            const int length = static_cast<int>(random() % (size * size * 2 + 1));
            const RandomPosition position = randomPosition(size, length, random);
            expectSameAnswers(FastBoard(position.board), position.board, position.koPoint);
            if (HasFatalFailure()) return;
        }
    }
}

// Played move by move, the board keeps its chains and remembered liberty counts exact.
TEST(FastBoard, PlayingMatchesApplyMoveAndKeepsEveryAnswerExact) {
    AiRandom random(77);
    for (int size : {2, 4, 7, 9, 13}) {
        for (int game = 0; game < 4; ++game) {
            SCOPED_TRACE(::testing::Message() << "size " << size << " game " << game);
            GoBoard board(size);
            FastBoard fast(board);
            StoneColor side = StoneColor::black;
            std::optional<int> ko;
            for (int turn = 0; turn < size * size * 2; ++turn) {
                const std::vector<Point> legal = GoRules::legalMoves(board, side, ko);
                if (legal.empty()) {
                    // Nothing is played on `fast` for a pass. The ko point is handed to isLegal as
                    // an argument, so clearing it here is enough.
                    ko.reset();
                    side = opponentOf(side);
                    continue;
                }
                const Point p = legal[random() % legal.size()];
                const MoveResult expected = GoRules::applyMove(board, p.x, p.y, side, ko);
                std::vector<int> captured;
                const std::optional<int> fastKo = fast.play(
                    board.indexOf(p.x, p.y), side, [&](int stone) { captured.push_back(stone); });
                // Comparing vectors also fixes the order of the captured stones. The playout needs
                // that order, because captured points go back on the list of empty points and
                // their places there affect later shuffles.
                ASSERT_EQ(captured, expected.captured.toVector());
                ASSERT_EQ(fastKo, expected.koPoint);
                board = expected.board;
                ko = expected.koPoint;
                side = opponentOf(side);
                // Checked after every move, so a chain or liberty count that goes wrong is
                // reported at the move that broke it and not many turns later.
                expectSameAnswers(fast, board, ko);
                if (HasFatalFailure()) return;
            }
        }
    }
}

// The playout exactly as the rules describe it, on the rules engine's own types.
double referencePlayout(const GoBoard& start, StoneColor toMove, int limit, double komi,
                        AiRandom& random) {
    GoBoard board = start.copy();
    std::vector<int> empties;
    for (int i = 0; i < board.totalPoints(); ++i) {
        if (board.atIndex(i) == StoneColor::empty) empties.push_back(i);
    }
    // The playout starts without a ko point even when the random position has one, since neither
    // playout takes it as an argument.
    std::optional<int> ko;
    StoneColor side = toMove;
    int turns = 0, passes = 0;
    while (turns < limit && passes < 2) {
        // The list is shuffled in place on each turn and keeps its order for the next one. Its
        // order before the shuffle is thus part of the result, and both playouts must maintain it
        // alike.
        shuffleUniform(empties.data(), static_cast<int>(empties.size()), random);
        std::optional<int> chosen;
        double bestScore = 0;
        // The best of the first 16 legal points that are not the side's own eyes, else the
        // first such point further down.
        for (int i = 0; i < static_cast<int>(empties.size()) && (i < 16 || !chosen); ++i) {
            const int x = empties[i] % board.size(), y = empties[i] / board.size();
            // These checks come before the score because a skipped point must not spend a
            // uniformUnit draw. One extra draw would shift all later random numbers.
            if (!GoRules::isLegalMove(board, x, y, side, ko) ||
                HeuristicAi::_isLikelyOwnEye(board, x, y, side)) {
                continue;
            }
            const double score =
                HeuristicAi::_quickHeuristic(board, x, y, side) + 0.3 * uniformUnit(random);
            // The strict comparison keeps the earlier point on a tie.
            if (!chosen || score > bestScore) {
                chosen = empties[i];
                bestScore = score;
            }
        }
        // The side passes when all its empty points are illegal or its own eyes. Two passes in a
        // row end the playout, and any stone played sets the count back to 0.
        if (!chosen) {
            side = opponentOf(side);
            ++passes;
            ko.reset();
        } else {
            const MoveResult result = GoRules::applyMove(board, *chosen % board.size(),
                                                         *chosen / board.size(), side, ko);
            board = result.board;
            ko = result.koPoint;
            side = opponentOf(side);
            // erase keeps the remaining points in order. Filling the gap with the last point would
            // be faster but would change what the next shuffle yields.
            empties.erase(std::find(empties.begin(), empties.end(), *chosen));
            for (int stone : result.captured) empties.push_back(stone);
            passes = 0;
        }
        // Passes count as turns too, so `limit` bounds the length of the playout in every case.
        ++turns;
    }
    return AreaScoring::score(board, komi).scoreDiff;
}

TEST(FastBoard, PlayoutsEqualTheReferencePlayoutDrawForDraw) {
    AiRandom positions(5);
    for (int size : {3, 5, 9, 13, 19}) {
        for (int level : {1, 4, 9}) {
            for (int game = 0; game < 6; ++game) {
                const int length = static_cast<int>(positions() % (size * size));
                const RandomPosition position = randomPosition(size, length, positions);
                const std::uint64_t seed = positions();
                // Both generators start from the same seed. referencePlayout takes no level, so
                // the level may influence the result only through the turn limit.
                HeuristicAi ai(level, seed);
                AiRandom reference(seed);
                const int limit = ai._playoutTurnLimit(size);
                const double fast =
                    ai._randomPlayout(position.board, position.toMove, limit, 6.5);
                const double expected =
                    referencePlayout(position.board, position.toMove, limit, 6.5, reference);
                // The scores are compared exactly, with no tolerance, since both sides should
                // reach the same final position.
                ASSERT_EQ(fast, expected) << "size " << size << " level " << level;
                // Both consumed the same draws.
                EXPECT_EQ(ai._randomPlayout(position.board, position.toMove, limit, 6.5),
                          referencePlayout(position.board, position.toMove, limit, 6.5,
                                           reference));
            }
        }
    }
}

}  // namespace
}  // namespace kestrin
