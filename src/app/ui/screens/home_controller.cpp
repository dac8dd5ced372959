#include "ui/screens/home_controller.h"

#include <QRegularExpression>

namespace kestrin {

namespace {

// The first character of a word, keeping a surrogate pair whole.
QString firstCharacter(const QString& word) {
    if (word.size() >= 2 && word.at(0).isHighSurrogate() && word.at(1).isLowSurrogate())
        return word.left(2);
    return word.left(1);
}

}  // namespace

HomeController::HomeController(QObject* parent) : QObject(parent) {}

QString HomeController::initialsOf(const QString& name) {
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    const QStringList words = name.trimmed().split(whiteSpace, Qt::SkipEmptyParts);
    if (words.isEmpty()) return QStringLiteral("?");
    QString initials = firstCharacter(words.first());
    if (words.size() > 1) initials += firstCharacter(words.last());
    return initials.toUpper();
}

void HomeController::setName(const QString& name) {
    if (name == _name) return;
    _name = name;
    emit nameChanged();
}

void HomeController::setBackendConfigured(bool configured) {
    if (configured == _backendConfigured) return;
    _backendConfigured = configured;
    emit backendConfiguredChanged();
}

}  // namespace kestrin
