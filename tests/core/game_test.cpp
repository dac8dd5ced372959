/*
 * Plays whole games through GoGame and checks turn order, the recorded boards, ko, captures and
 * the ways a game can end. A move or pass appends a record holding the board after it, which is
 * what boardAtMove later reads. Two passes in a row end the game by scoring, while resignation,
 * time-out or endWithResult set the result directly. Once an ending is set, moves and passes throw
 * and later endings are ignored. The status and compact texts are derived from the stored reason,
 * winner and margin.
 */
#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/go_game.h"

namespace kestrin {
namespace {

constexpr auto B = StoneColor::black;
constexpr auto W = StoneColor::white;

TEST(GoGameTest, NewGameState) {
    const GoGame game(19, 6.5);
    EXPECT_EQ(game.currentPlayer(), B);
    EXPECT_EQ(game.endReason(), GameEndReason::none);
    EXPECT_EQ(game.captures(B), 0);
    EXPECT_EQ(game.captures(W), 0);
    EXPECT_EQ(game.statusText(), "Siyah oynayacak");
    EXPECT_EQ(game.compactResultText(), "");
}

// Move 0 means the handicap stones without any move. Numbers out of range are clamped: -3 gives
// the starting board and 5 the current one, after a single move.
TEST(GoGameTest, HandicapGameStartsWithWhiteAndShowsOnlyTheHandicap) {
    GoGame game(9, 0.5, {{2, 2}, {6, 6}});
    EXPECT_EQ(game.currentPlayer(), W);
    EXPECT_EQ(game.statusText(), "Beyaz oynayacak");
    game.playMove(4, 4);
    const GoBoard start = game.boardAtMove(0);
    EXPECT_EQ(start.at(2, 2), B);
    EXPECT_EQ(start.at(6, 6), B);
    EXPECT_EQ(start.at(4, 4), StoneColor::empty);
    EXPECT_EQ(game.boardAtMove(-3), start);
    EXPECT_EQ(game.boardAtMove(5), game.board());
}

TEST(GoGameTest, HandicapPointsOffTheBoardPlaceNoStone) {
    const GoGame game(9, 0.5, {{2, 2}, {30, 30}, {-1, 0}});
    // The first and the last 'B' are at the same place only if the text holds no second one. White
    // still moves first, although two of the three points were dropped.
    EXPECT_EQ(game.board().toString().find('B'), game.board().toString().rfind('B'));
    EXPECT_EQ(game.currentPlayer(), W);
}

TEST(GoGameTest, MovesAlternateAndRecordTheirBoards) {
    GoGame game(9, 6.5);
    game.playMove(2, 3);
    game.pass();
    game.playMove(4, 4);
    ASSERT_EQ(game.moves().size(), 3u);
    EXPECT_EQ(game.moves()[0].color, B);
    EXPECT_EQ(game.moves()[1].color, W);
    EXPECT_TRUE(game.moves()[1].isPass());
    // A pass is a move of its own in the record, with the board unchanged.
    EXPECT_EQ(game.moves()[1].boardAfter, game.moves()[0].boardAfter);
    EXPECT_EQ(game.moves()[2].color, B);
    EXPECT_EQ(game.boardAtMove(1).at(4, 4), StoneColor::empty);
    // The stone at (4, 4) sets the count of passes back to zero.
    EXPECT_EQ(game.consecutivePasses(), 0);
}

// The refused move is neither recorded nor does it pass the turn, so White is still to play.
TEST(GoGameTest, IllegalMoveLeavesTheGameUnchanged) {
    GoGame game(9, 6.5);
    game.playMove(0, 0);
    EXPECT_THROW(game.playMove(0, 0), IllegalMoveException);
    EXPECT_EQ(game.moves().size(), 1u);
    EXPECT_EQ(game.currentPlayer(), W);
}

// Black takes a ko; White may not retake at once, but may after a pass clears the ko.
GoGame gameWithKo() {
    GoGame game(5, 0.5);
    // Black plays the entries at even positions and White the others. The black stone at (4, 4) is
    // a move elsewhere that lets White complete the shape with (3, 1).
    for (auto [x, y] : std::vector<Point>{{1, 0}, {2, 0}, {0, 1}, {1, 1}, {1, 2}, {2, 2}, {4, 4}, {3, 1}}) {
        game.playMove(x, y);
    }
    game.playMove(2, 1);  // Black captures (1,1)
    return game;
}

// The captured stone stood at (1, 1), index 1 * 5 + 1 = 6, and that becomes the ko point. After
// the second pass the point is refused again, now because the game is over.
TEST(GoGameTest, KoAndCapturesAreCreditedToTheCapturer) {
    GoGame game = gameWithKo();
    EXPECT_EQ(game.koPoint(), 6);
    EXPECT_EQ(game.captures(B), 1);
    EXPECT_EQ(game.captures(W), 0);
    EXPECT_FALSE(game.canPlay(1, 1));
    EXPECT_THROW(game.playMove(1, 1), IllegalMoveException);
    game.pass();
    EXPECT_EQ(game.koPoint(), std::nullopt);
    game.pass();  // second pass ends the game
    EXPECT_FALSE(game.canPlay(1, 1));
}

// The ko is gone after White's pass and Black's move elsewhere, so White, to move again, may
// retake.
TEST(GoGameTest, PassClearsKoForTheNextMove) {
    GoGame game = gameWithKo();
    game.pass();       // White passes
    game.playMove(4, 0);  // Black plays elsewhere
    EXPECT_TRUE(game.canPlay(1, 1));
}

TEST(GoGameTest, TwoPassesEndByScoringButAStoneBetweenDoesNot) {
    GoGame game(9, 6.5);
    game.pass();
    game.playMove(4, 4);
    game.pass();
    EXPECT_EQ(game.endReason(), GameEndReason::none);
    game.pass();
    EXPECT_EQ(game.endReason(), GameEndReason::twoPasses);
    EXPECT_EQ(game.currentPlayer(), W) << "the colour that passed second stays to move";
    ASSERT_TRUE(game.score().has_value());
    // White's single stone makes all 81 points White's, and komi adds 6.5. The margin is Black's
    // score minus White's: 0 - 87.5.
    EXPECT_DOUBLE_EQ(*game.margin(), -87.5);
    EXPECT_EQ(game.winner(), W);
    EXPECT_THROW(game.playMove(0, 0), StateError);
    EXPECT_THROW(game.pass(), StateError);
    // EXPECT_THROW checks only the type, so the calls are repeated to compare the message texts.
    try {
        game.playMove(0, 0);
    } catch (const StateError& e) {
        EXPECT_STREQ(e.what(), "Oyun bitti, hamle oynanamaz.");
    }
    try {
        game.pass();
    } catch (const StateError& e) {
        EXPECT_STREQ(e.what(), "Oyun bitti, pas geçilemez.");
    }
}

// Black has moved, so resign() applies to White. The time-out and the result that follow neither
// throw nor alter anything, and a resignation has no margin.
TEST(GoGameTest, FirstEndingWins) {
    GoGame game(9, 6.5);
    game.playMove(0, 0);
    game.resign();  // White resigns
    game.loseOnTime(B);
    game.endWithResult(GameEndReason::twoPasses, W, 3);
    EXPECT_EQ(game.endReason(), GameEndReason::resignation);
    EXPECT_EQ(game.winner(), B);
    EXPECT_EQ(game.margin(), std::nullopt);
}

// A missing winner stands for a draw, and a missing margin for one that is not known.
struct ResultCase {
    const char* name;
    GameEndReason reason;
    std::optional<StoneColor> winner;
    std::optional<double> margin;
    std::string status;
    std::string compact;
};

class ResultTextTest : public ::testing::TestWithParam<ResultCase> {};

TEST_P(ResultTextTest, StatusAndCompactTexts) {
    const ResultCase& c = GetParam();
    GoGame game(19, 6.5);
    game.endWithResult(c.reason, c.winner, c.margin);
    EXPECT_EQ(game.statusText(), c.status);
    EXPECT_EQ(game.compactResultText(), c.compact);
}

// The sign of the margin is dropped: -12.5 for White is shown as 12.5. The status text uses a
// decimal point and the compact text a comma, both with one decimal, so 7 appears as 7.0 and 7,0.
// An unknown margin becomes a question mark.
INSTANTIATE_TEST_SUITE_P(
    Table, ResultTextTest,
    ::testing::Values(
        ResultCase{"Draw", GameEndReason::twoPasses, {}, 0.0, "Berabere", "Berabere"},
        ResultCase{"BlackByHalf", GameEndReason::twoPasses, B, 0.5, "Siyah 0.5 puan farkla kazandı",
                   "Siyah +0,5 puan"},
        ResultCase{"WhiteByTwelveAndAHalf", GameEndReason::twoPasses, W, -12.5,
                   "Beyaz 12.5 puan farkla kazandı", "Beyaz +12,5 puan"},
        ResultCase{"WholeMargin", GameEndReason::twoPasses, B, 7.0, "Siyah 7.0 puan farkla kazandı",
                   "Siyah +7,0 puan"},
        ResultCase{"UnknownMargin", GameEndReason::twoPasses, B, {}, "Siyah ? puan farkla kazandı",
                   "Siyah +? puan"},
        ResultCase{"Resignation", GameEndReason::resignation, W, {}, "Beyaz kazandı (rakip terk etti)",
                   "Beyaz +Terk"},
        ResultCase{"Timeout", GameEndReason::timeout, B, {}, "Siyah kazandı (süre)", "Siyah +Zaman"}),
    [](const auto& info) { return info.param.name; });

// With no stones and no komi both sides have 0, so the game ends with no winner.
TEST(GoGameTest, EmptyBoardWithZeroKomiIsADraw) {
    GoGame game(9, 0);
    game.pass();
    game.pass();
    EXPECT_EQ(game.winner(), std::nullopt);
    EXPECT_EQ(game.statusText(), "Berabere");
}

// resign() takes no colour and applies to the player to move, whereas loseOnTime() is given the
// colour that loses.
TEST(GoGameTest, ResignAndLoseOnTimeName) {
    GoGame resigned(9, 6.5);
    resigned.playMove(0, 0);
    resigned.resign();
    EXPECT_EQ(resigned.winner(), B);

    GoGame timed(9, 6.5);
    timed.loseOnTime(B);
    EXPECT_EQ(timed.endReason(), GameEndReason::timeout);
    EXPECT_EQ(timed.winner(), W);
}

}  // namespace
}  // namespace kestrin
