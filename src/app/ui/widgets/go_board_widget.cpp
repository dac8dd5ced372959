/*
 * Keeps the inputs of a frame as members and, when Qt asks for a repaint, gathers them into a
 * BoardScene for paintBoard. Each setter returns early on an unchanged value; otherwise it stores
 * the value, signals the change and, where the picture depends on it, schedules a repaint. Pointer
 * positions go the other way through _pointFromOffset, which measures with the same BoardMetrics
 * as the painter, so a tap lands on the point drawn there. The hovered point is shared state:
 * hover events set it, and a new board or an emptied preview colour can clear it.
 */
#include "ui/widgets/go_board_widget.h"

#include <cmath>

#include <QMouseEvent>
#include <QPainter>

#include "ui/widgets/board_metrics.h"

namespace kestrin {

namespace {

// Folds every negative index into no value, so -1 and -5 compare equal in the setters and going
// from one to the other signals nothing.
std::optional<int> indexOrNone(int index) {
    return index < 0 ? std::nullopt : std::optional<int>(index);
}

}  // namespace

GoBoardWidget::GoBoardWidget(QQuickItem* parent) : QQuickPaintedItem(parent) {
    // An item gets no hover events or mouse buttons unless it asks for them, so the handlers below
    // depend on these calls.
    setAntialiasing(true);
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton);
}

void GoBoardWidget::setBoard(const BoardPosition& board) {
    if (board == _board) return;
    _board = board;
    // A stone played on the hovered point ends the preview in this same repaint.
    if (_hoveredIndex && (_board.isNull() || *_hoveredIndex >= _board.board().totalPoints() ||
                          _board.board().atIndex(*_hoveredIndex) != StoneColor::empty)) {
        // Also reached when the new board is null or smaller: point 300 of a 19×19 board does not
        // exist among the 81 of a 9×9 one.
        _hoveredIndex.reset();
        emit hoveredIndexChanged();
    }
    emit boardChanged();
    update();
}

void GoBoardWidget::setLastMoveIndex(int index) {
    if (indexOrNone(index) == _lastMoveIndex) return;
    _lastMoveIndex = indexOrNone(index);
    emit lastMoveIndexChanged();
    update();
}

void GoBoardWidget::setKoPoint(int index) {
    if (indexOrNone(index) == _koPoint) return;
    _koPoint = indexOrNone(index);
    emit koPointChanged();
    update();
}

void GoBoardWidget::setTerritory(const BoardPosition& territory) {
    if (territory == _territory) return;
    _territory = territory;
    emit territoryChanged();
    update();
}

void GoBoardWidget::setMarkers(const QVariantMap& markers) {
    if (markers == _markerMap) return;
    _markerMap = markers;
    // _markerMap keeps the map as it was given, for the getter, while _markers holds only the
    // entries with a numeric key and a valid colour. Indexes are not checked against the board
    // here; paintMarkers skips those outside it.
    _markers.clear();
    for (auto it = markers.constBegin(); it != markers.constEnd(); ++it) {
        bool isNumber = false;
        const int index = it.key().toInt(&isNumber);
        const QColor color = it.value().value<QColor>();
        if (isNumber && color.isValid()) _markers.push_back({index, color});
    }
    emit markersChanged();
    update();
}

void GoBoardWidget::setInteractive(bool interactive) {
    if (interactive == _interactive) return;
    // No repaint, since paint() does not read this flag.
    _interactive = interactive;
    emit interactiveChanged();
}

void GoBoardWidget::setShowCoordinates(bool show) {
    if (show == _showCoordinates) return;
    _showCoordinates = show;
    emit showCoordinatesChanged();
    update();
}

void GoBoardWidget::setPreviewColor(int color) {
    const StoneColor preview = (color == static_cast<int>(StoneColor::black) ||
                                color == static_cast<int>(StoneColor::white))
                                   ? static_cast<StoneColor>(color)
                                   : StoneColor::empty;
    if (preview == _previewColor) return;
    _previewColor = preview;
    // The result is ignored because update() follows anyway. Turning the preview on again shows
    // nothing until the next hover event.
    if (_previewColor == StoneColor::empty) _setHovered(std::nullopt);
    emit previewColorChanged();
    update();
}

