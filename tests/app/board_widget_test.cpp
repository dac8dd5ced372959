// The board view: tap mapping, hover, repaint triggers and what the painter draws.
#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

#include "support/board_diagram.h"
#include "ui/widgets/board_metrics.h"
#include "ui/widgets/board_painter.h"
#include "ui/widgets/go_board_widget.h"

using namespace kestrin;
using kestrin::testing::boardFromDiagram;

// Columns of a data table travel through QVariant, so the optional point has to be known to Qt's
// meta-type system. The macro belongs outside all namespaces and before the first use of the type.
Q_DECLARE_METATYPE(std::optional<QPoint>)

namespace {

// Indexed as [row][column], that is [y][x], the reverse of the (x, y) order used by the board
// calls.
const std::vector<std::string> kEmpty9 = {
    ".........", ".........", ".........", ".........", ".........",
    ".........", ".........", ".........", "........."};

// A 500×400 item: the board is the centred 400×400 square, so x is offset by 50.
// margin = 30, cell = 42.5.
constexpr double kOriginX = 50;
constexpr double kMargin = 30;
// Nine lines have eight gaps: 30 + 8 × 42.5 = 370, which leaves the same margin of 30 on the far
// side.
constexpr double kCell = 42.5;

// Turns board coordinates, fractions included, into item coordinates. at(3, 5) is (50 + 30 +
// 127.5, 30 + 212.5) = (207.5, 242.5), and toPoint() makes that the pixel (208, 243).
QPointF at(double x, double y) { return {kOriginX + kMargin + x * kCell, kMargin + y * kCell}; }

// Compares channel by channel, limits included, and ignores alpha. Antialiased edges and
// translucent parts need more than the default tolerance, so some callers pass 40.
bool near(QColor actual, QColor expected, int tolerance = 12) {
    return std::abs(actual.red() - expected.red()) <= tolerance &&
           std::abs(actual.green() - expected.green()) <= tolerance &&
           std::abs(actual.blue() - expected.blue()) <= tolerance;
}

// A 9×9 board with a black stone at (3, 2) and a white one at (6, 6).
GoBoard blackAndWhiteStone() {
    // Row first, then column: rows[2][3] is the point (3, 2).
    auto rows = kEmpty9;
    rows[2][3] = 'B';
    rows[6][6] = 'W';
    return boardFromDiagram(rows);
}

// One logical unit equals one pixel here, so BoardMetrics built with the same side gives pixel
// positions in the result directly.
QImage render(const BoardScene& scene, int side) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, so it must be cleared before painting.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintBoard(painter, scene, side);
    return image;
}

}  // namespace

// Two kinds of test share this class. Some drive a real widget through its size, board and mouse
// events; the others paint a BoardScene into an image and probe single pixels at places computed
// with BoardMetrics. A slot ending in _data fills the table whose rows the slot of the same name
// then runs through one by one.
class BoardWidgetTest : public QObject {
    Q_OBJECT

private slots:
    void pointFromOffset_data() {
        QTest::addColumn<QPointF>("position");
        QTest::addColumn<std::optional<QPoint>>("expected");
        QTest::newRow("upper-left point") << at(0, 0) << std::optional<QPoint>(QPoint(0, 0));
        QTest::newRow("lower-right point") << at(8, 8) << std::optional<QPoint>(QPoint(8, 8));
        // Off by 0.3 cell in both directions, which is 0.42 cell in a straight line and so within
        // reach.
        QTest::newRow("near a point") << at(2.3, 1.7) << std::optional<QPoint>(QPoint(2, 2));
        // Halves round away from zero, and 0.5 cell is within the 0.55 cell reach.
        QTest::newRow("halfway between two neighbours")
            << at(2.5, 2) << std::optional<QPoint>(QPoint(3, 2));
        QTest::newRow("middle of a cell, 0.71 cell from four points")
            << at(2.5, 2.5) << std::optional<QPoint>();
        // The nearest point is (3, 3), but 0.4 cell both ways makes a distance of 0.57 cell, just
        // over the 0.55 reach.
        QTest::newRow("just beyond reach diagonally") << at(3.4, 3.4) << std::optional<QPoint>();
        // Position (54, 4) lies 26 units before the first lines, about 0.61 cell on each axis, so
        // no point is near enough.
        QTest::newRow("outer margin") << QPointF(kOriginX + 4, 4) << std::optional<QPoint>();
        // Rounding gives column 9, which a 9×9 board does not have, and the last real column is
        // 0.6 cell away.
        QTest::newRow("beyond the last line") << at(8.6, 0) << std::optional<QPoint>();
        // Inside the 500 wide item but left of x = 50, where the centred square begins.
        QTest::newRow("beside the square") << QPointF(10, 200) << std::optional<QPoint>();
    }

