// The card drawings: every card of the deck paints its face in its kind's colour, darker
// towards the bottom right, and the item scales the drawing into any size it is given.
#include <QImage>
#include <QPainter>
#include <QtTest>

#include "ui/widgets/varkande_card_painter.h"
#include "ui/widgets/varkande_card_style.h"

using namespace kestrin;

namespace {

QImage paintedFace(const JokerCard& card) {
    QImage image(200, 260, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    varkande_paint::cardFace(painter, card, StoneColor::black);
    return image;
}

int distance(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

}  // namespace

class VarkandeCardDrawingTest : public QObject {
    Q_OBJECT

private slots:
    void everyFaceIsDrawnInItsKindsColour() {
        for (const JokerCard& card : jokerDeck()) {
            const QImage face = paintedFace(card);
            const QColor kind = varkandeCardColor(card.kind);
            // Just inside the rounded corner, before the title: the gradient's start.
            const QColor topLeft = face.pixelColor(8, 10);
            QVERIFY2(distance(topLeft, kind) < 40, card.id.c_str());
            const QColor bottomRight = face.pixelColor(190, 250);
            QVERIFY2(bottomRight.lightness() < topLeft.lightness(), card.id.c_str());
        }
    }

    void shapeDiagramBoxFollowsTheShape() {
        QCOMPARE(varkande_paint::shapeDiagramSize({{0, 0}, {2, 0}, {1, 1}}, 22), QSizeF(68, 46));
        QCOMPARE(varkande_paint::shapeDiagramSize({{0, 0}}, 9), QSizeF(24, 24));
    }

    void opponentShapeShowsTheOpponentsStones() {
        const JokerCard& own = jokerCardById("vk01");
        const JokerCard& theirs = jokerCardById("vk25");
        QCOMPARE(varkandeDiagramStoneColor(own, StoneColor::white), StoneColor::white);
        QCOMPARE(varkandeDiagramStoneColor(theirs, StoneColor::white), StoneColor::black);
    }

    void requiredPointsPerKind() {
        QCOMPARE(varkandeRequiredCount(jokerCardById("vk02")), 3);  // first line
        QCOMPARE(varkandeRequiredCount(jokerCardById("vk23")), 3);  // swap three
        QCOMPARE(varkandeRequiredCount(jokerCardById("vk35")), 2);  // illegal moves
        QCOMPARE(varkandeRequiredCount(jokerCardById("vk20")), 0);  // draw bonus: one tap
        QCOMPARE(varkandeRequiredCount(jokerCardById("vk01")), 0);  // shapes are laid stone by stone
    }
};

QTEST_MAIN(VarkandeCardDrawingTest)
#include "varkande_card_drawing_test.moc"
