#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kestrin {

// The variant's setup: the board size of a new local game (13×13 at first) and its komi.
class VarkandeSetupController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int boardSize READ boardSize WRITE setBoardSize NOTIFY boardSizeChanged)
    // { text: "9×9", value: 9 } for 9, 13 and 19.
    Q_PROPERTY(QVariantList sizeChoices READ sizeChoices CONSTANT)
    Q_PROPERTY(double komi READ komi CONSTANT)

public:
    explicit VarkandeSetupController(QObject* parent = nullptr);

    int boardSize() const { return _boardSize; }
    // Only 9, 13 and 19 are offered; anything else is ignored.
    void setBoardSize(int size);
    QVariantList sizeChoices() const;
    double komi() const { return 6.5; }

signals:
    void boardSizeChanged();

private:
    int _boardSize = 13;
};

}  // namespace kestrin