    void pointFromOffset() {
        QFETCH(QPointF, position);
        QFETCH(std::optional<QPoint>, expected);
        // The mapping needs just a size and a board, so the item is not put into a window here.
        GoBoardWidget widget;
        widget.setSize(QSizeF(500, 400));
        widget.setBoard(BoardPosition(GoBoard(9)));
        QCOMPARE(widget._pointFromOffset(position), expected);
    }

    void tapsAreReportedOnlyWhenInteractive() {
        QQuickWindow window;
        window.resize(500, 400);
        // Being a child of the window's content item, at its origin and of the same size, lets
        // window coordinates serve as item coordinates and brings the mouse events to the widget.
        GoBoardWidget widget(window.contentItem());
        widget.setSize(QSizeF(500, 400));
        widget.setBoard(BoardPosition(GoBoard(9)));
        window.show();
        // Clicks sent before the window is exposed might not reach the item.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy taps(&widget, &GoBoardWidget::tapped);

        QTest::mouseClick(&window, Qt::LeftButton, {}, at(3, 5).toPoint());
        // A new widget is not interactive until told so; the click must leave no signal behind.
        QCOMPARE(taps.count(), 0);

        widget.setInteractive(true);
        QTest::mouseClick(&window, Qt::LeftButton, {}, at(3, 5).toPoint());
        QTest::mouseClick(&window, Qt::LeftButton, {}, at(2.5, 2.5).toPoint());
        // Two clicks but one signal: the second one falls in the middle of a cell, out of reach of
        // all four points around it.
        QCOMPARE(taps.count(), 1);
        QCOMPARE(taps.first(), (QVariantList{3, 5}));
    }

    // hoveredIndex is y * 9 + x, and -1 means no hovered point. Each step moves from one state to
    // the other, so a value left over from the step before cannot pass as the new one, except
    // where the test waits on purpose.
    void hoverFollowsEmptyPointsWhilePreviewIsOn() {
        QQuickWindow window;
        window.resize(500, 400);
        GoBoardWidget widget(window.contentItem());
        widget.setSize(QSizeF(500, 400));
        auto board = kEmpty9;
        board[4][4] = 'B';
        widget.setBoard(BoardPosition(boardFromDiagram(board)));
        widget.setPreviewColor(static_cast<int>(StoneColor::white));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QTest::mouseMove(&window, at(2, 3).toPoint());
        // Mouse moves are handled in the event loop, so the index is polled until it changes.
        QTRY_COMPARE(widget.hoveredIndex(), 3 * 9 + 2);

        QTest::mouseMove(&window, at(4, 4).toPoint());  // occupied
        QTRY_COMPARE(widget.hoveredIndex(), -1);

        QTest::mouseMove(&window, at(6, 1).toPoint());
        QTRY_COMPARE(widget.hoveredIndex(), 1 * 9 + 6);

        // A stone played on the hovered point ends the preview.
        board[1][6] = 'W';
        widget.setBoard(BoardPosition(boardFromDiagram(board)));
        // Checked without polling: setBoard itself has to drop the hover, since the mouse does not
        // move again.
        QCOMPARE(widget.hoveredIndex(), -1);

        // No preview colour, no hover.
        QTest::mouseMove(&window, at(7, 7).toPoint());
        QTRY_COMPARE(widget.hoveredIndex(), 7 * 9 + 7);
        widget.setPreviewColor(static_cast<int>(StoneColor::empty));
        QCOMPARE(widget.hoveredIndex(), -1);
        QTest::mouseMove(&window, at(6, 7).toPoint());
        // The index is -1 already, so a polling check would pass before the move was handled. The
        // fixed wait gives the event time to arrive first.
        QTest::qWait(20);
        QCOMPARE(widget.hoveredIndex(), -1);
    }

