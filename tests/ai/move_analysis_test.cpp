/*
 * Checks the review of a finished or running game, in which each move gets the computer's
 * preferred move, the points lost against it and the score after it. GameAnalyzer spreads the work
 * over several threads but reports progress in order on the caller's thread, and its result
 * depends only on the game and the seed. A stop request throws the whole review away. The
 * positions it judges come from replaying the game up to a move, which replayTo does and which is
 * tested on its own at the end.
 */
#include "ai/analysis/move_analysis.h"

#include <gtest/gtest.h>

#include <stop_token>
#include <thread>

#include "core/scoring.h"
#include "game_diagram.h"

namespace kestrin {
namespace {

using testing::gameFromDiagram;

constexpr StoneColor kBlack = StoneColor::black;
constexpr StoneColor kWhite = StoneColor::white;

TEST(MoveEvaluation, IsAMistakeFromThreeToUnderEightPoints) {
    // Both limits are pinned down: a loss of 3.0 is already a mistake, while 8.0 is no longer in
    // this class.
    const std::pair<double, bool> cases[] = {{0.0, false}, {2.99, false}, {3.0, true},
                                             {7.99, true}, {8.0, false},  {20.0, false}};
    for (auto [loss, mistake] : cases) {
        MoveEvaluation evaluation;
        evaluation.loss = loss;
        EXPECT_EQ(evaluation.isMistake(), mistake) << "loss " << loss;
    }
}

// A short 9×9 game with two handicap stones and a pass in the middle.
GoGame sampleGame() {
    GoGame game(9, 6.5, {{2, 2}, {6, 6}});
    // The handicap stones give White the first turn, so the even moves are Black's, including the
    // pass at move 4. Ten moves leave room to stop a review in the middle.
    const std::vector<std::optional<Point>> moves = {
        Point{6, 2}, Point{2, 6}, Point{5, 2}, std::nullopt, Point{4, 4}, Point{7, 2},
        Point{3, 6}, Point{6, 3}, Point{2, 5}, Point{6, 1},
    };
    for (const auto& move : moves) {
        if (move) {
            game.playMove(move->x, move->y);
        } else {
            game.pass();
        }
    }
    return game;
}

TEST(GameAnalyzer, EvaluatesEveryMoveInOrderReportingProgressOnTheCallingThread) {
    const GoGame game = sampleGame();
    const GameAnalyzer analyzer(4, 17);
    std::vector<std::pair<int, int>> progress;
    const std::thread::id caller = std::this_thread::get_id();
    // The callback runs on the calling thread, so it may fill the vector without a lock.
    const std::vector<MoveEvaluation> result = analyzer.analyze(game, [&](int done, int total) {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        progress.push_back({done, total});
    });

    const int total = static_cast<int>(game.moves().size());
    ASSERT_EQ(static_cast<int>(result.size()), total);
    ASSERT_EQ(static_cast<int>(progress.size()), total);
    for (int i = 0; i < total; ++i) {
        const MoveRecord& record = game.moves()[i];
        const MoveEvaluation& e = result[i];
        SCOPED_TRACE(::testing::Message() << "move " << i + 1);
        // Progress counts finished moves upwards without gaps, even if a later move is done first
        // on another thread.
        EXPECT_EQ(progress[i], std::make_pair(i + 1, total));
        EXPECT_EQ(e.moveNumber, i + 1);
        EXPECT_EQ(e.color, record.color);
        EXPECT_EQ(e.isPass, record.isPass());
        EXPECT_GE(e.loss, 0.0);
        // The score is the plain area count of the board after the move, with the game's komi of
        // 6.5, and not an estimate from the search.
        EXPECT_DOUBLE_EQ(e.scoreAfter, AreaScoring::score(record.boardAfter, 6.5).scoreDiff);
        if (record.isPass()) {
            EXPECT_FALSE(e.move.has_value());
            EXPECT_FALSE(e.bestMove.has_value());
            // A pass is not compared with anything, so its loss is exactly zero and not merely
            // small.
            EXPECT_EQ(e.loss, 0.0);
        } else {
            EXPECT_EQ(e.move, (Point{*record.x, *record.y}));
            ASSERT_TRUE(e.bestMove.has_value());  // open board: the computer never passes
            // The suggestion belongs to the position before the move. Move i + 1 was played after
            // i moves, so that is how far the game is replayed; on the final board the point may
            // be taken.
            EXPECT_TRUE(GameAnalyzer::replayTo(game, i).canPlay(e.bestMove->x, e.bestMove->y));
        }
    }
    EXPECT_EQ(result.front().color, kWhite);  // handicap: white moves first

    // The same seed gives the same review, however the work was spread over the cores.
    const std::vector<MoveEvaluation> again = analyzer.analyze(game, nullptr);
    for (int i = 0; i < total; ++i) {
        EXPECT_EQ(again[i].bestMove, result[i].bestMove);
        // The losses are compared exactly: even the last bit must not depend on how the threads
        // were scheduled.
        EXPECT_EQ(again[i].loss, result[i].loss);
    }
}

TEST(GameAnalyzer, AStopEndsTheReviewWithNothingAndNoFurtherProgress) {
    const GoGame game = sampleGame();
    // Both stops come before the tenth and last move, once right at the start and once with part
    // of the work done.
    for (const int stopAfter : {1, 4}) {
        std::stop_source stop;
        int calls = 0;
        const std::vector<MoveEvaluation> result = GameAnalyzer(4, 3).analyze(
            game,
            [&](int done, int) {
                ++calls;
                // The request is made from inside the callback, so the call that asks for the stop
                // must be the last one. Results finished by then on other threads are neither
                // reported nor returned.
                if (done == stopAfter) stop.request_stop();
            },
            stop.get_token());
        EXPECT_TRUE(result.empty()) << "stopped after " << stopAfter;
        EXPECT_EQ(calls, stopAfter);
    }

    // A token that is stopped beforehand must be noticed before the first move is reported.
    std::stop_source before;
    before.request_stop();
    int calls = 0;
    EXPECT_TRUE(GameAnalyzer(4, 3).analyze(game, [&](int, int) { ++calls; }, before.get_token()).empty());
    EXPECT_EQ(calls, 0);
}

TEST(GameAnalyzer, AGameWithoutMovesGivesNothingAndNoCallback) {
    int calls = 0;
    EXPECT_TRUE(GameAnalyzer().analyze(GoGame(9, 7.5), [&](int, int) { ++calls; }).empty());
    EXPECT_EQ(calls, 0);
}

TEST(GameAnalyzer, AMoveWhereTheComputerWouldPassHasNoBestMoveAndNoLoss) {
    // Under 20 % empty: filling an eye is worse than passing, so the computer's choice is a
    // pass; the eye-filling move is then measured against itself.
    GoGame game = gameFromDiagram({"XXXXX", "X.X.X", "XXXXX", "X.X.X", "XXXXX"}, kBlack);
    game.playMove(1, 1);
    const std::vector<MoveEvaluation> result = GameAnalyzer(4, 5).analyze(game, nullptr);
    const MoveEvaluation& fill = result.back();
    EXPECT_FALSE(fill.isPass);
    EXPECT_EQ(fill.move, (Point{1, 1}));
    EXPECT_FALSE(fill.bestMove.has_value());
    // With no best move to compare against, filling the eye costs nothing here, although it is a
    // poor move.
    EXPECT_EQ(fill.loss, 0.0);
    // White's setup pass before it: no legal move, nothing to evaluate.
    EXPECT_TRUE(result[result.size() - 2].isPass);
}

TEST(GameAnalyzer, ReplayToRebuildsThePositionBeforeAnyMove) {
    const GoGame game = sampleGame();
    const int total = static_cast<int>(game.moves().size());
    struct Case {
        int n;
        int expectedMoves;
    };
    // The count is clamped to the moves of the game: -3 replays none and total + 5 replays all
    // ten.
    for (const Case c : {Case{-3, 0}, Case{0, 0}, Case{4, 4}, Case{total, total},
                         Case{total + 5, total}}) {
        const GoGame replay = GameAnalyzer::replayTo(game, c.n);
        EXPECT_EQ(static_cast<int>(replay.moves().size()), c.expectedMoves) << "n " << c.n;
        EXPECT_EQ(replay.board(), game.boardAtMove(c.expectedMoves)) << "n " << c.n;
        EXPECT_EQ(replay.komi(), game.komi());
        EXPECT_EQ(replay.handicap(), game.handicap());
    }
    // Replaying no moves still sets up the handicap stones, which are not moves, and leaves White
    // to play first.
    const GoGame start = GameAnalyzer::replayTo(game, 0);
    EXPECT_EQ(start.board().at(2, 2), kBlack);
    EXPECT_EQ(start.currentPlayer(), kWhite);
    // The pass at move 4 is replayed as a pass.
    EXPECT_TRUE(GameAnalyzer::replayTo(game, 4).moves().back().isPass());
    // Two passes at the end: the replay ends the same way.
    GoGame ended = sampleGame();
    ended.pass();
    ended.pass();
    // With the two extra passes the game has twelve moves, so 100 is clamped to 12 and both passes
    // are replayed.
    EXPECT_TRUE(GameAnalyzer::replayTo(ended, 100).isOver());
}

}  // namespace
}  // namespace kestrin
