#include "move_analysis.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "ai/ai_random.h"
#include "ai/heuristic_ai.h"
#include "core/go_rules.h"
#include "core/scoring.h"

namespace kestrin {
namespace {

// Playouts that value the move actually played.
constexpr int kPlayedMovePlayouts = 10;

// One move of the game that the computer evaluates: the position before it and the seeds of
// the two generators that serve its best-move search and the played move's playouts.
struct EvaluationJob {
    int moveIndex;
    GoGame before;
    StoneColor color;
    Point played;
    std::uint64_t bestMoveSeed;
    std::uint64_t playedMoveSeed;
};

void evaluate(const EvaluationJob& job, int level, MoveEvaluation& result) {
    const AiMoveWithScore best =
        HeuristicAi(level, job.bestMoveSeed).chooseMoveWithScore(job.before, job.color);
    HeuristicAi playedMoveAi(level, job.playedMoveSeed);
    const double playedScore =
        playedMoveAi._evaluateMove(job.before, job.color, job.played, kPlayedMovePlayouts);
    double bestScore = playedScore;  // a pass preferred by the computer costs nothing
    if (!best.move.isPass()) {
        result.bestMove = Point{*best.move.x, *best.move.y};
        bestScore = best.score;
    }
    result.loss = std::max(0.0, bestScore - playedScore);
}

// Runs the jobs on every core and reports each move's completion in game order on the calling
// thread: `report(i)` once move i and every move before it is done. Returns false when `stop`
// ended the run first; the workers then start no further job.
template <typename Report>
bool runInGameOrder(const std::vector<EvaluationJob>& jobs, int level, int moveCount,
                    std::vector<MoveEvaluation>& results, const std::stop_token& stop, Report report) {
    std::vector<char> done(moveCount, 1);
    for (const EvaluationJob& job : jobs) done[job.moveIndex] = 0;

    std::mutex mutex;
    std::condition_variable_any changed;
    std::atomic<size_t> nextJob{0};
    std::exception_ptr failure;
    auto work = [&] {
        for (size_t j = nextJob++; j < jobs.size() && !stop.stop_requested(); j = nextJob++) {
            const EvaluationJob& job = jobs[j];
            try {
                evaluate(job, level, results[job.moveIndex]);
            } catch (...) {
                const std::lock_guard lock(mutex);
                if (!failure) failure = std::current_exception();
                nextJob = jobs.size();
            }
            {
                const std::lock_guard lock(mutex);
                done[job.moveIndex] = 1;
            }
            changed.notify_all();
        }
    };

    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t workerCount = std::min<size_t>(cores, jobs.size());
    std::vector<std::thread> workers;
    // Joins on every way out, including an exception from `report`.
    struct JoinAll {
        std::vector<std::thread>& threads;
        std::atomic<size_t>& next;
        size_t end;
        ~JoinAll() {
            next = end;
            for (std::thread& t : threads) t.join();
        }
    } joinAll{workers, nextJob, jobs.size()};
    for (size_t w = 0; w < workerCount; ++w) workers.emplace_back(work);

    for (int i = 0; i < moveCount; ++i) {
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, stop, [&] { return done[i] || failure; });
            if (failure || stop.stop_requested()) break;
        }
        report(i);
    }
    if (failure) {
        nextJob = jobs.size();
        for (std::thread& t : workers) t.join();
        workers.clear();
        std::rethrow_exception(failure);
    }
    return !stop.stop_requested();
}

void applyRecord(GoGame& game, const MoveRecord& record) {
    if (game.isOver()) return;  // records after the end have no position to apply to
    if (record.isPass()) {
        game.pass();
    } else {
        game.playMove(*record.x, *record.y);
    }
}

}  // namespace

GameAnalyzer::GameAnalyzer(int level, std::optional<std::uint64_t> seed)
    : _level(level), _seed(seed) {}

std::vector<MoveEvaluation> GameAnalyzer::analyze(const GoGame& game, const Progress& progress,
                                                  std::stop_token stop) const {
    const std::vector<MoveRecord>& records = game.moves();
    const int moveCount = static_cast<int>(records.size());
    std::vector<MoveEvaluation> results(moveCount);
    std::vector<EvaluationJob> jobs;
    AiRandom random = makeAiRandom(_seed);

    // Replaying is cheap and sequential; it fixes each move's position, colour, score after
    // and generator seeds, so that the evaluations may then run in any order.
    GoGame replay = game.startingGame();
    for (int i = 0; i < moveCount; ++i) {
        const MoveRecord& record = records[i];
        MoveEvaluation& result = results[i];
        result.moveNumber = i + 1;
        result.color = replay.currentPlayer();
        result.isPass = record.isPass();
        if (!record.isPass()) {
            result.move = Point{*record.x, *record.y};
            const bool anyLegal =
                !GoRules::legalMoves(replay.board(), result.color, replay.koPoint()).empty();
            if (!replay.isOver() && anyLegal) {
                const std::uint64_t bestMoveSeed = random();
                jobs.push_back({i, replay, result.color, *result.move, bestMoveSeed, random()});
            }
        }
        applyRecord(replay, record);
        result.scoreAfter = AreaScoring::score(replay.board(), game.komi()).scoreDiff;
    }

    const bool finished = runInGameOrder(jobs, _level, moveCount, results, stop, [&](int i) {
        if (progress) progress(i + 1, moveCount);
    });
    if (!finished) return {};
    return results;
}

GoGame GameAnalyzer::replayTo(const GoGame& game, int n) {
    const std::vector<MoveRecord>& records = game.moves();
    const int count = std::clamp(n, 0, static_cast<int>(records.size()));
    GoGame replay = game.startingGame();
    for (int i = 0; i < count; ++i) applyRecord(replay, records[i]);
    return replay;
}

}  // namespace kestrin
