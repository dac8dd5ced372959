// Drives the morvelo-gtp program through pipes, as a GTP controller does.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/gtp_process.h"

#ifndef MORVELO_GTP_PATH
#error "MORVELO_GTP_PATH must name the morvelo-gtp program"
#endif

namespace {

// morvelo-gtp with the given arguments.
class GtpProcess : public kestrin::testing::GtpProcess {
public:
    // The path always comes from MORVELO_GTP_PATH; with no arguments the program runs on its own
    // defaults, which the level test relies on when it expects 5.
    explicit GtpProcess(std::vector<std::string> args = {})
        : kestrin::testing::GtpProcess(MORVELO_GTP_PATH, std::move(args)) {}
};

// Splits on any run of whitespace, so the blank left after cutting "=" off a reply vanishes: " a
// b" gives {a, b}, and empty text gives an empty list.
std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> result;
    for (std::string w; in >> w;) result.push_back(w);
    return result;
}

TEST(GtpPipe, AnswersTheProtocolCommandsWithIds) {
    GtpProcess gtp;
    EXPECT_EQ(gtp.ask("protocol_version"), "= 2");
    // The id is joined to the status sign, and the space comes after it.
    EXPECT_EQ(gtp.ask("12 name"), "=12 Morvelo");
    EXPECT_EQ(gtp.ask("known_command genmove"), "= true");
    EXPECT_EQ(gtp.ask("known_command resign_all"), "= false");
    const std::vector<std::string> commands = words(gtp.ask("list_commands").substr(1));
    // Only absences fail here: the program may list further commands in any order.
    for (const char* required :
         {"protocol_version", "name", "version", "known_command", "list_commands", "quit",
          "boardsize", "clear_board", "komi", "play", "genmove", "undo", "showboard",
          "fixed_handicap", "final_score", "loadsgf", "is_legal", "list_stones", "captures",
          "printsgf", "morvelo-level"}) {
        EXPECT_NE(std::find(commands.begin(), commands.end(), required), commands.end())
            << required;
    }
    // Even quit must be answered before the program exits.
    EXPECT_EQ(gtp.ask("3 quit"), "=3");
    EXPECT_EQ(gtp.waitExit(), 0);
}

TEST(GtpPipe, PlaysAGameCapturesUndoesAndScores) {
    GtpProcess gtp({"--level", "2", "--seed", "7"});
    EXPECT_EQ(gtp.ask("boardsize 9"), "=");
    EXPECT_EQ(gtp.ask("clear_board"), "=");
    EXPECT_EQ(gtp.ask("komi 6.5"), "=");
    // Black surrounds the white stone on E5 and takes it.
    for (const char* move : {"play b D5", "play w E5", "play b F5", "play w A1", "play b E6"}) {
        EXPECT_EQ(gtp.ask(move), "=") << move;
    }
    // A query must not place the stone: E4 has to stay empty for Black's capture below. White A1
    // and the pass only keep the colours alternating.
    EXPECT_EQ(gtp.ask("is_legal w E4"), "= 1");
    EXPECT_EQ(gtp.ask("play w pass"), "=");
    EXPECT_EQ(gtp.ask("play b E4"), "=");
    EXPECT_EQ(gtp.ask("captures b"), "= 1");
    EXPECT_EQ(gtp.ask("list_stones w"), "= A1");
    // All four neighbours of E5 are now black and each has a liberty elsewhere, so a white stone
    // there would capture nothing.
    EXPECT_EQ(gtp.ask("is_legal w E5"), "= 0");  // suicide
    EXPECT_EQ(gtp.ask("play w E5"), "? illegal move");
    EXPECT_EQ(gtp.ask("play w D5"), "? illegal move");  // occupied

    // Takes back Black's E4 alone. The two refused plays must have left no trace in the history,
    // or the capture would still stand.
    EXPECT_EQ(gtp.ask("undo"), "=");
    EXPECT_EQ(gtp.ask("captures b"), "= 0");
    // Stones are listed from the top row down, not in the order played; the exact strings in these
    // tests depend on that.
    EXPECT_EQ(gtp.ask("list_stones w"), "= E5 A1");

    // The engine's move is legal and on the board afterwards.
    const std::string reply = gtp.ask("genmove b");
    // Fatal because substr(2) below would throw on a reply shorter than two characters.
    ASSERT_EQ(reply.substr(0, 2), "= ");
    const std::string vertex = reply.substr(2);
    // A pass puts no stone on the board, so the checks that look the vertex up would be
    // meaningless.
    ASSERT_NE(vertex, "pass");
    const std::vector<std::string> black = words(gtp.ask("list_stones black").substr(1));
    EXPECT_NE(std::find(black.begin(), black.end(), vertex), black.end());
    EXPECT_EQ(gtp.ask("is_legal w " + vertex), "= 0");
    // Either colour may move next, as controllers expect.
    ASSERT_EQ(gtp.ask("genmove b").substr(0, 1), "=");

    // The row check needs both engine moves to stay off the top line, so another level or seed in
    // the arguments above may upset it.
    const std::string board = gtp.ask("showboard");
    EXPECT_NE(board.find(" 9 . . . . . . . . . 9"), std::string::npos) << board;
    EXPECT_NE(board.find("A B C D E F G H J"), std::string::npos);
    // The whole reply must match: "= B+3.5", "= W+12" and "= 0" do, "= B+3.25" does not. The
    // winner is left open because the engine chose some of the moves.
    const std::regex score("= ([BW]\\+[0-9]+(\\.5)?|0)");
    EXPECT_TRUE(std::regex_match(gtp.ask("final_score"), score));
}

