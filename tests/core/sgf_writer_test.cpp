/*
 * Builds small games through GoGame and compares the text SgfWriter::write returns with literal
 * SGF. The expected strings fix the order as well as the values: the root node holds the header,
 * size and komi, then setup stones, event and result, and each move follows as a node of its own.
 * Apart from the table of results, the tests compare whole strings, so a new or moved root
 * property breaks them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/board_constants.h"
#include "core/sgf_writer.h"

namespace kestrin {
namespace {

constexpr auto B = StoneColor::black;
constexpr auto W = StoneColor::white;
// Leaves the game tree open: each expected string adds the closing parenthesis after its own
// properties and moves.
const std::string kHeader = "(;GM[1]FF[4]CA[UTF-8]AP[Morvelo]";

TEST(SgfWriterTest, NewGameIsTheHeaderSizeAndKomiOnOneLine) {
    EXPECT_EQ(SgfWriter::write(GoGame(19, 6.5)), kHeader + "SZ[19]KM[6.5])");
}

TEST(SgfWriterTest, KomiIsTheShortestDecimalWithAFraction) {
    // Whole numbers keep a ".0", 1e21 is spelled out without an exponent, and 1/3 stops at the
    // sixteen digits that still read back as the same double.
    const std::pair<double, std::string> cases[] = {
        {6.5, "6.5"},   {7, "7.0"},       {0, "0.0"},           {-0.5, "-0.5"},
        {0.1, "0.1"},   {5.75, "5.75"},   {100, "100.0"},       {-3, "-3.0"},
        {1e21, "1000000000000000000000.0"}, {1.0 / 3, "0.3333333333333333"},
    };
    for (const auto& [komi, text] : cases) {
        EXPECT_EQ(SgfWriter::write(GoGame(9, komi)), kHeader + "SZ[9]KM[" + text + "])") << text;
    }
}

TEST(SgfWriterTest, HandicapStonesComeBeforeTheFirstMove) {
    GoGame game(19, 0.5, standardHandicapPoints(19, 2));
    // White moves first after handicap stones, and index 16 is the letter q counting from a = 0.
    game.playMove(16, 16);
    EXPECT_EQ(SgfWriter::write(game), kHeader + "SZ[19]KM[0.5]HA[2]AB[pd][dp];W[qq])");
}

TEST(SgfWriterTest, SetupPositionsAreWrittenWithoutHandicapAndWithTheFirstPlayer) {
    struct Case {
        const char* name;
        SetupPosition setup;
        const char* expected;  // after the size and komi
    };
    // The player to move decides between the forms: black stones alone with White first become a
    // handicap, the same kind of setup with Black first needs PL. An empty board with Black first
    // is the default and adds nothing.
    const Case cases[] = {
        {"handicap", {{{2, 2}, {6, 6}}, {}, W}, "HA[2]AB[cc][gg]"},
        {"black stones, Black first", {{{2, 2}}, {}, B}, "AB[cc]PL[B]"},
        {"both colours", {{{2, 2}, {3, 2}}, {{4, 4}}, B}, "AB[cc][dc]AW[ee]PL[B]"},
        {"white stones only", {{}, {{0, 0}}, W}, "AW[aa]PL[W]"},
        {"no stones, White first", {{}, {}, W}, "PL[W]"},
        {"no stones, Black first", {{}, {}, B}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SgfWriter::write(GoGame(9, 7, c.setup)), kHeader + "SZ[9]KM[7.0]" + c.expected + ")") << c.name;
    }
    GoGame played(9, 7, SetupPosition{{{2, 2}}, {{4, 4}}, W});
    played.playMove(3, 3);
    EXPECT_EQ(SgfWriter::write(played), kHeader + "SZ[9]KM[7.0]AB[cc]AW[ee]PL[W];W[dd])");
}

TEST(SgfWriterTest, MovesAndPassesInOrder) {
    GoGame game(9, 7);
    game.playMove(0, 0);
    game.pass();
    game.playMove(8, 8);
    game.playMove(2, 3);
    EXPECT_EQ(SgfWriter::write(game), kHeader + "SZ[9]KM[7.0];B[aa];W[];B[ii];W[cd])");
    game.pass();
    game.pass();
    // The second pass in a row ends the game and puts RE into the root, ahead of the moves. Black
    // has 2 stones, White 1, and the empty points touch both colours, so 2 - 1 - 7 gives W+6.
    EXPECT_EQ(SgfWriter::write(game),
              kHeader + "SZ[9]KM[7.0]RE[W+6];B[aa];W[];B[ii];W[cd];B[];W[])");
}

TEST(SgfWriterTest, ResultProperty) {
    struct Case {
        const char* name;
        void (*end)(GoGame&);
        const char* expected;  // nullptr: no RE
    };
    // The player to move is the one who resigns. The winner's letter carries the sign, so -7.5 is
    // written as 7.5; margins drop a zero fraction, unlike komi, and 3.25 is cut to one decimal.
    const Case cases[] = {
        {"black resigns", [](GoGame& g) { g.resign(); }, "W+R"},
        {"white resigns", [](GoGame& g) { g.playMove(0, 0); g.resign(); }, "B+R"},
        {"white on time", [](GoGame& g) { g.loseOnTime(W); }, "B+T"},
        {"black on time", [](GoGame& g) { g.loseOnTime(B); }, "W+T"},
        {"scored draw", [](GoGame& g) { g.pass(); g.pass(); }, "0"},
        {"white by 7.5", [](GoGame& g) { g.endWithResult(GameEndReason::twoPasses, W, -7.5); }, "W+7.5"},
        {"black by 7", [](GoGame& g) { g.endWithResult(GameEndReason::twoPasses, B, 7.0); }, "B+7"},
        {"rounded", [](GoGame& g) { g.endWithResult(GameEndReason::twoPasses, B, 3.25); }, "B+3.2"},
        {"margin unknown", [](GoGame& g) { g.endWithResult(GameEndReason::twoPasses, B); }, "B+0"},
        {"resigned, no winner", [](GoGame& g) { g.endWithResult(GameEndReason::resignation, std::nullopt); }, nullptr},
        {"timeout, no winner", [](GoGame& g) { g.endWithResult(GameEndReason::timeout, std::nullopt); }, nullptr},
    };
    for (const Case& c : cases) {
        GoGame game(9, 0);
        c.end(game);
        const std::string text = SgfWriter::write(game);
        if (c.expected == nullptr) {
            EXPECT_EQ(text.find("RE["), std::string::npos) << c.name;
        } else {
            // The closing bracket is part of the search, so "B+7" does not also accept "B+7.5".
            EXPECT_NE(text.find(std::string("RE[") + c.expected + "]"), std::string::npos)
                << c.name << ": " << text;
        }
    }
}

TEST(SgfWriterTest, EventIsEscapedAndPrecedesTheResult) {
    GoGame game(9, 6.5);
    game.resign();
    EXPECT_EQ(SgfWriter::write(game, "Morvelo oyunu"),
              kHeader + "SZ[9]KM[6.5]EV[Morvelo oyunu]RE[W+R])");
    EXPECT_EQ(SgfWriter::write(GoGame(9, 6.5), "a]b\\c"),
              kHeader + "SZ[9]KM[6.5]EV[a\\]b\\\\c])");
}

}  // namespace
}  // namespace kestrin
