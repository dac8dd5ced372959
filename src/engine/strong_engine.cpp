#include "engine/strong_engine.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "core/scoring.h"

namespace kestrin::engine {
namespace {

// A stone is dead, a point taken, when the playouts give it to one colour this clearly.
constexpr float kSettled = 0.6f;
// The game is over when every point but the neutral ones is this clear: passing earlier
// would hand the opponent free moves.
constexpr float kSettledToPass = 0.85f;
// Resign below this win rate, once the search has seen enough and the opening is over, and
// only when the playouts expect to lose by more than this many points per line of the board:
// a game lost by a few points may still turn on one of the opponent's endgame moves, and the
// win rate of a close endgame is the least reliable reading of all.
constexpr double kResignWinRate = 0.08;
constexpr double kResignMarginPerLine = 0.5;
constexpr std::int64_t kResignMinPlayouts = 1000;

std::uint64_t seedOf(const StrongEngineOptions& options) {
    if (options.seed != 0) return options.seed;
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

Vertex vertexOf(const Board& board, const MoveRecord& move) {
    return move.isPass() ? kPass : board.vertex(*move.x, *move.y);
}

bool sameSetup(const GoGame& a, const GoGame& b) {
    return a.boardSize() == b.boardSize() && a.komi() == b.komi() && a.handicap() == b.handicap() &&
           a.whiteSetup() == b.whiteSetup() && a.firstPlayer() == b.firstPlayer();
}

// Ownership seen from `color`: +1 surely its own.
std::vector<float> ownershipFor(const std::vector<float>& blackOwnership, Cell color) {
    std::vector<float> mine = blackOwnership;
    if (color == Cell::white) {
        for (float& o : mine) o = -o;
    }
    return mine;
}

// Every stone's fate and every empty point's owner are clear, except neutral points between
// the two colours.
bool isSettled(const Board& board, const std::vector<float>& mine) {
    for (int i = 0; i < board.size() * board.size(); ++i) {
        if (std::abs(mine[i]) >= kSettledToPass) continue;
        const Vertex v = board.fromPointIndex(i);
        if (board.at(v) != Cell::empty) return false;
        bool touchesBlack = false, touchesWhite = false;
        for (int d : board.directions()) {
            touchesBlack |= board.at(v + d) == Cell::black;
            touchesWhite |= board.at(v + d) == Cell::white;
        }
        if (!(touchesBlack && touchesWhite)) return false;
    }
    return true;
}

// Own stones of `color` that the playouts do not give it clearly.
std::vector<Vertex> doubtfulStones(const Board& board, Cell color, const std::vector<float>& mine) {
    std::vector<Vertex> doubtful;
    for (int i = 0; i < board.size() * board.size(); ++i) {
        const Vertex v = board.fromPointIndex(i);
        if (board.at(v) == color && mine[i] < kSettledToPass) doubtful.push_back(v);
    }
    return doubtful;
}

// The most visited move that still wins and lies within two lines of a doubtful stone.
std::optional<Vertex> firmingMove(const Board& board, const SearchResult& search,
                                  const std::vector<Vertex>& doubtful) {
    for (const MoveStats& candidate : search.moves) {
        if (candidate.move == kPass || candidate.winRate < 0.5) continue;
        for (Vertex stone : doubtful) {
            if (board.distance(stone, candidate.move) <= 2) {
                return candidate.move;
            }
        }
    }
    return std::nullopt;
}

// The position with `color` to move; the ko ban binds only the player the game expects.
Board positionFor(const GoGame& game, StoneColor color) {
    const std::optional<int> ko = game.currentPlayer() == color ? game.koPoint() : std::nullopt;
    return Board::fromGoBoard(game.board(), color, ko);
}

}  // namespace

OwnershipEstimate judgeOwnership(const GoBoard& board, double komi, std::vector<float> ownership) {
    OwnershipEstimate estimate;
    const int n = board.size();
    GoBoard alive = board;
    std::vector<bool> seen(board.totalPoints(), false);
    for (int i = 0; i < board.totalPoints(); ++i) {
        const StoneColor c = board.atIndex(i);
        if (c == StoneColor::empty || seen[i]) continue;
        const GroupInfo group = board.groupAt(i % n, i / n);
        float sum = 0;
        for (int s : group.stones) {
            seen[s] = true;
            sum += ownership[s];
        }
        const float mean = sum / static_cast<float>(group.stones.size());
        const bool dead = c == StoneColor::black ? mean < -kDeadThreshold : mean > kDeadThreshold;
        if (!dead) continue;
        for (int s : group.stones) {
            estimate.deadStones.push_back({s % n, s / n});
            alive.setAtIndex(s, StoneColor::empty);
        }
    }
    std::sort(estimate.deadStones.begin(), estimate.deadStones.end(),
              [](Point a, Point b) { return std::pair(a.y, a.x) < std::pair(b.y, b.x); });
    estimate.blackMargin = AreaScoring::score(alive, komi).scoreDiff;
    estimate.ownership = std::move(ownership);
    return estimate;
}

StrongEngine::StrongEngine(StrongEngineOptions options)
    : _options(options), _search(7.5, options.threads, seedOf(options)) {}

void StrongEngine::_setRoot(const GoGame& game, StoneColor color) {
    Board root = positionFor(game, color);
    const auto& moves = game.moves();
    if (!moves.empty() && moves.back().color != color) {
        // Asked to move, the game goes on even after two passes: one pass is what counts,
        // so that passing back ends it inside the search.
        root.setLastMove(vertexOf(root, moves.back()), moves.back().isPass() ? 1 : 0);
    }

    // The moves since the last root, when this game continues that one.
    std::vector<Vertex> since;
    bool continues = _lastRootGame && sameSetup(*_lastRootGame, game) &&
                     _lastRootGame->moves().size() <= moves.size();
    for (size_t i = 0; continues && i < moves.size(); ++i) {
        if (i < _lastRootGame->moves().size()) {
            const MoveRecord& old = _lastRootGame->moves()[i];
            continues = old.x == moves[i].x && old.y == moves[i].y && old.color == moves[i].color;
        } else {
            since.push_back(vertexOf(root, moves[i]));
        }
    }
    _search.setKomi(game.komi());
    _search.setRoot(root, continues ? std::optional(since) : std::nullopt);
    _lastRootGame = game;
    _lastRootColor = color;
}

EngineMove StrongEngine::chooseMove(const GoGame& game, StoneColor color,
                                    std::chrono::milliseconds budget) {
    EngineMove move;
    const auto& moves = game.moves();
    const bool opponentPassed =
        !moves.empty() && moves.back().isPass() && moves.back().color != color;
    _setRoot(game, color);
    // After a pass the other half of the time may go to asking whether passing back is safe.
    move.search = _search.run({opponentPassed ? budget / 2 : budget, 0});
    const Cell me = toCell(color);
    const Board board = positionFor(game, color);  // the clean-up move must respect the ko
    const std::vector<float> mine = ownershipFor(move.search.ownership, me);
    const double blackCount = AreaScoring::score(game.board(), game.komi()).scoreDiff;
    const double countAsItStands = color == StoneColor::black ? blackCount : -blackCount;

    // Passing now ends the game with the board counted as it stands. That count is right when
    // it names the winner that the playouts expect once dead stones are off the board; a
    // count won only thanks to own dead stones is not (play on, or resign below), and one
    // lost only to the opponent's dead stones calls for cleaning up first.
    const double blackEstimate =
        judgeOwnership(game.board(), game.komi(), move.search.ownership).blackMargin;
    const double estimate = color == StoneColor::black ? blackEstimate : -blackEstimate;
    if (opponentPassed && countAsItStands > 0 && estimate > 0) {
        // Passing back ends the game. A referee who removes dead stones (GTP matches) takes
        // a group for dead when the opponent, moving next, can kill it: so the stones must
        // also live with the opponent to move. Firming them up costs nothing under area
        // counting.
        const std::vector<Vertex> doubtful =
            doubtfulStones(board, me, _ownershipAfterPass(game, color, budget / 2));
        if (doubtful.empty()) return move;
        if (const std::optional<Vertex> firming = firmingMove(board, move.search, doubtful)) {
            move.decision = EngineDecision::play;
            move.point = {board.xOf(*firming), board.yOf(*firming)};
        }
        return move;
    }

    const double winRate = move.search.bestWinRate();
    const int points = game.boardSize() * game.boardSize();
    const double meanMargin =
        color == StoneColor::black ? move.search.meanScore : -move.search.meanScore;
    if (_options.allowResign && winRate < kResignWinRate &&
        meanMargin < -kResignMarginPerLine * game.boardSize() &&
        move.search.playouts >= kResignMinPlayouts &&
        static_cast<int>(moves.size()) >= points / 4) {
        move.decision = EngineDecision::resign;
        return move;
    }

    if (isSettled(board, mine)) {
        // Nothing is left to fight over: take the dead stones out of the own area and fill
        // the neutral points, since the count keeps every stone on the board.
        if (const std::optional<Point> cleanup = _cleanupMove(board, me, mine)) {
            move.decision = EngineDecision::play;
            move.point = *cleanup;
        }
        return move;
    }
    const Vertex best = move.search.bestMove();
    if (best == kPass) return move;
    move.decision = EngineDecision::play;
    move.point = {board.xOf(best), board.yOf(best)};
    return move;
}

std::optional<Point> StrongEngine::_cleanupMove(const Board& board, Cell color,
                                                const std::vector<float>& mine) const {
    const Cell opponent = opponentCell(color);
    Vertex chosen = kPass;
    int chosenRank = -1;
    // Rank: capturing a dead chain first, then filling its liberties with the safest stone,
    // then neutral points.
    for (int i = 0; i < board.size() * board.size(); ++i) {
        const Vertex v = board.fromPointIndex(i);
        if (board.at(v) != Cell::empty || !board.isLegal(v, color) || board.isEyeLike(v, color)) {
            continue;
        }
        bool capturesDead = false, touchesDead = false;
        for (int d : board.directions()) {
            const Vertex n = v + d;
            if (board.at(n) != opponent || mine[board.pointIndex(n)] < kSettled) continue;
            touchesDead = true;
            capturesDead |= board.inAtari(n);
        }
        const int liberties = board.libertiesAfter(v, color, 3);
        int rank = -1;
        if (capturesDead) {
            rank = 10;
        } else if (touchesDead && liberties >= 2) {
            rank = 5 + liberties;
        } else if (std::abs(mine[i]) < kSettled && liberties >= 2) {
            rank = liberties;
        }
        if (rank > chosenRank) {
            chosenRank = rank;
            chosen = v;
        }
    }
    if (chosenRank < 0) return std::nullopt;
    return Point{board.xOf(chosen), board.yOf(chosen)};
}

std::vector<float> StrongEngine::_ownershipAfterPass(const GoGame& game, StoneColor color,
                                                    std::chrono::milliseconds budget) const {
    // A search of its own: rooting the game's search elsewhere would throw its tree away.
    Search probe(game.komi(), _options.threads, seedOf(_options) + 2);
    probe.setRoot(positionFor(game, opponentOf(color)), std::nullopt);
    return ownershipFor(probe.run({budget, 0}).ownership, toCell(color));
}

OwnershipEstimate StrongEngine::estimateOwnership(const GoGame& game, std::int64_t playouts) {
    // Both colours to move first, so that neither gets a free tempo in the estimate.
    Search search(game.komi(), _options.threads, seedOf(_options) + 1);
    std::vector<float> sum(game.boardSize() * game.boardSize(), 0.0f);
    for (StoneColor first : {StoneColor::black, StoneColor::white}) {
        search.setRoot(Board::fromGoBoard(game.board(), first, std::nullopt), std::nullopt);
        const SearchResult result = search.run({std::chrono::hours(1), playouts / 2});
        for (size_t i = 0; i < sum.size(); ++i) sum[i] += result.ownership[i] / 2;
    }
    return judgeOwnership(game.board(), game.komi(), std::move(sum));
}

}  // namespace kestrin::engine
