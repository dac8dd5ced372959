// The deep review of a game: a blunder costs much and the capture it missed is named, the
// end of a game is valued by the count as it stands, the final position's dead stones are
// found, and a run depends only on its seed.

#include "engine/deep_analysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/finished_games.h"

namespace kestrin::engine {
namespace {

constexpr std::string_view kColumns = "ABCDEFGHJKLMNOPQRSTUVWXYZ";

std::string labelOf(Point p, int size) {
    return std::string(1, kColumns[p.x]) + std::to_string(size - p.y);
}

std::string labelsOf(const std::vector<Point>& points, int size) {
    std::vector<std::string> labels;
    for (Point p : points) labels.push_back(labelOf(p, size));
    std::sort(labels.begin(), labels.end());
    std::string text;
    for (const std::string& l : labels) text += (text.empty() ? "" : " ") + l;
    return text;
}

// A race of one liberty each, Black to move: capturing White's three stones at B2 wins the
// whole board. Anything else lets White extend to B2 itself, out of atari and with Black's
// three stones still in atari at A2; with the komi below that loses the game.
constexpr double kCaptureKomi = 12.5;
const std::vector<std::string> kCaptureDecides = {
    "XOX..",
    "XOX..",
    "XOX..",
    ".....",
    ".....",
};

GoGame gameFrom(const std::vector<std::string>& rows, double komi, const std::vector<Point>& moves) {
    GoGame game(static_cast<int>(rows.size()), komi, testing::setupFromDiagram(rows));
    for (Point p : moves) game.playMove(p.x, p.y);
    return game;
}

DeepAnalysis analyzeOrFail(const GoGame& game, DeepAnalysisOptions options) {
    std::optional<DeepAnalysis> analysis = DeepAnalyzer(options).analyze(game, nullptr);
    EXPECT_TRUE(analysis.has_value());
    return analysis.value_or(DeepAnalysis{});
}

constexpr std::int64_t kTestPlayouts = 3000;

TEST(DeepAnalysis, ABlunderLosesTheGameAndTheMissedCaptureIsNamed) {
    const GoGame game = gameFrom(kCaptureDecides, kCaptureKomi, {{4, 4}, {1, 3}});
    const DeepAnalysis analysis = analyzeOrFail(game, {kTestPlayouts, 2, 7});
    ASSERT_EQ(analysis.moves.size(), 2u);
    const DeepMoveEvaluation& blunder = analysis.moves[0];
    EXPECT_EQ(blunder.color, StoneColor::black);
    EXPECT_EQ(blunder.bestMove, (Point{1, 3}));
    EXPECT_GT(blunder.winRateLoss, 0.6);
    EXPECT_GT(blunder.scoreLoss, 15.0);
    // White's answer was the engine's own choice: it loses nothing.
    const DeepMoveEvaluation& answer = analysis.moves[1];
    EXPECT_EQ(answer.bestMove, (Point{1, 3}));
    EXPECT_EQ(answer.winRateLoss, 0.0);
    EXPECT_EQ(answer.scoreLoss, 0.0);
    EXPECT_LT(answer.after.blackWinRate, 0.2);
    EXPECT_LT(answer.after.blackScore, 0.0);
}

TEST(DeepAnalysis, PlayingTheEnginesChoiceLosesNothing) {
    const GoGame game = gameFrom(kCaptureDecides, kCaptureKomi, {{1, 3}});
    const DeepAnalysis analysis = analyzeOrFail(game, {kTestPlayouts, 2, 7});
    ASSERT_EQ(analysis.moves.size(), 1u);
    EXPECT_EQ(analysis.moves[0].bestMove, (Point{1, 3}));
    EXPECT_EQ(analysis.moves[0].scoreLoss, 0.0);
    EXPECT_GT(analysis.start.blackWinRate, 0.8);
    EXPECT_GT(analysis.moves[0].after.blackScore, 5.0);
}

TEST(DeepAnalysis, ThePassThatLeavesDeadStonesInOwnAreaGivesTheCountAway) {
    // White passes, Black passes back with four dead white stones in its area: the count as
    // it stands (every stone alive) gives White the game by 27.5, while with the dead stones
    // captured first Black wins by 5.5.
    const GoGame game =
        testing::gameEndedByTwoPasses(testing::kWhiteStonesDeadInBlackArea.rows, 7.5, StoneColor::white);
    const DeepAnalysis analysis = analyzeOrFail(game, {kTestPlayouts, 2, 7});
    ASSERT_EQ(analysis.moves.size(), 2u);
    const DeepMoveEvaluation& whitePass = analysis.moves[0];
    const DeepMoveEvaluation& blackPass = analysis.moves[1];
    EXPECT_TRUE(blackPass.isPass);
    EXPECT_EQ(blackPass.after.blackScore, -27.5);  // the count itself, not an estimate
    EXPECT_EQ(blackPass.after.blackWinRate, 0.0);
    EXPECT_GT(blackPass.scoreLoss, 20.0);
    EXPECT_GT(blackPass.winRateLoss, 0.5);
    EXPECT_TRUE(blackPass.bestMove.has_value());  // there was a capture to make first
    EXPECT_LT(whitePass.scoreLoss, blackPass.scoreLoss / 2);

    EXPECT_EQ(labelsOf(analysis.finalOwnership.deadStones, 9), testing::kWhiteStonesDeadInBlackArea.dead);
    EXPECT_GT(analysis.finalOwnership.blackMargin, 0.0);
}

TEST(DeepAnalysis, ProgressRisesToTheLastStepAndAStopLeavesNothing) {
    const GoGame game = gameFrom(kCaptureDecides, kCaptureKomi, {{4, 4}, {1, 3}, {3, 3}});
    std::vector<int> steps;
    const auto analysis = DeepAnalyzer({500, 2, 1}).analyze(game, [&](int done, int total) {
        EXPECT_EQ(total, DeepAnalyzer::stepsFor(3));
        steps.push_back(done);
    });
    ASSERT_TRUE(analysis.has_value());
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4, 5}));

    std::stop_source stop;
    stop.request_stop();
    int calls = 0;
    EXPECT_FALSE(DeepAnalyzer({500, 2, 1}).analyze(game, [&](int, int) { ++calls; }, stop.get_token()));
    EXPECT_EQ(calls, 0);

    // A game without records: the starting position and its ownership only.
    const auto empty = DeepAnalyzer({500, 2, 1}).analyze(GoGame(9, 7.5), nullptr);
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->moves.empty());
    EXPECT_EQ(empty->finalOwnership.ownership.size(), 81u);
}

