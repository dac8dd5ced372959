/*
 * Values moves by a local heuristic and by random playouts that end in an area count. Each public
 * call builds a private player and runs one of the underscore steps on it, leaving this object's
 * generator untouched. In the candidate path, legal moves are ranked by _pickCandidates, each
 * survivor is played out by _evaluateMove, and the mean margin is turned to the mover's side. The
 * steps share one generator, so the order in which they draw decides the result for a given seed.
 */
#include "heuristic_ai.h"

#include <algorithm>
#include <array>

#include "core/go_rules.h"
#include "core/scoring.h"
#include "fast_board.h"

namespace kestrin {
namespace {

// Points compared per playout turn.
constexpr int kPlayoutSample = 16;

// Playouts and area counts are from Black's side: a margin of 3.5 stays 3.5 for Black and becomes
// -3.5 for White.
double marginFor(StoneColor color, double blackMargin) {
    return color == StoneColor::white ? -blackMargin : blackMargin;
}

void sortByScoreDescending(std::vector<ScoredMove>& moves) {
    // Stable: moves with equal scores keep their earlier order.
    std::stable_sort(moves.begin(), moves.end(),
                     [](const ScoredMove& a, const ScoredMove& b) { return a.score > b.score; });
}

}  // namespace

// The seed is kept beside the generator made from it, because _playerForCall needs it to start
// every private player at the same draw.
HeuristicAi::HeuristicAi(int level, std::optional<std::uint64_t> seed)
    : _level(level), _seed(seed), _random(makeAiRandom(seed)) {}

HeuristicAi HeuristicAi::_playerForCall() const { return HeuristicAi(_level, _seed); }

std::vector<ScoredMove> HeuristicAi::evaluateCandidates(const GoGame& game,
                                                        StoneColor color) const {
    return _playerForCall()._evaluateCandidatesSync(game, color);
}

AiMoveWithScore HeuristicAi::chooseMoveWithScore(const GoGame& game, StoneColor color) const {
    return _playerForCall()._chooseMoveWithScoreSync(game, color);
}

// Uses the tree search, while chooseMoveWithScore compares plain playout averages, so the two may
// choose different moves for one position.
AiMove HeuristicAi::chooseMove(const GoGame& game, StoneColor color) const {
    return _playerForCall()._chooseMoveMcts(game, color);
}

// The plain-board form of FastBoard::quickHeuristic. A changed weight or order of additions has to
// be carried over there, since floating-point sums depend on the order of their terms.
double HeuristicAi::_quickHeuristic(const GoBoard& board, int x, int y, StoneColor color) {
    double score = 0;
    std::array<bool, kMaxBoardPoints> accounted{};
    int ownGroups = 0;
    bool touching = false;
    bool capturing = false;
    for (const Point& n : board.neighborsOf(x, y)) {
        const StoneColor neighbor = board.at(n.x, n.y);
        if (neighbor == StoneColor::empty || accounted[board.indexOf(n.x, n.y)]) continue;
        const GroupInfo group = board.groupAt(n.x, n.y);
        // Marking the whole group keeps one that touches the point from two sides from being
        // scored twice or from passing as two groups in the joining bonus.
        for (int stone : group.stones) accounted[stone] = true;
        if (neighbor == color) {
            ++ownGroups;
            if (group.libertyCount() == 1) score += 4.0;
        } else {
            touching = true;
            if (group.libertyCount() == 1) {
                // One captured stone earns 5.6 and three earn 6.8; from five stones on the bonus
                // stays at 8.0.
                score += 5.0 + 0.6 * std::min(group.stones.size(), 5);
                capturing = true;
            } else if (group.libertyCount() == 2) {
                score += 0.6;
            }
        }
    }
    if (ownGroups >= 2) score += 1.4;
    if (touching && !capturing) score += 0.5;
    // The merged count looks at the board before the move and misses the points a capture would
    // free, so a capturing move is spared the shortage penalties.
    if (!capturing) {
        const int merged = _mergedLibertyCount(board, x, y, color);
        if (merged <= 1) {
            score -= 8.0;
        } else if (merged == 2) {
            score -= 0.8;
        }
    }
    if (_isLikelyOwnEye(board, x, y, color)) score -= 9.0;
    const int n = board.size();
    score += edgeTermForDistance(std::min({x, n - 1 - x, y, n - 1 - y}));
    return score;
}

bool HeuristicAi::_isLikelyOwnEye(const GoBoard& board, int x, int y, StoneColor color) {
    for (const Point& n : board.neighborsOf(x, y)) {
        if (board.at(n.x, n.y) != color) return false;
    }
    int onBoard = 0;
    int owned = 0;
    for (const Point d : {Point{-1, -1}, Point{1, -1}, Point{-1, 1}, Point{1, 1}}) {
        if (!board.isOnBoard(x + d.x, y + d.y)) continue;
        ++onBoard;
        owned += board.at(x + d.x, y + d.y) == color;
    }
    if (onBoard <= 1) return owned == onBoard;  // corner
    if (onBoard == 2) return owned == 2;        // edge
    return owned >= 3;
}

// For a point with one empty neighbour E and an own group whose liberties are the point itself, E
// and F, the result is 2: the point is excluded in advance and E is counted once.
int HeuristicAi::_mergedLibertyCount(const GoBoard& board, int x, int y, StoneColor color) {
    std::array<bool, kMaxBoardPoints> counted{};
    std::array<bool, kMaxBoardPoints> groupSeen{};
    counted[board.indexOf(x, y)] = true;  // the point itself is never a liberty of the move
    int count = 0;
    auto add = [&](int index) {
        if (!counted[index]) {
            counted[index] = true;
            ++count;
        }
    };
    for (const Point& n : board.neighborsOf(x, y)) {
        const int index = board.indexOf(n.x, n.y);
        const StoneColor neighbor = board.atIndex(index);
        if (neighbor == StoneColor::empty) {
            add(index);
        } else if (neighbor == color && !groupSeen[index]) {
            const GroupInfo group = board.groupAt(n.x, n.y);
            for (int stone : group.stones) groupSeen[stone] = true;
            for (int liberty : group.liberties) add(liberty);
        }
    }
    return count;
}

std::vector<Point> HeuristicAi::_pickCandidates(const std::vector<Point>& moves, StoneColor color,
                                                const GoBoard& board, int count) {
    const FastBoard fast(board);
    std::vector<ScoredMove> scored;
    scored.reserve(moves.size());
    for (const Point& move : moves) {
        const double heuristic = fast.quickHeuristic(board.indexOf(move.x, move.y), color);
        // One number is drawn per move, in the order given, whatever the count. The draw is scaled
        // to half a point, enough to vary the order of close moves but small beside the capture
        // and self-atari terms.
        scored.push_back({move, heuristic + 0.5 * uniformUnit(_random)});
    }
    sortByScoreDescending(scored);
    // A negative count is raised to 0 before the cast; as an unsigned value it would become huge
    // and keep every move.
    const size_t kept = std::min(scored.size(), static_cast<size_t>(std::max(count, 0)));
    std::vector<Point> picked;
    picked.reserve(kept);
    for (size_t i = 0; i < kept; ++i) picked.push_back(scored[i].move);
    return picked;
}

double HeuristicAi::_randomPlayout(const GoBoard& board, StoneColor toMove, int turnLimit,
                                   double komi) {
    return _playoutFrom(FastBoard(board), toMove, turnLimit, komi);
}

// Works on a copy, so one start position can serve many playouts. It stops after two passes in a
// row or at the turn limit, and in either case scores the board as it then stands, from Black's
// side.
double HeuristicAi::_playoutFrom(const FastBoard& start, StoneColor toMove, int turnLimit,
                                 double komi) {
    FastBoard board = start;
    const int total = board.totalPoints();
    // The empty points, reshuffled every turn; it always holds each empty point once.
    std::array<std::int16_t, kMaxBoardPoints> empties;
    int emptyCount = 0;
    for (int i = 0; i < total; ++i) {
        if (board.at(i) == StoneColor::empty) empties[emptyCount++] = static_cast<std::int16_t>(i);
    }
    std::optional<int> koPoint;
    StoneColor side = toMove;
    int passesInRow = 0;
    for (int turn = 0; turn < turnLimit && passesInRow < 2; ++turn) {
        shuffleUniform(empties.data(), emptyCount, _random);
        // The best of the first 16 playable points; when none of them is playable, the
        // first playable point further down the list. A point is playable when it is legal
        // and not one of the side's own likely eyes: filling those throws away living
        // groups, so a side passes only when nothing else is left.
        int chosenSlot = -1;
        double bestScore = 0;
        for (int slot = 0; slot < emptyCount; ++slot) {
            if (slot >= kPlayoutSample && chosenSlot >= 0) break;
            const int index = empties[slot];
            if (!board.isLegal(index, side, koPoint) || board.isLikelyOwnEye(index, side)) {
                continue;
            }
            const double score = board.quickHeuristic(index, side) + 0.3 * uniformUnit(_random);
            // Scores can be negative, so the first playable point is accepted by the slot test and
            // not by comparison with the initial 0.
            if (chosenSlot < 0 || score > bestScore) {
                chosenSlot = slot;
                bestScore = score;
            }
        }
        // A ko ban lasts for one turn only, so a pass lifts it.
        if (chosenSlot < 0) {
            ++passesInRow;
            koPoint.reset();
        } else {
            // The list holds each point once, so the chosen slot is its first occurrence.
            const int index = empties[chosenSlot];
            // Closes the gap without changing the order: taking slot 1 from 7, 2, 9, 4 leaves 7,
            // 9, 4. This has to happen before play, whose callback appends each captured point at
            // the new end of the list.
            std::copy(empties.begin() + chosenSlot + 1, empties.begin() + emptyCount,
                      empties.begin() + chosenSlot);
            --emptyCount;
            koPoint = board.play(index, side, [&](int captured) {
                empties[emptyCount++] = static_cast<std::int16_t>(captured);
            });
            passesInRow = 0;
        }
        side = opponentOf(side);
    }
    return AreaScoring::score(board.toGoBoard(), komi).scoreDiff;
}

// At level 4 the second term is 62, so a 9×9 board stops at 62 turns and a 5×5 board at 25.
int HeuristicAi::_playoutTurnLimit(int boardSize) const {
    return std::min(boardSize * boardSize, 8 * _level + 30);
}

// Plays the move, then averages playouts in which the opponent moves first. For White, two
// playouts with Black margins 2 and -6 have a mean of -2 and give a value of 2.
double HeuristicAi::_evaluateMove(const GoGame& game, StoneColor color, Point move,
                                  int playouts) {
    const MoveResult result =
        GoRules::applyMove(game.board(), move.x, move.y, color, game.koPoint());
    if (playouts <= 0) return 0;  // no evidence either way
    // The chains are built once here, and each playout copies them instead of joining the stones
    // again.
    const FastBoard start(result.board);
    const int turnLimit = _playoutTurnLimit(game.boardSize());
    double sum = 0;
    for (int i = 0; i < playouts; ++i) {
        sum += _playoutFrom(start, opponentOf(color), turnLimit, game.komi());
    }
    return marginFor(color, sum / playouts);
}

// Counts the position as it stands, without playouts, in the same unit as _evaluateMove, so that a
// pass can be weighed against a move.
double HeuristicAi::_passValue(const GoBoard& board, StoneColor color, double komi) {
    return marginFor(color, AreaScoring::score(board, komi).scoreDiff);
}

std::vector<ScoredMove> HeuristicAi::_evaluateCandidatesSync(const GoGame& game,
                                                             StoneColor color) {
    const std::vector<Point> legal = GoRules::legalMoves(game.board(), color, game.koPoint());
    if (legal.empty()) return {};
    const int count = std::min(12, static_cast<int>(legal.size()));
    std::vector<ScoredMove> scored;
    // The picking finishes all its draws before the first playout begins. At level 4 each move
    // gets 10 playouts, so a full list of 12 costs 120.
    for (const Point& move : _pickCandidates(legal, color, game.board(), count)) {
        scored.push_back({move, _evaluateMove(game, color, move, _playoutsPerMove())});
    }
    // Moves with equal averages stay in the order the heuristic gave them.
    sortByScoreDescending(scored);
    return scored;
}

AiMoveWithScore HeuristicAi::_chooseMoveWithScoreSync(const GoGame& game, StoneColor color) {
    const double passValue = _passValue(game.board(), color, game.komi());
    const std::vector<Point> legal = GoRules::legalMoves(game.board(), color, game.koPoint());
    if (legal.empty()) return {kAiPass, passValue};
    // The best move is read below without a check, so this count must be at least 1 whenever a
    // legal move exists.
    const int count = _candidateCountForLevel(static_cast<int>(legal.size()));
    std::optional<ScoredMove> best;
    for (const Point& move : _pickCandidates(legal, color, game.board(), count)) {
        const double score = _evaluateMove(game, color, move, _playoutsPerMove());
        // The strict comparison leaves a tie with the earlier candidate, which the heuristic
        // ranked higher.
        if (!best || score > best->score) best = ScoredMove{move, score};
    }
    // On a nearly full board a pass wins even when it is up to 0.3 points worse: a pass value of
    // 4.0 beats a best move of 4.2, but not one of 4.5.
    if (_emptyFraction(game.board()) < 0.2 && passValue >= best->score - 0.3) {
        return {kAiPass, passValue};
    }
    return {AiMove{best->move.x, best->move.y}, best->score};
}

}  // namespace kestrin
