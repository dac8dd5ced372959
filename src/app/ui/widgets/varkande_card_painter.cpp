/*
 * Draws the cards and their parts with plain QPainter calls at fixed design sizes. cardFace() and
 * cardBack() start from the shared cardBody(), while cardFace() and cardBadge() both use
 * cardCentre() to choose between a shape diagram, an edge line, a count and a symbol. The public
 * routines wrap their work in save() and restore(), so the caller's pen, brush, font and transform
 * survive; the private helpers may leave them changed. Later layers cover earlier ones, so the
 * order of the drawing steps matters.
 */
#include "ui/widgets/varkande_card_painter.h"

#include <algorithm>

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include "ui/widgets/board_painter.h"

namespace kestrin::varkande_paint {
namespace {

constexpr double kCardRadius = 16;
// QColor's QRgb constructor ignores the alpha byte, so these colours are opaque whatever their
// first two digits say.
const QColor kBackTop(0xFF1B1B2Fu);
const QColor kBackBottom(0xFF3A2E5Cu);
const QColor kAmber(0xFFFFC107u);

// An amount of 0.35 keeps 65% of each colour channel; alpha is left alone.
QColor mixTowardsBlack(const QColor& color, double amount) {
    return QColor::fromRgbF(color.redF() * (1 - amount), color.greenF() * (1 - amount),
                            color.blueF() * (1 - amount), color.alphaF());
}

QLinearGradient diagonal(const QRectF& box, const QColor& from, const QColor& to) {
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    return gradient;
}

// A soft shadow under a rounded rectangle: a few widening, fading layers below it.
void roundedShadow(QPainter& painter, const QRectF& box, double radius) {
    painter.setPen(Qt::NoPen);
    // The layers run from a spread of 6 down to 1.5 and each adds a faint 18 of 255. Where all
    // four overlap they build up to about 25% black, which fades outwards as fewer layers cover
    // the spot.
    for (int layer = 4; layer >= 1; --layer) {
        const double spread = layer * 1.5;
        painter.setBrush(QColor(0, 0, 0, 18));
        painter.drawRoundedRect(box.translated(0, 3).adjusted(-spread, -spread, spread, spread),
                                radius + spread, radius + spread);
    }
}

void cardBody(QPainter& painter, const QRectF& box, const QBrush& fill) {
    roundedShadow(painter, box, kCardRadius);
    painter.setBrush(fill);
    painter.setPen(QPen(QColor(255, 255, 255, 110), 1.2));
    // The inset of 0.6 is half the pen's width, so the outline stays inside the box instead of
    // straddling its edge.
    painter.drawRoundedRect(box.adjusted(0.6, 0.6, -0.6, -0.6), kCardRadius, kCardRadius);
}

// At most `maxLines` lines of `text` within `width`, the last cut with an ellipsis if
// needed; `cut` tells whether it was.
QStringList wrappedLines(const QString& text, const QFont& font, double width, int maxLines, bool* cut = nullptr) {
    // `maxLines` must be at least 1, because the cut below rewrites the last line kept.
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList lines;
    int lastStart = 0;
    bool more = false;
    for (int i = 0;; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        // One line beyond the limit is laid out only to learn whether text remains; it is never
        // added to the result.
        if (i == maxLines) {
            more = true;
            break;
        }
        lastStart = line.textStart();
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    if (more) {
        // Elides everything from the last line's start, not just that line's own words, so the
        // ellipsis appears and the line is filled as far as the width allows.
        lines.back() = QFontMetricsF(font).elidedText(text.mid(lastStart).trimmed(), Qt::ElideRight, width);
    }
    if (cut) *cut = more;
    return lines;
}

// The title whole at the largest size from `font`'s down to 12 pixels: in two lines, or in
// three at 13 pixels for the longest titles (still above the card's panel); only a title too
// long even then is cut. `font` receives the size chosen.
QStringList fittedTitle(const QString& text, QFont& font, double width) {
    bool cut = false;
    // The font must arrive with a pixel size: one set in points reports -1, which would skip this
    // loop and go straight to three lines. From 16 the sizes tried are 16, 15, 14, 13 and 12.
    for (int size = font.pixelSize(); size >= 12; --size) {
        font.setPixelSize(size);
        QStringList lines = wrappedLines(text, font, width, 2, &cut);
        if (!cut) return lines;
    }
    font.setPixelSize(13);
    return wrappedLines(text, font, width, 3);
}

QString signedCount(const JokerCard& card) {
    // Only a sacrifice takes stones away: a count of 2 reads "-2" there and "+2" for the other
    // kinds.
    return (card.kind == JokerCardKind::sacrificeStones ? QStringLiteral("-") : QStringLiteral("+")) +
           QString::number(card.count);
}

bool showsCount(const JokerCard& card) {
    return card.count > 0 && card.kind != JokerCardKind::firstLineThree;
}

QPainterPath arrow(QPointF from, QPointF to, double head) {
    QPainterPath path(from);
    path.lineTo(to);
    // The line runs backwards from the tip because setLength() and setAngle() keep a QLineF's
    // first point fixed. Both wings therefore swing around `to`, 35 degrees to either side of the
    // shaft.
    const QLineF back(to, from);
    QLineF wing = back;
    wing.setLength(head);
    wing.setAngle(back.angle() + 35);
    path.moveTo(wing.p2());
    path.lineTo(to);
    wing.setAngle(back.angle() - 35);
    path.lineTo(wing.p2());
    return path;
}

// What a card shows in its middle: diagram, count or symbol, centred in `box`.
void cardCentre(QPainter& painter, const JokerCard& card, StoneColor drawer, const QRectF& box,
                double shapeCell, double edgeWidth, int rotation, const QColor& ink) {
    // The order of the tests sets the priority: a shape wins over a count, and the symbol is the
    // fallback for a card with neither.
    if (card.isShape()) {
        const std::vector<Point> shape = transformShape(card.shape, false, rotation);
        const QSizeF size = shapeDiagramSize(shape, shapeCell);
        // Capped at 1, so small shapes keep their cell size and large ones shrink. On the face the
        // box is 140 × 112 with cells of 22: a shape whose largest x is 6 needs 6 · 22 + 24 = 156,
        // giving a scale of about 0.9.
        const double scale = std::min({1.0, box.width() / size.width(), box.height() / size.height()});
        painter.save();
        painter.translate(box.center());
        painter.scale(scale, scale);
        // The origin is now the box's centre, so starting at minus half the size centres the
        // diagram at any scale.
        shapeDiagram(painter, {-size.width() / 2, -size.height() / 2}, shape,
                     varkandeDiagramStoneColor(card, drawer), shapeCell);
        painter.restore();
    } else if (card.kind == JokerCardKind::firstLineThree) {
        edgeLineDiagram(painter, {box.center().x() - edgeWidth / 2, box.center().y() - edgeWidth * 0.21},
                        edgeWidth);
    } else if (showsCount(card)) {
        QFont font = painter.font();
        font.setBold(true);
        // About 61 pixels in the face's 112-high box and 27 in the badge's 50-high one. The font
        // and pen set here stay on the painter until the caller restores it.
        font.setPixelSize(static_cast<int>(box.height() * 0.55));
        painter.setFont(font);
        painter.setPen(ink);
        painter.drawText(box, Qt::AlignCenter, signedCount(card));
    } else {
        const double side = std::min(box.width(), box.height()) * 0.7;
        symbol(painter, varkandeCardSymbol(card.kind),
               QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side), ink);
    }
}

}  // namespace

QSizeF shapeDiagramSize(const std::vector<Point>& points, double cell) {
    // Measured from 0 and not from the smallest coordinate, so points are expected to be shifted
    // against the axes already; a negative one would land outside the box. No points give a bare
    // 24 × 24.
    int maxX = 0;
    int maxY = 0;
    for (const Point& p : points) {
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    return {maxX * cell + 24, maxY * cell + 24};
}

void shapeDiagram(QPainter& painter, QPointF topLeft, const std::vector<Point>& points,
                  StoneColor stones, double cell) {
    if (points.empty()) return;
    const QSizeF size = shapeDiagramSize(points, cell);
    // Taking off the 12 of margin on both sides leaves largest x · cell. That margin holds the
    // stones on the outer lines, whose radius at a cell of 22 is about 7.5.
    const double gridWidth = size.width() - 24;
    const double gridHeight = size.height() - 24;
    const QPointF origin = topLeft + QPointF(12, 12);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QColor(0, 0, 0, 82), 1.1));
    // The 0.01 keeps the last line when repeated additions overshoot slightly. A width of 44 with
    // cells of 22 gives lines at 0, 22 and 44. `cell` must be above zero or the loop would not
    // advance.
    for (double x = 0; x <= gridWidth + 0.01; x += cell) {
        painter.drawLine(origin + QPointF(x, 0), origin + QPointF(x, gridHeight));
    }
    for (double y = 0; y <= gridHeight + 0.01; y += cell) {
        painter.drawLine(origin + QPointF(0, y), origin + QPointF(gridWidth, y));
    }
    painter.setPen(QPen(QColor(0x20, 0x20, 0x20), 1.1));
    painter.setBrush(stoneShade(stones));
    for (const Point& p : points) {
        painter.drawEllipse(origin + QPointF(p.x * cell, p.y * cell), 0.34 * cell, 0.34 * cell);
    }
    painter.restore();
}

