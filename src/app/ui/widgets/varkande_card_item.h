#pragma once

#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "core/stone.h"
#include "varkande/joker_card.h"

namespace kestrin {

// One drawing of a variant card, scaled to the item's size with its proportions kept: the
// face, the back, the small badge of the pending banner, or the round kind disc of a hand chip.
class VarkandeCard : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Look look READ look WRITE setLook NOTIFY lookChanged)
    // A deck id ("vk01" … "vk35"); an unknown id draws nothing (the back needs none).
    Q_PROPERTY(QString cardId READ cardId WRITE setCardId NOTIFY cardIdChanged)
    // StoneColor index of the player who drew the card.
    Q_PROPERTY(int drawerColor READ drawerColor WRITE setDrawerColor NOTIFY drawerColorChanged)
    // Degrees by which the badge turns a shape.
    Q_PROPERTY(int previewRotation READ previewRotation WRITE setPreviewRotation NOTIFY previewRotationChanged)

public:
    enum Look { Face, Back, Badge, KindDisc };
    Q_ENUM(Look)

    explicit VarkandeCard(QQuickItem* parent = nullptr);

    Look look() const { return _look; }
    void setLook(Look look);
    QString cardId() const { return _cardId; }
    void setCardId(const QString& id);
    int drawerColor() const { return static_cast<int>(_drawer); }
    void setDrawerColor(int color);
    int previewRotation() const { return _previewRotation; }
    void setPreviewRotation(int degrees);

    void paint(QPainter* painter) override;

signals:
    void lookChanged();
    void cardIdChanged();
    void drawerColorChanged();
    void previewRotationChanged();

private:
    void _updateImplicitSize();

    Look _look = Face;
    QString _cardId;
    const JokerCard* _card = nullptr;
    StoneColor _drawer = StoneColor::black;
    int _previewRotation = 0;
};

}  // namespace kestrin
