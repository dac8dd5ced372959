#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include "core/stone.h"

namespace kestrin {

// One player's bowl of stones left and lid of prisoners, drawn beside the board. Black's bowl
// comes first and White's lid first, so the two widgets mirror each other.
class GokeWidget : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // StoneColor index: 1 black, 2 white.
    Q_PROPERTY(int color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(int stonesLeft READ stonesLeft WRITE setStonesLeft NOTIFY changed)
    Q_PROPERTY(int prisoners READ prisoners WRITE setPrisoners NOTIFY changed)
    Q_PROPERTY(bool isTurn READ isTurn WRITE setIsTurn NOTIFY changed)
    Q_PROPERTY(bool hideColors READ hideColors WRITE setHideColors NOTIFY changed)
    // The turn highlight (the theme's primary colour) and the label colour.
    Q_PROPERTY(QColor highlightColor READ highlightColor WRITE setHighlightColor NOTIFY changed)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor NOTIFY changed)

public:
    static constexpr double kBowlSize = 58;
    static constexpr double kLidSize = 42;
    static constexpr double kGap = 10;
    static constexpr double kColumnWidth = 64;  // room for the label under each circle
    static constexpr double kLabelHeight = 18;
    // Room above the circles for half the turn ring's width, which the item would clip.
    static constexpr double kRingRoom = 2;

    explicit GokeWidget(QQuickItem* parent = nullptr);

    int color() const { return static_cast<int>(_color); }
    void setColor(int color);
    int stonesLeft() const { return _stonesLeft; }
    void setStonesLeft(int count);
    int prisoners() const { return _prisoners; }
    void setPrisoners(int count);
    bool isTurn() const { return _isTurn; }
    void setIsTurn(bool isTurn);
    bool hideColors() const { return _hideColors; }
    void setHideColors(bool hide);
    QColor highlightColor() const { return _highlightColor; }
    void setHighlightColor(const QColor& color);
    QColor textColor() const { return _textColor; }
    void setTextColor(const QColor& color);

    void paint(QPainter* painter) override;

signals:
    void changed();

private:
    template <typename T>
    void _set(T& field, const T& value);
    void _paintBowl(QPainter& painter, QPointF centre) const;
    void _paintLid(QPainter& painter, QPointF centre) const;
    void _paintLabel(QPainter& painter, double columnLeft, const QString& text) const;

    StoneColor _color = StoneColor::black;
    int _stonesLeft = 0;
    int _prisoners = 0;
    bool _isTurn = false;
    bool _hideColors = false;
    QColor _highlightColor{0x82, 0x55, 0x13};
    QColor _textColor{0x21, 0x1a, 0x13};
};

}  // namespace kestrin
