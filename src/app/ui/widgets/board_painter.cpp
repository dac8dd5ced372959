#include "ui/widgets/board_painter.h"

#include <cmath>
#include <deque>
#include <tuple>
#include <utility>

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QRadialGradient>
#include <QTransform>

#include "core/board_constants.h"
#include "ui/widgets/board_metrics.h"

namespace kestrin {

namespace {

constexpr char kColumnLetters[] = "ABCDEFGHJKLMNOPQRSTUVWXYZ";

void paintGrid(QPainter& painter, const BoardMetrics& m) {
    QPen pen(board_colors::ink, 1.2);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    const double first = m.margin;
    const double last = m.margin + (m.size - 1) * m.cell;
    for (int i = 0; i < m.size; ++i) {
        const double at = m.margin + i * m.cell;
        painter.drawLine(QPointF(at, first), QPointF(at, last));
        painter.drawLine(QPointF(first, at), QPointF(last, at));
    }
}

void paintStarPoints(QPainter& painter, const BoardMetrics& m) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(board_colors::ink);
    const double radius = 0.08 * m.cell;
    const std::vector<int> lines = hoshiPointsForSize(m.size);
    for (int a : lines) {
        for (int b : lines) painter.drawEllipse(m.pointOffset(a, b), radius, radius);
    }
}

// Column letters along the top and row numbers along the left, each centred in the band
// that edge stones leave free.
void paintCoordinates(QPainter& painter, const BoardMetrics& m) {
    QFont font = painter.font();
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(m.labelSize))));
    painter.setFont(font);
    QColor ink = board_colors::ink;
    ink.setAlphaF(0.7f);
    painter.setPen(ink);
    const QFontMetricsF metrics(font);
    const double band = m.labelBand();
    const double baselineOffset = (metrics.ascent() - metrics.descent()) / 2;
    for (int i = 0; i < m.size; ++i) {
        const QString letter(QChar::fromLatin1(kColumnLetters[i]));
        const double x = m.pointOffset(i, 0).x() - metrics.horizontalAdvance(letter) / 2;
        painter.drawText(QPointF(x, band / 2 + baselineOffset), letter);

        const QString number = QString::number(m.size - i);
        const double y = m.pointOffset(0, i).y() + baselineOffset;
        painter.drawText(QPointF((band - metrics.horizontalAdvance(number)) / 2, y), number);
    }
}

void paintTerritory(QPainter& painter, const BoardMetrics& m, const GoBoard& owners) {
    painter.setPen(Qt::NoPen);
    const QColor blackArea = QColor::fromRgba(0x552B2B2B);
    const QColor whiteArea = QColor::fromRgba(0x55F7F5F0);
    const double half = 0.21 * m.cell;
    for (int i = 0; i < owners.totalPoints(); ++i) {
        const StoneColor owner = owners.atIndex(i);
        if (owner == StoneColor::empty) continue;
        const QPointF c = m.pointOffset(i % m.size, i / m.size);
        painter.fillRect(QRectF(c.x() - half, c.y() - half, 2 * half, 2 * half),
                         owner == StoneColor::black ? blackArea : whiteArea);
    }
}

// A stone on a point owned by the other colour is dead: a square of the owner's colour on
// it, drawn over the stone (as Go programs mark dead stones) since the area shading under the
// stones would not show there.
void paintDeadStoneMarks(QPainter& painter, const BoardMetrics& m, const GoBoard& board,
                         const GoBoard& owners) {
    const double half = 0.2 * m.cell;
    for (int i = 0; i < owners.totalPoints(); ++i) {
        const StoneColor owner = owners.atIndex(i);
        const StoneColor stone = board.atIndex(i);
        if (owner == StoneColor::empty || stone == StoneColor::empty || stone == owner) continue;
        const QPointF c = m.pointOffset(i % m.size, i / m.size);
        painter.setPen(QPen(stoneShade(stone), 1.0));
        painter.setBrush(stoneShade(owner));
        painter.drawRect(QRectF(c.x() - half, c.y() - half, 2 * half, 2 * half));
    }
}