void GoBoardWidget::setMonochrome(bool monochrome) {
    if (monochrome == _monochrome) return;
    _monochrome = monochrome;
    emit monochromeChanged();
    update();
}

double GoBoardWidget::_side() const { return std::min(width(), height()); }

QPointF GoBoardWidget::_origin() const {
    const double side = _side();
    // A 500×400 item has a side of 400 and its origin at (50, 0).
    return {(width() - side) / 2, (height() - side) / 2};
}

std::optional<QPoint> GoBoardWidget::_pointFromOffset(QPointF position) const {
    if (_board.isNull() || _side() <= 0) return std::nullopt;
    const BoardMetrics m(_board.size(), _side(), _showCoordinates);
    const QPointF p = position - _origin();
    // std::round rounds halves away from zero.
    const int x = static_cast<int>(std::round((p.x() - m.margin) / m.cell));
    const int y = static_cast<int>(std::round((p.y() - m.margin) / m.cell));
    if (x < 0 || y < 0 || x >= m.size || y >= m.size) return std::nullopt;
    const QPointF centre = m.pointOffset(x, y);
    // On a 9×9 board of side 400 without coordinates, the margin is 30 and a cell 42.5, so the
    // reach is about 23.4. Halfway along a line (21.25) still counts, but the middle of a cell,
    // about 30 from its corners, gives none.
    if (std::hypot(p.x() - centre.x(), p.y() - centre.y()) > 0.55 * m.cell) return std::nullopt;
    return QPoint(x, y);
}

QPointF GoBoardWidget::pointCenter(int x, int y) const {
    const BoardMetrics m(std::max(1, _board.size()), _side(), _showCoordinates);
    return _origin() + m.pointOffset(x, y);
}

void GoBoardWidget::paint(QPainter* painter) {
    if (_board.isNull()) return;
    BoardScene scene;
    scene.board = &_board.board();
    scene.lastMoveIndex = _lastMoveIndex;
    scene.koPoint = _koPoint;
    scene.territory = _territory.isNull() ? nullptr : &_territory.board();
    scene.markers = &_markers;
    scene.showCoordinates = _showCoordinates;
    scene.previewColor = _previewColor;
    if (_previewColor != StoneColor::empty) scene.hoveredIndex = _hoveredIndex;
    scene.monochrome = _monochrome;

    // Moves (0, 0) to the corner of the centred square, where paintBoard draws; _pointFromOffset
    // subtracts the same origin.
    painter->translate(_origin());
    paintBoard(*painter, scene, _side());
}

void GoBoardWidget::mousePressEvent(QMouseEvent* event) {
    // Accepting the press is what makes the release arrive here.
    event->setAccepted(_interactive);
}

void GoBoardWidget::mouseReleaseEvent(QMouseEvent* event) {
    // Checked again because the flag may have changed since the press. Only the release position
    // picks the point, and occupied points are reported too.
    if (!_interactive) return;
    if (const auto point = _pointFromOffset(event->position())) emit tapped(point->x(), point->y());
}

void GoBoardWidget::hoverEnterEvent(QHoverEvent* event) { _updateHover(event->position()); }

void GoBoardWidget::hoverMoveEvent(QHoverEvent* event) { _updateHover(event->position()); }

void GoBoardWidget::hoverLeaveEvent(QHoverEvent*) { _clearHover(); }

void GoBoardWidget::_updateHover(QPointF position) {
    if (_previewColor == StoneColor::empty) {
        _clearHover();
        return;
    }
    std::optional<int> index;
    if (const auto point = _pointFromOffset(position)) {
        // A point is returned only for a board that is not null, so board() may be called here.
        // Over a stone the index stays empty, which ends the preview.
        if (_board.board().at(point->x(), point->y()) == StoneColor::empty)
            index = _board.board().indexOf(point->x(), point->y());
    }
    if (_setHovered(index)) update();
}

void GoBoardWidget::_clearHover() {
    if (_setHovered(std::nullopt)) update();
}

// Returns whether the point changed, so that moving within one point causes no repaint.
bool GoBoardWidget::_setHovered(std::optional<int> index) {
    if (index == _hoveredIndex) return false;
    _hoveredIndex = index;
    emit hoveredIndexChanged();
    return true;
}

}  // namespace kestrin
