/*
 * Checks the label and approximate rating of each computer level from a table, including levels
 * outside 1 to 9, which take the values of the nearest end.
 */
#include "ai/ai_rank.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

TEST(AiRank, LabelsAndRatingsOfEveryLevelAndBeyond) {
    struct Case {
        int level;
        const char* label;
        int rating;
    };
    // Ratings rise by 200 a level, from 700 at level 1 to 700 + 8 · 200 = 2300 at level 9.
    const Case cases[] = {
        {-3, "20 kyu", 700}, {0, "20 kyu", 700},  {1, "20 kyu", 700}, {2, "15 kyu", 900},
        {3, "10 kyu", 1100}, {4, "7 kyu", 1300},  {5, "5 kyu", 1500}, {6, "3 kyu", 1700},
        {7, "1 kyu", 1900},  {8, "1 dan", 2100},  {9, "3 dan", 2300}, {12, "3 dan", 2300},
        {15, "3 dan", 2300},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(aiRankLabel(c.level), c.label) << "level " << c.level;
        EXPECT_EQ(aiApproxRating(c.level), c.rating) << "level " << c.level;
    }
}

}  // namespace
}  // namespace kestrin
