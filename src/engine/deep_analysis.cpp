#include "engine/deep_analysis.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <mutex>
#include <thread>

#include "core/scoring.h"
#include "engine/search.h"

namespace kestrin::engine {
namespace {

// Playout moves per position of the default budget: a playout lasts about as many moves as
// the board has points, so this buys the same time on every size (some 3,600 playouts on
// 19×19, about half a second on one core: a 200-move game within a minute on two cores).
constexpr std::int64_t kPlayoutPointsPerPosition = 1'300'000;

// The final position's ownership is worth more playouts than one move's value: it is shown
// point by point.
constexpr std::int64_t kOwnershipBudgetFactor = 2;

// Spreads neighbouring seeds apart (splitmix64), one independent seed per position.
std::uint64_t mixSeed(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// One position of the game as the search needs it.
struct Position {
    GoBoard board;
    StoneColor toMove = StoneColor::black;
    std::optional<int> koPoint;
    std::optional<Point> lastMove;  // none after a pass or before the first move
    int consecutivePasses = 0;
    bool over = false;  // ended by two passes: worth its count as it stands
};

Position positionOf(const GoGame& game) {
    Position p{game.board(), game.currentPlayer(), game.koPoint(), std::nullopt,
               game.consecutivePasses(), game.isOver()};
    if (!game.moves().empty() && !game.moves().back().isPass()) {
        const MoveRecord& last = game.moves().back();
        p.lastMove = Point{*last.x, *last.y};
    }
    return p;
}

PositionValue countAsItStands(const GoBoard& board, double komi) {
    PositionValue value;
    value.blackScore = AreaScoring::score(board, komi).scoreDiff;
    value.blackWinRate = value.blackScore > 0 ? 1.0 : value.blackScore < 0 ? 0.0 : 0.5;
    return value;
}

PositionValue searchPosition(const Position& p, double komi, std::int64_t playouts,
                             std::uint64_t seed) {
    if (p.over) return countAsItStands(p.board, komi);
    Board root = Board::fromGoBoard(p.board, p.toMove, p.koPoint);
    root.setLastMove(p.lastMove ? root.vertex(p.lastMove->x, p.lastMove->y) : kPass,
                     p.consecutivePasses);
    Search search(komi, 1, seed);
    search.setRoot(root, std::nullopt);
    const SearchResult result = search.run({std::chrono::hours(24), playouts});

    // The value of the position is that of all its playouts, as the score is: the most
    // visited move's win rate alone is the largest of several noisy figures, which would
    // make every move look a few percent worse than the one before it.
    double wins = 0;
    double visits = 0;
    for (const MoveStats& m : result.moves) {
        wins += m.winRate * m.visits;
        visits += m.visits;
    }
    PositionValue value;
    const double winRate = visits > 0 ? wins / visits : 0.5;
    value.blackWinRate = p.toMove == StoneColor::black ? winRate : 1 - winRate;
    value.blackScore = result.meanScore;
    if (result.bestMove() != kPass) {
        value.bestMove = Point{root.xOf(result.bestMove()), root.yOf(result.bestMove())};
    }
    return value;
}

// The mover's share of a value: its win rate and its margin.
double winRateFor(const PositionValue& v, StoneColor color) {
    return color == StoneColor::black ? v.blackWinRate : 1 - v.blackWinRate;
}
double scoreFor(const PositionValue& v, StoneColor color) {
    return color == StoneColor::black ? v.blackScore : -v.blackScore;
}

// Runs `job(j)` for j in [0, count) on up to `threads` threads, reporting each completion.
// Returns false when `stop` ended the run first; an exception of a job is rethrown.
template <typename Job, typename Report>
bool runJobs(int count, int threads, const std::stop_token& stop, Job job, Report report) {
    std::atomic<int> next{0};
    std::mutex mutex;
    std::exception_ptr failure;
    auto work = [&] {
        for (int j = next++; j < count && !stop.stop_requested(); j = next++) {
            try {
                job(j);
                const std::lock_guard lock(mutex);
                if (!failure) report();
            } catch (...) {
                const std::lock_guard lock(mutex);
                if (!failure) failure = std::current_exception();
                next = count;
            }
        }
    };
    std::vector<std::thread> helpers;
    for (int t = 1; t < std::min(threads, count); ++t) helpers.emplace_back(work);
    work();
    for (std::thread& t : helpers) t.join();
    if (failure) std::rethrow_exception(failure);
    return !stop.stop_requested();
}

std::int64_t playoutsPerPosition(const DeepAnalysisOptions& options, int boardSize) {
    return options.playoutsPerPosition > 0 ? options.playoutsPerPosition
                                           : DeepAnalyzer::playoutsFor(boardSize);
}

}  // namespace

OwnershipEstimate judgeFinalPosition(const GoGame& game, const DeepAnalysisOptions& options) {
    StrongEngine judge({1, mixSeed(options.seed), false});
    return judge.estimateOwnership(
        game, kOwnershipBudgetFactor * playoutsPerPosition(options, game.boardSize()));
}

DeepAnalyzer::DeepAnalyzer(DeepAnalysisOptions options) : _options(options) {}

std::int64_t DeepAnalyzer::playoutsFor(int boardSize) {
    return std::max<std::int64_t>(1000, kPlayoutPointsPerPosition / (boardSize * boardSize));
}

std::optional<DeepAnalysis> DeepAnalyzer::analyze(const GoGame& game, const Progress& progress,
                                                  std::stop_token stop) const {
    const std::vector<MoveRecord>& records = game.moves();
    const int moveCount = static_cast<int>(records.size());
    const std::int64_t playouts = playoutsPerPosition(_options, game.boardSize());

    // Replaying is cheap and sequential; the searches then run in any order.
    DeepAnalysis analysis;
    analysis.moves.resize(moveCount);
    std::vector<Position> positions;
    positions.reserve(moveCount + 1);
    GoGame replay = game.startingGame();
    positions.push_back(positionOf(replay));
    std::vector<bool> afterTheEnd(moveCount, false);
    for (int i = 0; i < moveCount; ++i) {
        const MoveRecord& record = records[i];
        DeepMoveEvaluation& evaluation = analysis.moves[i];
        evaluation.moveNumber = i + 1;
        evaluation.color = replay.currentPlayer();
        evaluation.isPass = record.isPass();
        if (!record.isPass()) evaluation.move = Point{*record.x, *record.y};
        afterTheEnd[i] = replay.isOver();
        if (!replay.isOver()) {
            if (record.isPass()) {
                replay.pass();
            } else {
                replay.playMove(*record.x, *record.y);
            }
        }
        positions.push_back(positionOf(replay));
    }

    // Job 0 judges the final position's ownership, the others value one position each, each
    // with a seed of its own.
    std::vector<PositionValue> values(positions.size());
    const int total = stepsFor(moveCount);
    int done = 0;
    const bool finished = runJobs(
        total, _options.threads, stop,
        [&](int job) {
            if (job == 0) {
                analysis.finalOwnership = judgeFinalPosition(replay, _options);
            } else {
                const std::uint64_t seed = mixSeed(_options.seed + static_cast<std::uint64_t>(job));
                values[job - 1] = searchPosition(positions[job - 1], game.komi(), playouts, seed);
            }
        },
        [&] {
            ++done;
            if (progress) progress(done, total);
        });
    if (!finished) return std::nullopt;

    analysis.start = values[0];
    for (int i = 0; i < moveCount; ++i) {
        DeepMoveEvaluation& evaluation = analysis.moves[i];
        const PositionValue& before = values[i];
        evaluation.after = values[i + 1];
        if (afterTheEnd[i]) continue;
        evaluation.bestMove = before.bestMove;
        if (evaluation.move && evaluation.move == before.bestMove) continue;
        const StoneColor mover = evaluation.color;
        evaluation.winRateLoss =
            std::max(0.0, winRateFor(before, mover) - winRateFor(evaluation.after, mover));
        evaluation.scoreLoss =
            std::max(0.0, scoreFor(before, mover) - scoreFor(evaluation.after, mover));
    }
    return analysis;
}

}  // namespace kestrin::engine
