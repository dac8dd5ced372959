/*
 * Plays through small answer trees with TsumegoSession and checks the result, message, board and
 * side to move after each step. An attempt is looked up among the children of the current
 * position, played if the rules allow it, and may be followed by an automatic reply within the
 * same call. Solved and failed are end states that reset() clears. Most trees are built on a 5×5
 * board with move(), reply() and problemWith(); the capture tests use the first built-in problem.
 */
#include <gtest/gtest.h>

#include "support/board_diagram.h"
#include "tsumego/tsumego_repository.h"
#include "tsumego/tsumego_session.h"

namespace kestrin {
namespace {

using testing::diagramOf;

// Expected when a legal move has no node in the tree. Messages are compared in full, so any change
// of wording in the session has to be repeated here.
const char* const kNotTheMove = "Bu doğru hamle değil. \"Tekrar Dene\" ile baştan başlayabilirsiniz.";
// Expected when the tree contains the move but the rules refuse it.
const char* const kAgainstTheRules = "Bu hamle Go kurallarına aykırı (ör. intihar).";

// Builds a node for a move the player has to find. By default it is a leaf without a comment that
// is not correct, which makes playing it a failure.
TsumegoSolutionNode move(int x, int y, std::vector<TsumegoSolutionNode> children = {},
                         bool isCorrect = false, std::optional<std::string> comment = std::nullopt,
                         bool isAutoReply = false) {
    // The values are positional and their order differs from the parameters: the verdict and
    // comment come before the children.
    return {x, y, isCorrect, std::move(comment), std::move(children), isAutoReply};
}

// A node the session plays by itself. It holds no colour; the stone gets the colour of the side to
// move, so a reply at the root is Black's.
TsumegoSolutionNode reply(int x, int y, std::vector<TsumegoSolutionNode> children = {},
                          bool isCorrect = false, std::optional<std::string> comment = std::nullopt) {
    return move(x, y, std::move(children), isCorrect, std::move(comment), true);
}

// A 5×5 problem with the given stones and answer tree.
TsumegoProblem problemWith(std::vector<Point> black, std::vector<Point> white,
                           std::vector<TsumegoSolutionNode> answers) {
    // The side to play is left at its default, and the tests below count on Black moving first.
    TsumegoProblem problem;
    problem.id = "test";
    problem.boardSize = 5;
    problem.blackStones = std::move(black);
    problem.whiteStones = std::move(white);
    problem.root.children = std::move(answers);
    return problem;
}

// Refers to the shared repository entry: White's stone at (2, 2) is captured by Black at (2, 3).
const TsumegoProblem& captureOne() { return TsumegoRepository::problems().front(); }

TEST(TsumegoSession, SolvingCaptureOneCapturesTheWhiteStone) {
    TsumegoSession session(captureOne());
    EXPECT_FALSE(session.message().has_value());
    EXPECT_EQ(session.attempt(2, 3), TsumegoAttemptResult::correct);
    EXPECT_TRUE(session.isSolved());
    EXPECT_FALSE(session.isFailed());
    EXPECT_EQ(session.message(), "Doğru! Beyaz taşın son nefesini kapattınız, taş yakalandı.");
    EXPECT_EQ(diagramOf(session.board()), (std::vector<std::string>{
                                              ".....",
                                              "..B..",
                                              ".B.B.",
                                              "..B..",
                                              ".....",
                                          }));
}

TEST(TsumegoSession, AnyAttemptAfterTheEndChangesNothing) {
    TsumegoSession solved(captureOne());
    solved.attempt(2, 3);
    // Copied by value, so that the comparison below would notice a change to the session's board.
    const GoBoard solvedBoard = solved.board();
    // A finished session repeats its final result whatever the point: (0, 0) is not the answer and
    // still gives correct.
    EXPECT_EQ(solved.attempt(0, 0), TsumegoAttemptResult::correct);
    EXPECT_EQ(solved.board(), solvedBoard);

    TsumegoSession failed(captureOne());
    failed.attempt(0, 0);
    const GoBoard failedBoard = failed.board();
    // Likewise the right answer no longer helps after a failure; only reset() opens the problem
    // again.
    EXPECT_EQ(failed.attempt(2, 3), TsumegoAttemptResult::wrong);
    EXPECT_EQ(failed.board(), failedBoard);
    EXPECT_FALSE(failed.isSolved());
}

TEST(TsumegoSession, ALegalMoveOutsideTheTreeFailsAndLeavesTheBoard) {
    TsumegoSession session(captureOne());
    const GoBoard start = session.board();
    EXPECT_EQ(session.attempt(0, 0), TsumegoAttemptResult::wrong);
    EXPECT_TRUE(session.isFailed());
    EXPECT_EQ(session.message(), kNotTheMove);
    // The stone is not placed when the move is outside the tree, unlike a wrong move that has a
    // node of its own.
    EXPECT_EQ(session.board(), start);
}

TEST(TsumegoSession, ResetRestoresTheStart) {
    TsumegoSession session(captureOne());
    const GoBoard start = session.board();
    session.attempt(0, 0);
    session.reset();
    EXPECT_FALSE(session.isFailed());
    EXPECT_FALSE(session.message().has_value());
    EXPECT_EQ(session.board(), start);
    EXPECT_EQ(session.toMove(), StoneColor::black);
    EXPECT_EQ(session.attempt(2, 3), TsumegoAttemptResult::correct);
    // This reset follows a solved attempt, so it also has to bring back the captured white stone.
    session.reset();
    EXPECT_FALSE(session.isSolved());
    EXPECT_EQ(session.board(), start);
}

TEST(TsumegoSession, AMoveInTheTreeThatTheRulesRefuseFails) {
    struct Case {
        const char* name;
        Point point;
    };
    // (0, 0) is a suicide point for Black; (1, 0) is occupied.
    for (const Case& c : {Case{"suicide", {0, 0}}, Case{"occupied", {1, 0}}}) {
        SCOPED_TRACE(c.name);
        // The node is marked correct, yet a match in the tree must not override the rules, and its
        // comment "never" must not be shown. At (0, 0) both neighbours are white and each still
        // has a liberty, so Black would capture nothing.
        TsumegoSession session(problemWith({}, {{1, 0}, {0, 1}},
                                           {move(c.point.x, c.point.y, {}, true, "never")}));
        const GoBoard start = session.board();
        EXPECT_EQ(session.attempt(c.point.x, c.point.y), TsumegoAttemptResult::wrong);
        EXPECT_TRUE(session.isFailed());
        EXPECT_EQ(session.message(), kAgainstTheRules);
        EXPECT_EQ(session.board(), start);
    }
}

TEST(TsumegoSession, AWrongLeafFailsWithItsComment) {
    TsumegoSession session(problemWith({}, {}, {move(2, 2, {}, false, "Olmadı.")}));
    EXPECT_EQ(session.attempt(2, 2), TsumegoAttemptResult::wrong);
    EXPECT_TRUE(session.isFailed());
    EXPECT_EQ(session.message(), "Olmadı.");
    // A wrong move that is in the tree stays on the board, so the player sees the position its
    // comment speaks of.
    EXPECT_EQ(session.board().at(2, 2), StoneColor::black);
}

TEST(TsumegoSession, TheOpponentsReplyIsPlayedAutomatically) {
    // Black's first move is not marked correct, but it has children, so it continues the line
    // instead of failing. One attempt plays Black at (2, 2) and White at (3, 3), then hands the
    // turn back to Black.
    TsumegoSession session(problemWith(
        {}, {}, {move(2, 2, {reply(3, 3, {move(1, 1, {}, true, "Bitti.")})}, false, "Atari.")}));
    EXPECT_EQ(session.attempt(2, 2), TsumegoAttemptResult::continuing);
    EXPECT_EQ(session.board().at(3, 3), StoneColor::white);
    EXPECT_EQ(session.toMove(), StoneColor::black);
    EXPECT_EQ(session.message(), "Atari.") << "a reply without comment keeps the message";
    EXPECT_FALSE(session.isSolved());
    EXPECT_EQ(session.attempt(1, 1), TsumegoAttemptResult::correct);
    EXPECT_EQ(session.message(), "Bitti.");
}

TEST(TsumegoSession, AReplyThatEndsTheTreeSolvesButReportsContinuing) {
    TsumegoSession session(problemWith({}, {}, {move(2, 2, {reply(3, 3, {}, true, "Tamam.")})}));
    // The result describes the player's own move, while the solving leaf is the reply. Callers
    // therefore need isSolved() as well as the returned value to notice the end.
    EXPECT_EQ(session.attempt(2, 2), TsumegoAttemptResult::continuing);
    EXPECT_TRUE(session.isSolved());
    EXPECT_EQ(session.message(), "Tamam.");
}

TEST(TsumegoSession, ARefusedReplyStopsSilently) {
    // White's reply at (0, 0) would have no liberty.
    TsumegoSession session(
        problemWith({{1, 0}}, {}, {move(0, 1, {reply(0, 0, {move(4, 4, {}, true)})}, false, "x")}));
    // Black at (1, 0) and (0, 1) surrounds the corner, so White's reply is refused. The attempt
    // still counts as continuing, White stays to move, and Black's message is kept.
    EXPECT_EQ(session.attempt(0, 1), TsumegoAttemptResult::continuing);
    EXPECT_EQ(session.board().at(0, 0), StoneColor::empty);
    EXPECT_EQ(session.toMove(), StoneColor::white);
    EXPECT_FALSE(session.isSolved());
    EXPECT_FALSE(session.isFailed());
    EXPECT_EQ(session.message(), "x");
}

TEST(TsumegoSession, OnlyASingleAutomaticChildIsPlayed) {
    // With two automatic children there is no single reply to choose, so the session plays neither
    // and waits with White to move.
    TsumegoSession session(
        problemWith({}, {}, {move(2, 2, {reply(3, 3, {}, true), reply(1, 1, {}, true)})}));
    EXPECT_EQ(session.attempt(2, 2), TsumegoAttemptResult::continuing);
    EXPECT_EQ(session.board().at(3, 3), StoneColor::empty);
    EXPECT_EQ(session.toMove(), StoneColor::white);
}

TEST(TsumegoSession, LeadingAutomaticMovesArePlayedAtTheStartAndOnReset) {
    // The automatic node hangs directly from the root, so it is played while the session is being
    // constructed. Black moves first and therefore gets the stone at (2, 2), which leaves White to
    // move.
    TsumegoSession session(problemWith({}, {}, {reply(2, 2, {move(3, 3, {}, true)}, false, "Önce bu.")}));
    EXPECT_EQ(session.board().at(2, 2), StoneColor::black);
    EXPECT_EQ(session.toMove(), StoneColor::white);
    EXPECT_EQ(session.message(), "Önce bu.");
    // Fails because the tree expects (3, 3) next; the reset must then clear the failure and play
    // the leading move again.
    session.attempt(0, 0);
    session.reset();
    EXPECT_EQ(session.board().at(2, 2), StoneColor::black);
    EXPECT_EQ(session.board().at(0, 0), StoneColor::empty);
    EXPECT_FALSE(session.isFailed());
}

TEST(TsumegoSession, ACopyGoesOnIndependently) {
    const TsumegoSession original(captureOne());
    TsumegoSession copy = original;
    EXPECT_EQ(copy.attempt(2, 3), TsumegoAttemptResult::correct);
    EXPECT_FALSE(original.isSolved());
    // The copy captured this stone on its own board; the original must still have it.
    EXPECT_EQ(original.board().at(2, 2), StoneColor::white);
}

}  // namespace
}  // namespace kestrin
