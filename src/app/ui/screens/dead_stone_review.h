#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "async_work.h"
#include "core/go_game.h"

namespace kestrin {

// The computer's second opinion on a game ended by two passes. The result counts every stone
// on the board as alive and stays as it is; this shows which stones the strong engine
// expects to die if play went on, and the margin without them, where the two disagree.
class DeadStoneReview : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the game screen's controller")
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // One or more lines for the game-over dialog; empty when there is nothing to say.
    Q_PROPERTY(QString text READ text NOTIFY changed)
    // Point index → ring colour, one per stone judged dead.
    Q_PROPERTY(QVariantMap markers READ markers NOTIFY changed)

public:
    static const QString kMarkerColor;

    explicit DeadStoneReview(QObject* parent = nullptr) : QObject(parent) {}

    bool busy() const { return _busy; }
    QString text() const;
    QVariantMap markers() const { return _markers; }

    // Judges the final position of `game` in the background; a game not ended by two passes
    // gets no review.
    void review(const GoGame& game);
    // Forgets the review; one still being computed is dropped when it arrives.
    void clear();

signals:
    void changed();

private:
    RequestSerial _requests;
    bool _busy = false;
    QString _findings;
    QVariantMap _markers;
};

}  // namespace kestrin
