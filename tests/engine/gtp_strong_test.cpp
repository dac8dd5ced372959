// The strong engine behind the Go Text Protocol: the clock commands, the end of a game under
// area counting with every stone alive (clean-up before passing, passing back only when the
// count as it stands wins and its own stones are safe), resigning, and dead-stone judgement
// compared with GNU Go's.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <unistd.h>
#include <string>
#include <vector>

#include "gtp_engine.h"
#include "support/finished_games.h"

namespace kestrin {
namespace {

constexpr std::string_view kColumns = "ABCDEFGHJKLMNOPQRSTUVWXYZ";

class StrongGtp {
public:
    StrongGtp() : _engine(5, 1234, StrongGtpSettings{std::chrono::milliseconds(300), 2, nullptr}) {}

    // The response text without "= " / "? " and the closing empty line; failures are kept
    // with their "?" so that tests can tell them apart.
    std::string ask(const std::string& line) {
        std::string reply = _engine.handleLine(line);
        reply.erase(reply.find_last_not_of('\n') + 1);
        if (!reply.empty() && reply[0] == '=') return reply.substr(reply.size() > 1 ? 2 : 1);
        return reply;
    }

    // Sets up the drawn position ("X" black, "O" white) stone by stone, then hands the turn
    // to `toMove` by a pass of the other colour.
    void setUp(const std::vector<std::string>& rows, double komi, char toMove) {
        ASSERT_EQ(ask("boardsize " + std::to_string(rows.size())), "");
        ASSERT_EQ(ask("clear_board"), "");
        ASSERT_EQ(ask("komi " + std::to_string(komi)), "");
        for (const std::string& play : playsOf(rows)) ASSERT_EQ(ask(play), "") << play;
        ASSERT_EQ(ask(std::string("play ") + (toMove == 'b' ? "w" : "b") + " pass"), "");
    }

    static std::vector<std::string> playsOf(const std::vector<std::string>& rows) {
        std::vector<std::string> plays;
        const int n = static_cast<int>(rows.size());
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x) {
                const char c = rows[y][x];
                if (c != 'X' && c != 'O') continue;
                plays.push_back(std::string("play ") + (c == 'X' ? "b " : "w ") + kColumns[x] +
                                std::to_string(n - y));
            }
        }
        return plays;
    }

private:
    GtpEngine _engine;
};

TEST(StrongGtpCommands, ClockCommandsAreKnownAndCheckTheirArguments) {
    StrongGtp gtp;
    for (const char* name : {"time_settings", "time_left", "final_score", "final_status_list"}) {
        EXPECT_EQ(gtp.ask(std::string("known_command ") + name), "true") << name;
    }
    const struct {
        const char* line;
        const char* reply;
    } cases[] = {
        {"time_settings 60 5 1", ""},
        {"time_settings 60 5", "? syntax error"},
        {"time_settings 60 -5 1", "? syntax error"},
        {"time_settings x 5 1", "? syntax error"},
        {"time_left b 30 0", ""},
        {"time_left white 4.5 1", ""},
        {"time_left red 30 0", "? syntax error"},
        {"time_left b 30 -1", "? syntax error"},
        {"final_status_list alive", ""},
        {"final_status_list dying", "? syntax error"},
    };
    for (const auto& c : cases) EXPECT_EQ(gtp.ask(c.line), c.reply) << c.line;
}

TEST(StrongGtpCommands, PlaysLegalMovesUnderASuddenDeathClock) {
    StrongGtp gtp;
    ASSERT_EQ(gtp.ask("boardsize 9"), "");
    ASSERT_EQ(gtp.ask("time_settings 10 0 0"), "");
    for (int move = 0; move < 6; ++move) {
        const char* color = move % 2 == 0 ? "b" : "w";
        ASSERT_EQ(gtp.ask(std::string("time_left ") + color + " " + std::to_string(10 - move) + " 0"), "");
        const std::string vertex = gtp.ask(std::string("genmove ") + color);
        EXPECT_TRUE(std::regex_match(vertex, std::regex("[A-HJ][1-9]"))) << vertex;
    }
    EXPECT_EQ(gtp.ask("list_stones b").size(), 8u);  // three stones: "A1 B2 C3"
}

using testing::FinishedGame;
using testing::kBlackStonesDeadInWhiteArea;
using testing::kNothingDead;
using testing::kTwoDeadChains;
using testing::kWhiteStonesDeadInBlackArea;

TEST(StrongGtpEndgame, CapturesTheDeadStonesBeforeAnsweringAPass) {
    // Counted as it stands (every stone alive) White wins by 27.5; with the four dead
    // white stones removed Black wins by 5.5. White keeps passing.
    StrongGtp gtp;
    gtp.setUp(kWhiteStonesDeadInBlackArea.rows, 7.5, 'b');
    std::string reply;
    int moves = 0;
    for (; moves < 25; ++moves) {
        reply = gtp.ask("genmove b");
        if (reply == "pass") break;
        ASSERT_NE(reply, "resign");
        ASSERT_EQ(gtp.ask("play w pass"), "");
    }
    EXPECT_EQ(reply, "pass");
    EXPECT_GE(moves, 4);  // at least one move per dead chain
    const std::string white = " " + gtp.ask("list_stones w") + " ";
    for (const char* dead : {"E2", "F3", "G3", "G7"}) {
        EXPECT_EQ(white.find(std::string(" ") + dead + " "), std::string::npos) << dead;
    }
}

