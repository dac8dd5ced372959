// The thinking time per move from the clock a GTP controller announces.

#include "engine/time_control.h"

#include <gtest/gtest.h>

#include <optional>

namespace kestrin::engine {
namespace {

using std::chrono::milliseconds;

struct BudgetCase {
    const char* name;
    std::optional<std::array<double, 3>> settings;  // main, byo-yomi time, byo-yomi stones
    // A stone count of 0 means main time is still running, as in the {24, 0} case; a positive
    // count means the seconds are shared by that many stones.
    std::optional<std::pair<double, int>> timeLeft;  // seconds, stones
    // A third of these, but at least 12, is the number of moves the main time is spread over.
    int emptyPoints;
    long long expectedMs;
};

class TimeBudget : public ::testing::TestWithParam<BudgetCase> {};

TEST_P(TimeBudget, FollowsTheAnnouncedClock) {
    const BudgetCase& c = GetParam();
    TimeControl clock(milliseconds(1500));
    // Left-out settings or time skip their call, so the clock stays as constructed and the 1500 ms
    // default shows through.
    if (c.settings) clock.setSettings((*c.settings)[0], (*c.settings)[1], static_cast<int>((*c.settings)[2]));
    if (c.timeLeft) clock.setTimeLeft(c.timeLeft->first, c.timeLeft->second);
    EXPECT_EQ(clock.budget(c.emptyPoints).count(), c.expectedMs);
}

// Fractions of a millisecond are dropped: 8 s over max(12, 20 / 3) = 12 moves is 666.7 ms, less
// 300 gives 366. In the last case 0.2 s less 0.3 s is negative, so the 50 ms floor applies.
const BudgetCase kBudgetCases[] = {
    {"NoClockUsesTheDefault", std::nullopt, std::nullopt, 81, 1500},
    {"ByoYomiWithoutStonesMeansNoLimit", {{0, 1, 0}}, std::nullopt, 81, 1500},
    {"NothingAtAllMeansNoLimit", {{0, 0, 0}}, std::nullopt, 81, 1500},
    // 600 s over max(12, 360 / 3) = 120 moves, less the 0.3 s kept back.
    {"SuddenDeathSpreadsTheMainTime", {{600, 0, 0}}, std::nullopt, 360, 4700},
    {"SuddenDeathKeepsTwelveMovesInHand", {{600, 0, 0}}, {{8, 0}}, 20, 366},
    {"MainTimeLeansOnByoYomi", {{60, 30, 5}}, {{24, 0}}, 36, 6500},  // 24/12 + 0.8·6 − 0.3
    {"InAPeriodSharesItOverItsStones", {{60, 30, 5}}, {{20, 4}}, 36, 4700},
    {"NeverBelowTheMinimum", {{60, 30, 5}}, {{0.2, 1}}, 36, 50},
};

INSTANTIATE_TEST_SUITE_P(Clocks, TimeBudget, ::testing::ValuesIn(kBudgetCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrin::engine
