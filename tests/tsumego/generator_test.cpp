/*
 * Checks generated Go problems by playing them out under the rules over many seeds. Capture
 * answers are applied to the board, ladder trees are walked line by line and judged by a second
 * reader (blackCaptures and atariCaptures, which call each other), and life-and-death problems are
 * compared with the template they are placed from. startBoard gets a problem's position by opening
 * a session on it, and linesOf flattens an answer tree into root-to-leaf paths. The last tests
 * call the generator's building blocks directly with small boards and fixed random seeds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/go_rules.h"
#include "support/board_diagram.h"
#include "tsumego/tsumego_generator.h"
#include "tsumego/tsumego_repository.h"
#include "tsumego/tsumego_session.h"

namespace kestrin {
namespace {

// Declared ahead because blackCaptures calls it and it calls blackCaptures back.
bool atariCaptures(const GoBoard& board, Point chased, Point atari, int depth);

using testing::boardFromDiagram;
using Generator = TsumegoGenerator;
using LadderMove = TsumegoGenerator::LadderMove;

// Some tests need every size, difficulty or shape to turn up at least once, so this must stay
// large enough for the rarer ones to be drawn.
constexpr std::uint64_t kSeeds = 300;

GoBoard startBoard(const TsumegoProblem& problem) { return TsumegoSession(problem).board(); }

// Uses the board's own point numbering, the same one captured stones and liberties are reported
// in, and drops the order of the points.
std::set<int> indexesOf(const GoBoard& board, const std::vector<Point>& points) {
    std::set<int> indexes;
    for (const Point& p : points) indexes.insert(board.indexOf(p.x, p.y));
    return indexes;
}

bool onEdge(const Point& p, int size) {
    return p.x == 0 || p.y == 0 || p.x == size - 1 || p.y == size - 1;
}

// The first line of a ladder answer (the first child at every step), first move first.
std::vector<const TsumegoSolutionNode*> chainOf(const TsumegoProblem& problem) {
    // The pointers lead into `problem`, which must outlive the result. The root is left out, as it
    // stands for the starting position and not for a move.
    std::vector<const TsumegoSolutionNode*> chain;
    for (const auto* node = &problem.root; !node->children.empty();) {
        node = &node->children.front();
        chain.push_back(node);
    }
    return chain;
}

// Every line of an answer tree, from the root's child to a leaf.
void collectLines(const TsumegoSolutionNode& node, std::vector<const TsumegoSolutionNode*>& line,
                  std::vector<std::vector<const TsumegoSolutionNode*>>& lines) {
    // `line` is one shared path: each child is pushed, followed to its leaves and popped, so the
    // path is unchanged on return. A leaf copies it into `lines`. A root with child A, which has
    // children B and C, gives the lines A B and A C.
    for (const TsumegoSolutionNode& child : node.children) {
        line.push_back(&child);
        if (child.isLeaf()) {
            lines.push_back(line);
        } else {
            collectLines(child, line, lines);
        }
        line.pop_back();
    }
}

// As with chainOf, the pointers are valid only while `problem` lives. A root without children
// gives no lines.
std::vector<std::vector<const TsumegoSolutionNode*>> linesOf(const TsumegoProblem& problem) {
    std::vector<const TsumegoSolutionNode*> line;
    std::vector<std::vector<const TsumegoSolutionNode*>> lines;
    collectLines(problem.root, line, lines);
    return lines;
}

// A ladder reader written apart from the generator's: does Black, to move, capture the
// white group at `chased`? Black may atari at either liberty; White escapes at its last one.
bool blackCaptures(const GoBoard& board, Point chased, int depth) {
    // A point that no longer holds a white stone counts as captured already.
    if (board.at(chased.x, chased.y) != StoneColor::white) return true;
    const GroupInfo group = board.groupAt(chased.x, chased.y);
    const int size = board.size();
    // With one liberty left and Black to move, filling it captures, provided the move is legal.
    // Points are numbered y * size + x, so on a 9×9 board 21 is x = 3, y = 2.
    if (group.libertyCount() == 1) {
        return GoRules::isLegalMove(board, group.liberties[0] % size, group.liberties[0] / size,
                                    StoneColor::black);
    }
    // From three liberties a single move cannot give atari, so White is out. Running out of depth
    // also counts as an escape, so too small a depth would reject real ladders.
    if (group.libertyCount() != 2 || depth == 0) return false;
    for (int liberty : group.liberties) {
        const Point atari{liberty % size, liberty / size};
        // Black has the choice, so one working atari is enough.
        if (atariCaptures(board, chased, atari, depth)) return true;
    }
    return false;
}

// Does Black's atari at `atari` capture the chased group, whatever White answers?
bool atariCaptures(const GoBoard& board, Point chased, Point atari, int depth) {
    if (!GoRules::isLegalMove(board, atari.x, atari.y, StoneColor::black)) return false;
    const MoveResult played = GoRules::applyMove(board, atari.x, atari.y, StoneColor::black);
    // These ladders have a single white chain, so a capture means the chased group itself. It is
    // gone from the board then, so this has to be checked before the group is looked up.
    if (played.captureCount > 0) return true;
    const GroupInfo group = played.board.groupAt(chased.x, chased.y);
    // A move that does not leave exactly one liberty is no atari: White is not forced, and the
    // ladder fails.
    if (group.libertyCount() != 1) return false;
    const Point escape{group.liberties[0] % board.size(), group.liberties[0] / board.size()};
    // If White may not play on the last liberty, the group cannot get away and counts as captured.
    if (!GoRules::isLegalMove(played.board, escape.x, escape.y, StoneColor::white)) return true;
    const GoBoard escaped =
        GoRules::applyMove(played.board, escape.x, escape.y, StoneColor::white).board;
    // The escaping stone joins the chased group, so its point stands for the whole group from here
    // on. One unit of depth covers Black's atari and White's escape together.
    return blackCaptures(escaped, escape, depth - 1);
}

TEST(TsumegoGenerator, EveryCaptureAnswerCapturesExactlyTheWhiteStones) {
    for (std::uint64_t seed = 0; seed < kSeeds; ++seed) {
        // Adds the seed to each failure message, so the failing problem can be generated again.
        SCOPED_TRACE(seed);
        const TsumegoProblem problem = Generator::generateForCategory(TsumegoCategory::capture, seed);
        EXPECT_EQ(problem.category, TsumegoCategory::capture);
        EXPECT_EQ(problem.toPlay, StoneColor::black);
        ASSERT_EQ(problem.root.children.size(), 1u);
        const TsumegoSolutionNode& answer = problem.root.children.front();
        EXPECT_TRUE(answer.isCorrect);
        EXPECT_TRUE(answer.children.empty());

        const GoBoard board = startBoard(problem);
        ASSERT_TRUE(GoRules::isLegalMove(board, *answer.x, *answer.y, StoneColor::black));
        const MoveResult result = GoRules::applyMove(board, *answer.x, *answer.y, StoneColor::black);
        // Compared as sets: the move must take all the white stones and nothing else, in whatever
        // order they are reported.
        const std::set<int> captured(result.captured.begin(), result.captured.end());
        EXPECT_EQ(captured, indexesOf(board, problem.whiteStones));

        for (const Point& white : problem.whiteStones) EXPECT_FALSE(onEdge(white, problem.boardSize));
        if (problem.whiteStones.size() == 1) {
            EXPECT_TRUE(problem.id.starts_with("capture-single-gen-"));
            // A lone stone away from the edge has four liberties: three are filled by Black and
            // the answer is the fourth.
            EXPECT_EQ(problem.blackStones.size(), 3u);
            EXPECT_GE(problem.boardSize, 5);
            EXPECT_LE(problem.boardSize, 7);
            EXPECT_EQ(problem.title, "Yakalama Alıştırması");
            EXPECT_EQ(answer.comment, "Doğru! Beyaz taşın son nefesini kapattınız, taş yakalandı.");
        } else {
            ASSERT_EQ(problem.whiteStones.size(), 2u);
            EXPECT_NE(problem.difficulty, TsumegoDifficulty::beginner);
            EXPECT_TRUE(problem.id.starts_with("capture-double-gen-"));
            // Two joined stones away from the edge have six liberties between them, so five black
            // stones leave just the answer.
            EXPECT_EQ(problem.blackStones.size(), 5u);
            EXPECT_GE(problem.boardSize, 6);
            EXPECT_LE(problem.boardSize, 8);
            EXPECT_EQ(problem.title, "Grup Yakalama Alıştırması");
            EXPECT_EQ(answer.comment, "Doğru! Grubun son nefesini kapattınız, iki taş birden yakalandı.");
        }
    }
}

TEST(TsumegoGenerator, CaptureGenerationDrawsEveryDifficultyAndBothSizes) {
    // The checks on single problems would also pass for a generator stuck on one kind, so this
    // test collects what actually turns up.
    std::set<TsumegoDifficulty> difficulties;
    std::set<size_t> whiteCounts;
    for (std::uint64_t seed = 0; seed < kSeeds; ++seed) {
        const auto problem = Generator::generateForCategory(TsumegoCategory::capture, seed);
        difficulties.insert(problem.difficulty);
        whiteCounts.insert(problem.whiteStones.size());
    }
    EXPECT_EQ(difficulties.size(), 3u);
    EXPECT_EQ(whiteCounts, (std::set<size_t>{1, 2}));
}

TEST(TsumegoGenerator, EveryLadderLineAlternatesAndEndsWithBlack) {
    std::set<TsumegoDifficulty> difficulties;
    for (std::uint64_t seed = 0; seed < kSeeds; ++seed) {
        SCOPED_TRACE(seed);
        const TsumegoProblem problem = Generator::generateForCategory(TsumegoCategory::ladder, seed);
        ASSERT_EQ(problem.category, TsumegoCategory::ladder);
        EXPECT_TRUE(problem.id.starts_with("ladder-gen-"));
        EXPECT_EQ(problem.boardSize, 9);
        EXPECT_EQ(problem.blackStones.size(), 3u);
        ASSERT_EQ(problem.whiteStones.size(), 1u);

        // Starts above any possible line length, so the first line replaces it.
        size_t shortest = 1000;
        for (const auto& line : linesOf(problem)) {
            // The shortest ladder is an atari, an escape and the capture.
            ASSERT_GE(line.size(), 3u);
            // Lines have an odd number of moves, so the limit of 6 used below separates lines of
            // up to 5 moves, labelled easy, from those of 7 or more, labelled medium.
            shortest = std::min(shortest, line.size());
            GoBoard board = startBoard(problem);
            Point chased = problem.whiteStones.front();
            for (size_t i = 0; i < line.size(); ++i) {
                const TsumegoSolutionNode& node = *line[i];
                // Black plays moves 0, 2, 4 and so on, White the odd ones. Ending with Black
                // therefore means an odd length.
                const bool white = i % 2 == 1;
                const bool last = i + 1 == line.size();
                EXPECT_EQ(node.isAutoReply, white);
                // Only the final capture is marked correct; the ataris before it merely continue
                // the line.
                EXPECT_EQ(node.isCorrect, last);
                if (last) {
                    EXPECT_EQ(node.comment, "Doğru! Beyaz taş kenara sıkıştı ve yakalandı — merdiven başarılı.");
                } else if (white) {
                    EXPECT_FALSE(node.comment.has_value());
                } else {
                    EXPECT_EQ(node.comment, "Doğru atari — beyaz tek nefese düştü, kaçışı izleyin.");
                    EXPECT_EQ(node.children.size(), 1u) << "White's escape is forced";
                }
                const StoneColor color = white ? StoneColor::white : StoneColor::black;
                ASSERT_TRUE(GoRules::isLegalMove(board, *node.x, *node.y, color));
                board = GoRules::applyMove(board, *node.x, *node.y, color).board;
                // Follow the newest white stone: it is connected to the chased one, so a lookup
                // there finds the whole chain.
                if (white) chased = {*node.x, *node.y};
                if (!white && !last) {
                    EXPECT_EQ(board.groupAt(chased.x, chased.y).libertyCount(), 1) << "an atari";
                }
            }
            EXPECT_FALSE(line.size() % 2 == 0) << "ends with Black";
            // The final Black move captured the chased stone or left it an escape White may
            // not play.
            if (board.at(chased.x, chased.y) == StoneColor::white) {
                const GroupInfo group = board.groupAt(chased.x, chased.y);
                // The chased chain may remain on the board only in atari, with its last liberty
                // closed to White.
                ASSERT_EQ(group.libertyCount(), 1);
                const int escape = group.liberties[0];
                EXPECT_FALSE(GoRules::isLegalMove(board, escape % 9, escape / 9, StoneColor::white));
            }
        }
        // The label follows the quickest capture.
        EXPECT_EQ(problem.difficulty,
                  shortest <= 6 ? TsumegoDifficulty::easy : TsumegoDifficulty::medium);
        difficulties.insert(problem.difficulty);
    }
    EXPECT_EQ(difficulties, (std::set{TsumegoDifficulty::easy, TsumegoDifficulty::medium}))
        << "short ladders are made too";
}

// Replays each line and asks the separate reader about every liberty at each of Black's turns. The
// tree must offer a child there exactly when that move still captures, so a missing choice fails
// as surely as a wrong one.
TEST(TsumegoGenerator, EveryAtariThatStillCapturesIsAcceptedAndAnsweredByTheEscape) {
    int problemsWithAChoice = 0;
    for (std::uint64_t seed = 0; seed < kSeeds; ++seed) {
        SCOPED_TRACE(seed);
        const TsumegoProblem problem = Generator::generateForCategory(TsumegoCategory::ladder, seed);
        bool choice = false;
        for (const auto& line : linesOf(problem)) {
            GoBoard board = startBoard(problem);
            Point chased = problem.whiteStones.front();
            // The node whose children are Black's options at this point: the root at first, then
            // White's latest escape.
            const TsumegoSolutionNode* parent = &problem.root;
            for (size_t i = 0; i < line.size(); i += 2) {
                const GroupInfo group = board.groupAt(chased.x, chased.y);
                for (int liberty : group.liberties) {
                    const Point atari{liberty % 9, liberty / 9};
                    // 40 pairs of moves would put 80 stones on 81 points, so a ladder here runs
                    // out of board before it runs out of depth.
                    const bool captures = atariCaptures(board, chased, atari, 40);
                    EXPECT_EQ(parent->childFor(atari.x, atari.y) != nullptr, captures)
                        << "atari at " << atari.x << "," << atari.y << " after " << i << " moves";
                    // The line's own move is tested by replaying the line; only a different
                    // capturing atari goes on to the session check.
                    if (!captures || (atari.x == *line[i]->x && atari.y == *line[i]->y)) continue;
                    choice = true;
                    // The session takes the other atari and answers it with White's escape.
                    TsumegoSession session(problem);
                    // Just Black's moves are replayed, hence the step of 2: the session adds
                    // White's escapes by itself.
                    for (size_t j = 0; j < i; j += 2) session.attempt(*line[j]->x, *line[j]->y);
                    const TsumegoAttemptResult result = session.attempt(atari.x, atari.y);
                    EXPECT_NE(result, TsumegoAttemptResult::wrong);
                    // After a move that already solves the problem there is no escape to look for.
                    if (result == TsumegoAttemptResult::continuing) {
                        EXPECT_EQ(session.toMove(), StoneColor::black);
                        const auto& escape = parent->childFor(atari.x, atari.y)->children.front();
                        EXPECT_EQ(session.board().at(*escape.x, *escape.y), StoneColor::white);
                    }
                }
                board = GoRules::applyMove(board, *line[i]->x, *line[i]->y, StoneColor::black).board;
                if (i + 1 < line.size()) {
                    const TsumegoSolutionNode& escape = *line[i + 1];
                    board = GoRules::applyMove(board, *escape.x, *escape.y, StoneColor::white).board;
                    chased = {*escape.x, *escape.y};
                    parent = &escape;
                }
            }
        }
        // Adds 0 or 1, so this counts problems and not single ataris.
        problemsWithAChoice += choice;
    }
    // If no problem offered a second atari, the session check above would never have run.
    EXPECT_GT(problemsWithAChoice, 0);
}

TEST(TsumegoGenerator, ALadderIsSolvedThroughTheSessionWithAutomaticEscapes) {
    for (std::uint64_t seed = 0; seed < 50; ++seed) {
        SCOPED_TRACE(seed);
        const TsumegoProblem problem = Generator::generateForCategory(TsumegoCategory::ladder, seed);
        const auto chain = chainOf(problem);
        TsumegoSession session(problem);
        // Only the even entries, Black's moves, are attempted; the odd ones are the escapes the
        // session is expected to play.
        for (size_t i = 0; i < chain.size(); i += 2) {
            const bool last = i + 1 == chain.size();
            const auto result = session.attempt(*chain[i]->x, *chain[i]->y);
            if (last) {
                EXPECT_EQ(result, TsumegoAttemptResult::correct);
                EXPECT_TRUE(session.isSolved());
                // Leaves before chain[i + 1] is read, which would lie past the end after the last
                // move.
                break;
            }
            EXPECT_EQ(result, TsumegoAttemptResult::continuing);
            const auto* escape = chain[i + 1];
            EXPECT_EQ(session.board().at(*escape->x, *escape->y), StoneColor::white)
                << "White's escape is played at once";
            EXPECT_EQ(session.toMove(), StoneColor::black);
            EXPECT_EQ(session.message(), "Doğru atari — beyaz tek nefese düştü, kaçışı izleyin.");
        }
    }
}

TEST(TsumegoGenerator, LifeAndDeathProblemsAreTheTemplateOnALargerBoard) {
    // Taken by position, here and in the tests below, so the straight-three problem must stay at
    // index 2 of the repository's list.
    const TsumegoProblem& straightThree = TsumegoRepository::problems()[2];
    std::set<int> sizes;
    for (std::uint64_t seed = 0; seed < kSeeds; ++seed) {
        SCOPED_TRACE(seed);
        const TsumegoProblem problem =
            Generator::generateForCategory(TsumegoCategory::lifeAndDeath, seed);
        sizes.insert(problem.boardSize);
        EXPECT_TRUE(problem.id.starts_with("lifedeath-corner-straight-three-gen-"));
        EXPECT_EQ(problem.title, straightThree.title);
        EXPECT_EQ(problem.description, straightThree.description);
        EXPECT_EQ(problem.category, TsumegoCategory::lifeAndDeath);
        EXPECT_EQ(problem.difficulty, TsumegoDifficulty::medium);
        // Placement adds black stones to close the sides that no longer lie on a board edge, so
        // there must be more than in the template.
        EXPECT_GT(problem.blackStones.size(), straightThree.blackStones.size()) << "sealed";
        // The answer is still the vital point: Black there leaves White one eye space.
        TsumegoSession session(problem);
        const auto& answer = problem.root.children.front();
        EXPECT_EQ(session.attempt(*answer.x, *answer.y), TsumegoAttemptResult::correct);
    }
    // Over all the seeds both board sizes must be drawn, and no other.
    EXPECT_EQ(sizes, (std::set<int>{9, 13}));
}

// Manhattan distance: kept by every symmetry of the square and every shift.
int distance(Point a, Point b) { return std::abs(a.x - b.x) + std::abs(a.y - b.y); }

TEST(TsumegoGenerator, PlacingATemplateKeepsItsShapeInEverySymmetryAndCorner) {
    const TsumegoProblem& straightThree = TsumegoRepository::problems()[2];
    // The template's own stones, which come first, and its answer.
    auto pointsOf = [&](const TsumegoProblem& p) {
        // Placement must keep the template's stones first and in their order, with the sealing
        // stones after them. Cutting each list at the template's count drops the added stones and
        // lets entries be compared one to one.
        std::vector<Point> points(p.blackStones.begin(),
                                  p.blackStones.begin() + straightThree.blackStones.size());
        points.insert(points.end(), p.whiteStones.begin(),
                      p.whiteStones.begin() + straightThree.whiteStones.size());
        points.push_back({*p.root.children.front().x, *p.root.children.front().y});
        return points;
    };
    const auto original = pointsOf(straightThree);
    for (int size : {9, 13}) {
        // The eight symmetries are four turns, each plain (0 to 3) or mirrored (4 to 7).
        for (int symmetry = 0; symmetry < 8; ++symmetry) {
            for (int corner = 0; corner < 4; ++corner) {
                SCOPED_TRACE(::testing::Message() << size << " " << symmetry << " " << corner);
                const auto placed = Generator::_placeTemplate(straightThree, size, symmetry, corner);
                const auto mapped = pointsOf(placed);
                for (size_t i = 0; i < mapped.size(); ++i) {
                    EXPECT_TRUE(mapped[i].x >= 0 && mapped[i].y >= 0 && mapped[i].x < size &&
                                mapped[i].y < size);
                    // Comparing distances between pairs instead of coordinates lets one check
                    // serve all symmetries and corners.
                    for (size_t j = 0; j < mapped.size(); ++j) {
                        EXPECT_EQ(distance(mapped[i], mapped[j]), distance(original[i], original[j]));
                    }
                }
                // Corners run top left, top right, bottom left, bottom right. The template's
                // square is 4 wide, so on a 9×9 board the far offset is 5 and the square covers 5
                // to 8; on 13×13 it covers 9 to 12.
                const int ox = (corner == 1 || corner == 3) ? size - 4 : 0;
                const int oy = (corner == 2 || corner == 3) ? size - 4 : 0;
                for (const Point& p : mapped) {
                    EXPECT_TRUE(p.x >= ox && p.x < ox + 4 && p.y >= oy && p.y < oy + 4);
                }
            }
        }
    }
}

TEST(TsumegoGenerator, APlacedTemplateIsSealedWhereItsSquareHasNoBoardEdge) {
    const TsumegoProblem& straightThree = TsumegoRepository::problems()[2];
    for (int size : {9, 13}) {
        for (int symmetry = 0; symmetry < 8; ++symmetry) {
            for (int corner = 0; corner < 4; ++corner) {
                SCOPED_TRACE(::testing::Message() << size << " " << symmetry << " " << corner);
                const auto placed = Generator::_placeTemplate(straightThree, size, symmetry, corner);
                const GoBoard board = startBoard(placed);
                const std::vector<StoneColor> cells = board.cells();
                // Two stones put on the same point would fill one cell, leaving fewer occupied
                // cells than listed stones.
                EXPECT_EQ(static_cast<size_t>(std::count_if(
                              cells.begin(), cells.end(),
                              [](StoneColor c) { return c != StoneColor::empty; })),
                          placed.blackStones.size() + placed.whiteStones.size())
                    << "no stone placed twice";
                // One White chain whose only liberties are its three-point eye space, the
                // answer in its middle; one Black chain around it.
                const Point white = placed.whiteStones.front();
                const GroupInfo whiteChain = board.groupAt(white.x, white.y);
                EXPECT_EQ(whiteChain.stones.size(), placed.whiteStones.size());
                ASSERT_EQ(whiteChain.libertyCount(), 3);
                const auto& answer = placed.root.children.front();
                // The answer counts itself at distance 0. In the middle of a straight three it has
                // both other points at distance 1, giving 3; at an end the far point would be at
                // distance 2 and the count would be 2.
                int besideTheAnswer = 0;
                for (int liberty : whiteChain.liberties) {
                    besideTheAnswer += distance({liberty % size, liberty / size},
                                                {*answer.x, *answer.y}) <= 1;
                }
                EXPECT_EQ(besideTheAnswer, 3);
                const Point black = placed.blackStones.front();
                // The chain found at one black stone must hold all of them, so the surrounding
                // wall has no separate part.
                EXPECT_EQ(board.groupAt(black.x, black.y).stones.size(), placed.blackStones.size());
            }
        }
    }
}

TEST(TsumegoGenerator, TemplateMappingTable) {
    const TsumegoProblem& straightThree = TsumegoRepository::problems()[2];
    struct Case {
        int size, symmetry, corner;
        Point answer;
    };
    // The template's answer is (1, 0) on its 4×4 board.
    for (const Case& c : std::vector<Case>{
             {13, 0, 3, {10, 9}},  // shifted to the bottom right
             {9, 0, 0, {1, 0}},
             {9, 1, 0, {0, 2}},    // one turn: (x, y) → (y, 3 − x)
             {9, 2, 0, {2, 3}},
             {9, 4, 0, {2, 0}},    // mirrored
             {9, 5, 1, {5, 1}},    // mirrored, one turn, top right
             {13, 3, 2, {3, 10}},  // three turns, bottom left
         }) {
        // The mirror comes before the turns, and the shift to the corner comes last. For symmetry
        // 5 in the top right of a 9×9 board, (1, 0) is mirrored to (2, 0), turned to (0, 1) and
        // shifted by 5 to (5, 1).
        const auto placed = Generator::_placeTemplate(straightThree, c.size, c.symmetry, c.corner);
        const auto& answer = placed.root.children.front();
        EXPECT_EQ((Point{*answer.x, *answer.y}), c.answer) << c.symmetry << " " << c.corner;
        // Placement must not give the root a move, since it stands for the position before play.
        EXPECT_FALSE(placed.root.x.has_value());
        EXPECT_TRUE(answer.isCorrect);
        EXPECT_EQ(answer.comment, straightThree.root.children.front().comment);
    }
}

TEST(TsumegoGenerator, GeneratedIdentifiersNeverRepeat) {
    std::set<std::string> ids;
    int made = 0;
    for (std::uint64_t seed = 0; seed < 100; ++seed) {
        for (auto category :
             {TsumegoCategory::capture, TsumegoCategory::ladder, TsumegoCategory::lifeAndDeath}) {
            ids.insert(Generator::generateForCategory(category, seed).id);
            ++made;
        }
    }
    // These calls may fall within the same microsecond, so the time in the identifier cannot keep
    // them apart; the counter has to.
    for (int i = 0; i < 1000; ++i, ++made) ids.insert(Generator::_nextId("x"));
    // The set drops duplicates, so it reaches `made`, 300 problems plus 1000 bare identifiers,
    // only if none repeats.
    EXPECT_EQ(static_cast<int>(ids.size()), made);
}

TEST(TsumegoGenerator, IdentifiersCarryPrefixCounterAndTime) {
    const std::string first = Generator::_nextId("ladder");
    const std::string second = Generator::_nextId("ladder");
    ASSERT_TRUE(first.starts_with("ladder-gen-"));
    const auto counterOf = [](const std::string& id) {
        // Reads the digits between the prefix and the next dash. The time follows the last dash.
        const auto start = std::string("ladder-gen-").size();
        return std::stoll(id.substr(start, id.find('-', start) - start));
    };
    // The difference is exactly 1 because nothing else draws an identifier between the two calls.
    EXPECT_EQ(counterOf(second), counterOf(first) + 1);
    const long long micros = std::stoll(second.substr(second.rfind('-') + 1));
    EXPECT_GT(micros, 1'600'000'000'000'000LL) << "microseconds since the epoch";
}

TEST(TsumegoGenerator, AnInjectedSeedRepeatsTheProblem) {
    for (auto category :
         {TsumegoCategory::capture, TsumegoCategory::ladder, TsumegoCategory::lifeAndDeath}) {
        const auto a = Generator::generateForCategory(category, 42);
        const auto b = Generator::generateForCategory(category, 42);
        EXPECT_EQ(a.blackStones, b.blackStones);
        EXPECT_EQ(a.whiteStones, b.whiteStones);
        EXPECT_EQ(a.boardSize, b.boardSize);
        // The seed fixes the position but not the identifier, which comes from the running counter
        // and the clock.
        EXPECT_NE(a.id, b.id);
    }
}

TEST(TsumegoGenerator, UnseededCallsMakeValidProblems) {
    for (auto category :
         {TsumegoCategory::capture, TsumegoCategory::ladder, TsumegoCategory::lifeAndDeath}) {
        // Without a seed the result differs from call to call, so only the category can be
        // checked.
        const auto problem = Generator::generateForCategory(category);
        EXPECT_EQ(problem.category, category);
    }
}

TEST(TsumegoGenerator, TheFixedSeedFallbacksMakeProblems) {
    // The _try functions return an empty optional when a draw does not work out. Seeds 1 and 7
    // must succeed, so changing the number or order of random draws can break this test even if
    // the generator still works.
    Generator::Random captureFallback(1);
    const auto capture = Generator::_trySingleStoneCapture(captureFallback, TsumegoDifficulty::beginner);
    ASSERT_TRUE(capture.has_value());
    EXPECT_EQ(capture->whiteStones.size(), 1u);
    Generator::Random ladderFallback(7);
    EXPECT_TRUE(Generator::_tryLadder(ladderFallback).has_value());
}

TEST(TsumegoGenerator, RandomDifficultyChoosesOnlyFromTheList) {
    Generator::Random random(3);
    const std::vector<TsumegoDifficulty> choices{TsumegoDifficulty::easy, TsumegoDifficulty::medium};
    std::set<TsumegoDifficulty> seen;
    // 200 draws from two choices make it practically certain that both appear, and comparing the
    // whole set rules out any difficulty not on the list.
    for (int i = 0; i < 200; ++i) seen.insert(Generator::_randomDifficulty(random, choices));
    EXPECT_EQ(seen, (std::set<TsumegoDifficulty>{TsumegoDifficulty::easy, TsumegoDifficulty::medium}));
}

struct SolveCase {
    const char* name;
    std::vector<std::string> diagram;
    Point chased;
    int depth;
    // No value means White gets away or the depth ran out; an empty list means the stone is
    // captured already and no move is needed.
    std::optional<std::vector<LadderMove>> expected;
};

TEST(TsumegoGenerator, SolveLadderTable) {
    // The diagrams are set stone by stone without applying the rules, so even a white stone with
    // no liberties can be given to the solver. The third field of a move is true for White, so the
    // single moves expected here are Black's.
    const std::vector<SolveCase> cases = {
        {"chased point no longer white", {".....", ".....", ".....", ".....", "....."}, {2, 2}, 5,
         std::vector<LadderMove>{}},
        {"three liberties", {".....", "..B..", "..W..", ".....", "....."}, {2, 2}, 5, std::nullopt},
        {"depth exhausted", {".....", "..B..", ".BW..", ".....", "....."}, {2, 2}, 0, std::nullopt},
        {"no liberty left", {"BWB..", ".B...", ".....", ".....", "....."}, {1, 0}, 5,
         std::vector<LadderMove>{}},
        {"one liberty: capture it", {".B...", ".WB..", ".B...", ".....", "....."}, {1, 1}, 5,
         std::vector<LadderMove>{{0, 1, false}}},
        // Black's atari at (2, 1) leaves White the escape (1, 2), where White would have no
        // liberty: the chain ends at the atari.
        {"escape White may not play", {".B...", "BW...", "B.B..", ".B...", "....."}, {1, 1}, 5,
         std::vector<LadderMove>{{2, 1, false}}},
    };
    for (const SolveCase& c : cases) {
        SCOPED_TRACE(c.name);
        const GoBoard board = boardFromDiagram(c.diagram);
        EXPECT_EQ(Generator::_solveLadder(board, board.indexOf(c.chased.x, c.chased.y), c.depth),
                  c.expected);
    }
}

TEST(TsumegoGenerator, AWhiteStoneOnTheLaddersPathBreaksIt) {
    std::vector<std::string> rows = {
        ".........",
        ".........",
        ".........",
        ".........",
        "..BW.....",
        "...BB....",
        ".........",
        ".........",
        ".........",
    };
    // White's liberties are (3, 3) and (4, 4). Black at (4, 4) lets White out to (3, 3) with three
    // liberties. Black at (3, 3) forces White to (4, 4), and the chase climbs to the upper right
    // through (4, 3), (5, 3), (5, 2), (6, 2) and (6, 1).
    const GoBoard open = boardFromDiagram(rows);
    const auto chase = Generator::_solveLadder(open, open.indexOf(3, 4), 40);
    ASSERT_TRUE(chase.has_value());
    EXPECT_EQ(chase->front(), (LadderMove{3, 3, false})) << "the atari that drives White into the wall";

    // (6, 1) lies on that path. Once White reaches (6, 2) the two join, and the chain has more
    // than two liberties, so no atari follows.
    rows[1] = "......W..";
    const GoBoard broken = boardFromDiagram(rows);
    EXPECT_EQ(Generator::_solveLadder(broken, broken.indexOf(3, 4), 40), std::nullopt);
}

TEST(TsumegoGenerator, ChainFromMovesBuildsTheAnswerFromTheEnd) {
    // The moves nest in list order, each the only child of the one before. The flag makes White's
    // move an automatic reply, and only the last move is marked correct.
    const TsumegoSolutionNode first =
        Generator::_chainFromMoves({{2, 3, false}, {2, 4, true}, {3, 4, false}});
    EXPECT_EQ(first.x, 2);
    EXPECT_EQ(first.y, 3);
    EXPECT_FALSE(first.isCorrect);
    EXPECT_FALSE(first.isAutoReply);
    EXPECT_EQ(first.comment, "Doğru atari — beyaz tek nefese düştü, kaçışı izleyin.");
    ASSERT_EQ(first.children.size(), 1u);
    const TsumegoSolutionNode& escape = first.children.front();
    EXPECT_EQ(escape.y, 4);
    EXPECT_TRUE(escape.isAutoReply);
    EXPECT_FALSE(escape.isCorrect);
    EXPECT_FALSE(escape.comment.has_value());
    ASSERT_EQ(escape.children.size(), 1u);
    const TsumegoSolutionNode& last = escape.children.front();
    EXPECT_EQ(last.x, 3);
    EXPECT_TRUE(last.isCorrect);
    EXPECT_FALSE(last.isAutoReply);
    EXPECT_TRUE(last.children.empty());
    EXPECT_EQ(last.comment, "Doğru! Beyaz taş kenara sıkıştı ve yakalandı — merdiven başarılı.");
}

}  // namespace
}  // namespace kestrin