    // The view compares board objects, not contents: a screen shows a change by handing over
    // a new board, and handing over the same one again repaints nothing.
    void boardChangesByIdentity() {
        GoBoardWidget widget;
        QSignalSpy changes(&widget, &GoBoardWidget::boardChanged);
        const BoardPosition first(GoBoard(9));
        widget.setBoard(first);
        widget.setBoard(first);
        QCOMPARE(changes.count(), 1);
        // As empty as the first board, yet a different object, so it counts as a change.
        widget.setBoard(BoardPosition(GoBoard(9)));
        QCOMPARE(changes.count(), 2);
    }

    void starPoints_data() {
        QTest::addColumn<int>("size");
        // The same lines hold for both axes: {2, 4, 6} stands for the nine points whose x and y
        // are both in the list.
        QTest::addColumn<QList<int>>("lines");
        QTest::newRow("9x9") << 9 << QList<int>{2, 4, 6};
        QTest::newRow("13x13") << 13 << QList<int>{3, 6, 9};
        QTest::newRow("19x19") << 19 << QList<int>{3, 9, 15};
        QTest::newRow("15x15 has none") << 15 << QList<int>{};
    }

    void starPoints() {
        QFETCH(int, size);
        QFETCH(QList<int>, lines);
        const GoBoard board(size);
        BoardScene scene;
        // The scene holds a pointer to the board, which must stay alive until painting is done.
        scene.board = &board;
        const int side = 100 * size;  // a cell of about 90 pixels, star points of radius 7
        const QImage image = render(scene, side);
        const BoardMetrics m(size, side);
        // All points are visited, not just the expected star points, so a dot in a wrong place
        // fails as well as a missing one.
        for (int a = 0; a < size; ++a) {
            for (int b = 0; b < size; ++b) {
                // A pixel 3.5 to 4.5 pixels right of and below the point: off the grid lines,
                // inside a star point.
                const QPointF centre = m.pointOffset(a, b);
                const QPoint probe(int(centre.x()) + 3, int(centre.y()) + 3);
                // Both coordinates must be on a star line; on 9×9, (2, 4) has a star point and (2,
                // 3) has none.
                const bool star = lines.contains(a) && lines.contains(b);
                const QColor pixel = image.pixelColor(probe);
                // The message names the point, since the loop would otherwise not tell which one
                // failed.
                QVERIFY2(near(pixel, star ? board_colors::ink : board_colors::wood, 40),
                         qPrintable(QStringLiteral("point %1,%2").arg(a).arg(b)));
            }
        }
    }

    // Coordinates stay readable on a crowded 19×19 board and modest on 5×5, and the stones
    // of a full edge leave their labels uncovered.
    void coordinatesHaveBoundedSizeAndClearRoom_data() {
        QTest::addColumn<int>("size");
        // Side of the whole board square in pixels. The rows run from about 13 pixels per line
        // (250 / 19) to 140 (700 / 5), so that both the lower and the upper limit of the label
        // size come under pressure.
        QTest::addColumn<int>("side");
        QTest::newRow("19x19 small window") << 19 << 250;
        QTest::newRow("19x19 large") << 19 << 900;
        QTest::newRow("13x13") << 13 << 500;
        QTest::newRow("9x9") << 9 << 420;
        QTest::newRow("5x5 large") << 5 << 700;
    }

