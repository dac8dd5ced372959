/*
 * Draws two overlapping, shaded stones, either into a Quick item or into a standalone image. Both
 * routes end in paintMark(), which works in fractions of the side, so the mark looks the same at
 * any size.
 */
#include "ui/widgets/logo_mark.h"

#include <QPainter>
#include <QRadialGradient>

#include "ui/widgets/board_painter.h"

namespace kestrin {

namespace {

// A stone lit from the upper left: a radial highlight over its base shade.
void paintShinyStone(QPainter& painter, QPointF centre, double radius, const QColor& base,
                     const QColor& highlight) {
    paintBlurredDisc(painter, centre + QPointF(0.04 * radius, 0.1 * radius), radius,
                     0.08 * radius, QColor(0, 0, 0, 90));
    // The far edge lies about 1.5 radii from the shifted centre but the gradient ends at 1.3, so
    // the lower right rim is plain base colour.
    QRadialGradient shine(centre - QPointF(0.35 * radius, 0.35 * radius), 1.3 * radius);
    shine.setColorAt(0, highlight);
    shine.setColorAt(1, base);
    painter.setBrush(shine);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(centre, radius, radius);
}

}  // namespace

LogoMark::LogoMark(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    setImplicitWidth(64);
    setImplicitHeight(64);
}

void LogoMark::paint(QPainter* painter) {
    const double side = std::min(width(), height());
    painter->translate((width() - side) / 2, (height() - side) / 2);
    paintMark(*painter, side);
}

void LogoMark::paintMark(QPainter& painter, double side) {
    painter.setRenderHint(QPainter::Antialiasing, true);
    const double radius = 0.3 * side;
    // The stones' centres are about 0.4 of the side apart and their radii add up to 0.6, so they
    // overlap; the light one, painted second, lies on top.
    paintShinyStone(painter, {0.36 * side, 0.36 * side}, radius, board_colors::blackStone,
                    QColor(0x5A, 0x5A, 0x5A));
    paintShinyStone(painter, {0.64 * side, 0.64 * side}, radius, QColor(0xDD, 0xD8, 0xCE),
                    QColor(0xFF, 0xFF, 0xFF));
}

QImage LogoMark::image(int side) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it must be cleared before painting.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintMark(painter, side);
    return image;
}

}  // namespace kestrin