// One stone with its shadow: the blurred disc, the stone and, for white, its outline.
void paintStone(QPainter& painter, QPointF c, double radius, StoneColor drawn) {
    paintBlurredDisc(painter, c + QPointF(0.6, 1.2), radius, 1.5, QColor(0, 0, 0, 64));
    painter.setBrush(stoneShade(drawn));
    painter.setPen(drawn == StoneColor::white ? QPen(QColor(0, 0, 0, 89), 1.0) : QPen(Qt::NoPen));
    painter.drawEllipse(c, radius, radius);
}

// The `Capacity` most recently added images, looked up by what they were drawn for. A deque
// keeps the returned references valid while others are added.
template <typename Key, std::size_t Capacity>
class RecentImages {
public:
    template <typename Render>
    const QImage& get(const Key& key, Render render) {
        for (const auto& [k, image] : _entries) {
            if (k == key) return image;
        }
        if (_entries.size() >= Capacity) _entries.pop_front();
        _entries.emplace_back(key, render());
        return _entries.back().second;
    }

private:
    std::deque<std::pair<Key, QImage>> _entries;
};

// A transparent device-pixel image of `edge`², painted in logical units at `scale` with
// (0, 0) at `origin` device pixels.
template <typename Paint>
QImage renderLayer(int edge, QPointF origin, double scale, QImage::Format format, Paint paint) {
    QImage image(edge, edge, format);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.translate(origin);
    painter.scale(scale, scale);
    paint(painter);
    return image;
}

// The painter's mapping to device pixels, for copying images from renderLayer() unscaled.
class DevicePixels {
public:
    explicit DevicePixels(const QPainter& painter)
        : _toDevice(painter.deviceTransform()), _toLogical(_toDevice.inverted()),
          _deviceRatio(painter.device()->devicePixelRatio()) {}

    // Whether the mapping is a plain scale and shift, which cached images need.
    bool plainScale() const {
        return _toDevice.type() <= QTransform::TxScale && _toDevice.m11() == _toDevice.m22();
    }
    double scale() const { return _toDevice.m11(); }
    QPointF map(QPointF logical) const { return _toDevice.map(logical); }

    // The logical point of the device pixel corner nearest to `logical`.
    QPointF snap(QPointF logical) const {
        const QPointF at = map(logical);
        return _toLogical.map(QPointF(std::round(at.x()), std::round(at.y())));
    }

    // Runs `draw` with the painter's unit set to one device pixel and no shift, whatever part
    // of the scale comes from the paint device, so that images are copied as they are.
    template <typename Draw>
    void inDevicePixels(QPainter& painter, Draw draw) const {
        painter.save();
        painter.setViewTransformEnabled(false);
        painter.setWorldTransform(QTransform::fromScale(1 / _deviceRatio, 1 / _deviceRatio));
        draw();
        painter.restore();
    }

private:
    QTransform _toDevice;
    QTransform _toLogical;
    double _deviceRatio;
};