    void coordinatesHaveBoundedSizeAndClearRoom() {
        QFETCH(int, size);
        QFETCH(int, side);
        // The third argument asks for room for coordinates; without it the metrics describe a
        // plain board.
        const BoardMetrics m(size, side, true);
        QVERIFY2(m.labelSize >= BoardMetrics::kMinLabelPx && m.labelSize <= BoardMetrics::kMaxLabelPx,
                 qPrintable(QString::number(m.labelSize)));
        // The band between the edge of the square and the stones has to be at least as wide as the
        // label is tall.
        QVERIFY(m.labelBand() >= m.labelSize);
        // Room for labels may widen the margin but must not make it narrower than on a plain
        // board.
        QVERIFY(m.margin >= BoardMetrics(size, side).margin);

        // Every edge point holds a black stone: the middle of the top band shows labels
        // (ink) and nothing of a stone.
        GoBoard board(size);
        // Fills the top row and the left column; the corner (0, 0) is simply set twice.
        for (int i = 0; i < size; ++i) {
            board.setAt(i, 0, StoneColor::black);
            board.setAt(0, i, StoneColor::black);
        }
        BoardScene scene;
        scene.board = &board;
        scene.showCoordinates = true;
        const QImage image = render(scene, side);
        const int bandMiddle = static_cast<int>(m.labelBand() / 2);
        bool sawInk = false;
        // The scan follows one pixel row through the middle of the top band, starting at the first
        // grid line and so leaving out the corner before it.
        for (int x = static_cast<int>(m.margin); x < side; ++x) {
            const QColor pixel = image.pixelColor(x, bandMiddle);
            QVERIFY2(!near(pixel, board_colors::blackStone, 20), qPrintable(QStringLiteral("stone at x %1").arg(x)));
            // Anything clearly different from wood counts as label ink. Without this, a board that
            // drew no labels at all would pass the check for stones.
            sawInk = sawInk || !near(pixel, board_colors::wood, 40);
        }
        QVERIFY(sawInk);
    }

    void tapsFollowTheWiderMarginOfCoordinates() {
        GoBoardWidget widget;
        widget.setSize(QSizeF(300, 300));
        widget.setBoard(BoardPosition(GoBoard(5)));
        widget.setShowCoordinates(true);
        // The item is square, so the board needs no centring and the metrics for 300 apply to the
        // widget without an offset.
        const BoardMetrics m(5, 300, true);
        QVERIFY(m.margin > BoardMetrics(5, 300).margin);
        // The first point depends on the margin alone; the last one depends on the cell size too,
        // so the two together fix the whole grid.
        QCOMPARE(widget.pointCenter(0, 0), m.pointOffset(0, 0));
        QCOMPARE(widget.pointCenter(4, 4), m.pointOffset(4, 4));
    }

    void stonesRingsAndMonochrome_data() {
        QTest::addColumn<bool>("monochrome");
        QTest::addColumn<QColor>("blackStoneShade");
        QTest::addColumn<QColor>("ringOnBlackStone");
        QTest::newRow("colours") << false << board_colors::blackStone << board_colors::whiteStone;
        // Every stone is drawn white, so the last-move ring is dark.
        QTest::newRow("monochrome") << true << board_colors::whiteStone << board_colors::blackStone;
    }

    void stonesRingsAndMonochrome() {
        QFETCH(bool, monochrome);
        QFETCH(QColor, blackStoneShade);
        QFETCH(QColor, ringOnBlackStone);
        const GoBoard board = blackAndWhiteStone();
        BoardScene scene;
        scene.board = &board;
        scene.monochrome = monochrome;
        // Index 2 * 9 + 3 = 21 is the black stone at (3, 2), which should carry the last-move
        // ring.
        scene.lastMoveIndex = 2 * 9 + 3;
        const int side = 900;
        const QImage image = render(scene, side);
        const BoardMetrics m(9, side);

        const QPointF black = m.pointOffset(3, 2);
        const QPointF white = m.pointOffset(6, 6);
        // Probes 0.3 cell from the centre, outside the ring at 0.184 cell but still on the stone,
        // so the stone's own shade is measured.
        QVERIFY(near(image.pixelColor((black + QPointF(0.3 * m.cell, 0)).toPoint()), blackStoneShade));
        QVERIFY(near(image.pixelColor((white + QPointF(0.3 * m.cell, 0)).toPoint()), board_colors::whiteStone));
        // The ring has radius 0.184 cell and width 1.5; its centre stays the stone's shade.
        bool ringFound = false;
        // The ring is a pixel or two wide, and rounding may put a single probe beside it, so five
        // neighbouring pixels are tried and one match is enough.
        for (int d = -2; d <= 2; ++d) {
            const QPoint probe(int(black.x() + 0.184 * m.cell) + d, int(black.y()));
            ringFound = ringFound || near(image.pixelColor(probe), ringOnBlackStone, 40);
        }
        QVERIFY(ringFound);
        QVERIFY(near(image.pixelColor(black.toPoint()), blackStoneShade));
    }

