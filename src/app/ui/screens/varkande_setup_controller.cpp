/*
 * Holds the chosen board size and gives QML the list to pick it from; both go by kSizes, so a size
 * that is offered is also one the setter accepts.
 */
#include "ui/screens/varkande_setup_controller.h"

#include <algorithm>

#include <QVariantMap>

namespace kestrin {

namespace {

constexpr int kSizes[] = {9, 13, 19};

}  // namespace

VarkandeSetupController::VarkandeSetupController(QObject* parent) : QObject(parent) {}

void VarkandeSetupController::setBoardSize(int size) {
    // Setting the current size again also returns here, so boardSizeChanged fires only on a real
    // change.
    if (size == _boardSize || std::find(std::begin(kSizes), std::end(kSizes), size) == std::end(kSizes)) {
        return;
    }
    _boardSize = size;
    emit boardSizeChanged();
}

QVariantList VarkandeSetupController::sizeChoices() const {
    QVariantList choices;
    for (const int size : kSizes) {
        choices << QVariantMap{{QStringLiteral("text"), QStringLiteral("%1×%1").arg(size)},
                               {QStringLiteral("value"), size}};
    }
    return choices;
}

}  // namespace kestrin
