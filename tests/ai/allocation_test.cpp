// Playouts are the computer player's inner loop: they must not touch the heap. This binary
// replaces the global allocator to count allocations.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "ai/heuristic_ai.h"
#include "game_diagram.h"

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace kestrin {
namespace {

template <typename Work>
long allocationsDuring(Work work) {
    const long before = allocations.load();
    work();
    return allocations.load() - before;
}

TEST(AiAllocationTest, PlayoutsAndMoveEvaluationsDoNotAllocate) {
    const GoGame game = testing::gameFromDiagram(
        {".XO......", "XO.O.....", ".XO..X...", "..XXXX...", ".....O...", "..O.O.O..",
         ".........", "XXXXXXXX.", "OOOOOOOOO"},
        StoneColor::black);
    HeuristicAi ai(9, 3);
    ai._randomPlayout(game.board(), StoneColor::black, 10, 7.5);  // builds the size's tables
    EXPECT_EQ(allocationsDuring([&] {
                  for (int i = 0; i < 20; ++i) {
                      ai._randomPlayout(game.board(), StoneColor::black, 102, 7.5);
                  }
              }),
              0);
    EXPECT_EQ(allocationsDuring([&] { ai._evaluateMove(game, StoneColor::black, {7, 6}, 20); }),
              0);
}

}  // namespace
}  // namespace kestrin
