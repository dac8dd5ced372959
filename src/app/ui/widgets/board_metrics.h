#pragma once

#include <QPointF>

namespace kestrin {

// The geometry of an N×N board drawn in a square of edge `side`.
struct BoardMetrics {
    BoardMetrics(int boardSize, double side)
        : size(boardSize), side(side), margin(0.075 * side),
          cell(boardSize < 2 ? side - 2 * margin : (side - 2 * margin) / (boardSize - 1)) {}

    int size;
    double side;
    double margin;
    double cell;

    QPointF pointOffset(int x, int y) const { return {margin + x * cell, margin + y * cell}; }
};

}  // namespace kestrin