class FinalJudgement : public ::testing::TestWithParam<testing::FinishedGame> {};

TEST_P(FinalJudgement, FindsTheStonesGnuGoCallsDead) {
    const testing::FinishedGame& finished = GetParam();
    const GoGame game = testing::gameEndedByTwoPasses(finished.rows, 7.5);
    EXPECT_EQ(labelsOf(judgeFinalPosition(game).deadStones, 9), finished.dead);
}

INSTANTIATE_TEST_SUITE_P(FinishedGames, FinalJudgement,
                         ::testing::Values(testing::kWhiteStonesDeadInBlackArea,
                                           testing::kBlackStonesDeadInWhiteArea,
                                           testing::kTwoDeadChains, testing::kNothingDead),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FinalJudgementOfTheDeepAnalysis, IsTheSameAsTheGameOverJudgement) {
    const GoGame game = testing::gameEndedByTwoPasses(testing::kTwoDeadChains.rows, 7.5);
    const DeepAnalysisOptions options{2000, 2, 5};
    const OwnershipEstimate estimate = judgeFinalPosition(game, options);
    const DeepAnalysis analysis = analyzeOrFail(game, options);
    EXPECT_EQ(analysis.finalOwnership.deadStones, estimate.deadStones);
    EXPECT_EQ(analysis.finalOwnership.ownership, estimate.ownership);
}

// Everything a run produces, for comparing two runs.
std::vector<double> figuresOf(const DeepAnalysis& analysis) {
    std::vector<double> figures{analysis.start.blackWinRate, analysis.start.blackScore};
    for (const DeepMoveEvaluation& m : analysis.moves) {
        figures.insert(figures.end(), {m.winRateLoss, m.scoreLoss, m.after.blackWinRate,
                                       m.after.blackScore, m.bestMove ? m.bestMove->x + 0.0 : -1.0,
                                       m.bestMove ? m.bestMove->y + 0.0 : -1.0});
    }
    figures.insert(figures.end(), analysis.finalOwnership.ownership.begin(),
                   analysis.finalOwnership.ownership.end());
    return figures;
}

TEST(DeepAnalysis, TheSameSeedGivesTheSameReviewHoweverTheThreadsRun) {
    // A short 9×9 opening with a slack move on the edge.
    const GoGame game = gameFrom(std::vector<std::string>(9, "........."), 7.5,
                                 {{2, 2}, {6, 6}, {6, 2}, {2, 6}, {4, 4}, {0, 8}, {3, 6}});
    const std::vector<double> first = figuresOf(analyzeOrFail(game, {1500, 2, 11}));
    EXPECT_EQ(figuresOf(analyzeOrFail(game, {1500, 2, 11})), first);
    EXPECT_EQ(figuresOf(analyzeOrFail(game, {1500, 1, 11})), first);

    // Another seed draws other playouts: the figures move, but the slack move stays costly.
    const DeepAnalysis other = analyzeOrFail(game, {1500, 2, 12});
    EXPECT_NE(figuresOf(other), first);
    EXPECT_GT(other.moves[5].scoreLoss, 3.0);
}

}  // namespace
}  // namespace kestrin::engine
