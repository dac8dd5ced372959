/*
 * Checks the computer player's tree search piece by piece and then as a whole: how many moves a
 * level considers, how a node ranks them and gives them priors, which one an iteration follows,
 * how a child is made, and how the final move is picked. A node starts without candidates;
 * ensureCandidatesComputed fills the list once, _selectChild picks from it, _expandChild hangs a
 * new node on the pick, and _mostVisited reads the visit counts at the end. The boards are drawn
 * as text, with X for Black, O for White and points given as column then row, from zero. Seeds are
 * passed wherever equal scores or playouts would otherwise vary.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include "ai/heuristic_ai.h"
#include "core/go_rules.h"
#include "game_diagram.h"

namespace kestrin {
namespace {

using testing::boardFromDiagram;
using testing::gameFromDiagram;
using Node = HeuristicAi::_MctsNode;
using Candidate = HeuristicAi::_MctsCandidate;

constexpr StoneColor kBlack = StoneColor::black;
constexpr StoneColor kWhite = StoneColor::white;

TEST(CandidateCount, FollowsTheLevelFractionWithinFourAndTwentyEight) {
    struct Case {
        int level;
        int legal;
        int expected;
    };
    // On 81 legal moves level 1 keeps 13, level 2 keeps 18, level 3 keeps 27, and from level 4 the
    // cap of 28 holds. The floor of 4 shows with 10 legal moves at level 1, but it gives way when
    // fewer are legal: 3 stay 3 and 0 stays 0. Levels outside 1 to 9 act as the nearest end, so 0
    // and -4 also give 13.
    const Case cases[] = {
        {1, 81, 13}, {1, 169, 26}, {1, 361, 28}, {2, 81, 18}, {2, 169, 28}, {3, 81, 27},
        {4, 81, 28}, {9, 81, 28},  {9, 361, 28}, {1, 30, 5},  {9, 30, 28},  {1, 10, 4},
        {3, 10, 4},  {4, 10, 5},   {9, 10, 10},  {1, 3, 3},   {9, 2, 2},    {5, 0, 0},
        {0, 81, 13}, {-4, 81, 13}, {12, 81, 28}, {12, 20, 20},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HeuristicAi(c.level)._candidateCountForLevel(c.legal), c.expected)
            << "level " << c.level << ", " << c.legal << " legal moves";
    }
}

TEST(EmptyFraction, IsTheShareOfEmptyPoints) {
    EXPECT_DOUBLE_EQ(HeuristicAi::_emptyFraction(GoBoard(9)), 1.0);
    // Stones of both colours count as filled: the white corner is no more empty than the black
    // stones, which leaves the four holes out of 25 points.
    EXPECT_DOUBLE_EQ(HeuristicAi::_emptyFraction(boardFromDiagram({"XXXXX", "X.X.X", "XXXXX",
                                                                   "X.X.X", "XXXXO"})),
                     4.0 / 25);
}

TEST(MctsNode, CandidatesAreTheBestMovesByHeuristicWithSoftmaxPriorsThenThePass) {
    // White's stone at (4,2) has one liberty left, (4,3), so Black has a capture that should
    // outrank every quiet move.
    const GoBoard board = boardFromDiagram(
        {".........", "....X....", "...XOX...", ".........", ".........", ".........",
         ".........", ".........", "........."});
    HeuristicAi ai(1);
    Node node{board, kBlack, std::nullopt, std::nullopt};
    const std::vector<Candidate>& list = node.ensureCandidatesComputed(ai);

    const int legal = static_cast<int>(GoRules::legalMoves(board, kBlack).size());  // 77
    // The expected length is taken from the same function the node uses, so this test stays valid
    // if the level table changes. One more entry is added for the pass.
    const int kept = ai._candidateCountForLevel(legal);
    ASSERT_EQ(static_cast<int>(list.size()), kept + 1);
    EXPECT_FALSE(list.back().move.has_value());
    // The softmax weights of the moves sum to 1 and the pass joins with a fixed weight of 0.02, so
    // everything is divided by 1.02. The pass gets about 0.0196 however good or bad the moves are.
    EXPECT_NEAR(list.back().prior, 0.02 / 1.02, 1e-12);

    std::vector<double> scores;
    for (int i = 0; i < kept; ++i) {
        const Point p = *list[i].move;
        // The scores are worked out again from the board, as a candidate keeps only its prior.
        // They must come out from highest to lowest, which the reversed sort check below confirms;
        // equal neighbours are allowed.
        scores.push_back(HeuristicAi::_quickHeuristic(board, p.x, p.y, kBlack));
        EXPECT_EQ(list[i].visits, 0);
        EXPECT_FALSE(list[i].child);
    }
    EXPECT_EQ(*list.front().move, (Point{4, 3}));  // the capture
    EXPECT_TRUE(std::is_sorted(scores.rbegin(), scores.rend()));
    double weightSum = 0;
    // Subtracting the best score keeps each exponent at or below zero, so a large score cannot
    // overflow. A move two points behind the best weighs exp(-1), about 0.37 of it.
    for (double s : scores) weightSum += std::exp((s - scores.front()) * 0.5);
    double priorSum = 0;
    for (int i = 0; i < kept; ++i) {
        EXPECT_NEAR(list[i].prior, std::exp((scores[i] - scores.front()) * 0.5) / weightSum / 1.02,
                    1e-12);
        priorSum += list[i].prior;
    }
    EXPECT_NEAR(priorSum + list.back().prior, 1.0, 1e-12);

    // Computed once: a second call returns the same list.
    EXPECT_EQ(&node.ensureCandidatesComputed(ai), &list);
}

TEST(MctsNode, WithoutLegalMovesThePassIsTheOnlyCandidate) {
    // Black's stones form one group with four liberties, so a white stone in any hole captures
    // nothing and has no liberty itself.
    Node node{boardFromDiagram({"XXXXX", "X.X.X", "XXXXX", "X.X.X", "XXXXX"}), kWhite,
              std::nullopt, std::nullopt};
    HeuristicAi ai(5);
    const std::vector<Candidate>& list = node.ensureCandidatesComputed(ai);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_FALSE(list[0].move.has_value());
    // With no moves to share with, the pass takes the whole weight instead of the usual 0.02/1.02,
    // so the priors still sum to 1.
    EXPECT_DOUBLE_EQ(list[0].prior, 1.0);
}

TEST(MctsNode, TheKoPointIsNoCandidate) {
    // White just took at (1,1); black may not retake at once.
    const GoBoard board = boardFromDiagram({".OX..", "O.OX.", ".OX..", ".....", "....."});
    // The third field is the index of the point closed by ko. Retaking there would capture the
    // stone at (2,1), so the heuristic alone would want it.
    Node node{board, kBlack, board.indexOf(1, 1), std::nullopt};
    // At the top level a board this small loses no moves to the candidate limit, so the point can
    // be absent only because of the ko.
    HeuristicAi ai(9);
    for (const Candidate& c : node.ensureCandidatesComputed(ai)) {
        if (c.move) {
            EXPECT_NE(*c.move, (Point{1, 1}));
        }
    }
    // The same position without the ko. Here the capture comes first, which proves that the loop
    // above did not pass merely because the move was ranked low.
    Node free{board, kBlack, std::nullopt, std::nullopt};
    const std::vector<Candidate>& list = free.ensureCandidatesComputed(ai);
    EXPECT_EQ(*list.front().move, (Point{1, 1}));
}

// Filling one's own eye is legal but nearly always bad, so the node leaves such moves out. The
// filter must not empty the list, though: when eyes are all that is left, they come back.
TEST(MctsNode, OwnEyesAreNoCandidatesWhileAnotherMoveIsLegal) {
    struct Case {
        const char* name;
        std::vector<std::string> diagram;
        StoneColor toPlay;
        std::vector<Point> expectedMoves;  // empty: every legal move but the eyes
    };
    const Case cases[] = {
        // Two eyes at (1,1) and (3,1); the lower rows are open.
        {"eyes and open points", {"XXXXX", "X.X.X", "XXXXX", ".....", "....."}, kBlack, {}},
        // Only the eyes are legal: they stay, beside the pass.
        {"nothing but eyes", {"XXXXX", "X.X.X", "XXXXX", "X.X.X", "XXXXX"}, kBlack,
         {{1, 1}, {3, 1}, {1, 3}, {3, 3}}},
        // The same points are no eyes of White's: they are its only moves (each captures
        // nothing and is suicide), so White has only the pass.
        {"the opponent's eyes", {"XXXXX", "X.X.X", "XXXXX", "X.X.X", "XXXXX"}, kWhite, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GoBoard board = boardFromDiagram(c.diagram);
        // The level is high enough that the candidate limit cuts nothing on these boards, so a
        // missing move was dropped by the eye filter.
        HeuristicAi ai(9, 4);
        Node node{board, c.toPlay, std::nullopt, std::nullopt};
        std::vector<Point> moves;
        for (const Candidate& candidate : node.ensureCandidatesComputed(ai)) {
            if (candidate.move) moves.push_back(*candidate.move);
        }
        // Candidates are ordered by score and ties are shuffled, so they are sorted by row and
        // then column before comparing with the expected list.
        std::sort(moves.begin(), moves.end(),
                  [](Point a, Point b) { return std::pair{a.y, a.x} < std::pair{b.y, b.x}; });
        std::vector<Point> expected = c.expectedMoves;
        // An empty list means the expectation is computed. In the first case that leaves the ten
        // open points of the two lower rows; in the last White has no legal move, so it stays
        // empty.
        if (expected.empty()) {
            for (const Point& p : GoRules::legalMoves(board, c.toPlay)) {
                if (!HeuristicAi::_isLikelyOwnEye(board, p.x, p.y, c.toPlay)) expected.push_back(p);
            }
        }
        EXPECT_EQ(moves, expected);
    }
}

TEST(MctsNode, MovesOfEqualScoreAreKeptInRandomOrder) {
    // Empty 13×13: the 56 points of the third and fourth lines share the best score, and
    // level 1 keeps 26 moves. Index order would keep only the top rows.
    std::set<std::vector<Point>> keptSets;
    bool lowerHalf = false;
    for (std::uint64_t seed = 1; seed <= 6; ++seed) {
        HeuristicAi ai(1, seed);
        Node node{GoBoard(13), kBlack, std::nullopt, std::nullopt};
        std::vector<Point> kept;
        for (const Candidate& c : node.ensureCandidatesComputed(ai)) {
            if (!c.move) continue;
            kept.push_back(*c.move);
            // The distance to the nearest edge, counted from zero: 2 is the third line and 3 the
            // fourth. The point (10,5) gives min(10, 2, 5, 7) = 2.
            const int line = std::min({c.move->x, 12 - c.move->x, c.move->y, 12 - c.move->y});
            EXPECT_TRUE(line == 2 || line == 3) << c.move->x << "," << c.move->y;
            // Row 6 is the middle of the board. A move below it in any of the six runs shows that
            // ties are not settled by index.
            lowerHalf |= c.move->y > 6;
        }
        ASSERT_EQ(kept.size(), 26u);
        keptSets.insert(kept);
    }
    EXPECT_TRUE(lowerHalf);
    EXPECT_GT(keptSets.size(), 1u);
}

// The score is the mean margin, seen from the side to move, plus prior · 1.4 · √(T + 1) / (1 +
// visits), where T is the sum of all visits in the node. An unvisited move has a mean of 0 and
// lives on its exploration term alone.
TEST(SelectChild, PuctPicksTheFirstHighestScoreForTheSideToMove) {
    auto nodeWith = [](StoneColor toPlay, std::vector<std::tuple<double, int, double>> stats) {
        // The candidate list is given, though empty, so the figures filled in below stand instead
        // of ones computed from the board.
        Node node{GoBoard(5), toPlay, std::nullopt, std::vector<Candidate>{}};
        for (auto [prior, visits, valueSum] : stats) {
            Candidate c;
            // The column doubles as the position in the list, which keeps the moves distinct;
            // selection does not depend on where they lie.
            c.move = Point{static_cast<int>(node.candidates->size()), 0};
            c.prior = prior;
            c.visits = visits;
            c.valueSum = valueSum;
            node.candidates->push_back(std::move(c));
        }
        return node;
    };
    auto selectedIndex = [](Node& node) {
        // _selectChild returns a reference into the node's own list, so subtracting the start of
        // the list gives the index.
        return &HeuristicAi::_selectChild(node) - node.candidates->data();
    };

    // Unvisited, equal priors: the first.
    Node fresh = nodeWith(kBlack, {{0.5, 0, 0}, {0.5, 0, 0}});
    EXPECT_EQ(selectedIndex(fresh), 0);

    // T = 3, √4 = 2. Black: A = 3 + 0.5·1.4·2/3 ≈ 3.47, B = 10 + 0.5·1.4·2/2 = 10.7.
    Node black = nodeWith(kBlack, {{0.5, 2, 6.0}, {0.5, 1, 10.0}});
    EXPECT_EQ(selectedIndex(black), 1);
    // White maximises the negated margin: A = −3 + 0.47 beats B = −10 + 0.7.
    Node white = nodeWith(kWhite, {{0.5, 2, 6.0}, {0.5, 1, 10.0}});
    EXPECT_EQ(selectedIndex(white), 0);

    // Exploration is unscaled points: an unvisited move with prior 0.9 scores 0.9·1.4·2 = 2.52
    // and beats a visited one worth 2.5, but not one worth 2.6.
    Node explore = nodeWith(kBlack, {{0.05, 3, 7.5 - 0.05 * 1.4 * 2 / 4 * 3}, {0.9, 0, 0}});
    EXPECT_EQ(selectedIndex(explore), 1);
    Node exploit = nodeWith(kBlack, {{0.05, 3, 3 * (2.6 - 0.05 * 1.4 * 2 / 4)}, {0.9, 0, 0}});
    EXPECT_EQ(selectedIndex(exploit), 0);
}

TEST(ExpandChild, MovesApplyTheRulesAndPassesKeepTheBoard) {
    const GoBoard board = boardFromDiagram({".XO..", "XO.O.", ".XO..", ".....", "....."});
    Node node{board, kBlack, std::nullopt, std::nullopt};
    Candidate take;
    take.move = Point{2, 1};  // captures (1,1): a ko
    const Node& child = HeuristicAi::_expandChild(node, take);
    // The new node hangs on the candidate, and the returned reference points to that same node.
    // The next iteration reaches it through the candidate.
    EXPECT_EQ(take.child.get(), &child);
    EXPECT_EQ(child.board, GoRules::applyMove(board, 2, 1, kBlack).board);
    EXPECT_EQ(child.toPlay, kWhite);
    EXPECT_EQ(child.koPoint, board.indexOf(1, 1));
    // The child gets no candidate list yet. Ranking moves is left to ensureCandidatesComputed, so
    // a leaf that is never entered again does not pay for it.
    EXPECT_FALSE(child.candidates.has_value());

    // A ko lasts for one turn only. The parent carries one here so that the pass has something to
    // clear; if the child kept it, White would be refused a legal point.
    Node koNode{board, kBlack, 7, std::nullopt};
    // A candidate without a move is the pass.
    Candidate pass;
    const Node& passed = HeuristicAi::_expandChild(koNode, pass);
    EXPECT_EQ(passed.board, board);
    EXPECT_EQ(passed.toPlay, kWhite);
    EXPECT_FALSE(passed.koPoint.has_value());
}

TEST(MostVisited, ThePassWinsOnlyWhenAllowedAndStrictlyAhead) {
    // Builds a list in the order a node keeps it, with the moves first and the pass last. The
    // order decides ties.
    auto candidates = [](std::vector<int> moveVisits, int passVisits) {
        std::vector<Candidate> list;
        for (int visits : moveVisits) {
            Candidate c;
            c.move = Point{static_cast<int>(list.size()), 0};
            c.visits = visits;
            list.push_back(std::move(c));
        }
        Candidate pass;
        pass.visits = passVisits;
        list.push_back(std::move(pass));
        return list;
    };
    auto chosen = [](const std::vector<Candidate>& list, bool passAllowed) {
        return &HeuristicAi::_mostVisited(list, passAllowed) - list.data();
    };
    const std::vector<Candidate> tied = candidates({3, 5, 5}, 5);
    EXPECT_EQ(chosen(tied, true), 1);  // the earliest of the most visited
    // One visit more puts the pass in front. When it is forbidden, the search falls back to the
    // earliest of the two moves with 5 visits.
    const std::vector<Candidate> passAhead = candidates({3, 5, 5}, 6);
    EXPECT_EQ(chosen(passAhead, true), 3);
    EXPECT_EQ(chosen(passAhead, false), 1);
    // With nothing else to return, the pass is chosen even though it is not allowed.
    const std::vector<Candidate> onlyPass = candidates({}, 0);
    EXPECT_EQ(chosen(onlyPass, false), 0);
}

// Counts the node itself and everything expanded below it. Candidates without a child add nothing,
// so a fresh root counts as 1.
int nodeCount(const Node& node) {
    int count = 1;
    if (node.candidates) {
        for (const Candidate& c : *node.candidates) {
            if (c.child) count += nodeCount(*c.child);
        }
    }
    return count;
}

TEST(RunMctsIteration, EachIterationAddsOneNodeAndOneVisitAlongItsPath) {
    HeuristicAi ai(2, 5);
    Node root{GoBoard(7), kBlack, std::nullopt, std::nullopt};
    double marginSum = 0;
    for (int i = 1; i <= 40; ++i) {
        // The returned margin is the one added to the candidates on the path, which is why the
        // sums can be compared after the loop.
        marginSum += ai._runMctsIteration(root, ai._playoutTurnLimit(7), 0.5);
        EXPECT_EQ(nodeCount(root), i + 1);
    }
    int visits = 0;
    double valueSum = 0;
    for (const Candidate& c : *root.candidates) {
        visits += c.visits;
        valueSum += c.valueSum;
        // A child's candidates saw every visit but the one that created it.
        if (c.child && c.child->candidates) {
            int childVisits = 0;
            for (const Candidate& grandchild : *c.child->candidates) {
                childVisits += grandchild.visits;
            }
            EXPECT_EQ(childVisits, c.visits - 1);
        }
    }
    EXPECT_EQ(visits, 40);
    // Each iteration passes through exactly one root candidate, so the root's value sums must add
    // up to all returned margins. The tolerance covers the different order of the additions.
    EXPECT_NEAR(valueSum, marginSum, 1e-9);
}

TEST(ChooseMove, PassesAtOnceWithoutALegalMove) {
    const GoGame game = gameFromDiagram({"XXXXX", "X.X.X", "XXXXX", "X.X.X", "XXXXX"}, kWhite);
    EXPECT_TRUE(HeuristicAi(9).chooseMove(game, kWhite).isPass());
}

TEST(ChooseMove, NeverPassesWhileAFifthOfTheBoardIsEmpty) {
    // Exactly 20 % empty: filling an eye is terrible, but passing is not allowed. (White
    // has not passed: a pass then would end the game.)
    GoGame game = gameFromDiagram({"XXXXX", "X.X.X", "XXXXX", "X.X.X", ".XXXX"}, kBlack);
    // The diagram's setup leaves a pass on record. Left in place, it would count as the
    // opponent's, and Black, who is ahead, could then pass to win.
    game.setConsecutivePasses(0);
    for (std::uint64_t seed : {1u, 2u, 3u}) {
        const AiMove move = HeuristicAi(3, seed).chooseMove(game, kBlack);
        ASSERT_FALSE(move.isPass());
        EXPECT_TRUE(game.canPlay(*move.x, *move.y));
    }
}

TEST(ChooseMove, ReturnsLegalMovesThroughoutSelfPlay) {
    GoGame game(7, 7.5);
    const HeuristicAi black(1, 8), white(2, 9);
    // Weak players may go on for very long, so the game is cut at 120 moves; the checks inside do
    // not need a finished game.
    while (!game.isOver() && game.moves().size() < 120) {
        const HeuristicAi& player = game.currentPlayer() == kBlack ? black : white;
        const AiMove move = player.chooseMove(game, game.currentPlayer());
        if (move.isPass()) {
            // A pass has to have one of three reasons: the board is nearly full, the opponent has
            // just passed and the player wins by the count, or no legal move is left once the ko
            // point is taken out.
            const bool endsAWonGame =
                game.consecutivePasses() > 0 &&
                HeuristicAi::_passValue(game.board(), game.currentPlayer(), game.komi()) > 0;
            EXPECT_TRUE(HeuristicAi::_emptyFraction(game.board()) < 0.2 || endsAWonGame ||
                        GoRules::legalMoves(game.board(), game.currentPlayer(), game.koPoint())
                            .empty());
            game.pass();
        } else {
            ASSERT_TRUE(game.canPlay(*move.x, *move.y)) << *move.x << "," << *move.y;
            game.playMove(*move.x, *move.y);
        }
    }
}

TEST(ChooseMove, PassesAfterTheOpponentsPassWhenTheBoardAlreadyWins) {
    // Black's wall and area: 45 points against White's 27 and komi 7.5. Most of the
    // board is empty.
    const std::vector<std::string> diagram = {
        "....X.O..", "....X.O..", "....X.O..", "....X.O..", "....X.O..",
        "....X.O..", "....X.O..", "....X.O..", "....X.O.."};
    struct Case {
        StoneColor toMove;
        bool opponentPassed;
        bool passes;
    };
    const Case cases[] = {
        {kBlack, true, true},    // ahead by 10.5
        {kBlack, false, false},  // ahead, but a pass would not end the game
        {kWhite, true, false},   // behind: plays on
    };
    for (const Case& c : cases) {
        GoGame game = gameFromDiagram(diagram, c.toMove);
        // Set either way, as the setup itself may have left a pass on record.
        game.setConsecutivePasses(c.opponentPassed ? 1 : 0);
        const AiMove move = HeuristicAi(3, 5).chooseMove(game, c.toMove);
        EXPECT_EQ(move.isPass(), c.passes)
            << (c.toMove == kBlack ? "black" : "white") << ", opponent passed " << c.opponentPassed;
    }
}

TEST(ChooseMove, AGameAgainstAUserWhoPassesEndsByTwoPassesWithItsGroupsIntact) {
    // The computer (Black, level 5) against a user who plays a few moves and then only
    // passes.
    for (std::uint64_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        GoGame game(9, 7.5);
        const HeuristicAi computer(5, seed), user(1, seed + 100);
        int computerMovesAfterUserPassed = 0;
        while (!game.isOver()) {
            // Black plays the odd moves, so White's first forced pass is move 22. From then on
            // only the computer decides how long the game lasts.
            if (game.currentPlayer() == kWhite && game.moves().size() >= 20) {
                game.pass();
                continue;
            }
            const HeuristicAi& player = game.currentPlayer() == kBlack ? computer : user;
            const AiMove move = player.chooseMove(game, game.currentPlayer());
            if (move.isPass()) {
                game.pass();
            } else {
                game.playMove(*move.x, *move.y);
                if (game.moves().size() > 20) ++computerMovesAfterUserPassed;
            }
            // This also bounds the loop: a computer that always found another move to play would
            // otherwise never let the game end.
            ASSERT_LT(computerMovesAfterUserPassed, 40) << "the computer keeps on playing";
        }
        EXPECT_EQ(game.endReason(), GameEndReason::twoPasses);
        EXPECT_EQ(game.winner(), kBlack);
        // No black group was walked into atari by its own moves.
        for (int index = 0; index < game.board().totalPoints(); ++index) {
            if (game.board().atIndex(index) != kBlack) continue;
            // Filling its own liberties while the user passes would leave a group with one. The
            // column is index % 9 and the row index / 9.
            EXPECT_GT(game.board().groupAt(index % 9, index / 9).libertyCount(), 1) << index;
        }
    }
}

TEST(ChooseMove, CapturesALargeGroupInAtariAtTheTopLevel) {
    // The four white stones are closed in except at (1,3). Three seeds guard against a search that
    // finds the capture only by luck.
    const GoGame game = gameFromDiagram(
        {".........", ".........", "..XXXX...", "..OOOOX..", "..XXXX...", ".........",
         ".........", ".........", "........."},
        kBlack);
    for (std::uint64_t seed : {11u, 22u, 33u}) {
        EXPECT_EQ(HeuristicAi(9, seed).chooseMove(game, kBlack), (AiMove{1, 3}))
            << "seed " << seed;
    }
}

}  // namespace
}  // namespace kestrin