TEST(GtpPipe, SetsHandicapAndLevel) {
    GtpProcess gtp;
    EXPECT_EQ(gtp.ask("boardsize 19"), "=");
    EXPECT_EQ(gtp.ask("fixed_handicap 4"), "= D16 Q16 D4 Q4");
    EXPECT_EQ(gtp.ask("fixed_handicap 4"), "? board not empty");
    // Without an empty board the next requests could be refused for the stones already there
    // instead of for their number.
    EXPECT_EQ(gtp.ask("clear_board"), "=");
    // One and ten lie just outside the accepted range on this board, while on 7×7 even two stones
    // are refused.
    EXPECT_EQ(gtp.ask("fixed_handicap 1"), "? invalid number of stones");
    EXPECT_EQ(gtp.ask("fixed_handicap 10"), "? invalid number of stones");
    EXPECT_EQ(gtp.ask("boardsize 7"), "=");
    EXPECT_EQ(gtp.ask("fixed_handicap 2"), "? invalid number of stones");
    EXPECT_EQ(gtp.ask("morvelo-level"), "= 5");
    EXPECT_EQ(gtp.ask("morvelo-level 9"), "=");
    EXPECT_EQ(gtp.ask("morvelo-level"), "= 9");
    EXPECT_EQ(gtp.ask("morvelo-level 0"), "? level must be 1 to 9");
    EXPECT_EQ(gtp.ask("morvelo-level 10"), "? level must be 1 to 9");
}

