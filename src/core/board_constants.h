#pragma once

#include <vector>

#include "stone.h"

namespace kestrin {

// The star-point lines of 9, 13 and 19; empty for every other size.
std::vector<int> hoshiPointsForSize(int size);

// The standard handicap stones in placement order (a count above 9 counts as 9).
std::vector<Point> standardHandicapPoints(int size, int count);

}  // namespace kestrin
