/*
 * Turns tournament rows into the maps that the list screen draws, from two independent sources.
 * open() starts a watch whose row callback refills the user's own list through _showMine(), then
 * makes a single read of the open tournaments that ends in _showOpen(); refreshOpen() repeats only
 * that read. preview() feeds the same two methods from JSON, so its cards have the same form
 * although no service is created. close() is final: _closed blocks open() and refreshOpen() from
 * then on and silences the watch callbacks.
 */
#include "ui/screens/tournament_list_controller.h"

#include "backend/supabase/realtime_channel.h"

namespace kestrin {

TournamentListController::TournamentListController(QObject* parent) : QObject(parent) {}

TournamentListController::TournamentListController(supabase::SupabaseClient& client, QObject* parent)
    : QObject(parent), _client(&client) {}

TournamentListController::~TournamentListController() {
    close();
}

// Creates the service on first use, so a controller that has only run preview() holds none;
// refreshOpen() takes that absence as a reason to do nothing.
TournamentService& TournamentListController::_service() {
    if (!_tournaments) {
        _tournaments = _client ? std::make_unique<TournamentService>(*_client) : std::make_unique<TournamentService>();
    }
    return *_tournaments;
}

QString TournamentListController::cardTitle(int boardSize) {
    return QStringLiteral("%1×%1 Turnuva").arg(boardSize);
}

QVariantMap TournamentListController::myCard(const TournamentRow& tournament) {
    QString subtitle;
    QString icon;
    if (tournament.status == QLatin1String("joining")) {
        subtitle = QStringLiteral("Katılımcı bekleniyor");
        icon = QStringLiteral("hourglass");
    } else if (tournament.status == QLatin1String("active")) {
        // roundCount is optional: round 2 of 5 gives "Tur 2/5 oynanıyor", and without a count the
        // text is "Tur 2/? oynanıyor".
        subtitle = QStringLiteral("Tur %1/%2 oynanıyor")
                       .arg(tournament.currentRound)
                       .arg(tournament.roundCount ? QString::number(*tournament.roundCount) : QStringLiteral("?"));
        icon = QStringLiteral("group");
    } else {
        subtitle = QStringLiteral("Bitti");
        icon = QStringLiteral("trophy_outline");
    }
    return {{"id", tournament.id}, {"title", cardTitle(tournament.boardSize)}, {"subtitle", subtitle}, {"icon", icon}};
}

QVariantMap TournamentListController::openCard(const OpenTournament& open) {
    return {{"id", open.tournament.id},
            {"title", cardTitle(open.tournament.boardSize) + QStringLiteral(" · ") + open.tournament.organizerUsername},
            {"subtitle", QStringLiteral("%1 katılımcı — dokunup katılabilirsin").arg(open.participantCount)}};
}

void TournamentListController::open() {
    if (_opened || _closed) return;
    _opened = true;
    // A QPointer turns null when the controller is destroyed, so a callback that arrives after
    // that does nothing.
    const QPointer self(this);
    try {
        _channel = _service().watchMyTournaments(
            [self](const QList<TournamentRow>& rows) {
                if (self && !self->_closed) self->_showMine(rows);
            },
            [self](bool upToDate) {
                if (!self || self->_closed || self->_myUpToDate == upToDate) return;
                self->_myUpToDate = upToDate;
                emit self->myTournamentsChanged();
            });
    } catch (const std::exception& e) {
        // A watch that failed to start delivers no first list, so _showMine() would not end the
        // loading state; it has to end here.
        _myLoading = false;
        emit myTournamentsChanged();
        emit messageRequested(QStringLiteral("Turnuvalar yüklenemedi: ") + QString::fromUtf8(e.what()));
        return;
    }
    refreshOpen();
}

void TournamentListController::refreshOpen() {
    // _openLoading doubles as the guard against overlapping reads: a refresh asked for during a
    // running one is dropped, not queued.
    if (_closed || !_tournaments || _openLoading) return;
    _openLoading = true;
    emit openTournamentsChanged();
    _service()
        .loadOpenTournaments()
        .then(this, [this](const QList<OpenTournament>& open) { _showOpen(open); })
        .onFailed(this, [this](const std::exception&) {
            _openLoading = false;
            emit openTournamentsChanged();
        });
}

bool TournamentListController::preview(const QString& myRowsJson, const QString& openRowsJson) {
    try {
        // Both documents are read in full before either list is shown, so an error in the second
        // one leaves the first list untouched as well.
        QList<TournamentRow> mine;
        for (const auto& row : nlohmann::json::parse(myRowsJson.toStdString())) mine.append(TournamentRow::fromRow(row));
        QList<OpenTournament> open;
        for (const auto& row : nlohmann::json::parse(openRowsJson.toStdString())) {
            open.append(OpenTournament{TournamentRow::fromRow(row), row.at("participant_count").get<int>()});
        }
        _showMine(mine);
        _showOpen(open);
        return true;
    } catch (const std::exception& e) {
        emit messageRequested(QStringLiteral("Turnuvalar gösterilemedi: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

void TournamentListController::close() {
    if (_closed) return;
    _closed = true;
    // The channel is tested because the watch may not have been started, or the channel object may
    // already be gone.
    if (_channel) _channel->unsubscribe();
}

void TournamentListController::_showMine(const QList<TournamentRow>& rows) {
    _myTournaments.clear();
    for (const auto& row : rows) _myTournaments.append(myCard(row));
    _myLoading = false;
    emit myTournamentsChanged();
}

void TournamentListController::_showOpen(const QList<OpenTournament>& open) {
    _openTournaments.clear();
    for (const auto& entry : open) _openTournaments.append(openCard(entry));
    _openLoading = false;
    emit openTournamentsChanged();
}

}  // namespace kestrin