// The wood, grid, star points and coordinates, painted once per board size, edge, pixel ratio,
// position within the device pixel and font: at a device pixel ratio of 2 these are about a
// third of a full frame.
void paintBackground(QPainter& painter, const BoardMetrics& m, bool showCoordinates) {
    const auto paintDirectly = [&](QPainter& p) {
        p.fillRect(QRectF(0, 0, m.side, m.side), board_colors::wood);
        paintGrid(p, m);
        paintStarPoints(p, m);
        if (showCoordinates) paintCoordinates(p, m);
    };
    const DevicePixels device(painter);
    if (!device.plainScale()) {
        paintDirectly(painter);
        return;
    }
    const double scale = device.scale();
    const QPointF origin = device.map(QPointF(0, 0));
    const QPoint corner(static_cast<int>(std::floor(origin.x())), static_cast<int>(std::floor(origin.y())));
    const QPointF fraction = origin - QPointF(corner);  // keeps the grid where the stones expect it
    using Key = std::tuple<int, double, double, double, double, bool, QString>;
    thread_local RecentImages<Key, 2> cache;  // the two boards of a game screen and its analysis
    const QFont font = painter.font();
    const Key key{m.size, m.side, scale, fraction.x(), fraction.y(), showCoordinates, font.key()};
    const QImage& layer = cache.get(key, [&] {
        return renderLayer(static_cast<int>(std::ceil(m.side * scale)) + 1, fraction, scale,
                           QImage::Format_ARGB32_Premultiplied, [&](QPainter& p) {
                               p.setFont(font);
                               paintDirectly(p);
                           });
    });
    device.inDevicePixels(painter, [&] { painter.drawImage(corner, layer); });
}

// Stones with their shadows pre-rendered in device pixels for one stone size, so that a
// crowded 19×19 frame blits ~300 small images instead of blurring and antialiasing each
// stone again (a fifth of the time). Centres snap to whole device pixels, under half a
// device pixel from the exact point.
struct StoneSprites {
    // Half the sprite's edge in device pixels: the stone, its outline and its shifted blur.
    static int halfExtent(double deviceRadius, double scale) {
        return static_cast<int>(std::ceil(deviceRadius + 6 * scale)) + 1;
    }

    static const QImage& sprite(double deviceRadius, double scale, StoneColor drawn) {
        using Key = std::tuple<double, double, StoneColor>;
        thread_local RecentImages<Key, 8> cache;  // both colours in a few stone sizes
        return cache.get(Key{deviceRadius, scale, drawn}, [&] {
            const int half = halfExtent(deviceRadius, scale);
            return renderLayer(2 * half, QPointF(half, half), scale, QImage::Format_ARGB32_Premultiplied,
                               [&](QPainter& p) { paintStone(p, QPointF(0, 0), deviceRadius / scale, drawn); });
        });
    }
};

void paintStones(QPainter& painter, const BoardMetrics& m, const BoardScene& scene) {
    const GoBoard& board = *scene.board;
    const double radius = m.stoneRadius();
    const DevicePixels device(painter);
    // Sprites need a plain scale and shift; anything else paints each stone directly.
    const bool useSprites = device.plainScale();
    const double scale = device.scale();
    const int half = StoneSprites::halfExtent(radius * scale, scale);

    const auto forEachStone = [&](auto paint) {
        for (int i = 0; i < board.totalPoints(); ++i) {
            const StoneColor stone = board.atIndex(i);
            if (stone != StoneColor::empty) {
                paint(m.pointOffset(i % m.size, i / m.size), scene.monochrome ? StoneColor::white : stone);
            }
        }
    };
    if (useSprites) {
        device.inDevicePixels(painter, [&] {
            forEachStone([&](QPointF c, StoneColor drawn) {
                const QPointF at = device.map(c);
                painter.drawImage(QPoint(static_cast<int>(std::lround(at.x())) - half,
                                         static_cast<int>(std::lround(at.y())) - half),
                                  StoneSprites::sprite(radius * scale, scale, drawn));
            });
        });
    } else {
        forEachStone([&](QPointF c, StoneColor drawn) { paintStone(painter, c, radius, drawn); });
    }

    if (scene.lastMoveIndex && *scene.lastMoveIndex >= 0 && *scene.lastMoveIndex < board.totalPoints()) {
        const int i = *scene.lastMoveIndex;
        const StoneColor stone = board.atIndex(i);
        if (stone != StoneColor::empty) {
            const StoneColor drawn = scene.monochrome ? StoneColor::white : stone;
            QPointF c = m.pointOffset(i % m.size, i / m.size);
            if (useSprites) c = device.snap(c);  // centred on the snapped stone
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(stoneShade(opponentOf(drawn)), 1.5));
            painter.drawEllipse(c, 0.4 * radius, 0.4 * radius);
        }
    }
}

