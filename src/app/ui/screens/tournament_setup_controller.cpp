/*
 * Creates a tournament of the chosen board size and reports the outcome by signal. create() raises
 * the busy flag before it calls the service, and both continuations lower it through _finish()
 * before they emit the result, so a handler that calls create() again is not turned away.
 */
#include "ui/screens/tournament_setup_controller.h"

#include "backend/tournament_service.h"

namespace kestrin {

TournamentSetupController::TournamentSetupController(QObject* parent) : QObject(parent) {}

TournamentSetupController::TournamentSetupController(supabase::SupabaseClient& client, QObject* parent)
    : QObject(parent), _client(&client) {}

TournamentSetupController::~TournamentSetupController() = default;

void TournamentSetupController::setBoardSize(int size) {
    // A refused size keeps the old value and emits nothing.
    if (size != 9 && size != 13 && size != 19) return;
    if (size == _boardSize) return;
    _boardSize = size;
    emit boardSizeChanged();
}

void TournamentSetupController::create() {
    if (_busy) return;
    const QString prefix = QStringLiteral("Turnuva kurulamadı: ");
    try {
        // The service is built on first use: if that throws, the user gets a message, and _busy is
        // still false, so create() can be tried again.
        if (!_tournaments) {
            _tournaments = _client ? std::make_unique<TournamentService>(*_client) : std::make_unique<TournamentService>();
        }
    } catch (const std::exception& e) {
        emit messageRequested(prefix + QString::fromUtf8(e.what()));
        return;
    }
    _busy = true;
    emit busyChanged();
    _tournaments->createTournament(_boardSize)
        .then(this,
              [this](const TournamentRow& tournament) {
                  _finish();
                  emit created(tournament.id);
              })
        .onFailed(this, [this, prefix](const std::exception& e) {
            _finish();
            emit messageRequested(prefix + QString::fromUtf8(e.what()));
        });
}

void TournamentSetupController::_finish() {
    _busy = false;
    emit busyChanged();
}

}  // namespace kestrin
