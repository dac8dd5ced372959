// Rules-engine hot paths: the computer player calls these millions of times per move.
#include <benchmark/benchmark.h>

#include <random>

#include "core/go_rules.h"
#include "core/scoring.h"

namespace kestrin {
namespace {

// A mid-game 19×19 position: `moves` random legal moves from a fixed seed.
GoBoard midGamePosition(int moves, std::optional<int>* ko = nullptr) {
    // The standard fixes this generator's sequence for a given seed, and the plain modulo below
    // avoids library distributions, whose results differ between implementations.
    std::mt19937 random(42);
    GoBoard board(19);
    std::optional<int> koPoint;
    StoneColor toMove = StoneColor::black;
    for (int i = 0; i < moves; ++i) {
        const auto legal = GoRules::legalMoves(board, toMove, koPoint);
        // Needs at least one legal move, since a modulo by zero is undefined. The callers ask for
        // 150 or 250 moves on 361 points.
        const Point p = legal[random() % legal.size()];
        const MoveResult result = GoRules::applyMove(board, p.x, p.y, toMove, koPoint);
        board = result.board;
        // The ko point must travel with the board, or the next turn's legal moves would ignore the
        // ban on retaking.
        koPoint = result.koPoint;
        toMove = opponentOf(toMove);
    }
    if (ko) *ko = koPoint;
    return board;
}

// Every empty point of the position, tried in turn.
std::vector<Point> emptyPoints(const GoBoard& board) {
    std::vector<Point> points;
    for (int y = 0; y < board.size(); ++y)
        for (int x = 0; x < board.size(); ++x)
            if (board.at(x, y) == StoneColor::empty) points.push_back({x, y});
    return points;
}

void BM_IsLegalMove_MidGame19(benchmark::State& state) {
    const GoBoard board = midGamePosition(150);
    // Built before the timed loop. Points that are illegal for Black stay in, so refusals are
    // timed along with acceptances.
    const auto points = emptyPoints(board);
    size_t i = 0;
    for (auto _ : state) {
        // The index wraps around, so the loop can run for any number of iterations and spreads the
        // cost over the whole board.
        const Point p = points[i++ % points.size()];
        benchmark::DoNotOptimize(GoRules::isLegalMove(board, p.x, p.y, StoneColor::black));
    }
}
BENCHMARK(BM_IsLegalMove_MidGame19);

void BM_ApplyMove_MidGame19(benchmark::State& state) {
    const GoBoard board = midGamePosition(150);
    std::vector<Point> points;
    // `applyMove` is timed on legal moves only, and the filtering stays outside the timed loop.
    // After 150 moves, an even number, it is Black's turn.
    for (const Point& p : emptyPoints(board))
        if (GoRules::isLegalMove(board, p.x, p.y, StoneColor::black)) points.push_back(p);
    size_t i = 0;
    for (auto _ : state) {
        const Point p = points[i++ % points.size()];
        benchmark::DoNotOptimize(GoRules::applyMove(board, p.x, p.y, StoneColor::black));
    }
}
BENCHMARK(BM_ApplyMove_MidGame19);

void BM_GroupAt_ChainOf30(benchmark::State& state) {
    GoBoard board(19);
    // Columns 2 to 16 on rows 5 and 6 make 15 × 2 = 30 connected stones. The query at (9, 5)
    // starts from the middle column.
    for (int x = 0; x < 15; ++x) {  // a 30-stone snake over two rows
        board.setAt(x + 2, 5, StoneColor::black);
        board.setAt(x + 2, 6, StoneColor::black);
    }
    for (auto _ : state) benchmark::DoNotOptimize(board.groupAt(9, 5));
}
BENCHMARK(BM_GroupAt_ChainOf30);

void BM_LegalMoves_MidGame19(benchmark::State& state) {
    std::optional<int> ko;
    // Takes the ko point left by the last move, so the list is the one Black would really face.
    const GoBoard board = midGamePosition(150, &ko);
    for (auto _ : state) benchmark::DoNotOptimize(GoRules::legalMoves(board, StoneColor::black, ko));
}
BENCHMARK(BM_LegalMoves_MidGame19);

void BM_AreaScoring_MidGame19(benchmark::State& state) {
    // 100 moves more than the other positions, to score a fuller board.
    const GoBoard board = midGamePosition(250);
    for (auto _ : state) benchmark::DoNotOptimize(AreaScoring::score(board, 6.5));
}
BENCHMARK(BM_AreaScoring_MidGame19);

}  // namespace
}  // namespace kestrin
