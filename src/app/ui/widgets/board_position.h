#pragma once

#include <memory>

#include <QMetaType>
#include <QtQml/qqmlregistration.h>

#include "core/go_board.h"

namespace kestrin {

class TerritoryMap;

// An immutable position handed from a screen's controller to the board view. Copies share
// the board; two positions are equal only when they share the same board object, so the
// view repaints exactly when a screen hands it a new board.
class BoardPosition {
    Q_GADGET
    QML_VALUE_TYPE(boardPosition)
    Q_PROPERTY(int size READ size CONSTANT)
    Q_PROPERTY(bool isNull READ isNull CONSTANT)

public:
    BoardPosition() = default;
    explicit BoardPosition(GoBoard board);
    // Owned points as a board: each owned point holds its owner's colour.
    static BoardPosition fromTerritory(const TerritoryMap& territory, int boardSize);

    bool isNull() const { return !_board; }
    // 0 for a null position.
    int size() const { return _board ? _board->size() : 0; }
    // Only for a position that is not null.
    const GoBoard& board() const { return *_board; }

    // The colour index (0 empty, 1 black, 2 white) at (x, y); 0 off the board.
    Q_INVOKABLE int stoneAt(int x, int y) const;

    friend bool operator==(const BoardPosition& a, const BoardPosition& b) {
        return a._board == b._board;
    }

private:
    std::shared_ptr<const GoBoard> _board;
};

}  // namespace kestrin
