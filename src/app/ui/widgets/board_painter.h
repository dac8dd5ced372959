#pragma once

#include <optional>
#include <vector>

#include <QColor>
#include <QPointF>

#include "core/go_board.h"

class QPainter;

namespace kestrin {

struct BoardMarker {
    int index;
    QColor color;
};

// Everything one frame of the board view shows. Pointers are borrowed for the paint call.
struct BoardScene {
    const GoBoard* board = nullptr;
    std::optional<int> lastMoveIndex;
    std::optional<int> koPoint;
    const GoBoard* territory = nullptr;  // owners by point; null for none
    const std::vector<BoardMarker>* markers = nullptr;
    bool showCoordinates = false;
    std::optional<int> hoveredIndex;
    StoneColor previewColor = StoneColor::empty;
    bool monochrome = false;
};

namespace board_colors {
inline const QColor wood{0xDC, 0xB3, 0x5C};
inline const QColor ink{0x3E, 0x2C, 0x13};
inline const QColor blackStone{0x1B, 0x1B, 0x1B};
inline const QColor whiteStone{0xF7, 0xF5, 0xF0};
inline const QColor koMarker{0x1E, 0x88, 0xE5};
}  // namespace board_colors

// The shade a stone of `color` is drawn in.
inline QColor stoneShade(StoneColor color) {
    return color == StoneColor::black ? board_colors::blackStone : board_colors::whiteStone;
}

// Paints the board in the square (0, 0)–(side, side) of the painter's coordinates.
void paintBoard(QPainter& painter, const BoardScene& scene, double side);

// A filled circle blurred with a Gaussian of `sigma`, drawn as a radial gradient that follows
// the blurred edge's profile, so it costs one gradient fill and needs no off-screen pass.
void paintBlurredDisc(QPainter& painter, QPointF centre, double radius, double sigma,
                      const QColor& color);

}  // namespace kestrin
