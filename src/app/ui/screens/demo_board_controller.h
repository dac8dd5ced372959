#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "ui/widgets/board_position.h"

namespace kestrin {

// The demonstration board: stones of either colour placed and removed freely, without rules,
// turns or captures, and the position exported as an SGF setup file.
class DemoBoardController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int boardSize READ boardSize WRITE setBoardSize NOTIFY boardChanged)
    Q_PROPERTY(kestrin::BoardPosition board READ board NOTIFY boardChanged)
    Q_PROPERTY(QString title READ title NOTIFY boardChanged)
    // StoneColor index of the tool: 1 black, 2 white, 0 the eraser.
    Q_PROPERTY(int tool READ tool WRITE setTool NOTIFY toolChanged)
    // The hover preview colour for the board view: the tool, none for the eraser.
    Q_PROPERTY(int previewColor READ tool NOTIFY toolChanged)

public:
    explicit DemoBoardController(QObject* parent = nullptr);

    int boardSize() const { return _board.size(); }
    // Starts over with an empty board of that size (1 to 25).
    void setBoardSize(int size);
    BoardPosition board() const { return _board; }
    QString title() const;
    int tool() const { return static_cast<int>(_tool); }
    void setTool(int tool);

    // With a colour tool a stone of that colour is removed, anything else becomes that colour;
    // with the eraser the point becomes empty.
    Q_INVOKABLE void tapPoint(int x, int y);
    Q_INVOKABLE void clear();
    // The position as an SGF setup record: size, then AB and AW in row-major order.
    Q_INVOKABLE QString setupSgf() const;
    // "morvelo-gosterim-" + milliseconds since the epoch + ".sgf".
    Q_INVOKABLE QString exportFileName() const;
    Q_INVOKABLE void exportFinished(const QString& path);
    Q_INVOKABLE void exportFailed(const QString& error);

signals:
    void boardChanged();
    void toolChanged();
    void messageRequested(const QString& text);

private:
    BoardPosition _board;
    StoneColor _tool = StoneColor::black;
};

}  // namespace kestrin