    // Cached layers and stone sprites are copied in device pixels; wherever the scale comes
    // from (the painter or the image's pixel ratio) and wherever the board sits, each part
    // must land where the logical drawing puts it.
    void placementAtEveryPixelRatio_data() {
        // The two factors multiply into the real scale from logical units to device pixels, and
        // the shift is in logical units. In the last row the board starts at 10.3 × 1.25 = 12.875
        // and 0.6 × 1.25 = 0.75 device pixels, off the pixel grid on both axes.
        QTest::addColumn<double>("imageRatio");
        QTest::addColumn<double>("painterScale");
        QTest::addColumn<QPointF>("shift");
        QTest::newRow("ratio 1") << 1.0 << 1.0 << QPointF(0, 0);
        QTest::newRow("painter scaled by 2, as in the view") << 1.0 << 2.0 << QPointF(0, 0);
        QTest::newRow("painter scaled by 1.5, board shifted") << 1.0 << 1.5 << QPointF(50, 0);
        QTest::newRow("image of ratio 2") << 2.0 << 1.0 << QPointF(0, 0);
        QTest::newRow("image of ratio 2, board shifted") << 2.0 << 1.0 << QPointF(0, 30);
        QTest::newRow("board between device pixels") << 1.0 << 1.25 << QPointF(10.3, 0.6);
    }

