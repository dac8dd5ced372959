#pragma once

#include <vector>

#include <QColor>
#include <QRectF>
#include <QSizeF>

#include "core/stone.h"
#include "ui/widgets/varkande_card_style.h"
#include "varkande/joker_card.h"

class QPainter;

namespace kestrin {

// The drawings of the card variant, in the painter's current coordinates. Sizes are the
// design sizes (a card is 200 × 260, a badge 60 × 60); callers scale the painter to fit.
namespace varkande_paint {

inline constexpr QSizeF kCardSize{200, 260};
inline constexpr double kBadgeSide = 60;

// The box a shape diagram of cell `cell` needs: (largest x · cell + 24) by (largest y · cell + 24).
QSizeF shapeDiagramSize(const std::vector<Point>& points, double cell);
// Grid over the shape's bounding box, starting 12 from `topLeft`, and one stone per point.
void shapeDiagram(QPainter& painter, QPointF topLeft, const std::vector<Point>& points,
                  StoneColor stones, double cell);
// A first-line picture: an edge line with three stones on it, in a box of w × 0.42 w.
void edgeLineDiagram(QPainter& painter, QPointF topLeft, double width);
// The kind's pictogram, drawn with strokes of `color` inside `box`.
void symbol(QPainter& painter, CardSymbol symbol, const QRectF& box, const QColor& color);

// Drawn in the rectangle (0, 0, 200, 260).
void cardFace(QPainter& painter, const JokerCard& card, StoneColor drawer);
void cardBack(QPainter& painter);
// Drawn in the square (0, 0, 60, 60); a shape is shown turned by `previewRotation` degrees.
void cardBadge(QPainter& painter, const JokerCard& card, StoneColor drawer, int previewRotation);
// A round badge of `side` in the kind's colour with its white symbol (hand chips).
void kindDisc(QPainter& painter, const JokerCard& card, double side);

}  // namespace varkande_paint
}  // namespace kestrin
