/*
 * Shows one of four card drawings in a Quick item, fitting it to the item's size. The setters
 * store a changed value, emit its signal and ask for a repaint; paint() then centres and scales
 * the painter and leaves the drawing to varkande_paint. The look picks both the implicit size and
 * the drawing routine, so a new look needs a case in each switch.
 */
#include "ui/widgets/varkande_card_item.h"

#include <algorithm>

#include <QPainter>

#include "ui/widgets/varkande_card_painter.h"

namespace kestrin {

namespace {

// Room around a card for its shadow.
constexpr double kShadowMargin = 8;

}  // namespace

VarkandeCard::VarkandeCard(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    _updateImplicitSize();
}

void VarkandeCard::setLook(Look look) {
    if (look == _look) return;
    _look = look;
    // Resized before the signal goes out, so handlers of lookChanged already see the new implicit
    // size.
    _updateImplicitSize();
    emit lookChanged();
    update();
}

void VarkandeCard::setCardId(const QString& id) {
    if (id == _cardId) return;
    _cardId = id;
    // Looked up once here and kept as a pointer the item does not own; paint() tests it for null
    // before using it.
    _card = findJokerCard(id.toStdString());
    emit cardIdChanged();
    update();
}

void VarkandeCard::setDrawerColor(int color) {
    // Reduced to black or white before the comparison, so going from 1 to 0 is no change and emits
    // nothing.
    const StoneColor drawer = color == static_cast<int>(StoneColor::white) ? StoneColor::white
                                                                           : StoneColor::black;
    if (drawer == _drawer) return;
    _drawer = drawer;
    emit drawerColorChanged();
    update();
}

void VarkandeCard::setPreviewRotation(int degrees) {
    if (degrees == _previewRotation) return;
    _previewRotation = degrees;
    emit previewRotationChanged();
    update();
}

void VarkandeCard::_updateImplicitSize() {
    switch (_look) {
    case Face:
    case Back:
        setImplicitSize(varkande_paint::kCardSize.width() + 2 * kShadowMargin,
                        varkande_paint::kCardSize.height() + 2 * kShadowMargin);
        break;
    case Badge: setImplicitSize(varkande_paint::kBadgeSide, varkande_paint::kBadgeSide); break;
    case KindDisc: setImplicitSize(24, 24); break;
    }
}

void VarkandeCard::paint(QPainter* painter) {
    if (_look != Back && !_card) return;
    const double w = width();
    const double h = height();
    if (_look == KindDisc) {
        const double side = std::min(w, h);
        painter->translate((w - side) / 2, (h - side) / 2);
        varkande_paint::kindDisc(*painter, *_card, side);
        return;
    }
    // The design size includes the shadow margin: 216 × 276 for a card. In an item of 108 × 200
    // the scale is min(0.5, 0.72) = 0.5, and the 138-high drawing starts 31 down.
    const QSizeF design = _look == Badge ? QSizeF(varkande_paint::kBadgeSide, varkande_paint::kBadgeSide)
                                         : varkande_paint::kCardSize + QSizeF(2 * kShadowMargin, 2 * kShadowMargin);
    const double scale = std::min(w / design.width(), h / design.height());
    painter->translate((w - design.width() * scale) / 2, (h - design.height() * scale) / 2);
    painter->scale(scale, scale);
    switch (_look) {
    case Face:
        // This shift follows scale(), so the margin is in design units and shrinks with the card.
        painter->translate(kShadowMargin, kShadowMargin);
        varkande_paint::cardFace(*painter, *_card, _drawer);
        break;
    case Back:
        painter->translate(kShadowMargin, kShadowMargin);
        varkande_paint::cardBack(*painter);
        break;
    case Badge: varkande_paint::cardBadge(*painter, *_card, _drawer, _previewRotation); break;
    case KindDisc: break;
    }
}

}  // namespace kestrin
