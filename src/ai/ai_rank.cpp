/*
 * Turns a strength level into a label by table and a rating by formula: level 5 gives "5 kyu" and
 * 1500.
 */
#include "ai_rank.h"

#include <algorithm>
#include <array>

namespace kestrin {

std::string aiRankLabel(int level) {
    static constexpr std::array<const char*, 9> kLabels = {
        "20 kyu", "15 kyu", "10 kyu", "7 kyu", "5 kyu", "3 kyu", "1 kyu", "1 dan", "3 dan"};
    // Clamping before the cast keeps level 0 at index 0 instead of wrapping to a huge one.
    return kLabels[static_cast<size_t>(std::clamp(level - 1, 0, 8))];
}

int aiApproxRating(int level) { return 200 * std::clamp(level, 1, 9) + 500; }

}  // namespace kestrin
