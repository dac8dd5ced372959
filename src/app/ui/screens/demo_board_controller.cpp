/*
 * Edits a position by replacing it whole: a change builds or copies a GoBoard, wraps it in a new
 * BoardPosition and emits `boardChanged`. `setupSgf` just builds text; the outcome of saving it
 * comes back through `exportFinished` or `exportFailed` and leaves as a message.
 */
#include "ui/screens/demo_board_controller.h"

#include <QDateTime>

namespace kestrin {

namespace {

// SGF names a point by column and then row, with a for 0 counted from the top left: (3, 15) gives
// "dp". A board of 25 ends at y, so the letters don't run out.
QString sgfPoint(int x, int y) {
    return QString(QChar(u'a' + x)) + QChar(u'a' + y);
}

}  // namespace

DemoBoardController::DemoBoardController(QObject* parent)
    : QObject(parent), _board(GoBoard(19)) {}

void DemoBoardController::setBoardSize(int size) {
    // Setting the present size again changes nothing, so the stones stay; `clear` is the way to
    // empty the board.
    if (size == boardSize() || size < 1 || size > kMaxBoardSize) return;
    _board = BoardPosition(GoBoard(size));
    emit boardChanged();
}

QString DemoBoardController::title() const {
    return QStringLiteral("Gösterim · %1×%1").arg(boardSize());
}

void DemoBoardController::setTool(int tool) {
    const auto color = static_cast<StoneColor>(tool);
    if (tool < 0 || tool > 2 || color == _tool) return;
    _tool = color;
    emit toolChanged();
}

void DemoBoardController::tapPoint(int x, int y) {
    const GoBoard& current = _board.board();
    if (!current.isOnBoard(x, y)) return;
    // The eraser and a tap on a stone of the tool's own colour both give empty, while a stone of
    // the other colour is replaced in one tap.
    const StoneColor next =
        (_tool == StoneColor::empty || current.at(x, y) == _tool) ? StoneColor::empty : _tool;
    // This is true just for the eraser on an empty point.
    if (next == current.at(x, y)) return;
    GoBoard edited = current;
    edited.setAt(x, y, next);
    _board = BoardPosition(edited);
    emit boardChanged();
}

void DemoBoardController::clear() {
    _board = BoardPosition(GoBoard(boardSize()));
    emit boardChanged();
}

QString DemoBoardController::setupSgf() const {
    const GoBoard& board = _board.board();
    QString black;
    QString white;
    for (int y = 0; y < board.size(); ++y) {
        for (int x = 0; x < board.size(); ++x) {
            const StoneColor stone = board.at(x, y);
            if (stone == StoneColor::black) black += u'[' + sgfPoint(x, y) + u']';
            if (stone == StoneColor::white) white += u'[' + sgfPoint(x, y) + u']';
        }
    }
    QString sgf = QStringLiteral("(;GM[1]FF[4]CA[UTF-8]AP[Morvelo]SZ[%1]").arg(board.size());
    // A colour without stones is left out, since an SGF property needs at least one value.
    if (!black.isEmpty()) sgf += QStringLiteral("AB") + black;
    if (!white.isEmpty()) sgf += QStringLiteral("AW") + white;
    return sgf + u')';
}

QString DemoBoardController::exportFileName() const {
    return QStringLiteral("morvelo-gosterim-%1.sgf").arg(QDateTime::currentMSecsSinceEpoch());
}

void DemoBoardController::exportFinished(const QString& path) {
    emit messageRequested(QStringLiteral("SGF kaydedildi: ") + path);
}

void DemoBoardController::exportFailed(const QString& error) {
    emit messageRequested(QStringLiteral("SGF kaydedilemedi: ") + error);
}

}  // namespace kestrin
