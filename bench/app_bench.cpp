// One repaint of the board view: a full 19×19 position with every overlay (coordinates,
// territory, last move, ko, hover preview, markers) painted into an image by the same code
// the view runs. Args: the board's edge in logical pixels, the device pixel ratio × 100.
#include <benchmark/benchmark.h>

#include <cmath>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "ui/widgets/board_painter.h"

using namespace kestrin;

namespace {

// Fonts need a GUI application; the offscreen platform needs no display.
void ensureApplication() {
    static int argc = 1;
    static char name[] = "app_bench";
    static char* argv[] = {name, nullptr};
    static const bool platformSet = qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    (void)platformSet;
}

// About 290 stones in a fixed irregular pattern.
GoBoard crowdedBoard() {
    GoBoard board(19);
    for (int y = 0; y < 19; ++y) {
        for (int x = 0; x < 19; ++x) {
            const int k = (x * 7 + y * 11 + x * y) % 5;
            if (k < 2) board.setAt(x, y, StoneColor::black);
            else if (k < 4) board.setAt(x, y, StoneColor::white);
        }
    }
    return board;
}

void BM_PaintFull19x19(benchmark::State& state) {
    ensureApplication();
    const int side = static_cast<int>(state.range(0));
    const double dpr = state.range(1) / 100.0;
    const GoBoard board = crowdedBoard();
    GoBoard territory(19);
    for (int i = 0; i < board.totalPoints(); ++i) {
        if (board.atIndex(i) == StoneColor::empty)
            territory.setAtIndex(i, i % 2 ? StoneColor::black : StoneColor::white);
    }
    std::vector<BoardMarker> markers;
    for (int i = 0; i < 10; ++i) markers.push_back({i * 31, QColor(0xE5, 0x39, 0x35)});
    int empty = 0;
    while (board.atIndex(empty) != StoneColor::empty) ++empty;

    BoardScene scene;
    scene.board = &board;
    scene.territory = &territory;
    scene.markers = &markers;
    scene.showCoordinates = true;
    scene.lastMoveIndex = 0;
    scene.koPoint = empty;
    scene.hoveredIndex = empty;
    scene.previewColor = StoneColor::black;

    // As the view's scene graph node does: an image in device pixels, scaled by the painter.
    QImage image(static_cast<int>(std::ceil(side * dpr)), static_cast<int>(std::ceil(side * dpr)),
                 QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        painter.scale(dpr, dpr);
        paintBoard(painter, scene, side);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_PaintFull19x19)
    ->Args({760, 100})
    ->Args({760, 150})
    ->Args({760, 200})
    ->Args({1080, 100})
    ->Unit(benchmark::kMillisecond);

}  // namespace