void paintKoMarker(QPainter& painter, const BoardMetrics& m, const GoBoard& board, int koPoint) {
    if (koPoint < 0 || koPoint >= board.totalPoints()) return;
    if (board.atIndex(koPoint) != StoneColor::empty) return;
    const QPointF c = m.pointOffset(koPoint % m.size, koPoint / m.size);
    const double half = 0.2 * m.cell;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(board_colors::koMarker, 2.0));
    painter.drawRect(QRectF(c.x() - half, c.y() - half, 2 * half, 2 * half));
}

void paintPreview(QPainter& painter, const BoardMetrics& m, const BoardScene& scene) {
    const GoBoard& board = *scene.board;
    const int index = *scene.hoveredIndex;
    if (index < 0 || index >= board.totalPoints() || board.atIndex(index) != StoneColor::empty)
        return;
    const QColor shade = stoneShade(scene.monochrome ? StoneColor::white : scene.previewColor);
    const QPointF c = m.pointOffset(index % m.size, index / m.size);
    const double radius = m.stoneRadius();
    QColor fill = shade;
    fill.setAlphaF(0.4f);
    QColor outline = shade;
    outline.setAlphaF(0.55f);
    painter.setBrush(fill);
    painter.setPen(QPen(outline, 1.2));
    painter.drawEllipse(c, radius, radius);
}

void paintMarkers(QPainter& painter, const BoardMetrics& m, const GoBoard& board,
                  const std::vector<BoardMarker>& markers) {
    painter.setBrush(Qt::NoBrush);
    const double radius = 0.32 * m.cell;
    for (const BoardMarker& marker : markers) {
        if (marker.index < 0 || marker.index >= board.totalPoints()) continue;
        painter.setPen(QPen(marker.color, 2.5));
        painter.drawEllipse(m.pointOffset(marker.index % m.size, marker.index / m.size), radius,
                            radius);
    }
}

}  // namespace

void paintBlurredDisc(QPainter& painter, QPointF centre, double radius, double sigma,
                      const QColor& color) {
    // Across the edge of a disc much larger than sigma, the blurred alpha falls off as
    // erfc(distance / (sigma·√2)) / 2; three sigmas each side cover all of it.
    const double outer = radius + 3 * sigma;
    const double inner = std::max(0.0, radius - 3 * sigma);
    QRadialGradient gradient(centre, outer);
    constexpr int kSteps = 8;
    for (int s = 0; s <= kSteps; ++s) {
        const double r = inner + (outer - inner) * s / kSteps;
        const double coverage = 0.5 * std::erfc((r - radius) / (sigma * std::sqrt(2.0)));
        QColor stop = color;
        stop.setAlphaF(static_cast<float>(color.alphaF() * coverage));
        gradient.setColorAt(r / outer, stop);
    }
    if (inner > 0) gradient.setColorAt(0, color);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(centre, outer, outer);
}

void paintBoard(QPainter& painter, const BoardScene& scene, double side) {
    if (!scene.board || side <= 0) return;
    const BoardMetrics m(scene.board->size(), side, scene.showCoordinates);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);

    paintBackground(painter, m, scene.showCoordinates);
    if (scene.territory && scene.territory->size() == m.size) paintTerritory(painter, m, *scene.territory);
    paintStones(painter, m, scene);
    if (scene.territory && scene.territory->size() == m.size) {
        paintDeadStoneMarks(painter, m, *scene.board, *scene.territory);
    }
    if (scene.koPoint) paintKoMarker(painter, m, *scene.board, *scene.koPoint);
    if (scene.hoveredIndex && (scene.previewColor == StoneColor::black ||
                               scene.previewColor == StoneColor::white)) {
        paintPreview(painter, m, scene);
    }
    if (scene.markers) paintMarkers(painter, m, *scene.board, *scene.markers);
}

}  // namespace kestrin