    void placementAtEveryPixelRatio() {
        QFETCH(double, imageRatio);
        QFETCH(double, painterScale);
        QFETCH(QPointF, shift);
        const GoBoard board = blackAndWhiteStone();
        BoardScene scene;
        scene.board = &board;
        scene.showCoordinates = true;
        const double side = 400;
        const double scale = imageRatio * painterScale;
        // Rounded up so that a fractional size keeps its last pixel: 410.3 × 1.25 = 512.875
        // becomes 513 wide.
        QImage image(int(std::ceil((side + shift.x()) * scale)), int(std::ceil((side + shift.y()) * scale)),
                     QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // Has to be set before the painter is opened, since the painter takes its logical
        // coordinates from the image's ratio.
        image.setDevicePixelRatio(imageRatio);
        {
            // The block ends the painter before the pixels are read.
            QPainter painter(&image);
            // Scaling comes before the translation so that the shift is scaled as well: 50 units
            // at 1.5 move the board by 75 device pixels. pixelAt below relies on the same order,
            // (logical + shift) * scale.
            painter.scale(painterScale, painterScale);
            painter.translate(shift);
            paintBoard(painter, scene, side);
        }
        const BoardMetrics m(9, side, scene.showCoordinates);
        const auto pixelAt = [&](QPointF logical) { return image.pixelColor(((logical + shift) * scale).toPoint()); };
        // Clear of the grid lines and of star points, one of which lies at (6, 2), where bare wood
        // is expected.
        const QPointF offCentre(0.3 * m.cell, 0.1 * m.cell);
        QVERIFY(near(pixelAt(m.pointOffset(3, 2) + offCentre), board_colors::blackStone));
        QVERIFY(near(pixelAt(m.pointOffset(6, 6) + offCentre), board_colors::whiteStone));
        // These two points mix the coordinates of the stones, (3, 2) and (6, 6); a stone drawn in
        // the wrong row or column would show up here.
        QVERIFY(near(pixelAt(m.pointOffset(6, 2) + offCentre), board_colors::wood));
        QVERIFY(near(pixelAt(m.pointOffset(3, 6) + offCentre), board_colors::wood));
        // Two units inside opposite corners, to show that the wood covers the whole square at each
        // scale and shift.
        QVERIFY(near(pixelAt(QPointF(2, 2)), board_colors::wood));
        QVERIFY(near(pixelAt(QPointF(side - 2, side - 2)), board_colors::wood));
    }

    void koMarkerOnlyWhileTheKoPointIsEmpty() {
        auto rows = kEmpty9;
        const GoBoard empty = boardFromDiagram(rows);
        rows[4][4] = 'W';
        const GoBoard filled = boardFromDiagram(rows);
        const int side = 900;
        const BoardMetrics m(9, side);
        // On the marker's left edge (0.2 cell from the point), off the grid lines.
        const QPoint onEdge = (m.pointOffset(4, 4) + QPointF(-0.2 * m.cell, 0.1 * m.cell)).toPoint();

        BoardScene scene;
        // Index 4 * 9 + 4 = 40. It stays set for both renderings; what changes is the board behind
        // the pointer, so the stone alone decides whether the marker appears.
        scene.koPoint = 4 * 9 + 4;
        scene.board = &empty;
        QVERIFY(near(render(scene, side).pixelColor(onEdge), board_colors::koMarker, 40));
        scene.board = &filled;
        QVERIFY(!near(render(scene, side).pixelColor(onEdge), board_colors::koMarker, 40));
    }

    void territoryShadesOwnedPoints() {
        const GoBoard board(9);
        // A second board serves as the map of owners: a black or white entry shades that point for
        // its owner, and an empty entry leaves it as it is.
        GoBoard owners(9);
        owners.setAt(1, 1, StoneColor::black);
        owners.setAt(7, 7, StoneColor::white);
        BoardScene scene;
        scene.board = &board;
        scene.territory = &owners;
        const int side = 900;
        const BoardMetrics m(9, side);
        const QImage image = render(scene, side);
        // With a cell of about 90 pixels this is roughly 9 pixels right and down, off the grid
        // lines but still within the shaded area.
        const QPoint inside(0.1 * m.cell, 0.1 * m.cell);
        const QColor blackArea = image.pixelColor(m.pointOffset(1, 1).toPoint() + inside);
        const QColor whiteArea = image.pixelColor(m.pointOffset(7, 7).toPoint() + inside);
        const QColor bare = image.pixelColor(m.pointOffset(4, 1).toPoint() + inside);
        // The tight tolerance of 4 makes sure that a point without an owner gets no tint at all.
        // It is also the reference for the two lightness checks that follow.
        QVERIFY(near(bare, board_colors::wood, 4));
        QVERIFY(blackArea.lightness() < bare.lightness() - 20);
        QVERIFY(whiteArea.lightness() > bare.lightness() + 10);
    }

    void previewStoneOnlyOnEmptyPoints() {
        auto rows = kEmpty9;
        rows[3][3] = 'B';
        const GoBoard board = boardFromDiagram(rows);
        BoardScene scene;
        scene.board = &board;
        // The colour and the hovered index work together: the preview is drawn for this colour at
        // whatever point hoveredIndex names.
        scene.previewColor = StoneColor::black;
        const int side = 900;
        const BoardMetrics m(9, side);
        const QPoint probe(0.3 * m.cell, 0.2 * m.cell);

        scene.hoveredIndex = 5 * 9 + 5;
        const QColor preview = render(scene, side).pixelColor(m.pointOffset(5, 5).toPoint() + probe);
        QVERIFY(preview.lightness() < QColor(board_colors::wood).lightness() - 40);  // translucent black
        // Together with the check above this brackets the shade: at least 40 darker than wood and
        // at least 40 lighter than a real black stone, so neither a missing preview nor an opaque
        // stone passes.
        QVERIFY(preview.lightness() > QColor(board_colors::blackStone).lightness() + 40);

        scene.hoveredIndex = 3 * 9 + 3;  // occupied: the stone itself, no preview on top
        QVERIFY(near(render(scene, side).pixelColor(m.pointOffset(3, 3).toPoint() + probe),
                     board_colors::blackStone));
    }
};

// Provides main() with the application object that the windows, mouse events and text drawing of
// these tests need.
QTEST_MAIN(BoardWidgetTest)
#include "board_widget_test.moc"