void edgeLineDiagram(QPainter& painter, QPointF topLeft, double width) {
    const double height = width * 0.42;
    const double lineY = topLeft.y() + 0.72 * height;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QColor(0, 0, 0, 89), 1.3));
    painter.drawLine(QPointF(topLeft.x() + 0.1 * width, lineY), QPointF(topLeft.x() + 0.9 * width, lineY));
    painter.setPen(Qt::NoPen);
    painter.setBrush(board_colors::blackStone);
    // At a width of 120 the box is 50.4 high, the line sits 36.3 down and the stones have a radius
    // of about 9, so they end above the box's lower edge.
    const double radius = 0.18 * height;
    for (const double at : {0.15, 0.5, 0.85}) {
        painter.drawEllipse(QPointF(topLeft.x() + at * width, lineY), radius, radius);
    }
    painter.restore();
}

void symbol(QPainter& painter, CardSymbol kind, const QRectF& box, const QColor& color) {
    const double s = box.width();
    // The floor of 1.2 takes over below a width of 15: a kind disc of 24 has a symbol 13.4 wide,
    // where 8% would give only a 1.1 stroke.
    const double stroke = std::max(1.2, s * 0.08);
    // Maps fractions of the box to points. Both axes use the width, so the box should be square,
    // as the callers here make it.
    auto at = [&](double fx, double fy) { return QPointF(box.left() + fx * s, box.top() + fy * s); };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    switch (kind) {
    case CardSymbol::grid:
        for (const double f : {0.15, 0.5, 0.85}) {
            painter.drawLine(at(f, 0.15), at(f, 0.85));
            painter.drawLine(at(0.15, f), at(0.85, f));
        }
        break;
    case CardSymbol::horizontalLine:
        painter.drawLine(at(0.1, 0.62), at(0.9, 0.62));
        painter.setPen(QPen(color, stroke * 0.6, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(at(0.25, 0.38), at(0.75, 0.38));
        break;
    case CardSymbol::swap:
        painter.drawPath(arrow(at(0.15, 0.33), at(0.85, 0.33), s * 0.16));
        painter.drawPath(arrow(at(0.85, 0.67), at(0.15, 0.67), s * 0.16));
        break;
    case CardSymbol::arrowInwards:
    // Both kinds share the open tray; only the arrow's direction tells them apart.
    case CardSymbol::arrowOutwards: {
        QPainterPath tray(at(0.15, 0.55));
        tray.lineTo(at(0.15, 0.88));
        tray.lineTo(at(0.85, 0.88));
        tray.lineTo(at(0.85, 0.55));
        painter.drawPath(tray);
        if (kind == CardSymbol::arrowInwards) {
            painter.drawPath(arrow(at(0.5, 0.08), at(0.5, 0.7), s * 0.2));
        } else {
            painter.drawPath(arrow(at(0.5, 0.72), at(0.5, 0.08), s * 0.2));
        }
        break;
    }
    case CardSymbol::scatteredDots: {
        // The dots are filled without an outline, since the round pen would make them larger than
        // their radius.
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        const QPointF dots[] = {at(0.22, 0.25), at(0.7, 0.2), at(0.45, 0.52), at(0.2, 0.78), at(0.78, 0.72)};
        for (const QPointF& dot : dots) painter.drawEllipse(dot, s * 0.1, s * 0.1);
        break;
    }
    case CardSymbol::cardStack:
        // Counts down so that the rearmost card, shifted furthest right and down, is painted first
        // and the front one last.
        for (int i = 2; i >= 0; --i) {
            const QRectF card(at(0.18 + i * 0.1, 0.08 + i * 0.08), QSizeF(s * 0.46, s * 0.64));
            // The front card is tinted so that it reads as lying on top.
            painter.setBrush(i == 0 ? QBrush(QColor(color.red(), color.green(), color.blue(), 60))
                                    : QBrush(Qt::NoBrush));
            painter.drawRoundedRect(card, s * 0.06, s * 0.06);
        }
        break;
    case CardSymbol::noEntry:
        painter.drawEllipse(box.center(), s * 0.38, s * 0.38);
        painter.drawLine(at(0.28, 0.5), at(0.72, 0.5));
        break;
    case CardSymbol::undoArrow: {
        QPainterPath path;
        const QRectF circle(at(0.2, 0.2), QSizeF(s * 0.6, s * 0.6));
        // Without arcMoveTo(), arcTo() would first draw a line from the path's origin to the arc.
        // Angles run anticlockwise from three o'clock, so this starts at the upper left and sweeps
        // 250 degrees clockwise over the top, ending just past the bottom.
        path.arcMoveTo(circle, 150);
        path.arcTo(circle, 150, -250);
        painter.drawPath(path);
        // Arrow head at the arc's start, pointing back along it.
        const QPointF tip = path.pointAtPercent(0);
        painter.drawLine(tip, tip + QPointF(s * 0.2, -s * 0.02));
        painter.drawLine(tip, tip + QPointF(s * 0.02, -s * 0.2));
        break;
    }
    case CardSymbol::warningTriangle: {
        QPainterPath triangle(at(0.5, 0.1));
        triangle.lineTo(at(0.92, 0.86));
        triangle.lineTo(at(0.08, 0.86));
        triangle.closeSubpath();
        painter.drawPath(triangle);
        // The bar and the filled dot below it form the exclamation mark; the dot scales with the
        // stroke so the two keep matching.
        painter.drawLine(at(0.5, 0.38), at(0.5, 0.6));
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(at(0.5, 0.72), stroke * 0.65, stroke * 0.65);
        break;
    }
    }
    painter.restore();
}

void cardFace(QPainter& painter, const JokerCard& card, StoneColor drawer) {
    const QRectF box(QPointF(0, 0), kCardSize);
    const QColor colour = varkandeCardColor(card.kind);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    cardBody(painter, box, diagonal(box, colour, mixTowardsBlack(colour, 0.35)));

    QFont title = painter.font();
    title.setBold(true);
    title.setPixelSize(16);
    // `title` is both input and output: the size chosen here must be the one set on the painter
    // and measured for the line height below, or the lines would not fit the width they were
    // wrapped to.
    const QStringList lines = fittedTitle(QString::fromStdString(card.titleTr), title, box.width() - 28);
    painter.setFont(title);
    painter.setPen(Qt::white);
    const double lineHeight = QFontMetricsF(title).height();
    for (int i = 0; i < lines.size(); ++i) {
        painter.drawText(QRectF(14, 16 + i * lineHeight, box.width() - 28, lineHeight), Qt::AlignCenter,
                         lines[i]);
    }

    const QRectF panel(22, 74, 156, 128);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 225));
    painter.drawRoundedRect(panel, 12, 12);
    // The ink is the card's own colour because the panel is nearly white; the badge passes white
    // since it has no panel.
    cardCentre(painter, card, drawer, panel.adjusted(8, 8, -8, -8), 22, 120, 0, colour);

    // By now the painter holds the title's font or the larger one of a count, so size and weight
    // are set afresh.
    QFont pillFont = painter.font();
    pillFont.setPixelSize(11);
    pillFont.setBold(true);
    pillFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    const QString pillText = card.timing == JokerCardTiming::playImmediately
                                 ? QStringLiteral("HEMEN OYNA")
                                 : QStringLiteral("DİLEDİĞİNDE");
    // Measured after the letter spacing is set, as the spacing adds to the advance. The 24 leaves
    // 12 at each end, matching the corner radius that rounds the ends fully.
    const double pillWidth = QFontMetricsF(pillFont).horizontalAdvance(pillText) + 24;
    const QRectF pill((box.width() - pillWidth) / 2, 220, pillWidth, 24);
    painter.setBrush(QColor(255, 255, 255, 56));
    painter.setPen(QPen(QColor(255, 255, 255, 120), 1));
    painter.drawRoundedRect(pill, 12, 12);
    painter.setFont(pillFont);
    painter.setPen(Qt::white);
    painter.drawText(pill, Qt::AlignCenter, pillText);
    painter.restore();
}

