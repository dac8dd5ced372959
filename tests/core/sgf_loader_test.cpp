/*
 * Replays SGF text and sample files into games and checks the resulting position, turn, setup
 * lists and result. The inputs go through the parser first and then through the main-line loader,
 * so the texts here are well-formed SGF and the interest lies in what the loader makes of their
 * values. Some bad values fall back to a default, some moves are dropped, and setup that a game
 * cannot represent is refused with a message. Several tests also write a game out and load it
 * again, which ties the loader to the writer. Tables carry the input text into the failure output,
 * because many cases share one assertion.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/sgf_game_loader.h"
#include "core/sgf_parser.h"
#include "core/sgf_writer.h"
#include "support/board_diagram.h"

namespace kestrin {
namespace {

constexpr auto B = StoneColor::black;
constexpr auto W = StoneColor::white;

// Errors of both the parser and the loader reach the caller as exceptions, which the refusal tests
// below rely on.
GoGame load(const std::string& text) { return SgfGameLoader::loadMainLine(SgfParser::parse(text)); }

// Reads in binary mode so that line ends and multi-byte characters reach the parser unchanged. A
// missing file is reported by name but does not stop here: the text is then empty, which the
// parser refuses with an exception.
GoGame loadFile(const std::string& name) {
    std::ifstream in(std::string(MORVELO_TEST_DATA_DIR) + "/sgf/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    std::ostringstream content;
    content << in.rdbuf();
    return load(content.str());
}

TEST(SgfGameLoaderTest, SizeAndKomiWithTheirDefaults) {
    struct Case {
        const char* text;
        int size;
        double komi;
    };
    // A value that is not a usable number gives the default, 19 or 6.5, instead of an error; this
    // covers "9.0" as a size and "nan" or "inf" as komi. Surrounding spaces and a leading plus are
    // accepted, and of several values the first one counts, so SZ[9][13] gives 9.
    const Case cases[] = {
        {"(;)", 19, 6.5},
        {"(;SZ[9]KM[7])", 9, 7},
        {"(;SZ[abc]KM[x])", 19, 6.5},
        {"(;SZ[13]KM[0])", 13, 0},
        {"(;SZ[ 13 ]KM[ -2.5 ])", 13, -2.5},
        {"(;SZ[+9]KM[+0.5])", 9, 0.5},
        {"(;SZ[19:13]KM[6,5])", 19, 6.5},
        {"(;SZ[]KM[])", 19, 6.5},
        {"(;SZ[9.0]KM[nan])", 19, 6.5},
        {"(;SZ[1]KM[inf])", 1, 6.5},
        {"(;SZ[25]KM[1e2])", 25, 100},
        {"(;SZ[9][13]KM[5.5][6.5])", 9, 5.5},
    };
    for (const Case& c : cases) {
        const GoGame game = load(c.text);
        EXPECT_EQ(game.boardSize(), c.size) << c.text;
        EXPECT_EQ(game.komi(), c.komi) << c.text;
        EXPECT_EQ(game.currentPlayer(), B) << c.text;
    }
}

// A whole number outside 1 to 25 is an error, unlike text that is not a whole number, which gives
// the default size. The message shows the value without its spaces, and a very long one is cut
// short with an ellipsis. The last case would not fit a 64-bit integer, so it must be refused as
// out of range and not mistaken for unreadable text.
TEST(SgfGameLoaderTest, WholeNumberSizesOutsideTheBoardRangeFail) {
    const std::pair<const char*, const char*> cases[] = {
        {"(;SZ[0])", "0"},
        {"(;SZ[26])", "26"},
        {"(;SZ[-19])", "-19"},
        {"(;SZ[ 100000 ])", "100000"},
        {"(;SZ[99999999999999999999999])", "999999999999…"},
    };
    for (const auto& [text, shown] : cases) {
        try {
            load(text);
            ADD_FAILURE() << "no failure for " << text;
        } catch (const SgfParseException& e) {
            EXPECT_EQ(e.message(), std::string("desteklenmeyen tahta boyutu ") + shown +
                                       " (1 ile 25 arası olmalı)");
        }
    }
}

TEST(SgfGameLoaderTest, HandicapPointsInOrderAndWhiteMovesFirst) {
    // Letters count from a = 0, column first, so "dd" is (3, 3) and "pp" is (15, 15). With black
    // setup stones alone, no PL and no move, the turn goes to White.
    const GoGame game = load("(;SZ[19]AB[dd][pp])");
    EXPECT_EQ(game.handicap(), (std::vector<Point>{{3, 3}, {15, 15}}));
    EXPECT_EQ(game.board().at(3, 3), B);
    EXPECT_EQ(game.currentPlayer(), W);
}

TEST(SgfGameLoaderTest, SetupValues) {
    struct Case {
        const char* ab;
        std::vector<Point> points;
    };
    // The black setup list keeps the order of the file, drops repeated points and reads the first
    // two letters of a longer value such as "ab_extra". A rectangle is expanded row by row
    // whichever corner comes first: "cb:aa" spans columns 0 to 2 and rows 0 to 1, which makes six
    // points starting at (0, 0).
    const Case cases[] = {
        {"[aa][cc]", {{0, 0}, {2, 2}}},
        {"[ab_extra]", {{0, 1}}},
        {"[ai][ia][ai]", {{0, 8}, {8, 0}}},
        {"[aa:cb]", {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}},
        {"[cb:aa]", {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}},
        {"[hh:ii]", {{7, 7}, {8, 7}, {7, 8}, {8, 8}}},
        {"[]", {}},
    };
    for (const Case& c : cases) {
        const GoGame game = load(std::string("(;SZ[9]AB") + c.ab + ")");
        EXPECT_EQ(game.handicap(), c.points) << c.ab;
    }
}

// A set-up position: the stones as they stand after every setup node before the first
// move, and who moves first.
TEST(SgfGameLoaderTest, SetupPositions) {
    struct Case {
        const char* name;
        const char* sgf;
        std::vector<std::string> board;
        // The player to move after the moves in the text have been replayed, not the one who
        // started. In "(;SZ[5]AB[bb]AW[dd];W[cc];B[ac])" White starts, two moves follow, and it is
        // White's turn again.
        StoneColor toMove;
    };
    // For these positions PL decides who starts; without it the colour of the first move does, and
    // with neither Black starts unless the setup is black stones alone. PL also overrides the
    // colour of the move itself: after PL[W] the move B[cc] puts a white stone on (2, 2). Setup
    // nodes build on each other, so AE[aa] removes an earlier stone and a later AB[cc] turns a
    // white stone black.
    const Case cases[] = {
        {"both colours, no PL, no move: Black starts", "(;SZ[5]AB[bb]AW[dd])",
         {".....", ".B...", ".....", "...W.", "....."}, B},
        {"PL decides", "(;SZ[5]AB[bb]AW[dd]PL[W])",
         {".....", ".B...", ".....", "...W.", "....."}, W},
        {"lower-case PL", "(;SZ[5]AB[bb]PL[b])",
         {".....", ".B...", ".....", ".....", "....."}, B},
        {"white stones alone", "(;SZ[5]AW[aa][ee])",
         {"W....", ".....", ".....", ".....", "....W"}, B},
        {"without PL the first move's colour starts", "(;SZ[5]AB[bb]AW[dd];W[cc];B[ac])",
         {".....", ".B...", "B.W..", "...W.", "....."}, W},
        {"black stones with a first black move are not a handicap", "(;SZ[5]AB[bb];B[cc])",
         {".....", ".B...", "..B..", ".....", "....."}, W},
        {"PL outranks the first move", "(;SZ[5]AB[bb]PL[W];B[cc])",
         {".....", ".B...", "..W..", ".....", "....."}, B},
        {"setup of the first move's own node comes first", "(;SZ[5]AW[aa]B[bb])",
         {"W....", ".B...", ".....", ".....", "....."}, W},
        {"later setup nodes before the first move", "(;SZ[5]AB[aa][bb];AE[aa]AW[cc];AB[cc]PL[W])",
         {".....", ".B...", "..B..", ".....", "....."}, W},
        {"a rectangle of white stones", "(;SZ[5]AW[ab:bc]AB[ee])",
         {".....", "WW...", "WW...", ".....", "....B"}, B},
    };
    for (const Case& c : cases) {
        const GoGame game = load(c.sgf);
        EXPECT_EQ(testing::diagramOf(game.board()), c.board) << c.name;
        EXPECT_EQ(game.currentPlayer(), c.toMove) << c.name;
        // Setup stones belong to the position before the first move, so history at move 0 must
        // already show them.
        EXPECT_EQ(game.boardAtMove(0), game.startingGame().board()) << c.name;
    }
}

TEST(SgfGameLoaderTest, SetupThatAGameCannotHoldIsRefused) {
    // The count in the messages is the number of moves before the offending node, passes included.
    // Setup sharing a node with a move comes before that move, so "W[bb]AB[cc]" as the second move
    // reports 1. The check also goes on after two passes have ended the game, as the AE case with
    // count 3 shows. In "AB[ab][ba]AW[aa]" both neighbours of the white corner stone are black,
    // which leaves it without a liberty.
    const std::pair<const char*, const char*> cases[] = {
        {"(;SZ[9]AB[jj])", "AB[jj] tahtada bir nokta değil (tahta 9×9)"},
        {"(;SZ[19]AW[tt])", "AW[tt] tahtada bir nokta değil (tahta 19×19)"},
        {"(;SZ[9]AB[aa][A1])", "AB[A1] tahtada bir nokta değil (tahta 9×9)"},
        {"(;SZ[9]AE[a])", "AE[a] tahtada bir nokta değil (tahta 9×9)"},
        {"(;SZ[9]AB[hh:jj])", "AB[hh:jj] tahtada bir nokta değil (tahta 9×9)"},
        {"(;SZ[9]AB[aa:])", "AB[aa:] tahtada bir nokta değil (tahta 9×9)"},
        {"(;SZ[9]AB[é])", "AB[é] tahtada bir nokta değil (tahta 9×9)"},
        {"(;SZ[9]AB[cc]AW[bb:cc])", "[cc] noktası aynı düğümde hem AB hem AW içinde"},
        {"(;SZ[9]AW[dd]AE[dd])", "[dd] noktası aynı düğümde hem AW hem AE içinde"},
        {"(;SZ[9]PL[X])", "PL[X] geçerli bir renk değil (B ya da W olmalı)"},
        {"(;SZ[9]AB[ab][ba]AW[aa])", "başlangıç konumundaki [aa] taşının hiç özgürlüğü yok"},
        {"(;SZ[1]AB[aa])", "başlangıç konumundaki [aa] taşının hiç özgürlüğü yok"},
        {"(;SZ[9];B[aa];W[bb]AB[cc])", "hamlelerin arasında taş yerleştirme (AB, 1. hamleden sonra) desteklenmiyor"},
        {"(;SZ[9];B[aa];W[bb];AW[cc];B[dd])",
         "hamlelerin arasında taş yerleştirme (AW, 2. hamleden sonra) desteklenmiyor"},
        {"(;SZ[9];B[aa];W[];B[];AE[aa])",
         "hamlelerin arasında taş yerleştirme (AE, 3. hamleden sonra) desteklenmiyor"},
        {"(;SZ[9];B[aa];PL[B];B[bb])", "hamlelerin arasında sıra değişikliği (PL[B], 1. hamleden sonra) desteklenmiyor"},
        {"(;SZ[9];B[aa];PL[x])", "PL[x] geçerli bir renk değil (B ya da W olmalı)"},
    };
    for (const auto& [text, message] : cases) {
        try {
            load(text);
            ADD_FAILURE() << "no failure for " << text;
        } catch (const SgfUnsupportedContentException& e) {
            EXPECT_EQ(e.message(), message) << text;
            // what() puts a fixed prefix before the text that message() returns bare, so the two
            // are compared separately.
            EXPECT_EQ(std::string(e.what()), std::string("Desteklenmeyen SGF içeriği: ") + message);
        }
    }
}

TEST(SgfGameLoaderTest, SetupThatChangesNothingBetweenMovesIsAccepted) {
    // A PL naming the player to move anyway, and empty setup values, lose nothing.
    const GoGame game = load("(;SZ[9];B[aa];PL[W];W[bb]PL[w];AB[];B[cc])");
    // The PL and empty AB values add nothing to the move list; B, W, B leaves White to play.
    EXPECT_EQ(game.moves().size(), 3u);
    EXPECT_EQ(game.currentPlayer(), W);
}

TEST(SgfGameLoaderTest, CompressedSetupFile) {
    const GoGame game = loadFile("compressed_setup.sgf");
    EXPECT_EQ(game.handicap(),
              (std::vector<Point>{{0, 0}, {1, 0}, {0, 1}, {1, 1}, {6, 6}, {3, 3}, {4, 3}, {3, 4}, {4, 4}}));
    EXPECT_EQ(game.whiteSetup(), (std::vector<Point>{{7, 7}}));
    // The diagram has two stones that neither setup list contains, black at (7, 0) and white at
    // (8, 8); these come from moves, so the lists must not grow during play.
    EXPECT_EQ(testing::diagramOf(game.board()), (std::vector<std::string>{
                                                    "BB.....B.",
                                                    "BB.......",
                                                    ".........",
                                                    "...BB....",
                                                    "...BB....",
                                                    ".........",
                                                    "......B..",
                                                    ".......W.",
                                                    "........W",
                                                }));
    EXPECT_EQ(game.currentPlayer(), W);
}

// Positions written by GNU Go's printsgf (AB, AW and PL on the root, values across lines).
// The diagrams are GNU Go's own showboard of the same positions.
TEST(SgfGameLoaderTest, GnuGoPositionFiles) {
    struct Case {
        const char* file;
        std::vector<std::string> board;
        StoneColor toMove;
    };
    const Case cases[] = {
        {"gnugo_position_9x9.sgf",
         {".........",
          "...W.W.B.",
          "..W.B....",
          "...W..BB.",
          ".W....BW.",
          ".BB....B.",
          "....B.WW.",
          "....BW...",
          "........."},
         W},
        {"gnugo_position_13x13.sgf",
         {".......WWB...",
          ".W.....WB.B..",
          "W..W...WB.B..",
          "BWW.WWWWWB...",
          "BBB.B.B.WB...",
          "..B..B.BWWB..",
          ".BWWWBBBBB...",
          "..BW.WWB...B.",
          "..BW..WB....B",
          ".BWW.W.WBBBBW",
          "..BBW..WB.WWW",
          "...BBW..WW...",
          "...BWW......."},
         B},
        // GNU Go marks Black to play after its fixed handicap; PL is followed.
        {"gnugo_handicap_9x9.sgf",
         {".........",
          ".........",
          "..B...B..",
          ".........",
          ".........",
          ".........",
          "..B......",
          ".........",
          "........."},
         B},
    };
    for (const Case& c : cases) {
        const GoGame game = loadFile(c.file);
        EXPECT_EQ(testing::diagramOf(game.board()), c.board) << c.file;
        EXPECT_EQ(game.currentPlayer(), c.toMove) << c.file;
        // With no moves in the file, the diagram above must come from setup stones alone.
        EXPECT_TRUE(game.moves().empty()) << c.file;
        // Writing must keep the player to move as well as the stones. The handicap file has black
        // stones alone with Black to play; without a stored turn it would load back with White to
        // play.
        const GoGame again = load(SgfWriter::write(game));
        EXPECT_EQ(again.board(), game.board()) << c.file;
        EXPECT_EQ(again.currentPlayer(), game.currentPlayer()) << c.file;
    }
}

TEST(SgfGameLoaderTest, CraftedSetupFiles) {
    const GoGame problem = loadFile("problem_white_first.sgf");
    // firstPlayer() names the side that opened and stays the same as moves are added, unlike
    // currentPlayer().
    EXPECT_EQ(problem.firstPlayer(), W);
    EXPECT_EQ(problem.handicap().size(), 9u);
    EXPECT_EQ(problem.whiteSetup().size(), 8u);
    // Stops the test here if the count is wrong, since the next lines index into the list.
    ASSERT_EQ(problem.moves().size(), 4u);
    EXPECT_EQ(problem.moves()[0].color, W);
    EXPECT_EQ(problem.board().at(8, 0), B);  // the main line's last move, not the variation's

    const GoGame later = loadFile("setup_in_later_nodes.sgf");
    EXPECT_EQ(later.handicap(), (std::vector<Point>{{2, 2}, {6, 2}, {2, 6}, {6, 6}}));
    EXPECT_EQ(later.whiteSetup(), (std::vector<Point>{{3, 3}, {5, 5}}));
    EXPECT_EQ(later.firstPlayer(), W);
    ASSERT_EQ(later.moves().size(), 2u);
    // Neither (5, 3) nor (3, 5) is in the setup lists, so these stones are the two moves, White's
    // first.
    EXPECT_EQ(later.board().at(5, 3), W);
    EXPECT_EQ(later.board().at(3, 5), B);
}

// After the first move the named colour is ignored: the second B[bb] becomes a white stone and
// W[cc] a black one.
TEST(SgfGameLoaderTest, MovesAlternateWhateverColourTheFileNames) {
    const GoGame game = load("(;SZ[9];B[aa];B[bb];W[cc])");
    ASSERT_EQ(game.moves().size(), 3u);
    EXPECT_EQ(game.moves()[1].color, W);
    EXPECT_EQ(game.board().at(1, 1), W);
    EXPECT_EQ(game.board().at(2, 2), B);
}

TEST(SgfGameLoaderTest, RefusedMovesAreDroppedWithoutChangingTheTurn) {
    // Occupied point, off the board ("tt" of old files), and a ko retake; each is dropped
    // and the next move is made by the player who would have made the dropped one.
    const GoGame game = load("(;SZ[9];B[aa];W[aa];W[tt];W[bb]);B[zz]");
    // B[aa] and W[bb] remain. The text after the closing parenthesis is outside the first game
    // tree, so the loader does not see it.
    ASSERT_EQ(game.moves().size(), 2u);
    EXPECT_EQ(game.moves()[1].color, W);
    EXPECT_EQ(game.board().at(1, 1), W);
    EXPECT_EQ(game.currentPlayer(), B);

    // Black takes the ko at "bb" by playing "cb"; White's immediate retake is dropped.
    const GoGame ko = load("(;SZ[9];B[ba];W[ca];B[ab];W[db];B[bc];W[cc];B[ii];W[bb];B[cb];W[bb];W[ff])");
    // Eleven moves are listed and one is dropped. Black's stones on "ba", "ab" and "bc" surround
    // "bb", B[ii] gives White time to play there, and B[cb] captures that stone. White's retake
    // would restore the position before the capture, so W[ff] is White's next move.
    ASSERT_EQ(ko.moves().size(), 10u);
    EXPECT_EQ(ko.board().at(1, 1), StoneColor::empty);
    EXPECT_EQ(ko.moves().back().color, W);
    EXPECT_EQ(ko.moves().back().x, 5);
}

TEST(SgfGameLoaderTest, PassForms) {
    // A value that is not two lower-case letters counts as a pass, whereas two letters naming a
    // point off the board, such as "tt", are dropped. "é" is one character but two bytes in UTF-8,
    // so a test of the byte length alone would not recognise it.
    const char* passes[] = {"B[]", "B[a]", "B[AA]", "B[12]", "B[a1]", "B[é]"};
    for (const char* pass : passes) {
        const GoGame game = load(std::string("(;SZ[9];") + pass + ")");
        ASSERT_EQ(game.moves().size(), 1u) << pass;
        EXPECT_TRUE(game.moves()[0].isPass()) << pass;
    }
    // A move property present without a value counts as absent: the node has no move.
    EXPECT_TRUE(load("(;SZ[9];B;W[cc])").moves()[0].x == 2);
    EXPECT_TRUE(load("(;SZ[9];C[only a comment])").moves().empty());
}

// The game is over after the second pass, so W[aa] is not played and the RE value does not replace
// the counted result. The lone black stone owns the whole board: 81 - 0.5 = 80.5.
TEST(SgfGameLoaderTest, TwoPassesEndByScoringAndLaterMovesAndResultAreIgnored) {
    const GoGame game = load("(;SZ[9]KM[0.5]RE[W+R];B[ee];W[];B[];W[aa])");
    EXPECT_EQ(game.endReason(), GameEndReason::twoPasses);
    ASSERT_TRUE(game.score().has_value());
    EXPECT_EQ(game.winner(), B);
    EXPECT_EQ(game.moves().size(), 3u);
    EXPECT_EQ(game.statusText(), "Siyah 80.5 puan farkla kazandı");
}

TEST(SgfGameLoaderTest, ResultTexts) {
    struct Case {
        const char* re;
        GameEndReason reason;
        std::optional<StoneColor> winner;
        std::optional<double> margin;
        const char* status;
    };
    const auto none = GameEndReason::none;
    const auto passes = GameEndReason::twoPasses;
    // Case and outer spaces are ignored. After the winner and a plus sign, a single R or T gives
    // resignation or timeout; a number, with point or comma, gives the margin. The other words
    // listed here, such as "Resign", and an empty rest keep the winner but leave the margin
    // unknown, shown as "?". Text that fits none of these forms, such as "B+1+2", leaves the game
    // unfinished.
    const Case cases[] = {
        {"W+R", GameEndReason::resignation, W, std::nullopt, "Beyaz kazandı (rakip terk etti)"},
        {"b+r", GameEndReason::resignation, B, std::nullopt, "Siyah kazandı (rakip terk etti)"},
        {"B+T", GameEndReason::timeout, B, std::nullopt, "Siyah kazandı (süre)"},
        {"B+3,5", passes, B, 3.5, "Siyah 3.5 puan farkla kazandı"},
        {" W+12.5 ", passes, W, 12.5, "Beyaz 12.5 puan farkla kazandı"},
        {"Draw", passes, std::nullopt, std::nullopt, "Berabere"},
        {"DRAW", passes, std::nullopt, std::nullopt, "Berabere"},
        {"0", passes, std::nullopt, std::nullopt, "Berabere"},
        {"B+Resign", passes, B, std::nullopt, "Siyah ? puan farkla kazandı"},
        {"W+Time", passes, W, std::nullopt, "Beyaz ? puan farkla kazandı"},
        {"W+", passes, W, std::nullopt, "Beyaz ? puan farkla kazandı"},
        {"X+1", none, std::nullopt, std::nullopt, "Siyah oynayacak"},
        {"B", none, std::nullopt, std::nullopt, "Siyah oynayacak"},
        {"B+1+2", none, std::nullopt, std::nullopt, "Siyah oynayacak"},
        {"", none, std::nullopt, std::nullopt, "Siyah oynayacak"},
        {"  ", none, std::nullopt, std::nullopt, "Siyah oynayacak"},
        {"?", none, std::nullopt, std::nullopt, "Siyah oynayacak"},
    };
    for (const Case& c : cases) {
        const GoGame game = load(std::string("(;SZ[9]RE[") + c.re + "])");
        EXPECT_EQ(game.endReason(), c.reason) << c.re;
        EXPECT_EQ(game.winner(), c.winner) << c.re;
        EXPECT_EQ(game.margin(), c.margin) << c.re;
        // The result is taken from the text without counting the board, so there is a reason and
        // perhaps a margin, but no score.
        EXPECT_FALSE(game.score().has_value()) << c.re;
        EXPECT_EQ(game.statusText(), c.status) << c.re;
    }
}

// At a branch the loader follows the first child: bb and cc are played, while dd from the second
// variation leaves (3, 3) empty.
TEST(SgfGameLoaderTest, OnlyTheMainLineIsReplayed) {
    const GoGame game = load("(;SZ[9];B[aa](;W[bb];B[cc])(;W[dd];B[ee]))");
    ASSERT_EQ(game.moves().size(), 3u);
    EXPECT_EQ(game.board().at(1, 1), W);
    EXPECT_EQ(game.board().at(3, 3), StoneColor::empty);
}

TEST(SgfGameLoaderTest, HandicapGameFile) {
    const GoGame game = loadFile("handicap_game.sgf");
    EXPECT_EQ(game.boardSize(), 19);
    EXPECT_EQ(game.komi(), 0.5);
    EXPECT_EQ(game.handicap(), (std::vector<Point>{{15, 3}, {3, 15}}));
    // "tt" is dropped, so the colours shift and the final B[] is a pass made by White.
    ASSERT_EQ(game.moves().size(), 13u);
    EXPECT_TRUE(game.moves().back().isPass());
    EXPECT_EQ(game.moves().back().color, W);
    EXPECT_EQ(game.endReason(), GameEndReason::twoPasses);
    EXPECT_EQ(game.winner(), W);
    // The margin is a plain number; the compact text below prints it with a decimal comma, unlike
    // statusText(), which uses a point.
    EXPECT_EQ(game.margin(), 3.5);
    EXPECT_EQ(game.compactResultText(), "Beyaz +3,5 puan");
}

TEST(SgfGameLoaderTest, WrittenGamesLoadBackToTheSamePositionAndResult) {
    GoGame game(13, 6.5, {{3, 3}, {9, 9}});
    const Point moves[] = {{9, 3}, {3, 9}, {6, 6}, {2, 2}, {10, 10}};
    for (const Point& p : moves) game.playMove(p.x, p.y);
    // A single pass keeps the game open, so the loss on time is what ends it. A second pass in a
    // row would end the game by scoring, and on loading the written RE value would then be
    // ignored.
    game.pass();
    game.loseOnTime(B);
    const GoGame loaded = load(SgfWriter::write(game, "Morvelo oyunu"));
    EXPECT_EQ(loaded.board(), game.board());
    EXPECT_EQ(loaded.moves().size(), game.moves().size());
    EXPECT_EQ(loaded.handicap(), game.handicap());
    EXPECT_EQ(loaded.currentPlayer(), game.currentPlayer());
    EXPECT_EQ(loaded.endReason(), GameEndReason::timeout);
    EXPECT_EQ(loaded.winner(), W);
}

}  // namespace
}  // namespace kestrin
