/*
 * Runs one problem at a time. Both open methods and advance() end in _start(), which replaces the
 * session, and later changes to it pass through _sessionMoved(), which rebuilds the board copy
 * before sessionChanged() is emitted. _category decides what follows a problem: when set,
 * advance() generates another one of that category; when empty, it can only ask for the screen to
 * close.
 */
#include "ui/screens/tsumego_controller.h"

#include "tsumego/tsumego_generator.h"
#include "tsumego/tsumego_repository.h"

namespace kestrin {

TsumegoController::TsumegoController(QObject* parent) : QObject(parent) {}

void TsumegoController::openBuiltIn(int index) {
    const auto& problems = TsumegoRepository::problems();
    if (index < 0 || index >= static_cast<int>(problems.size())) return;
    // The category has to change before _start(), whose problemChanged() makes bindings read
    // hasNextProblem() again.
    _category.reset();
    _start(problems[static_cast<size_t>(index)]);
}

void TsumegoController::openGenerated(int category) {
    // The check relies on capture being the lowest and ladder the highest enumerator; a category
    // added outside them would be ignored here.
    if (category < static_cast<int>(TsumegoCategory::capture) ||
        category > static_cast<int>(TsumegoCategory::ladder)) {
        return;
    }
    _category = static_cast<TsumegoCategory>(category);
    _start(TsumegoGenerator::generateForCategory(*_category));
}

void TsumegoController::_start(TsumegoProblem problem) {
    _session.emplace(std::move(problem));
    emit problemChanged();
    _sessionMoved();
}

void TsumegoController::_sessionMoved() {
    _board = BoardPosition(_session->board());
    emit sessionChanged();
}

int TsumegoController::tapPoint(int x, int y) {
    if (!acceptsTaps()) return -1;
    const TsumegoAttemptResult result = _session->attempt(x, y);
    // Published whatever the result, since a failed attempt changes the message and tone too.
    _sessionMoved();
    return static_cast<int>(result);
}

void TsumegoController::retry() {
    if (!_session) return;
    _session->reset();
    _sessionMoved();
}

void TsumegoController::advance() {
    if (_category) {
        _start(TsumegoGenerator::generateForCategory(*_category));
    } else if (solved()) {
        emit closeRequested();
    }
}

QString TsumegoController::title() const {
    return _session ? QString::fromStdString(_session->problem().title) : QString();
}

QString TsumegoController::description() const {
    return _session ? QString::fromStdString(_session->problem().description) : QString();
}

QString TsumegoController::message() const {
    return _session && _session->message() ? QString::fromStdString(*_session->message()) : QString();
}

QString TsumegoController::messageTone() const {
    if (solved()) return QStringLiteral("solved");
    if (failed()) return QStringLiteral("failed");
    return QStringLiteral("info");
}

int TsumegoController::previewColor() const {
    // 0 stands for no hover stone.
    return acceptsTaps() ? static_cast<int>(_session->toMove()) : 0;
}

QString TsumegoController::advanceText() const {
    if (!hasNextProblem()) return QStringLiteral("Tamamlandı");
    return solved() ? QStringLiteral("Sıradaki Problem") : QStringLiteral("Yeni Problem");
}

}  // namespace kestrin