TEST(GtpPipe, MalformedInputGetsAnErrorAndTheEngineCarriesOn) {
    GtpProcess gtp;
    const std::pair<std::string, std::string> cases[] = {
        {"frobnicate", "? unknown command"},
        {"5 frobnicate", "?5 unknown command"},
        {"42", "?42 syntax error"},
        {"boardsize", "? syntax error"},
        {"boardsize nine", "? syntax error"},
        {"boardsize 0", "? unacceptable size"},
        {"boardsize 26", "? unacceptable size"},
        {"boardsize 99999999999999999999", "? syntax error"},
        {"komi", "? syntax error"},
        {"komi 6.5x", "? syntax error"},
        {"komi nan", "? syntax error"},
        {"play", "? syntax error"},
        {"play b", "? syntax error"},
        {"play red D4", "? syntax error"},
        {"play b I5", "? syntax error"},
        {"play b Z99", "? syntax error"},
        {"play b T0", "? syntax error"},
        {"play b D-4", "? syntax error"},
        {"play b 4D", "? syntax error"},
        {"play b T20", "? syntax error"},
        {"play b D-2147483648", "? syntax error"},
        {"play b D2147483648", "? syntax error"},
        {"genmove", "? syntax error"},
        {"genmove purple", "? syntax error"},
        {"is_legal b", "? syntax error"},
        {"captures", "? syntax error"},
        {"list_stones green", "? syntax error"},
        {"fixed_handicap many", "? syntax error"},
        {"loadsgf", "? syntax error"},
        {"printsgf a b", "? syntax error"},
        {"morvelo-level high", "? level must be 1 to 9"},
        {"known_command", "? syntax error"},
        {"\x01\x02 name \x7f", "= Morvelo"},
        {"\tname\t# a comment", "= Morvelo"},
        {std::string(100000, 'x'), "? unknown command"},
    };
    for (const auto& [line, expected] : cases) EXPECT_EQ(gtp.ask(line), expected) << line;
    // Blank and comment-only lines get no response at all.
    gtp.send("\n   \n# nothing here\n");
    // Had a blank or comment line been answered, that reply would be read here in place of the
    // name.
    EXPECT_EQ(gtp.ask("name"), "= Morvelo");
    // Also shows that no malformed play above reached the board.
    EXPECT_EQ(gtp.ask("undo"), "? cannot undo");
    // The end of input without quit ends the program normally.
    gtp.closeInput();
    EXPECT_EQ(gtp.waitExit(), 0);
}

// Gives each test a scratch directory, removed afterwards even when an assertion fails. The
// process id in its name keeps test programs running at the same time apart.
class GtpSgf : public ::testing::Test {
protected:
    void SetUp() override {
        _dir = std::filesystem::temp_directory_path() /
               ("morvelo-gtp-test-" + std::to_string(getpid()));
        std::filesystem::create_directories(_dir);
    }
    void TearDown() override { std::filesystem::remove_all(_dir); }
    // Without content it only returns the path, for a file the program is to write itself. The
    // temporary stream closes at the end of its statement, so the text is on disk before the
    // program reads it.
    std::string file(const std::string& name, const std::string& content = {}) {
        const std::filesystem::path path = _dir / name;
        if (!content.empty()) std::ofstream(path) << content;
        return path.string();
    }
    std::filesystem::path _dir;
};

TEST_F(GtpSgf, LoadsAnSgfMainLineAndWritesTheGameBack) {
    const std::string game =
        file("game.sgf", "(;GM[1]FF[4]SZ[9]KM[6.5];B[ee];W[ec];B[cc](;W[gg])(;W[cg]))");
    GtpProcess gtp;
    EXPECT_EQ(gtp.ask("loadsgf " + game), "= black");
    EXPECT_EQ(gtp.ask("list_stones b"), "= C7 E5");
    // SGF counts rows from the top: "gg" is column G, row 9 - 7 + 1 = 3. G3 comes from the first
    // variation; the second would have given C3.
    EXPECT_EQ(gtp.ask("list_stones w"), "= E7 G3");
    // "loadsgf file n": the position before move n.
    EXPECT_EQ(gtp.ask("loadsgf " + game + " 3"), "= black");
    EXPECT_EQ(gtp.ask("list_stones b"), "= E5");
    EXPECT_EQ(gtp.ask("list_stones w"), "= E7");
    // The smallest int must neither wrap round nor fail: it gives the position before any move.
    EXPECT_EQ(gtp.ask("loadsgf " + game + " -2147483648"), "= black");
    EXPECT_EQ(gtp.ask("list_stones b"), "=");
    EXPECT_EQ(gtp.ask("loadsgf " + game + " 3"), "= black");

    const std::string sgf = gtp.ask("printsgf");
    EXPECT_NE(sgf.find("SZ[9]"), std::string::npos) << sgf;
    EXPECT_NE(sgf.find(";B[ee];W[ec]"), std::string::npos) << sgf;

    // A move added after loading must be saved too; as the third move it leaves White to play on
    // reloading.
    EXPECT_EQ(gtp.ask("play b D4"), "=");
    const std::string saved = file("saved.sgf");
    EXPECT_EQ(gtp.ask("printsgf " + saved), "=");
    // Empties the board so that the stones listed next can only come from the saved file.
    EXPECT_EQ(gtp.ask("clear_board"), "=");
    EXPECT_EQ(gtp.ask("loadsgf " + saved), "= white");
    EXPECT_EQ(gtp.ask("list_stones b"), "= E5 D4");
}

