// Playouts are the computer player's inner loop: they must not touch the heap. The binary
// counts allocations.
#include <gtest/gtest.h>

#include "ai/heuristic_ai.h"
#include "game_diagram.h"
#include "support/allocation_counter.h"

namespace kestrin {
namespace {

using testing::allocationsDuring;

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