TEST(StrongGtpEndgame, PassesBackWhenTheCountAsItStandsWins) {
    // Nothing is dead and White leads by 32.5 as the board stands.
    StrongGtp gtp;
    gtp.setUp(kNothingDead.rows, 7.5, 'w');
    EXPECT_EQ(gtp.ask("genmove w"), "pass");
}

TEST(StrongGtpEndgame, MakesItsGroupSafeBeforePassingBack) {
    // The black corner group lives on a straight three-point eye space: Black lives by taking
    // the middle point, White kills by taking it. As it stands Black wins by 1.5; passing
    // back would leave the group for a referee to call dead, and the game lost.
    StrongGtp gtp;
    gtp.setUp({".........",
               ".........",
               ".........",
               "XXXXXXXXX",
               "OOOOOOOOO",
               ".........",
               "OOOO.....",
               "XXXXO....",
               "...XO...."},
              5.5, 'b');
    EXPECT_EQ(gtp.ask("genmove b"), "B1");
    ASSERT_EQ(gtp.ask("play w pass"), "");
    EXPECT_EQ(gtp.ask("genmove b"), "pass");
}

TEST(StrongGtpEndgame, DoesNotPassBackOnACountWonOnlyByItsDeadStones) {
    // As it stands Black wins by 3.5, with six dead black stones counted; without them White
    // wins by 40.5.
    StrongGtp gtp;
    gtp.setUp(kBlackStonesDeadInWhiteArea.rows, 7.5, 'b');
    EXPECT_NE(gtp.ask("genmove b"), "pass");
}

TEST(StrongGtpEndgame, ResignsAHopelessGame) {
    StrongGtp gtp;
    // White's living area is 63 points, Black's 18, and White leaves no point to play in.
    gtp.setUp({".........",
               "XXXXXXXXX",
               "OOOOOOOOO",
               "O.O.O.O.O",
               "OOOOOOOOO",
               "O.O.O.O.O",
               "OOOOOOOOO",
               "O.O.O.O.O",
               "OOOOOOOOO"},
              7.5, 'b');
    EXPECT_EQ(gtp.ask("genmove b"), "resign");
}

TEST(StrongGtpEndgame, PlaysACloseLostGameToTheEnd) {
    // Nothing is left to play and White loses by 1.5 points: sure to lose, but too close to
    // resign, since an opponent's slip in the endgame could still turn such a game.
    StrongGtp gtp;
    gtp.setUp({"XXXXXOOOO",
               "X.X.XO.O.",
               "XXXXXOOOO",
               "X.X.XO.O.",
               "XXXXXOOOO",
               "X.X.XO.O.",
               "XXXXXOOOO",
               "X.X.XO.O.",
               "XXXXXOOOO"},
              7.5, 'w');
    EXPECT_EQ(gtp.ask("genmove w"), "pass");
}

// GNU Go's own judgement of the dead stones of a position, through its GTP interface.
std::string gnugoDeadStones(const std::vector<std::string>& rows) {
    const std::filesystem::path script =
        std::filesystem::temp_directory_path() / ("morvelo-gnugo-" + std::to_string(::getpid()));
    {
        std::ofstream out(script);
        out << "boardsize " << rows.size() << "\nclear_board\nkomi 7.5\n";
        for (const std::string& play : StrongGtp::playsOf(rows)) out << play << '\n';
        out << "final_status_list dead\nquit\n";
    }
    const std::string command =
        "/usr/games/gnugo --mode gtp --chinese-rules < '" + script.string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    char buffer[4096];
    while (pipe && fgets(buffer, sizeof buffer, pipe)) output += buffer;
    if (pipe) pclose(pipe);
    std::filesystem::remove(script);
    // Every response but the dead list is a bare "="; the list may span several lines.
    std::string dead;
    for (size_t start = 0; start < output.size();) {
        size_t end = output.find("\n\n", start);
        if (end == std::string::npos) end = output.size();
        const std::string block = output.substr(start, end - start);
        if (block.rfind("= ", 0) == 0 && block.size() > 2) dead = block.substr(2);
        start = end + 2;
    }
    return dead;
}

// Sorted, so that the two engines' orders compare.
std::string sortedVertices(const std::string& list) {
    std::vector<std::string> items;
    std::istringstream words(list);
    for (std::string w; words >> w;) items.push_back(w);
    std::sort(items.begin(), items.end());
    std::string text;
    for (const std::string& w : items) text += (text.empty() ? "" : " ") + w;
    return text;
}

class DeadStonesAgainstGnuGo : public ::testing::TestWithParam<FinishedGame> {};

TEST_P(DeadStonesAgainstGnuGo, BothEnginesMarkTheSameStonesDead) {
    if (!std::filesystem::exists("/usr/games/gnugo")) GTEST_SKIP() << "GNU Go is not installed";
    const FinishedGame& game = GetParam();
    StrongGtp gtp;
    gtp.setUp(game.rows, 7.5, 'b');
    const std::string gnugo = sortedVertices(gnugoDeadStones(game.rows));
    EXPECT_EQ(gnugo, game.dead);  // the position is judged as when it was recorded
    EXPECT_EQ(sortedVertices(gtp.ask("final_status_list dead")), gnugo);
}

INSTANTIATE_TEST_SUITE_P(FinishedGames, DeadStonesAgainstGnuGo,
                         ::testing::Values(kWhiteStonesDeadInBlackArea, kBlackStonesDeadInWhiteArea,
                                           kTwoDeadChains, kNothingDead),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrin
