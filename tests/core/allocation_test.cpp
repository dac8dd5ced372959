// The computer player calls these paths millions of times per move: they must not touch the
// heap. This binary replaces the global allocator to count allocations.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "core/go_rules.h"
#include "core/scoring.h"
#include "support/board_diagram.h"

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

TEST(AllocationTest, HotPathsDoNotAllocate) {
    const GoBoard board = testing::boardFromDiagram({
        ".BW......", "BW.W.....", ".BW..B...", "..BBBB...", ".....W...",
        "..W.W.W..", ".........", "BBBBBBBB.", "WWWWWWWWW",
    });
    EXPECT_EQ(allocationsDuring([&] {
                  for (int i = 0; i < board.totalPoints(); ++i) {
                      GoRules::isLegalMove(board, i % 9, i / 9, StoneColor::black, 6);
                      GoRules::isLegalMove(board, i % 9, i / 9, StoneColor::white);
                  }
              }),
              0);
    EXPECT_EQ(allocationsDuring([&] { board.groupAt(0, 7); }), 0);
    EXPECT_EQ(allocationsDuring([&] { GoRules::applyMove(board, 2, 1, StoneColor::black); }), 0);
    EXPECT_EQ(allocationsDuring([&] { AreaScoring::score(board, 6.5); }), 0);
}

}  // namespace
}  // namespace kestrin