void cardBack(QPainter& painter) {
    const QRectF box(QPointF(0, 0), kCardSize);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    cardBody(painter, box, diagonal(box, kBackTop, kBackBottom));
    painter.setPen(QPen(QColor(255, 255, 255, 40), 1));
    painter.setBrush(Qt::NoBrush);
    // Inset by 10 with a radius of 16 - 6 = 10, so the inner frame's corners are tighter than the
    // card's.
    painter.drawRoundedRect(box.adjusted(10, 10, -10, -10), kCardRadius - 6, kCardRadius - 6);
    symbol(painter, CardSymbol::cardStack, QRectF(60, 70, 80, 80), kAmber);
    QFont word = painter.font();
    word.setBold(true);
    word.setPixelSize(18);
    word.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    painter.setFont(word);
    painter.setPen(QColor(255, 255, 255, 230));
    painter.drawText(QRectF(0, 168, box.width(), 30), Qt::AlignCenter, QStringLiteral("VARKANDE"));
    painter.restore();
}

void cardBadge(QPainter& painter, const JokerCard& card, StoneColor drawer, int previewRotation) {
    const QRectF box(0, 0, kBadgeSide, kBadgeSide);
    const QColor colour = varkandeCardColor(card.kind);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(diagonal(box, colour, mixTowardsBlack(colour, 0.35)));
    painter.drawRoundedRect(box, 10, 10);
    // The padding leaves 50 × 50 for the centre. With cells of 9, a shape whose largest coordinate
    // is 2 needs 42 and keeps its size, while 3 needs 51 and shrinks slightly.
    cardCentre(painter, card, drawer, box.adjusted(5, 5, -5, -5), 9, 44, previewRotation, Qt::white);
    painter.restore();
}

void kindDisc(QPainter& painter, const JokerCard& card, double side) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(varkandeCardColor(card.kind));
    painter.drawEllipse(QRectF(0, 0, side, side));
    // Insets of 0.22 around 0.56 centre the symbol. The corners of its box lie about 0.4 of the
    // side from the middle, within the disc's radius of 0.5.
    symbol(painter, varkandeCardSymbol(card.kind), QRectF(side * 0.22, side * 0.22, side * 0.56, side * 0.56),
           Qt::white);
    painter.restore();
}

}  // namespace kestrin::varkande_paint
