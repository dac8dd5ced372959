#pragma once

#include <string>

namespace kestrin {

// The rank shown for a computer strength level: "20 kyu" for level 1 up to "3 dan" for
// level 9; levels outside 1..9 read as the nearest end.
std::string aiRankLabel(int level);

// The approximate rating of a level: 700 for level 1 up to 2300 for level 9, clamped the
// same way.
int aiApproxRating(int level);

}  // namespace kestrin
