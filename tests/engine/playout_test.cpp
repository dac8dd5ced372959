// The playout policy's rules on small drawn positions: atari answers first, then captures of
// the last move, never an own eye, never a self-atari of two or more stones.

#include "engine/playout.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/patterns.h"
#include "ladder_positions.h"
#include "support/board_diagram.h"

namespace kestrin::engine {
namespace {

// "X"/"O" stones, "." empty; `last` is the point (x, y) of the opponent's last move.
Board boardOf(const std::vector<std::string>& rows, StoneColor toMove, Point last) {
    Board board = Board::fromGoBoard(testing::boardFromDiagram(rows), toMove, std::nullopt);
    board.setLastMove(board.vertex(last.x, last.y), 0);
    return board;
}

// Every move the policy may choose, over many draws.
std::set<std::pair<int, int>> movesChosen(const Board& board, PolicyRule* rule = nullptr) {
    FastRandom random(42);
    std::set<std::pair<int, int>> chosen;
    for (int i = 0; i < 200; ++i) {
        const PolicyMove move = choosePlayoutMove(board, random);
        if (rule) *rule = move.rule;
        chosen.insert(move.vertex == kPass ? std::pair(-1, -1)
                                           : std::pair(board.xOf(move.vertex), board.yOf(move.vertex)));
    }
    return chosen;
}

struct PolicyCase {
    const char* name;
    std::vector<std::string> rows;
    StoneColor toMove;
    Point last;
    PolicyRule rule;
    std::set<std::pair<int, int>> expected;  // (-1, -1) for a pass
};

class PlayoutPolicy : public ::testing::TestWithParam<PolicyCase> {};

TEST_P(PlayoutPolicy, ChoosesOnlyTheExpectedMoves) {
    const PolicyCase& c = GetParam();
    PolicyRule rule = PolicyRule::pass;
    EXPECT_EQ(movesChosen(boardOf(c.rows, c.toMove, c.last), &rule), c.expected);
    EXPECT_EQ(rule, c.rule);
}

const PolicyCase kPolicyCases[] = {
    // White's C2 leaves the black stone on C3 one liberty, C4: it extends there.
    {"ExtendsOutOfAtari",
     {".....",
      ".....",
      ".OXO.",
      "..O..",
      "....."},
     StoneColor::black, {2, 3}, PolicyRule::atariEscape, {{2, 1}}},
    // White's B3 ataris B4 and A3. B3 and A4 are in atari themselves, so capturing either
    // (B2, A5) answers, and so does A3 extending to A2; B4 extending to B5 would keep one
    // liberty and is not offered.
    {"CapturesAnAttacker",
     {"..O..",
      "OXO..",
      "XOX..",
      ".....",
      "....."},
     StoneColor::black, {1, 2}, PolicyRule::atariEscape, {{1, 3}, {0, 0}, {0, 3}}},
    // A white stone just played into atari is captured.
    {"CapturesTheLastMove",
     {".....",
      ".X...",
      "XO.X.",
      ".X...",
      "....."},
     StoneColor::black, {1, 2}, PolicyRule::capture, {{2, 2}}},
    // White closed a straight three-point eye space: its middle kills.
    {"TakesTheMiddleOfAThreePointEye",
     {"OOOOO",
      "O...O",
      "OOOOO",
      "XXXXX",
      "....."},
     StoneColor::black, {2, 0}, PolicyRule::nakade, {{2, 1}}},
    // Black's only empty points are its two eyes (White's two are suicide for Black): it
    // passes rather than fill an eye.
    {"NeverFillsAnOwnEye",
     {".X.XO",
      "XXXXO",
      "OOOOO",
      "O.O.O",
      "OOOOO"},
     StoneColor::black, {4, 0}, PolicyRule::pass, {{-1, -1}}},
};

INSTANTIATE_TEST_SUITE_P(Positions, PlayoutPolicy, ::testing::ValuesIn(kPolicyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// White's C6 ataris the black stone on C7, whose run along D7 ends at the upper edge: the
// policy does not run (whatever else it plays), unless a black stone on E8 breaks the ladder.
TEST(PlayoutPolicyRules, RunsFromAtariOnlyWhenNoLadderCatchesTheChain) {
    FastRandom random(3);
    const Board ladder = boardOf(positions::kLadderToTheEdge, StoneColor::black, {2, 3});
    for (int i = 0; i < 200; ++i) {
        EXPECT_NE(choosePlayoutMove(ladder, random).rule, PolicyRule::atariEscape);
    }
    PolicyRule rule = PolicyRule::pass;
    const Board broken =
        boardOf(positions::withLadderBreaker(positions::kLadderToTheEdge), StoneColor::black, {2, 3});
    EXPECT_EQ(movesChosen(broken, &rule),
              (std::set<std::pair<int, int>>{{3, 2}}));
    EXPECT_EQ(rule, PolicyRule::atariEscape);
}

struct SelfAtariCase {
    const char* name;
    std::vector<std::string> rows;
    StoneColor color;
    Point point;
    bool bad;
};

class SelfAtari : public ::testing::TestWithParam<SelfAtariCase> {};

TEST_P(SelfAtari, RefusesOnlyChainsOfTwoOrMoreLeftWithOneLiberty) {
    const SelfAtariCase& c = GetParam();
    const Board board = boardOf(c.rows, c.color, {0, 4});
    EXPECT_EQ(isBadSelfAtari(board, board.vertex(c.point.x, c.point.y), toCell(c.color)), c.bad);
}

const std::vector<std::string> kTwoLibertyChain = {"X..OX",
                                                   "XOOOX",
                                                   "XXXXX",
                                                   ".....",
                                                   "....."};

const SelfAtariCase kSelfAtariCases[] = {
    {"FillingOneOfTwoLiberties", kTwoLibertyChain, StoneColor::white, {1, 0}, true},
    {"TheOpponentFillingIt", kTwoLibertyChain, StoneColor::black, {1, 0}, false},
    {"LoneThrowIn", {"..X..", ".X...", ".....", ".....", "....."}, StoneColor::white, {1, 0}, false},
};

INSTANTIATE_TEST_SUITE_P(Positions, SelfAtari, ::testing::ValuesIn(kSelfAtariCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PlayoutPolicyRules, EveryPlayoutEndsWithTwoPassesAndOnlyEyesLeft) {
    FastRandom random(7);
    for (int size : {5, 9, 13}) {
        for (int game = 0; game < 20; ++game) {
            Board board(size);
            // Move by move, to know the ko point that barred the first of the final passes.
            Vertex koAtFirstPass = kPass;
            for (int move = 0; move < 3 * size * size && board.consecutivePasses() < 2; ++move) {
                if (board.consecutivePasses() == 0) koAtFirstPass = board.koPoint();
                runPlayout(board, random, 1, nullptr, 0);
            }
            ASSERT_TRUE(board.checkConsistency());
            EXPECT_EQ(board.consecutivePasses(), 2);
            // Each remaining empty point is surrounded by one colour: an eye or a seki gap
            // (or the ko the side that passed first could not retake).
            for (int i = 0; i < board.emptyCount(); ++i) {
                const Vertex v = board.emptyAt(i);
                if (v == koAtFirstPass) continue;
                const bool eyeOfSomeone =
                    board.isEyeLike(v, Cell::black) || board.isEyeLike(v, Cell::white);
                const bool movesLeft = board.isLegal(v, Cell::black) &&
                                       !isBadSelfAtari(board, v, Cell::black);
                EXPECT_TRUE(eyeOfSomeone || !movesLeft) << "size " << size;
            }
        }
    }
}

TEST(LocalPatterns, MatchHaneAndCutsButNotAnEmptyArea) {
    const auto codeAt = [](const std::vector<std::string>& rows) {
        const Board board = Board::fromGoBoard(testing::boardFromDiagram(rows), StoneColor::black,
                                               std::nullopt);
        return neighborhoodCode(board, board.vertex(2, 2));
    };
    const std::vector<std::string> hane = {".....", ".XO..", ".....", ".....", "....."};
    const std::vector<std::string> cut = {".....", ".XO..", ".O.o.", ".....", "....."};
    const std::vector<std::string> empty = {".....", ".....", ".....", ".....", "....."};
    EXPECT_TRUE(matchesLocalPattern(codeAt(hane)));
    EXPECT_TRUE(matchesLocalPattern(codeAt(cut)));
    EXPECT_FALSE(matchesLocalPattern(codeAt(empty)));
}

}  // namespace
}  // namespace kestrin::engine
