#include "ai/heuristic_ai.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "ai/fast_board.h"
#include "core/go_rules.h"
#include "core/scoring.h"
#include "game_diagram.h"

namespace kestrin {
namespace {

using testing::boardFromDiagram;
using testing::gameFromDiagram;

constexpr StoneColor kBlack = StoneColor::black;
constexpr StoneColor kWhite = StoneColor::white;

TEST(QuickHeuristic, EdgeTermByDistanceFromTheEdge) {
    const std::pair<int, double> cases[] = {{0, 0.0},  {1, 0.12}, {2, 0.5},  {3, 0.5},
                                            {4, 0.46}, {9, 0.26}, {12, 0.14}, {14, 0.12},
                                            {30, 0.12}};
    for (auto [distance, expected] : cases) {
        EXPECT_NEAR(edgeTermForDistance(distance), expected, 1e-12) << "distance " << distance;
    }
}

struct HeuristicCase {
    const char* name;
    std::vector<std::string> diagram;
    Point point;
    StoneColor color;
    double expected;
};

TEST(QuickHeuristic, WeightsOfEachTerm) {
    const HeuristicCase cases[] = {
        // 1 + 4 + 1 empty neighbours: no term but the second-line edge term.
        {"open point", {".....", ".....", ".....", ".....", "....."}, {1, 1}, kBlack, 0.12},
        // Two empty neighbours on the first line: merged liberties 2.
        {"empty corner", {".....", ".....", ".....", ".....", "....."}, {0, 0}, kBlack, -0.8},
        {"captures a single stone in atari",
         {"..X..", ".XOX.", ".....", ".....", "....."}, {2, 2}, kBlack, 5.6 + 0.5},
        // Capturing leaves the new stone with one liberty: no self-atari penalty. The second
        // white stone has two liberties.
        {"capture into atari", {".OX..", "OX...", ".....", ".....", "....."}, {0, 0}, kBlack,
         5.6 + 0.6},
        // A three-stone group touched twice counts once: 5 + 0.6 × 3.
        {"one group through two neighbours",
         {".XX..", "XOOX.", "XO...", ".X...", "....."}, {2, 2}, kBlack, 6.8 + 0.5},
        // Six stones count as five; the move also saves the upper group in atari and joins
        // it to the lower one.
        {"capture size counts up to five",
         {"XXXXXXX", "OOOOOO.", "XXXXXXX", ".......", ".......", ".......", "......."},
         {6, 1}, kBlack, 5.0 + 0.6 * 5 + 4.0 + 1.4},
        {"self-atari touching without capture", {".O...", "O....", ".....", ".....", "....."},
         {0, 0}, kBlack, 0.5 - 8.0},
        {"saves a stone in atari into one liberty",
         {".XO..", ".O...", ".....", ".....", "....."}, {0, 0}, kBlack, 4.0 - 8.0},
        {"connects two groups", {".....", ".....", ".X.X.", ".....", "....."}, {2, 2}, kBlack,
         1.4 + 0.5},
        // Touching a two-liberty stone on the second line from the right edge.
        {"opponent with two liberties", {".....", "..X..", ".XO..", ".....", "....."}, {3, 2},
         kBlack, 0.6 + 0.5 + 0.12},
        {"fills its own eye", {".....", ".XXX.", ".X.X.", ".XXX.", "....."}, {2, 2}, kBlack,
         0.5 - 9.0},
        {"the same point for the other colour",
         {".....", ".XXX.", ".X.X.", ".XXX.", "....."}, {2, 2}, kWhite, 0.5 - 8.0 + 0.5},
    };
    for (const HeuristicCase& c : cases) {
        const GoBoard board = boardFromDiagram(c.diagram);
        EXPECT_NEAR(HeuristicAi::_quickHeuristic(board, c.point.x, c.point.y, c.color),
                    c.expected, 1e-9)
            << c.name;
    }
}

struct EyeCase {
    const char* name;
    std::vector<std::string> diagram;
    Point point;
    bool expected;
};

TEST(QuickHeuristic, EyeTestAtCornerEdgeAndInside) {
    const EyeCase cases[] = {
        {"inside, four diagonals", {".....", ".XXX.", ".X.X.", ".XXX.", "....."}, {2, 2}, true},
        {"inside, three diagonals", {".....", ".XXX.", ".X.X.", ".XX..", "....."}, {2, 2}, true},
        {"inside, two diagonals", {".....", ".XX..", ".X.X.", ".XX..", "....."}, {2, 2}, false},
        {"inside, opponent diagonals", {".....", ".OXO.", ".X.X.", ".OXX.", "....."}, {2, 2},
         false},
        {"inside, one side open", {".....", ".XXX.", ".X...", ".XXX.", "....."}, {2, 2}, false},
        {"inside, one side opponent", {".....", ".XXX.", ".X.O.", ".XXX.", "....."}, {2, 2},
         false},
        {"edge, both diagonals", {".X.X.", ".XXX.", ".....", ".....", "....."}, {2, 0}, true},
        {"edge, one diagonal", {".X.X.", "..XX.", ".....", ".....", "....."}, {2, 0}, false},
        {"corner, its diagonal", {".X...", "XX...", ".....", ".....", "....."}, {0, 0}, true},
        {"corner, diagonal empty", {".X...", "X....", ".....", ".....", "....."}, {0, 0}, false},
        {"corner, diagonal opponent", {".X...", "XO...", ".....", ".....", "....."}, {0, 0},
         false},
    };
    for (const EyeCase& c : cases) {
        const GoBoard board = boardFromDiagram(c.diagram);
        EXPECT_EQ(HeuristicAi::_isLikelyOwnEye(board, c.point.x, c.point.y, kBlack), c.expected)
            << c.name;
    }
    // A 1×1 board's only point has no neighbour and no diagonal: D = K = 0.
    EXPECT_TRUE(HeuristicAi::_isLikelyOwnEye(GoBoard(1), 0, 0, kBlack));
}

TEST(QuickHeuristic, MergedLibertiesCountTheUnionWithoutThePointItself) {
    struct Case {
        const char* name;
        std::vector<std::string> diagram;
        Point point;
        int expected;
    };
    const Case cases[] = {
        {"open point", {".....", ".....", ".....", ".....", "....."}, {2, 2}, 4},
        {"corner", {".....", ".....", ".....", ".....", "....."}, {0, 0}, 2},
        // Three empty neighbours and the stone's three other liberties.
        {"joins one stone", {".....", ".X...", ".....", ".....", "....."}, {1, 2}, 6},
        // 1 empty neighbour + 3 + 3 + 1: (1,2) and (3,2) are shared and counted once.
        {"joins three groups sharing liberties", {".....", ".X.X.", "..X..", ".....", "....."},
         {2, 1}, 8},
        // Opponent stones are neither liberties nor counted; capture is not considered.
        {"beside the opponent", {".O...", "O....", ".....", ".....", "....."}, {0, 0}, 0},
        {"diagonal own stone adds nothing", {"XO...", "O....", ".....", ".....", "....."},
         {1, 1}, 2},
    };
    for (const Case& c : cases) {
        const GoBoard board = boardFromDiagram(c.diagram);
        EXPECT_EQ(HeuristicAi::_mergedLibertyCount(board, c.point.x, c.point.y, kBlack),
                  c.expected)
            << c.name;
    }
}

TEST(PickCandidates, KeepsTheBestByNoisyHeuristicUsingOneDrawPerMove) {
    const GoBoard board = boardFromDiagram(
        {".........", "....X....", "...XOX...", ".........", ".........", ".........",
         ".........", ".........", "........."});
    const std::vector<Point> legal = GoRules::legalMoves(board, kBlack);
    HeuristicAi ai(3, 99);
    const std::vector<Point> picked = ai._pickCandidates(legal, kBlack, board, 5);
    ASSERT_EQ(picked.size(), 5u);
    // The capture outscores every other point by far more than the noise of 0.5.
    EXPECT_EQ(picked.front(), (Point{4, 3}));

    // The same generator, one draw per move in list order, sorted highest first.
    AiRandom random(99);
    std::vector<std::pair<double, Point>> expected;
    for (const Point& p : legal) {
        const double noise = uniformUnit(random);
        const double heuristic = HeuristicAi::_quickHeuristic(board, p.x, p.y, kBlack);
        expected.push_back({heuristic + 0.5 * noise, p});
    }
    std::stable_sort(expected.begin(), expected.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (size_t i = 0; i < picked.size(); ++i) EXPECT_EQ(picked[i], expected[i].second);

    EXPECT_EQ(ai._pickCandidates(legal, kBlack, board, 500).size(), legal.size());
}

TEST(EvaluateMove, IsTheMeanOfPlayoutsAfterTheMoveForTheMover) {
    const GoGame game = gameFromDiagram(
        {".........", ".........", "..X......", "......O..", ".........", "...O.....",
         ".........", ".........", "........."},
        kBlack, 6.5);
    for (StoneColor color : {kBlack, kWhite}) {
        for (int level : {1, 4}) {
            HeuristicAi evaluator(level, 7);
            const double value = evaluator._evaluateMove(game, color, {4, 4}, 6);

            HeuristicAi replica(level, 7);
            const GoBoard after = GoRules::applyMove(game.board(), 4, 4, color).board;
            const int limit = std::min(81, 8 * level + 30);
            double sum = 0;
            for (int i = 0; i < 6; ++i) {
                sum += replica._randomPlayout(after, opponentOf(color), limit, 6.5);
            }
            const double mean = sum / 6;
            EXPECT_DOUBLE_EQ(value, color == kBlack ? mean : -mean);
        }
    }
}

TEST(EvaluateMove, PlayoutsEndWithinTheTurnLimitOrAfterTwoPasses) {
    // A playout of zero turns is the position itself.
    const GoBoard board = boardFromDiagram({"X....", ".....", ".....", ".....", "....O"});
    HeuristicAi ai(5, 3);
    EXPECT_DOUBLE_EQ(ai._randomPlayout(board, kBlack, 0, 0.5), 0 - 0.5);
    // No empty point: two passes end it at once.
    const GoBoard full = boardFromDiagram({"XXX", "XXX", "XXX"});
    EXPECT_DOUBLE_EQ(ai._randomPlayout(full, kWhite, 1000, 2.5), 9 - 2.5);
    EXPECT_EQ(ai._playoutTurnLimit(9), 70);              // 8 × 5 + 30
    EXPECT_EQ(HeuristicAi(7)._playoutTurnLimit(9), 81);  // 86, capped at 81 points
    EXPECT_EQ(HeuristicAi(9)._playoutTurnLimit(19), 102);
}

// Two living groups, each with two one-point eyes, and no other empty point: each side's
// only legal points are its own eyes.
const std::vector<std::string> kTwoLivingGroups = {
    "X.XO.OO", "XXXOOOO", "X.XO.OO", "XXXOOOO", "XXXOOOO", "XXXOOOO", "XXXOOOO"};

TEST(RandomPlayout, PassesRatherThanFillingItsOwnEyes) {
    const GoBoard board = boardFromDiagram(kTwoLivingGroups);
    const double asItStands = AreaScoring::score(board, 0.5).scoreDiff;
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        HeuristicAi ai(9, seed);
        EXPECT_DOUBLE_EQ(ai._randomPlayout(board, kBlack, 81, 0.5), asItStands) << "seed " << seed;
    }
}

TEST(RandomPlayout, ALivingGroupWithThreeEyesSurvivesEveryPlayout) {
    // 33 black stones and three eyes; White plays first on the open lower part.
    const GoBoard board = boardFromDiagram(
        {"XXXXXXXXX", "X.XX.XX.X", "XXXXXXXXX", "XXXXXXXXX", ".........", ".........",
         ".........", ".........", "........."});
    HeuristicAi ai(9, 2024);
    for (int i = 0; i < 200; ++i) {
        // Alive, Black holds at least its 36 points of the 81.
        ASSERT_GE(ai._randomPlayout(board, kWhite, 81, 0.5), 36 - 45 - 0.5) << "playout " << i;
    }
}

TEST(RandomPlayout, LooksBeyondItsSixteenSamplesBeforePassing) {
    // White everywhere but 36 one-point eyes, where Black may not play, and one three-point
    // space (1..3, 1) where it may: one legal point in 16 samples of 38 empty points is
    // missed about one turn in five.
    std::vector<std::string> rows(13, std::string(13, 'O'));
    for (int y = 1; y < 13; y += 2) {
        for (int x = 1; x < 13; x += 2) rows[y][x] = '.';
    }
    rows[1][2] = '.';
    const GoBoard board = boardFromDiagram(rows);
    const double afterPass = AreaScoring::score(board, 0.5).scoreDiff;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        HeuristicAi ai(1, seed);
        // One turn: Black's stone takes three points of White's area and counts one.
        EXPECT_DOUBLE_EQ(ai._randomPlayout(board, kBlack, 1, 0.5), afterPass + 4) << "seed " << seed;
    }
}

TEST(PassValue, IsTheAreaMarginForTheColour) {
    const GoBoard board = boardFromDiagram({"XX...", "X....", ".....", "....O", "...OO"});
    // Three stones each; the one empty region touches both colours.
    EXPECT_DOUBLE_EQ(HeuristicAi::_passValue(board, kBlack, 0.5), -0.5);
    EXPECT_DOUBLE_EQ(HeuristicAi::_passValue(board, kWhite, 0.5), 0.5);
}

// Black everywhere but single-point eyes: white has no legal move, and black's only moves
// fill its own eyes.
const std::vector<std::string> kFourEyes = {"XXXXX", "X.X.X", "XXXXX", "X.X.X", "XXXXX"};
const std::vector<std::string> kFiveEyes = {"XXXXX", "X.X.X", "XXXXX", "X.X.X", ".XXXX"};

TEST(EvaluateCandidates, TwelveBestFirstOrNoneWithoutALegalMove) {
    const GoGame empty(9, 7.5);
    for (int level : {1, 4}) {
        const std::vector<ScoredMove> moves =
            HeuristicAi(level, 11).evaluateCandidates(empty, kBlack);
        ASSERT_EQ(moves.size(), 12u) << "level " << level;
        EXPECT_TRUE(std::is_sorted(moves.begin(), moves.end(), [](const auto& a, const auto& b) {
            return a.score > b.score;
        }));
    }
    const GoGame noMoves = gameFromDiagram(kFourEyes, kWhite);
    EXPECT_TRUE(HeuristicAi(4, 1).evaluateCandidates(noMoves, kWhite).empty());
    // Fewer than 12 legal moves: every one of them.
    const GoGame fourMoves = gameFromDiagram(kFourEyes, kBlack);
    EXPECT_EQ(HeuristicAi(4, 1).evaluateCandidates(fourMoves, kBlack).size(), 4u);
}

TEST(ChooseMoveWithScore, PassesOnlyOnAFullBoardWhenPassingIsWorthAsMuch) {
    // No legal move: a pass valued as the position.
    const GoGame noMoves = gameFromDiagram(kFourEyes, kWhite);
    const AiMoveWithScore none = HeuristicAi(4, 1).chooseMoveWithScore(noMoves, kWhite);
    EXPECT_TRUE(none.move.isPass());
    EXPECT_DOUBLE_EQ(none.score, -(25 - 7.5));

    // 4 of 25 points empty (16 %): filling an eye gains nothing, so passing (worth 17.5,
    // as much as any move) is chosen.
    const GoGame fourEyes = gameFromDiagram(kFourEyes, kBlack);
    for (std::uint64_t seed : {1u, 2u, 3u}) {
        const AiMoveWithScore choice = HeuristicAi(4, seed).chooseMoveWithScore(fourEyes, kBlack);
        EXPECT_TRUE(choice.move.isPass()) << "seed " << seed;
        EXPECT_DOUBLE_EQ(choice.score, 25 - 7.5);
    }
    // 5 of 25 empty is 20 %, not below it: a move however bad.
    const GoGame fiveEyes = gameFromDiagram(kFiveEyes, kBlack);
    const AiMoveWithScore forced = HeuristicAi(4, 1).chooseMoveWithScore(fiveEyes, kBlack);
    ASSERT_FALSE(forced.move.isPass());
    EXPECT_TRUE(fiveEyes.canPlay(*forced.move.x, *forced.move.y));
    // One of five eyes filled: the playouts fill no more of them and the group lives.
    EXPECT_DOUBLE_EQ(forced.score, 25 - 7.5);
}

TEST(HeuristicAi, PublicCallsShareNoStateAndLeaveTheGameUnchanged) {
    const GoGame game = gameFromDiagram(
        {".........", "..X......", "...O.....", "....X....", ".........", ".........",
         "......O..", ".........", "........."},
        kWhite);
    const HeuristicAi ai(5, 2024);
    const AiMove expected = ai.chooseMove(game, kWhite);
    AiMove first, second;
    std::thread a([&] { first = ai.chooseMove(game, kWhite); });
    std::thread b([&] { second = ai.chooseMove(game, kWhite); });
    a.join();
    b.join();
    EXPECT_EQ(first, expected);
    EXPECT_EQ(second, expected);
    EXPECT_EQ(game.board(), gameFromDiagram({".........", "..X......", "...O.....", "....X....",
                                             ".........", ".........", "......O..", ".........",
                                             "........."},
                                            kWhite)
                                .board());
}

}  // namespace
}  // namespace kestrin
