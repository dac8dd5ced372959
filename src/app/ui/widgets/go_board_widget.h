#pragma once

#include <optional>
#include <vector>

#include <QQuickPaintedItem>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "ui/widgets/board_painter.h"
#include "ui/widgets/board_position.h"

namespace kestrin {

// The board view: draws a position with its overlays and turns taps and hover into points.
// It never changes the game; a tap is only reported through `tapped`. Draws in the largest
// centred square that fits, and repaints only when one of its inputs changes.
class GoBoardWidget : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kestrin::BoardPosition board READ board WRITE setBoard NOTIFY boardChanged)
    // Point indexes; -1 for none.
    Q_PROPERTY(int lastMoveIndex READ lastMoveIndex WRITE setLastMoveIndex NOTIFY lastMoveIndexChanged)
    Q_PROPERTY(int koPoint READ koPoint WRITE setKoPoint NOTIFY koPointChanged)
    // Owners of area to shade, as a position; a null position for none.
    Q_PROPERTY(kestrin::BoardPosition territory READ territory WRITE setTerritory NOTIFY territoryChanged)
    // Point index (number or numeric text) → ring colour.
    Q_PROPERTY(QVariantMap markers READ markers WRITE setMarkers NOTIFY markersChanged)
    // Without it the board is read-only: taps are not reported.
    Q_PROPERTY(bool interactive READ interactive WRITE setInteractive NOTIFY interactiveChanged)
    Q_PROPERTY(bool showCoordinates READ showCoordinates WRITE setShowCoordinates NOTIFY showCoordinatesChanged)
    // StoneColor index of the hover preview; 0 (empty) disables it.
    Q_PROPERTY(int previewColor READ previewColor WRITE setPreviewColor NOTIFY previewColorChanged)
    Q_PROPERTY(bool monochrome READ monochrome WRITE setMonochrome NOTIFY monochromeChanged)
    Q_PROPERTY(int hoveredIndex READ hoveredIndex NOTIFY hoveredIndexChanged)

public:
    explicit GoBoardWidget(QQuickItem* parent = nullptr);

    BoardPosition board() const { return _board; }
    void setBoard(const BoardPosition& board);
    int lastMoveIndex() const { return _lastMoveIndex.value_or(-1); }
    void setLastMoveIndex(int index);
    int koPoint() const { return _koPoint.value_or(-1); }
    void setKoPoint(int index);
    BoardPosition territory() const { return _territory; }
    void setTerritory(const BoardPosition& territory);
    QVariantMap markers() const { return _markerMap; }
    void setMarkers(const QVariantMap& markers);
    bool interactive() const { return _interactive; }
    void setInteractive(bool interactive);
    bool showCoordinates() const { return _showCoordinates; }
    void setShowCoordinates(bool show);
    int previewColor() const { return static_cast<int>(_previewColor); }
    void setPreviewColor(int color);
    bool monochrome() const { return _monochrome; }
    void setMonochrome(bool monochrome);
    int hoveredIndex() const { return _hoveredIndex.value_or(-1); }

    // The board point under a position in item coordinates, or none between points and in
    // the margin.
    std::optional<QPoint> _pointFromOffset(QPointF position) const;
    // The item position of a point's centre, for tests and overlays.
    Q_INVOKABLE QPointF pointCenter(int x, int y) const;

    void paint(QPainter* painter) override;

signals:
    void boardChanged();
    void lastMoveIndexChanged();
    void koPointChanged();
    void territoryChanged();
    void markersChanged();
    void interactiveChanged();
    void showCoordinatesChanged();
    void previewColorChanged();
    void monochromeChanged();
    void hoveredIndexChanged();
    void tapped(int x, int y);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hoverEnterEvent(QHoverEvent* event) override;
    void hoverMoveEvent(QHoverEvent* event) override;
    void hoverLeaveEvent(QHoverEvent* event) override;

private:
    double _side() const;
    QPointF _origin() const;
    void _updateHover(QPointF position);
    void _clearHover();
    bool _setHovered(std::optional<int> index);

    BoardPosition _board;
    std::optional<int> _lastMoveIndex;
    std::optional<int> _koPoint;
    BoardPosition _territory;
    QVariantMap _markerMap;
    std::vector<BoardMarker> _markers;
    bool _interactive = false;
    bool _showCoordinates = false;
    StoneColor _previewColor = StoneColor::empty;
    bool _monochrome = false;
    std::optional<int> _hoveredIndex;
};

}  // namespace kestrin
