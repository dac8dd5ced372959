#pragma once

#include <QPointF>

#include <algorithm>

namespace kestrin {

// The geometry of an N×N board drawn in a square of edge `side`. The margin is 0.075 × side;
// with coordinates it grows where it must, so that the labels, between kMinLabelPx and
// kMaxLabelPx high, sit in a band that edge stones never cover.
struct BoardMetrics {
    static constexpr double kStoneRadius = 0.46;  // in cells
    static constexpr double kMinLabelPx = 10;
    static constexpr double kMaxLabelPx = 16;

    BoardMetrics(int boardSize, double side, bool withCoordinates = false)
        : size(boardSize), side(side), margin(0.075 * side), cell(_cellFor(margin)) {
        if (!withCoordinates) return;
        labelSize = std::clamp(0.26 * cell, kMinLabelPx, kMaxLabelPx);
        // The band holds two digits of a row label beside the stones, with a little air.
        const double band = 1.4 * labelSize + 4;
        // margin − radius(cell(margin)) ≥ band, solved for the margin.
        const double lines = boardSize < 2 ? 1 : boardSize - 1;
        const double needed = (band + kStoneRadius * side / lines) / (1 + 2 * kStoneRadius / lines);
        if (needed > margin) {
            margin = needed;
            cell = _cellFor(margin);
        }
    }

    int size;
    double side;
    double margin;
    double cell;
    // The pixel size of the coordinate labels; 0 without coordinates.
    double labelSize = 0;

    QPointF pointOffset(int x, int y) const { return {margin + x * cell, margin + y * cell}; }
    double stoneRadius() const { return kStoneRadius * cell; }
    // The width of the strip along each edge that no stone reaches.
    double labelBand() const { return margin - stoneRadius(); }

private:
    double _cellFor(double m) const { return size < 2 ? side - 2 * m : (side - 2 * m) / (size - 1); }
};

}  // namespace kestrin
