/*
 * Paints one player's bowl and lid side by side, with a labelled count under each. The property
 * setters go through _set, where a real change emits the shared changed signal; the constructor
 * ties that signal to update(), after which Qt calls paint(). paint() derives the two columns from
 * the player's colour and passes them to helpers that only read the state. The drawn stones are a
 * picture and not a tally, so the exact numbers appear in the labels alone.
 */
#include "ui/widgets/goke_widget.h"

#include <QPainter>
#include <QRadialGradient>

#include "ui/widgets/board_painter.h"

namespace kestrin {

namespace {

// Offsets from the bowl's centre, drawn in this order so that later stones cover earlier ones. The
// farthest, {-8, 2}, lies about 8.2 out; with a stone radius of 7.5 it stays well inside the
// bowl's radius of 29.
constexpr QPointF kBowlStoneOffsets[] = {{-7, -3}, {5, -6}, {-3, 5}, {7, 4}, {0, -1}, {-8, 2}};
constexpr double kBowlStoneSize = 15;
constexpr double kLidStoneSize = 16;

void paintDropShadow(QPainter& painter, QPointF centre, double radius) {
    paintBlurredDisc(painter, centre + QPointF(0, 2), radius, 3, QColor(0, 0, 0, 70));
}

void paintSmallStone(QPainter& painter, QPointF centre, double size, const QColor& shade,
                     int borderAlpha) {
    painter.setBrush(shade);
    painter.setPen(QPen(QColor(0, 0, 0, borderAlpha), 0.5));
    painter.drawEllipse(centre, size / 2, size / 2);
}

}  // namespace

GokeWidget::GokeWidget(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    setImplicitWidth(2 * kColumnWidth + kGap);
    setImplicitHeight(kRingRoom + kBowlSize + 4 + kLabelHeight);
    connect(this, &GokeWidget::changed, this, [this] { update(); });
}

// The early return keeps an unchanged write from repainting and from re-running QML bindings,
// since the properties all notify through the same signal.
template <typename T>
void GokeWidget::_set(T& field, const T& value) {
    if (field == value) return;
    field = value;
    emit changed();
}

// An index other than white's becomes black, so _color is always one of the two players and
// opponentOf() in _paintLid has a real colour to turn round.
void GokeWidget::setColor(int color) {
    _set(_color, color == static_cast<int>(StoneColor::white) ? StoneColor::white
                                                                : StoneColor::black);
}
void GokeWidget::setStonesLeft(int count) { _set(_stonesLeft, count); }
void GokeWidget::setPrisoners(int count) { _set(_prisoners, count); }
void GokeWidget::setIsTurn(bool isTurn) { _set(_isTurn, isTurn); }
void GokeWidget::setHideColors(bool hide) { _set(_hideColors, hide); }
void GokeWidget::setHighlightColor(const QColor& color) { _set(_highlightColor, color); }
void GokeWidget::setTextColor(const QColor& color) { _set(_textColor, color); }

void GokeWidget::paint(QPainter* painter) {
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    const bool bowlFirst = _color == StoneColor::black;
    // For black the bowl's column starts at 0 and the lid's at 64 + 10 = 74; for white the two
    // swap.
    const double bowlLeft = bowlFirst ? 0 : kColumnWidth + kGap;
    const double lidLeft = bowlFirst ? kColumnWidth + kGap : 0;
    const double circlesMiddle = kRingRoom + kBowlSize / 2;

    _paintBowl(*painter, {bowlLeft + kColumnWidth / 2, circlesMiddle});
    _paintLid(*painter, {lidLeft + kColumnWidth / 2, circlesMiddle});
    _paintLabel(*painter, bowlLeft, QStringLiteral("Taş: %1").arg(_stonesLeft));
    _paintLabel(*painter, lidLeft, QStringLiteral("Esir: %1").arg(_prisoners));
}

void GokeWidget::_paintBowl(QPainter& painter, QPointF centre) const {
    const double radius = kBowlSize / 2;
    paintDropShadow(painter, centre, radius);

    // Light falls from the upper left: the gradient's centre sits 0.3 half-widths up and left.
    QRadialGradient wood(centre - QPointF(0.3 * radius, 0.3 * radius), 0.95 * kBowlSize);
    wood.setColorAt(0, QColor(0x8A, 0x5A, 0x2B));
    wood.setColorAt(1, QColor(0x4E, 0x31, 0x16));
    painter.setBrush(wood);
    painter.setPen(_isTurn ? QPen(_highlightColor, 2.5) : QPen(QColor(0, 0, 0, 64), 1.0));
    painter.drawEllipse(centre, radius, radius);

    // One stone left or a hundred give the same six; only a count of zero or less empties the
    // bowl.
    if (_stonesLeft > 0) {
        const QColor shade = _hideColors ? board_colors::whiteStone : stoneShade(_color);
        for (QPointF offset : kBowlStoneOffsets)
            paintSmallStone(painter, centre + offset, kBowlStoneSize, shade, 77);
    }
}

void GokeWidget::_paintLid(QPainter& painter, QPointF centre) const {
    const double radius = kLidSize / 2;
    paintDropShadow(painter, centre, radius);

    QRadialGradient wood(centre, 0.85 * kLidSize);
    wood.setColorAt(0, QColor(0x3E, 0x27, 0x12));
    wood.setColorAt(1, QColor(0x6B, 0x46, 0x26));
    painter.setBrush(wood);
    painter.setPen(QPen(QColor(0, 0, 0, 77), 1.0));
    painter.drawEllipse(centre, radius, radius);

    if (_prisoners > 0) {
        // Prisoners are the other player's stones, hence the opposite shade unless colours are
        // hidden.
        const QColor shade =
            _hideColors ? board_colors::whiteStone : stoneShade(opponentOf(_color));
        paintSmallStone(painter, centre, kLidStoneSize, shade, 89);
    }
}

void GokeWidget::_paintLabel(QPainter& painter, double columnLeft, const QString& text) const {
    QFont font = painter.font();
    font.setPixelSize(12);
    painter.setFont(font);
    painter.setPen(_textColor);
    painter.drawText(QRectF(columnLeft, kRingRoom + kBowlSize + 4, kColumnWidth, kLabelHeight),
                     Qt::AlignHCenter | Qt::AlignTop, text);
}

}  // namespace kestrin