TEST_F(GtpSgf, LoadsAPositionWithSetupStonesOfBothColours) {
    // Written by GNU Go's printsgf: AB, AW and PL[W], no moves.
    const std::string position = std::string(MORVELO_TEST_DATA_DIR) + "/sgf/gnugo_position_9x9.sgf";
    GtpProcess gtp;
    // With no moves in the file, the side to play comes from PL[W].
    EXPECT_EQ(gtp.ask("loadsgf " + position), "= white");
    EXPECT_EQ(gtp.ask("list_stones w"), "= D8 F8 C7 D6 B5 H5 G3 H3 F2");
    EXPECT_EQ(gtp.ask("list_stones b"), "= H8 E7 G6 H6 G5 B4 C4 H4 E3 E2");
    EXPECT_EQ(gtp.ask("play w J1"), "=");
    EXPECT_EQ(gtp.ask("fixed_handicap 2"), "? board not empty");
    // Setup stones must go as well, not just the moves played since.
    EXPECT_EQ(gtp.ask("clear_board"), "=");
    EXPECT_EQ(gtp.ask("list_stones w"), "=");
}

TEST_F(GtpSgf, RefusesMissingAndMalformedFilesWithoutChangingTheGame) {
    GtpProcess gtp;
    EXPECT_EQ(gtp.ask("boardsize 9"), "=");
    // This stone is the witness: it must still be the only black one after all the failed loads.
    EXPECT_EQ(gtp.ask("play b E5"), "=");
    EXPECT_EQ(gtp.ask("loadsgf " + (_dir / "absent.sgf").string()), "? cannot load file");
    EXPECT_EQ(gtp.ask("loadsgf " + _dir.string()), "? cannot load file");
    // The first 19 characters end at the colon, which sets a parse error apart from a file that
    // cannot be read; the detail after it is left open.
    EXPECT_EQ(gtp.ask("loadsgf " + file("broken.sgf", "(;SZ[9];B[ee")).substr(0, 19),
              "? cannot load file:");
    EXPECT_EQ(gtp.ask("loadsgf " + file("huge.sgf", "(;SZ[99])")).substr(0, 1), "?");
    // The file itself is valid, so only the extra argument can cause the refusal, and its stone at
    // A9 must not appear.
    EXPECT_EQ(gtp.ask("loadsgf " + file("game.sgf", "(;SZ[9];B[aa])") + " x"), "? syntax error");
    EXPECT_EQ(gtp.ask("list_stones b"), "= E5");
    EXPECT_EQ(gtp.ask("printsgf " + (_dir / "no-such-dir" / "x.sgf").string()),
              "? cannot write file");
}

TEST(GtpPipe, RejectsBadCommandLineOptions) {
    for (std::vector<std::string> args :
         {std::vector<std::string>{"--level", "0"}, {"--level", "x"}, {"--seed", "-1"},
          {"--bogus"}, {"--level"}}) {
        GtpProcess gtp(args);
        // A program that wrongly accepted the options would meet the end of input and exit with 0,
        // failing the check instead of waiting for commands.
        gtp.closeInput();
        EXPECT_EQ(gtp.waitExit(), 2) << args[0];
    }
}

}  // namespace
