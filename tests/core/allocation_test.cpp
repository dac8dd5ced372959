// The computer player calls these paths millions of times per move: they must not touch the
// heap. The binary counts allocations.
#include <gtest/gtest.h>

#include "core/go_rules.h"
#include "core/scoring.h"
#include "support/board_diagram.h"
#include "support/allocation_counter.h"

namespace kestrin {
namespace {

using testing::allocationsDuring;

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
