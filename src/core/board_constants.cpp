/*
 * Derives handicap points from three star-point lines per supported board size, so a size without
 * such lines yields no handicap points either.
 */
#include "board_constants.h"

#include <algorithm>

namespace kestrin {

std::vector<int> hoshiPointsForSize(int size) {
    switch (size) {
    case 9: return {2, 4, 6};
    case 13: return {3, 6, 9};
    case 19: return {3, 9, 15};
    default: return {};
    }
}

std::vector<Point> standardHandicapPoints(int size, int count) {
    const auto lines = hoshiPointsForSize(size);
    if (count <= 0 || lines.empty()) return {};
    count = std::min(count, 9);
    const int lo = lines[0], mid = lines[1], hi = lines[2];

    std::vector<Point> points;
    switch (count) {
    // A single stone is treated like no handicap, so the list is empty.
    case 1: return {};
    case 2: return {{hi, lo}, {lo, hi}};
    case 3: return {{hi, lo}, {lo, hi}, {lo, lo}};
    default: break;
    }
    points = {{lo, lo}, {hi, lo}, {lo, hi}, {hi, hi}};
    // On 19 with count 7: the four corners, then (3,9) and (15,9), then the centre (9,9).
    if (count >= 6) points.insert(points.end(), {{lo, mid}, {hi, mid}});
    if (count >= 8) points.insert(points.end(), {{mid, lo}, {mid, hi}});
    if (count % 2 == 1) points.push_back({mid, mid});  // 5, 7 and 9 end on the centre
    return points;
}

}  // namespace kestrin
