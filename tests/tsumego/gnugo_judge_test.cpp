// GNU Go, an independent Go program, judges the generated life-and-death problems with its
// own life-and-death reader (owl) over the Go Text Protocol.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/gtp_process.h"
#include "tsumego/tsumego_generator.h"
#include "tsumego/tsumego_repository.h"

#ifndef GNUGO_PROGRAM
#error "GNUGO_PROGRAM must name the GNU Go program"
#endif

namespace kestrin {
namespace {

std::string vertex(Point p, int size) {
    return std::string(1, "ABCDEFGHJKLMNOPQRSTUVWXYZ"[p.x]) + std::to_string(size - p.y);
}

// The first word of a GTP success answer ("= 1 B2" → "1"); the whole answer otherwise.
std::string resultCode(const std::string& answer) {
    if (answer.rfind("= ", 0) != 0) return answer;
    return answer.substr(2, answer.find(' ', 2) - 2);
}

class GnuGo : public testing::GtpProcess {
public:
    GnuGo() : GtpProcess(GNUGO_PROGRAM, {"--mode", "gtp", "--chinese-rules"}) {}

    // The answer without the trailing blanks GNU Go writes.
    std::string ask(const std::string& line) {
        std::string answer = GtpProcess::ask(line);
        answer.erase(answer.find_last_not_of(" \t\r\n") + 1);
        return answer;
    }

    void setUp(const TsumegoProblem& problem) {
        _size = problem.boardSize;
        ASSERT_EQ(ask("boardsize " + std::to_string(_size)), "=");
        ASSERT_EQ(ask("clear_board"), "=");
        for (const Point& p : problem.blackStones) ASSERT_EQ(play("black", p), "=");
        for (const Point& p : problem.whiteStones) ASSERT_EQ(play("white", p), "=");
    }
    std::string play(const char* color, Point p) {
        return ask(std::string("play ") + color + " " + vertex(p, _size));
    }
    // owl_attack: can the group at `p` be killed with its attacker to move? owl_defend: can
    // it live with its owner to move? "1 <move>" yes, "0" no.
    std::string owl(const char* command, Point p) {
        return ask(std::string(command) + " " + vertex(p, _size));
    }

private:
    int _size = 0;
};

TEST(GeneratedLifeAndDeath, GnuGoFindsTheAnswerKillsAndAWrongFirstMoveLetsWhiteLive) {
    const TsumegoProblem& straightThree = TsumegoRepository::problems()[2];
    GnuGo gnugo;
    for (int size : {9, 13}) {
        for (int symmetry = 0; symmetry < 8; ++symmetry) {
            for (int corner = 0; corner < 4; ++corner) {
                SCOPED_TRACE(::testing::Message() << size << "×" << size << ", symmetry "
                                                  << symmetry << ", corner " << corner);
                const TsumegoProblem problem =
                    TsumegoGenerator::_placeTemplate(straightThree, size, symmetry, corner);
                gnugo.setUp(problem);
                if (HasFatalFailure()) return;
                const Point white = problem.whiteStones.front();
                const Point answer{*problem.root.children.front().x,
                                   *problem.root.children.front().y};

                // Black to play kills, at our answer; White to play lives.
                EXPECT_EQ(gnugo.owl("owl_attack", white), "= 1 " + vertex(answer, size));
                EXPECT_EQ(resultCode(gnugo.owl("owl_defend", white)), "1");

                ASSERT_EQ(gnugo.play("black", answer), "=");
                EXPECT_EQ(gnugo.owl("owl_defend", white), "= 0") << "after the answer";
                ASSERT_EQ(gnugo.ask("undo"), "=");

                // Wrong first moves: the ends of the eye space, and a point far away.
                std::vector<Point> wrong;
                Point far = answer;
                for (int y = 0; y < size; ++y) {
                    for (int x = 0; x < size; ++x) {
                        const Point p{x, y};
                        if (gnugo.ask("color " + vertex(p, size)) != "= empty") continue;
                        const int distance = std::abs(x - answer.x) + std::abs(y - answer.y);
                        if (distance == 1) wrong.push_back(p);
                        if (distance > std::abs(far.x - answer.x) + std::abs(far.y - answer.y)) {
                            far = p;
                        }
                    }
                }
                EXPECT_EQ(wrong.size(), 2u) << "the straight three's two ends";
                wrong.push_back(far);
                for (const Point& p : wrong) {
                    SCOPED_TRACE(vertex(p, size));
                    ASSERT_EQ(gnugo.play("black", p), "=");
                    EXPECT_EQ(resultCode(gnugo.owl("owl_defend", white)), "1");
                    ASSERT_EQ(gnugo.ask("undo"), "=");
                }
            }
        }
    }
    EXPECT_EQ(gnugo.ask("quit"), "=");
}

}  // namespace
}  // namespace kestrin
