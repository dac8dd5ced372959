#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace kestrin {

// The application's mark: a black and a white stone overlapping diagonally, painted to fit
// the item's largest centred square.
class LogoMark : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit LogoMark(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

    // Paints the mark into the square (0, 0)–(side, side).
    static void paintMark(QPainter& painter, double side);
    // The mark as an image, for the window icon.
    static QImage image(int side);
};

}  // namespace kestrin
