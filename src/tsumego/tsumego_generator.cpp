/*
 * Makes Go problems by drawing a random layout and proving it with the rules engine, or by moving
 * a built-in template. Captures put stones around White and accept the layout when the last
 * liberty takes exactly those stones. Ladders are searched recursively for a winning chase, which
 * becomes a chain of nodes that is then widened with every other winning atari. Life-and-death
 * templates are mirrored, turned, shifted into a corner and closed off with extra stones. All
 * draws come from the generator the caller passes in, so their order decides the result; the only
 * state changed between calls is the identifier counter.
 */
#include "tsumego_generator.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>

#include "core/go_rules.h"
#include "tsumego_repository.h"

namespace kestrin {
namespace {

constexpr int kCaptureAttempts = 40;
constexpr int kLadderAttempts = 60;
// The fixed seeds make the one attempt after the retries repeatable: it gives the same layout on
// each call, whatever state the caller's generator is in.
constexpr std::uint64_t kCaptureFallbackSeed = 1;
constexpr std::uint64_t kLadderFallbackSeed = 7;
constexpr int kLadderBoardSize = 9;
// Goes down by one with each White escape, so it bounds the recursion of the search and not the
// number of stones.
constexpr int kLadderSearchDepth = 40;
constexpr int kLadderStartSpread = 4;

// Both bounds are inclusive, and `low` must not exceed `high`. The standard leaves the
// distribution's algorithm open, so one seed may give other numbers under another standard
// library.
int randomInt(TsumegoGenerator::Random& random, int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
}

bool fairCoin(TsumegoGenerator::Random& random) { return randomInt(random, 0, 1) == 1; }

// The number of moves of the shortest line below `node` that ends at a correct leaf; a large
// number when none does.
int shortestSolvedLine(const TsumegoSolutionNode& node) {
    // Far above any real line, yet small enough that adding one per level cannot overflow an int
    // as the maximum value would.
    constexpr int kNoSolution = 1 << 20;
    if (node.isLeaf()) return node.isCorrect ? 0 : kNoSolution;
    int shortest = kNoSolution;
    for (const TsumegoSolutionNode& child : node.children) {
        // The step to the child counts as one move: a root whose child is a correct leaf gives 1.
        // A dead branch returns more than kNoSolution here, so the minimum keeps its old value.
        shortest = std::min(shortest, 1 + shortestSolvedLine(child));
    }
    return shortest;
}

// The fixed texts of one kind of capture problem.
struct CaptureTexts {
    const char* idPrefix;
    const char* title;
    const char* description;
    const char* answerComment;
};

// Shuffles the liberties of the white stones: the first is the answer point and the others
// receive black stones. Fails when there are fewer than `minimumSurrounding` of them or the
// answer does not capture exactly the white stones.
std::optional<TsumegoProblem> surroundedCaptureProblem(TsumegoGenerator::Random& random,
                                                       int boardSize,
                                                       const std::vector<Point>& whiteStones,
                                                       std::vector<Point> surrounding,
                                                       int minimumSurrounding,
                                                       TsumegoDifficulty difficulty,
                                                       const CaptureTexts& texts) {
    // Both callers ask for at least three points, which also guarantees that front() below has an
    // element.
    if (static_cast<int>(surrounding.size()) < minimumSurrounding) return std::nullopt;
    // The shuffle decides which liberty stays open. For a lone stone with four liberties, one
    // becomes the answer and three receive Black stones.
    std::shuffle(surrounding.begin(), surrounding.end(), random);
    const Point answer = surrounding.front();
    std::vector<Point> blackStones(surrounding.begin() + 1, surrounding.end());

    GoBoard board(boardSize);
    for (const Point& p : blackStones) board.setAt(p.x, p.y, StoneColor::black);
    for (const Point& p : whiteStones) board.setAt(p.x, p.y, StoneColor::white);
    // The legality test runs first, so the capture is counted only for a move that may be played.
    // Comparing with the full number of White stones rejects a layout where only part of them, or
    // none, would come off.
    if (!GoRules::isLegalMove(board, answer.x, answer.y, StoneColor::black) ||
        GoRules::applyMove(board, answer.x, answer.y, StoneColor::black).captureCount !=
            static_cast<int>(whiteStones.size())) {
        return std::nullopt;
    }

    TsumegoSolutionNode leaf;
    leaf.x = answer.x;
    leaf.y = answer.y;
    leaf.isCorrect = true;
    leaf.comment = texts.answerComment;
    TsumegoProblem problem;
    // Drawn after the checks, so a rejected attempt uses up no number of the counter.
    problem.id = TsumegoGenerator::_nextId(texts.idPrefix);
    problem.title = texts.title;
    problem.description = texts.description;
    problem.boardSize = boardSize;
    problem.toPlay = StoneColor::black;
    problem.blackStones = std::move(blackStones);
    problem.whiteStones = whiteStones;
    problem.difficulty = difficulty;
    problem.category = TsumegoCategory::capture;
    // The root stands for the starting position and has no move of its own; the single correct
    // leaf below it makes this a one-move problem.
    problem.root.children.push_back(std::move(leaf));
    return problem;
}

// Stones that stand in for a template's board edges on a larger board, in the template's
// own coordinates (outside its square).
struct TemplateFrame {
    std::vector<Point> black;
    std::vector<Point> white;
};

// On its own small board a life-and-death template's White group is held in by the edges.
// Placed on a larger board, the sides of its square that are not board edges are open, and
// White would live through them. Each open side gets what the edge did: White stones along
// White's eye space, so that the space keeps its shape (a Black stone there would be a
// second vital point), then a Black wall around all of White, so that White has no liberty
// outside. `onBoard` tells whether a template point lands on the larger board.
template <typename OnBoard>
TemplateFrame frameOf(const TsumegoProblem& problem, const OnBoard& onBoard) {
    const int s = problem.boardSize;
    const auto inSquare = [s](Point p) { return p.x >= 0 && p.y >= 0 && p.x < s && p.y < s; };
    const auto contains = [](const std::vector<Point>& points, Point p) {
        return std::find(points.begin(), points.end(), p) != points.end();
    };
    // White's area: its stones and the empty points reached from them without crossing
    // Black; the empty ones are its eye space.
    std::vector<Point> area = problem.whiteStones;
    std::vector<Point> eyeSpace;
    // A flood fill that uses `area` as its own queue: points appended in the body are visited
    // later in the same loop. It goes by index because push_back may move the elements, which
    // would invalidate iterators and references.
    for (size_t i = 0; i < area.size(); ++i) {
        for (const Point step : {Point{-1, 0}, Point{1, 0}, Point{0, -1}, Point{0, 1}}) {
            const Point n{area[i].x + step.x, area[i].y + step.y};
            if (!inSquare(n) || contains(area, n) || contains(problem.blackStones, n)) continue;
            area.push_back(n);
            eyeSpace.push_back(n);
        }
    }
    // Counts diagonal neighbours and the point itself, unlike the fill above, which steps along
    // lines only. This leaves no diagonal gap in the frame.
    const auto touches = [](const std::vector<Point>& points, Point p) {
        return std::any_of(points.begin(), points.end(), [p](Point q) {
            return std::abs(q.x - p.x) <= 1 && std::abs(q.y - p.y) <= 1;
        });
    };
    // Outside the square, within two points of it and on the larger board.
    std::vector<Point> ring;
    // Two rings are enough: a White frame stone touches the eye space, so it lies in the first
    // ring, and a Black one touches White, so it lies in the second at most. For s = 5 the scan
    // runs from -2 to 6 and keeps what is outside 0 to 4.
    for (int y = -2; y < s + 2; ++y) {
        for (int x = -2; x < s + 2; ++x) {
            if (!inSquare({x, y}) && onBoard(Point{x, y})) ring.push_back({x, y});
        }
    }
    TemplateFrame frame;
    for (const Point& p : ring) {
        if (touches(eyeSpace, p)) frame.white.push_back(p);
    }
    // The White frame has to be complete and part of the area before the wall is chosen; otherwise
    // Black would enclose only the template's stones and leave the new White ones with liberties
    // outside.
    area.insert(area.end(), frame.white.begin(), frame.white.end());
    for (const Point& p : ring) {
        if (!contains(frame.white, p) && touches(area, p)) frame.black.push_back(p);
    }
    return frame;
}

}  // namespace

TsumegoProblem TsumegoGenerator::generateForCategory(TsumegoCategory category,
                                                     std::optional<std::uint64_t> seed) {
    // Without a seed, two draws of the device fill the high and the low half of the 64-bit seed.
    // With one, the layout is repeatable on the same library, but the identifier still differs,
    // since it holds a counter and the time.
    Random random(seed ? *seed : (static_cast<std::uint64_t>(std::random_device{}()) << 32) ^
                                     std::random_device{}());
    switch (category) {
    case TsumegoCategory::capture: return generateCapture(random);
    case TsumegoCategory::lifeAndDeath: return generateCornerLifeDeath(random);
    case TsumegoCategory::ladder: return generateLadder(random);
    }
    // Reached only by a value that is none of the enumerators named above.
    return generateCapture(random);
}

TsumegoProblem TsumegoGenerator::generateCapture(Random& random) {
    const TsumegoDifficulty difficulty = _randomDifficulty(
        random, {TsumegoDifficulty::beginner, TsumegoDifficulty::easy, TsumegoDifficulty::medium});
    // Beginner problems have a single stone. The coin is not tossed for them, so they take one
    // number fewer from the generator. The choice is made once and holds for all attempts.
    const bool twoStones = difficulty != TsumegoDifficulty::beginner && fairCoin(random);
    for (int attempt = 0; attempt < kCaptureAttempts; ++attempt) {
        auto problem = twoStones ? _tryTwoStoneCapture(random, difficulty)
                                 : _trySingleStoneCapture(random, difficulty);
        if (problem) return std::move(*problem);
    }
    Random fallback(kCaptureFallbackSeed);
    if (auto problem = _trySingleStoneCapture(fallback, TsumegoDifficulty::beginner)) {
        return std::move(*problem);
    }
    return TsumegoRepository::problems().front();
}

std::optional<TsumegoProblem> TsumegoGenerator::_trySingleStoneCapture(
    Random& random, TsumegoDifficulty difficulty) {
    // Keeps the stone off the edge, so that all four of its neighbours are on the board. With a =
    // 2 the board has 7 lines and the stone's coordinates run from 1 to 5, while the edges are 0
    // and 6.
    const int a = randomInt(random, 0, 2);
    const int boardSize = a + 5;
    const int rx = randomInt(random, 0, a + 2);
    const int ry = randomInt(random, 0, a + 2);
    const Point white{1 + rx, 1 + ry};

    const GoBoard board(boardSize);
    std::vector<Point> neighbours;
    for (const Point& n : board.neighborsOf(white.x, white.y)) neighbours.push_back(n);

    return surroundedCaptureProblem(
        random, boardSize, {white}, std::move(neighbours), 3, difficulty,
        {"capture-single", "Yakalama Alıştırması",
         "Sıra sizde (Siyah). Beyaz taşı tek hamlede yakalayın.",
         "Doğru! Beyaz taşın son nefesini kapattınız, taş yakalandı."});
}

std::optional<TsumegoProblem> TsumegoGenerator::_tryTwoStoneCapture(
    Random& random, TsumegoDifficulty difficulty) {
    // The range is one shorter along the direction of the pair, to leave room for the second
    // stone. With a = 0 and a horizontal pair on 6 lines, the first x is 1 to 3, the second 2 to
    // 4, and y is 1 to 4, so neither stone touches an edge.
    const int a = randomInt(random, 0, 2);
    const int boardSize = a + 6;
    const bool horizontal = fairCoin(random);
    const int c = randomInt(random, 0, horizontal ? a + 2 : a + 3);
    const int d = randomInt(random, 0, horizontal ? a + 3 : a + 2);
    const Point first{c + 1, d + 1};
    const Point second = horizontal ? Point{c + 2, d + 1} : Point{c + 1, d + 2};

    const GoBoard board(boardSize);
    std::vector<Point> liberties;
    for (const Point& stone : {first, second}) {
        for (const Point& n : board.neighborsOf(stone.x, stone.y)) {
            // Each stone is a neighbour of the other and must not count as a liberty. Three points
            // remain per stone, six in all: one answer and five Black stones.
            if (n == first || n == second) continue;
            if (std::find(liberties.begin(), liberties.end(), n) != liberties.end()) continue;
            liberties.push_back(n);
        }
    }

    return surroundedCaptureProblem(
        random, boardSize, {first, second}, std::move(liberties), 4, difficulty,
        {"capture-double", "Grup Yakalama Alıştırması",
         "Sıra sizde (Siyah). İki taşlık beyaz grubu tek hamlede yakalayın.",
         "Doğru! Grubun son nefesini kapattınız, iki taş birden yakalandı."});
}

TsumegoProblem TsumegoGenerator::generateLadder(Random& random) {
    for (int attempt = 0; attempt < kLadderAttempts; ++attempt) {
        // The generator moves on with each attempt, so a retry draws a new position and
        // orientation rather than repeating the failed one.
        if (auto problem = _tryLadder(random)) return std::move(*problem);
    }
    Random fallback(kLadderFallbackSeed);
    if (auto problem = _tryLadder(fallback)) return std::move(*problem);
    return TsumegoRepository::problems().front();
}

std::optional<TsumegoProblem> TsumegoGenerator::_tryLadder(Random& random) {
    // The white stone starts one to five lines from the edges: from the second line a
    // ladder may end after a few moves, farther out it runs up to about twenty.
    const int a = randomInt(random, 0, kLadderStartSpread);
    const int b = randomInt(random, 0, kLadderStartSpread);
    const bool h = fairCoin(random);
    const bool v = fairCoin(random);

    GoBoard board(kLadderBoardSize);
    const Point white{a + 1, b + 1};
    board.setAt(white.x, white.y, StoneColor::white);
    // The two coins choose one of four orientations. With white at (3,3), side 1 and vertical -1,
    // Black gets (4,3), (3,2) and the diagonal (2,2), which leaves White the liberties (2,3) and
    // (3,4).
    const int side = h ? -1 : 1;
    const int vertical = v ? 1 : -1;
    const Point beside{white.x + side, white.y};
    const Point aboveOrBelow{white.x, white.y + vertical};
    // With only the two stones above, White's escape always reaches three liberties and no
    // ladder exists. This third stone, diagonal to W next to the second one, shapes the
    // classic ladder start: Black's atari on the far side leaves White two liberties after
    // every escape.
    const Point diagonal{white.x - side, white.y + vertical};
    for (const Point& p : {beside, aboveOrBelow, diagonal}) board.setAt(p.x, p.y, StoneColor::black);
    if (board.groupAt(white.x, white.y).libertyCount() != 2) return std::nullopt;

    // The chase identifies the group by the index of one of its stones, y * size + x, because the
    // group grows with each escape and is looked up anew on every board.
    const int chased = board.indexOf(white.x, white.y);
    const auto solution = _solveLadder(board, chased, kLadderSearchDepth);
    if (!solution) return std::nullopt;
    TsumegoSolutionNode root;
    // The first line found goes in before the tree is widened: the widening skips moves that are
    // already there and then descends through this line as well.
    root.children.push_back(_chainFromMoves(*solution));
    _acceptEveryWinningAtari(root, board, chased, kLadderSearchDepth);
    // The quickest accepted line: how long the chase really has to be.
    const int length = shortestSolvedLine(root);
    // Drops positions that Black settles with a single move, since a chase needs at least an
    // atari, an escape and a capture.
    if (length < 3) return std::nullopt;

    TsumegoProblem problem;
    problem.id = _nextId("ladder");
    problem.title = "Merdiven Kovalaması";
    problem.description =
        "Sıra sizde (Siyah). Beyaz taşı \"merdiven\" tekniğiyle kovalayıp kenara sıkıştırarak "
        "yakalayın. Her doğru atari hamlesinden sonra beyazın kaçışı otomatik oynanır — sadece "
        "kendi hamlenizi bulun.";
    problem.boardSize = kLadderBoardSize;
    problem.toPlay = StoneColor::black;
    problem.blackStones = {beside, aboveOrBelow, diagonal};
    problem.whiteStones = {white};
    // Lines alternate colours and start and end with Black, so their length is odd: 3 or 5 moves
    // make an easy problem, 7 or more a medium one.
    problem.difficulty = length <= 6 ? TsumegoDifficulty::easy : TsumegoDifficulty::medium;
    problem.category = TsumegoCategory::ladder;
    problem.root = std::move(root);
    return problem;
}

// Calls itself through _ladderLineFrom, one atari and one escape per round. An empty line means
// that the group is already gone, while no value means that it gets away.
std::optional<std::vector<TsumegoGenerator::LadderMove>> TsumegoGenerator::_solveLadder(
    const GoBoard& board, int chasedIndex, int depth) {
    const int size = board.size();
    if (board.atIndex(chasedIndex) != StoneColor::white) return std::vector<LadderMove>{};
    const GroupInfo chased = board.groupAt(chasedIndex % size, chasedIndex / size);
    const int libertyCount = chased.libertyCount();
    // Three liberties cannot be reduced to one by a single move, so the chase is lost. The depth
    // test comes before the capture case, so at depth 0 even a group in atari counts as escaped;
    // starting from 40, a line holds at most 39 escapes.
    if (libertyCount >= 3 || depth < 1) return std::nullopt;
    if (libertyCount == 0) return std::vector<LadderMove>{};
    if (libertyCount == 1) {
        const int x = chased.liberties[0] % size;
        const int y = chased.liberties[0] / size;
        if (!GoRules::isLegalMove(board, x, y, StoneColor::black)) return std::nullopt;
        return std::vector<LadderMove>{{x, y, false}};
    }

    // Stops at the first liberty that works, so the result is one winning line and not necessarily
    // the shortest. _acceptEveryWinningAtari looks for the others.
    for (const int liberty : chased.liberties) {
        if (auto line = _ladderLineFrom(board, chasedIndex, liberty, depth)) return line;
    }
    return std::nullopt;
}

std::optional<std::vector<TsumegoGenerator::LadderMove>> TsumegoGenerator::_ladderLineFrom(
    const GoBoard& board, int chasedIndex, int liberty, int depth) {
    const int size = board.size();
    const int x = liberty % size;
    const int y = liberty / size;
    if (!GoRules::isLegalMove(board, x, y, StoneColor::black)) return std::nullopt;
    const MoveResult atari = GoRules::applyMove(board, x, y, StoneColor::black);
    if (atari.captureCount > 0) return std::vector<LadderMove>{{x, y, false}};

    const GroupInfo afterAtari = atari.board.groupAt(chasedIndex % size, chasedIndex / size);
    if (afterAtari.libertyCount() != 1) return std::nullopt;
    const int escape = afterAtari.liberties[0];
    const int ex = escape % size;
    const int ey = escape / size;
    // When White may not fill its last liberty, there is no escape to follow, and the atari itself
    // ends the line as its correct move.
    if (!GoRules::isLegalMove(atari.board, ex, ey, StoneColor::white)) {
        return std::vector<LadderMove>{{x, y, false}};
    }
    const MoveResult escaped = GoRules::applyMove(atari.board, ex, ey, StoneColor::white);
    // The new stone is joined to the chased group, because it was played on that group's liberty,
    // so its index can stand for the whole group from here on.
    auto rest = _solveLadder(escaped.board, escape, depth - 1);
    if (!rest) return std::nullopt;
    // The rest begins with Black again, which keeps the order Black, White, Black. A failed rest
    // has already made this atari fail, so no partial line is returned.
    std::vector<LadderMove> moves{{x, y, false}, {ex, ey, true}};
    moves.insert(moves.end(), rest->begin(), rest->end());
    return moves;
}

// Works in two steps: it adds the missing winning ataris at this position, then repeats itself
// after each atari and escape, including those just added.
void TsumegoGenerator::_acceptEveryWinningAtari(TsumegoSolutionNode& node, const GoBoard& board,
                                                int chasedIndex, int depth) {
    const int size = board.size();
    const GroupInfo chased = board.groupAt(chasedIndex % size, chasedIndex / size);
    // With one liberty left the next move is the capture, which the chain already holds, so there
    // are no alternatives to look for.
    if (chased.libertyCount() == 2) {
        for (const int liberty : chased.liberties) {
            // Keeps the line that is already in the tree; adding the move again would give the
            // node two children at one point.
            if (node.childFor(liberty % size, liberty / size)) continue;
            if (auto line = _ladderLineFrom(board, chasedIndex, liberty, depth)) {
                node.children.push_back(_chainFromMoves(*line));
            }
        }
    }
    // Further down every accepted line, after Black's atari and White's escape.
    for (TsumegoSolutionNode& atari : node.children) {
        // An atari with White's escape below it has exactly one child. The closing move has none,
        // and this is where the recursion ends.
        if (atari.children.size() != 1) continue;
        TsumegoSolutionNode& escape = atari.children.front();
        // Nodes store moves but no boards, so the position is replayed from this node's board.
        // Both moves passed the legality test when the line was found.
        const GoBoard afterAtari =
            GoRules::applyMove(board, *atari.x, *atari.y, StoneColor::black).board;
        const GoBoard afterEscape =
            GoRules::applyMove(afterAtari, *escape.x, *escape.y, StoneColor::white).board;
        // The depth falls by one per escape as in _solveLadder, so an alternative deep in the tree
        // gets no longer search than the original line had at that point.
        _acceptEveryWinningAtari(escape, afterEscape, afterEscape.indexOf(*escape.x, *escape.y),
                                 depth - 1);
    }
}

// Built from the last move back to the first, because a node owns its children and the later part
// must be finished before it is moved into its parent. For Black, White, Black, the last move
// becomes the leaf, White's move wraps it, and the first move wraps both and is returned.
TsumegoSolutionNode TsumegoGenerator::_chainFromMoves(const std::vector<LadderMove>& moves) {
    TsumegoSolutionNode node;
    node.x = moves.back().x;
    node.y = moves.back().y;
    // Only the end of the chain is marked correct; the earlier nodes keep the default, and
    // shortestSolvedLine reads the mark at leaves alone.
    node.isCorrect = true;
    node.comment = "Doğru! Beyaz taş kenara sıkıştı ve yakalandı — merdiven başarılı.";
    node.isAutoReply = moves.back().isWhite;
    for (auto move = moves.rbegin() + 1; move != moves.rend(); ++move) {
        TsumegoSolutionNode earlier;
        earlier.x = move->x;
        earlier.y = move->y;
        earlier.isAutoReply = move->isWhite;
        if (!move->isWhite) earlier.comment = "Doğru atari — beyaz tek nefese düştü, kaçışı izleyin.";
        // The finished tail is moved into its parent, and the parent then takes its place in
        // `node`, which is assigned again before it is next read.
        earlier.children.push_back(std::move(node));
        node = std::move(earlier);
    }
    return node;
}

TsumegoProblem TsumegoGenerator::generateCornerLifeDeath(Random& random) {
    const auto& templates = _lifeAndDeathTemplates();
    // An empty list would make the upper bound of the draw below -1, which is no valid range.
    if (templates.empty()) return generateCapture(random);
    const auto& chosen = templates[randomInt(random, 0, static_cast<int>(templates.size()) - 1)];
    // Each draw has its own statement because the order in which function arguments are evaluated
    // is not fixed; written inside the call, one seed could give different problems under
    // different compilers.
    const int boardSize = fairCoin(random) ? 13 : 9;
    const int symmetry = randomInt(random, 0, 7);
    const int corner = randomInt(random, 0, 3);
    return _placeTemplate(chosen, boardSize, symmetry, corner);
}

TsumegoProblem TsumegoGenerator::_placeTemplate(const TsumegoProblem& templateProblem,
                                                int boardSize, int symmetry, int corner) {
    const int s = templateProblem.boardSize;
    // Shifts the square against the far edges. A template of 7 lines on a board of 9 in corner 1
    // gets ox = 2 and oy = 0. The board must not be smaller than the template, or the offsets turn
    // negative.
    const int ox = (corner == 1 || corner == 3) ? boardSize - s : 0;
    const int oy = (corner == 2 || corner == 3) ? boardSize - s : 0;
    // Mirrors and turns inside the template's square before shifting, since both formulas rely on
    // coordinates from 0 to s - 1. With s = 7 and symmetry 5, (1,0) is mirrored to (5,0) and
    // turned once to (0,1); corner 3 of a 9-line board then makes it (2,3).
    const auto map = [&](Point p) {
        int turns = symmetry;
        if (turns >= 4) {
            p = {s - 1 - p.x, p.y};
            turns -= 4;
        }
        for (int i = 0; i < turns; ++i) p = {p.y, s - 1 - p.x};
        return Point{p.x + ox, p.y + oy};
    };
    // A lambda cannot name itself, so it receives itself as `self` to walk down the tree. A node
    // without coordinates, such as a root that stands for the starting position, stays without
    // them.
    const auto mapNode = [&](const TsumegoSolutionNode& node, const auto& self) -> TsumegoSolutionNode {
        TsumegoSolutionNode mapped;
        if (node.x && node.y) {
            const Point p = map({*node.x, *node.y});
            mapped.x = p.x;
            mapped.y = p.y;
        }
        mapped.isCorrect = node.isCorrect;
        mapped.comment = node.comment;
        mapped.isAutoReply = node.isAutoReply;
        for (const auto& child : node.children) mapped.children.push_back(self(child, self));
        return mapped;
    };

    TsumegoProblem problem = templateProblem;
    problem.id = _nextId("lifedeath-" + templateProblem.id);
    problem.boardSize = boardSize;
    // Takes the template and not the copy, whose boardSize is already the larger one. The frame
    // comes back in template coordinates, so the test maps each point before comparing it with the
    // board.
    const TemplateFrame frame = frameOf(templateProblem, [&](Point p) {
        const Point placed = map(p);
        return placed.x >= 0 && placed.y >= 0 && placed.x < boardSize && placed.y < boardSize;
    });
    // Appended before the mapping below, so that template and frame stones go through the same
    // transformation exactly once and stay together.
    problem.blackStones.insert(problem.blackStones.end(), frame.black.begin(), frame.black.end());
    problem.whiteStones.insert(problem.whiteStones.end(), frame.white.begin(), frame.white.end());
    std::transform(problem.blackStones.begin(), problem.blackStones.end(),
                   problem.blackStones.begin(), map);
    std::transform(problem.whiteStones.begin(), problem.whiteStones.end(),
                   problem.whiteStones.begin(), map);
    problem.root = mapNode(templateProblem.root, mapNode);
    return problem;
}

TsumegoDifficulty TsumegoGenerator::_randomDifficulty(Random& random,
                                                      const std::vector<TsumegoDifficulty>& choices) {
    // `choices` must not be empty. An entry listed twice would be drawn twice as often.
    return choices[randomInt(random, 0, static_cast<int>(choices.size()) - 1)];
}

std::string TsumegoGenerator::_nextId(const std::string& prefix) {
    // The atomic counter keeps identifiers made in one run apart even when threads ask within the
    // same microsecond; the time tells separate runs apart.
    static std::atomic<long long> counter{1};
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    return prefix + "-gen-" + std::to_string(counter++) + "-" + std::to_string(micros);
}

const std::vector<TsumegoProblem>& TsumegoGenerator::_lifeAndDeathTemplates() {
    // Filled on the first call, and the language makes concurrent first calls wait for it. The
    // list holds copies and lasts until the program ends, so a reference to an element stays valid
    // while a problem is being placed.
    static const std::vector<TsumegoProblem> templates = [] {
        std::vector<TsumegoProblem> found;
        for (const auto& problem : TsumegoRepository::problems()) {
            if (problem.category == TsumegoCategory::lifeAndDeath) found.push_back(problem);
        }
        return found;
    }();
    return templates;
}

}  // namespace kestrin
