/*
 * Checks shuffleUniform and uniformUnit by counting outcomes over many draws. Each test seeds its
 * own AiRandom with a constant, so the tests share no state and can run in any order. The
 * tolerances are statistical, so a change in how draws are consumed can shift the counts even when
 * the result is still uniform.
 */
#include "ai/ai_random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <numeric>

namespace kestrin {
namespace {

TEST(ShuffleUniform, EveryOrderOfFourIsEquallyLikely) {
    AiRandom random(1);
    std::map<std::array<int, 4>, int> seen;
    const int trials = 48000;
    for (int t = 0; t < trials; ++t) {
        std::array<int, 4> items{0, 1, 2, 3};
        shuffleUniform(items.data(), 4, random);
        ++seen[items];
    }
    // Four items have 4! = 24 orders. The loop below visits only orders that occurred, so this
    // line is what catches one that never did.
    ASSERT_EQ(seen.size(), 24u);
    // The expected count is 48000 / 24 = 2000, with a standard deviation of about 44.
    for (const auto& [order, count] : seen) EXPECT_NEAR(count, trials / 24, 200);
}

TEST(ShuffleUniform, LongListsOverSeveralBatchesPlaceEveryItemAnywhere) {
    // 13 items take three batches of draws; item k must land on each position equally often.
    AiRandom random(2);
    const int trials = 39000;
    std::array<std::array<int, 13>, 13> placed{};
    for (int t = 0; t < trials; ++t) {
        std::array<short, 13> items;
        std::iota(items.begin(), items.end(), 0);
        shuffleUniform(items.data(), 13, random);
        for (int position = 0; position < 13; ++position) ++placed[items[position]][position];
    }
    for (const auto& positions : placed) {
        // Each count is expected to be 39000 / 13 = 3000.
        for (int count : positions) EXPECT_NEAR(count, trials / 13, 200);
    }
}

TEST(ShuffleUniform, ShortListsAreLeftAsTheyAre) {
    AiRandom random(3);
    const AiRandom before = random;
    int one = 7;
    shuffleUniform(&one, 1, random);
    shuffleUniform(&one, 0, random);
    EXPECT_EQ(one, 7);
    EXPECT_EQ(random, before);  // no draw spent
}

TEST(UniformUnit, DrawsLieInTheHalfOpenUnitInterval) {
    AiRandom random(4);
    double low = 1, high = 0;
    for (int i = 0; i < 100000; ++i) {
        const double u = uniformUnit(random);
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
        low = std::min(low, u);
        high = std::max(high, u);
    }
    EXPECT_LT(low, 0.001);
    EXPECT_GT(high, 0.999);
}

}  // namespace
}  // namespace kestrin
