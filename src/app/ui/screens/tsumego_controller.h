#pragma once

#include <optional>

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "tsumego/tsumego_problem.h"
#include "tsumego/tsumego_session.h"
#include "ui/widgets/board_position.h"

namespace kestrin {

// One problem being solved: the session, taps on the board, retry, and — for generated
// problems — a fresh problem of the same category on demand. Nothing is stored.
class TsumegoController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title NOTIFY problemChanged)
    Q_PROPERTY(QString description READ description NOTIFY problemChanged)
    // Whether a next-problem source exists (generated problems).
    Q_PROPERTY(bool hasNextProblem READ hasNextProblem NOTIFY problemChanged)
    Q_PROPERTY(kestrin::BoardPosition board READ board NOTIFY sessionChanged)
    Q_PROPERTY(QString message READ message NOTIFY sessionChanged)
    // "solved", "failed" or "info": the tint of the message box.
    Q_PROPERTY(QString messageTone READ messageTone NOTIFY sessionChanged)
    Q_PROPERTY(bool solved READ solved NOTIFY sessionChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY sessionChanged)
    Q_PROPERTY(bool acceptsTaps READ acceptsTaps NOTIFY sessionChanged)
    // StoneColor index of the hover preview: the side to move while taps are accepted.
    Q_PROPERTY(int previewColor READ previewColor NOTIFY sessionChanged)
    // "Tamamlandı", "Sıradaki Problem" or "Yeni Problem".
    Q_PROPERTY(QString advanceText READ advanceText NOTIFY sessionChanged)
    Q_PROPERTY(bool advanceEnabled READ advanceEnabled NOTIFY sessionChanged)

public:
    explicit TsumegoController(QObject* parent = nullptr);

    // A built-in problem by its place in the collection; no next problem.
    Q_INVOKABLE void openBuiltIn(int index);
    // A generated problem of the TsumegoCategory index, with more of the same on demand.
    Q_INVOKABLE void openGenerated(int category);
    // A tap on the board: an attempt unless the problem is solved or failed. Returns the
    // TsumegoAttemptResult index, or -1 when the tap was ignored.
    Q_INVOKABLE int tapPoint(int x, int y);
    // "Tekrar Dene": back to the start.
    Q_INVOKABLE void retry();
    // "Tamamlandı" (closes the screen once solved) or "Sıradaki Problem" / "Yeni Problem"
    // (a fresh problem of the category).
    Q_INVOKABLE void advance();

    QString title() const;
    QString description() const;
    bool hasNextProblem() const { return _category.has_value(); }
    BoardPosition board() const { return _board; }
    QString message() const;
    QString messageTone() const;
    bool solved() const { return _session && _session->isSolved(); }
    bool failed() const { return _session && _session->isFailed(); }
    bool acceptsTaps() const { return _session && !solved() && !failed(); }
    int previewColor() const;
    QString advanceText() const;
    bool advanceEnabled() const { return hasNextProblem() || solved(); }

    // The running attempt; only after a problem was opened.
    const TsumegoSession& session() const { return *_session; }

signals:
    void problemChanged();
    void sessionChanged();
    // "Tamamlandı" was pressed on a solved problem.
    void closeRequested();

private:
    void _start(TsumegoProblem problem);
    void _sessionMoved();

    std::optional<TsumegoSession> _session;
    std::optional<TsumegoCategory> _category;
    BoardPosition _board;
};

}  // namespace kestrin
