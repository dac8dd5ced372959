/*
 * Keeps one tournament room on screen together with the user's own board in it. A snapshot from
 * the watch, a reload or preview() lands in _show(), which stores it, opens or closes the board to
 * fit the user's pairing and reports a finished game. The getters compute their answers from
 * _room, _myUserId and the current board when asked, so roomChanged and boardChanged are what make
 * the screen read them again. The actions work only once open() has created the service, and they
 * reload the room when they finish. close() ends all of this for good and also runs from the
 * destructor.
 */
#include "ui/screens/tournament_room_controller.h"

#include <algorithm>

#include <QDateTime>

#include "ai/ai_rank.h"
#include "app_environment.h"
#include "backend/supabase/realtime_channel.h"
#include "storage/game_repository.h"
#include "ui/screens/game_values.h"
#include "ui/screens/local_game_controller.h"
#include "ui/screens/online_game_controller.h"

namespace kestrin {

namespace {

QString errorText(const std::exception& error) {
    return QString::fromUtf8(error.what());
}

// Rows of one list of a preview document, each read as the backend's would be.
template <typename Row>
QList<Row> rowsOf(const nlohmann::json& document, const char* key) {
    // A missing key makes at() throw, which preview() turns into a message; an empty array gives
    // an empty list.
    QList<Row> rows;
    for (const auto& row : document.at(key)) rows.append(Row::fromRow(row));
    return rows;
}

}  // namespace

TournamentRoomController::TournamentRoomController(QObject* parent) : QObject(parent) {
    // Single shot, because each stage sets its own delay: _planStandIn() waits for what is left of
    // the grace time, and _standIn() then arms the timer again with the retry interval.
    _standInTimer.setSingleShot(true);
    connect(&_standInTimer, &QTimer::timeout, this, &TournamentRoomController::_standIn);
}

TournamentRoomController::TournamentRoomController(supabase::SupabaseClient& client, QObject* parent)
    : TournamentRoomController(parent) {
    // Setting the client after the delegated constructor is early enough, since the service that
    // needs it is created only on first use.
    _client = &client;
}

TournamentRoomController::~TournamentRoomController() {
    close();
}

void TournamentRoomController::setTournamentId(const QString& id) {
    if (id == _tournamentId) return;
    _tournamentId = id;
    emit tournamentIdChanged();
}

void TournamentRoomController::setDocumentsFolder(const QString& folder) {
    if (folder == _documentsFolder) return;
    _documentsFolder = folder;
    emit documentsFolderChanged();
}

// Creation on first use also marks the mode. open() is the first to need the service, so an empty
// _tournaments means a room that is only previewed or not yet opened, and the actions, _reload(),
// _planStandIn() and _maybeReport() all test for that.
TournamentService& TournamentRoomController::_service() {
    if (!_tournaments) {
        _tournaments = _client ? std::make_unique<TournamentService>(*_client) : std::make_unique<TournamentService>();
    }
    return *_tournaments;
}

void TournamentRoomController::open() {
    if (_opened || _closed) return;
    _opened = true;
    try {
        // The user id is read before the watch begins, because the first snapshot is already
        // judged by it: isOrganizer() and _myParticipant() find nothing without it.
        _myUserId = _service().myUserId();
    } catch (const std::exception& e) {
        emit messageRequested(QStringLiteral("Turnuva açılamadı: ") + errorText(e));
        return;
    }
    // The QPointer turns null with the controller, so a callback arriving later does nothing. The
    // _closed test for snapshots sits in _onSnapshot(), which _reload() uses too.
    const QPointer self(this);
    for (auto* channel : _service().watchRoom(
             _tournamentId,
             [self](const TournamentRoomSnapshot& snapshot) {
                 if (self) self->_onSnapshot(snapshot);
             },
             [self](bool upToDate) {
                 if (!self || self->_closed || self->_upToDate == upToDate) return;
                 self->_upToDate = upToDate;
                 emit self->roomChanged();
             })) {
        _channels.append(channel);
    }
}

bool TournamentRoomController::preview(const QString& roomJson, const QString& viewerId) {
    try {
        const auto document = nlohmann::json::parse(roomJson.toStdString());
        // The whole snapshot is built before any member changes, so a document that cannot be read
        // leaves the room shown as it was.
        TournamentRoomSnapshot snapshot{TournamentRow::fromRow(document.at("tournament")),
                                        rowsOf<TournamentParticipantRow>(document, "participants"),
                                        rowsOf<TournamentStandingRow>(document, "standings"),
                                        rowsOf<TournamentPairingRow>(document, "pairings")};
        // With no viewer id nobody is the user: there is no organizer's view, no own pairing and
        // so no board.
        _myUserId = viewerId.isEmpty() ? std::nullopt : std::optional(viewerId);
        _show(snapshot);
        return true;
    } catch (const std::exception& e) {
        emit messageRequested(QStringLiteral("Turnuva gösterilemedi: ") + errorText(e));
        return false;
    }
}

void TournamentRoomController::close() {
    if (_closed) return;
    _closed = true;
    _standInTimer.stop();
    // The list is taken out of the member first, so the loop runs over a local copy that nothing
    // called from unsubscribe() can alter.
    for (const auto& channel : std::exchange(_channels, {})) {
        if (channel) channel->unsubscribe();
    }
    _closeBoards();
}

void TournamentRoomController::_onSnapshot(const TournamentRoomSnapshot& snapshot) {
    if (_closed) return;
    // Must come first: isOrganizer() and _planStandIn() read _room, which still holds the previous
    // snapshot until _show() has replaced it.
    _show(snapshot);
    if (isOrganizer()) {
        // Several snapshots may find the same complete round: the service runs one advance at
        // a time and the server stores a round once. A failure changes nothing on screen.
        _service().tryAdvanceRound(snapshot.tournament);
    }
    _planStandIn();
}

void TournamentRoomController::_show(const TournamentRoomSnapshot& snapshot) {
    _room = snapshot;
    // Counts the snapshots shown, so that _reload() can tell whether another one arrived while its
    // own read was under way.
    ++_deliveries;
    emit roomChanged();
    // The board is brought in line with the new pairing before reporting, since _maybeReport()
    // only acts when _boardPairingId matches that pairing.
    _updateBoard();
    _maybeReport();
    emit boardChanged();
}

// Reads the room once, outside the watch. A failed read is ignored, and the room already shown
// stays until the next snapshot.
void TournamentRoomController::_reload() {
    if (_closed || !_tournaments) return;
    // With seven snapshots shown so far, a delivery from the watch during the read raises the
    // count to eight, and the answer to the read is then dropped.
    const quint64 shownBefore = _deliveries;
    _service()
        .loadRoom(_tournamentId)
        .then(this,
              [this, shownBefore](const TournamentRoomSnapshot& snapshot) {
                  // A snapshot from the watch that arrived meanwhile is at least as new.
                  if (_closed || _deliveries != shownBefore) return;
                  _onSnapshot(snapshot);
              })
        .onFailed(this, [](const std::exception&) {});
}

// Common path of the actions. The request is already under way when its future arrives here, and
// _busy holds until it ends. Both outcomes reload, so the room shows what the server holds even
// after a refusal. Passing this as context runs the continuations in the controller's thread and
// drops them if it has been destroyed.
void TournamentRoomController::_runAction(QFuture<void> action, const QString& failurePrefix) {
    _busy = true;
    emit roomChanged();
    action
        .then(this,
              [this] {
                  if (_closed) return;
                  _busy = false;
                  emit roomChanged();
                  _reload();
              })
        .onFailed(this, [this, failurePrefix](const std::exception& e) {
            if (_closed) return;
            _busy = false;
            emit messageRequested(failurePrefix + errorText(e));
            emit roomChanged();
            _reload();
        });
}

void TournamentRoomController::join() {
    if (!canJoin() || !_tournaments) return;
    _runAction(_service().joinTournament(_tournamentId), QStringLiteral("Katılamadın: "));
}

void TournamentRoomController::addComputer(int level) {
    if (!isOrganizer() || _busy || !_tournaments) return;
    // The level is forced into 1 to 9: 0 is sent as 1 and 12 as 9.
    _runAction(_service().addAiParticipant(_tournamentId, std::clamp(level, 1, 9)), QStringLiteral("Eklenemedi: "));
}

void TournamentRoomController::removeParticipant(const QString& participantId) {
    if (_busy || !_tournaments) return;
    _runAction(_service().removeParticipant(participantId), QStringLiteral("Çıkarılamadı: "));
}

void TournamentRoomController::start() {
    if (!canStart() || !_tournaments) return;
    _runAction(_service().startTournament(_tournamentId), QStringLiteral("Turnuva başlatılamadı: "));
}

QString TournamentRoomController::rankLabel(int level) const {
    // Uses the same limits as addComputer(), so the label names the level that would really be
    // sent.
    return QString::fromStdString(aiRankLabel(std::clamp(level, 1, 9)));
}

// ---------------------------------------------------------------------------------------
// Standing in for an organizer who has gone

void TournamentRoomController::_planStandIn() {
    // Only a participant who is not the organizer stands in, and only for a completed round. Each
    // snapshot comes through here, so one that no longer meets these conditions stops a timer set
    // by an earlier one.
    const auto completedAt = _room ? _room->roundCompletedAt() : std::nullopt;
    if (!_tournaments || isOrganizer() || !isParticipant() || !completedAt) {
        _standInTimer.stop();
        return;
    }
    // msecsTo() is negative for a moment in the past, so the sum is what remains of the grace
    // time. With a delay of 60000 ms and a round completed 45000 ms ago, -45000 + 60000 leaves
    // 15000; an overdue round gives a negative sum, which becomes 0 and fires at once. The upper
    // limit of one day keeps the value within an int, even if the clocks disagree widely.
    const qint64 wait = QDateTime::currentDateTimeUtc().msecsTo(completedAt->toUTC()) + _standInDelay.count();
    _standInTimer.start(static_cast<int>(std::clamp<qint64>(wait, 0, 24 * 3600 * 1000)));
}

void TournamentRoomController::_standIn() {
    if (_closed || !_room || !_room->roundCompletedAt()) return;
    _service().tryAdvanceRound(_room->tournament);
    // Refused while the server's clock says the round completed too recently; tried again
    // unless a snapshot of the next round arrives first.
    _standInTimer.start(std::chrono::milliseconds(kStandInRetry).count());
}

// ---------------------------------------------------------------------------------------
// What the room shows

const TournamentParticipantRow* TournamentRoomController::_participant(const QString& id) const {
    // The result points into _room and is valid only until the next snapshot replaces it, so work
    // that finishes later has to take a copy. The same holds for _myParticipant() and
    // _myPairing().
    if (!_room) return nullptr;
    for (const auto& participant : _room->participants) {
        if (participant.id == id) return &participant;
    }
    return nullptr;
}

const TournamentParticipantRow* TournamentRoomController::_myParticipant() const {
    if (!_room || !_myUserId) return nullptr;
    for (const auto& participant : _room->participants) {
        if (participant.userId == _myUserId) return &participant;
    }
    return nullptr;
}

// Looks at the current round only, so that a pairing the user had in another round is not taken
// for the board to play now. A non-null result also proves that _myParticipant() is set, which
// callers use to dereference it without a test.
const TournamentPairingRow* TournamentRoomController::_myPairing() const {
    const auto* me = _myParticipant();
    if (!me) return nullptr;
    for (const auto& pairing : _room->pairings) {
        if (pairing.roundNo == _room->tournament.currentRound && pairing.involves(me->id)) return &pairing;
    }
    return nullptr;
}

// Gives "?" both for an absent id and for one that matches no entry in the room.
QString TournamentRoomController::_nameOf(const std::optional<QString>& participantId) const {
    const auto* participant = participantId ? _participant(*participantId) : nullptr;
    return participant ? participant->username : QStringLiteral("?");
}

bool TournamentRoomController::isOrganizer() const {
    return _room && _myUserId && _room->tournament.organizerId == *_myUserId;
}

QString TournamentRoomController::title() const {
    return _room ? QStringLiteral("%1×%1 Turnuva").arg(_room->tournament.boardSize) : QString();
}

QString TournamentRoomController::roundChip() const {
    // phase() is "active" only when a room is present, which is what allows _room to be
    // dereferenced below.
    if (phase() != QLatin1String("active")) return {};
    const auto& tournament = _room->tournament;
    return QStringLiteral("Tur %1/%2").arg(tournament.currentRound).arg(
        tournament.roundCount ? QString::number(*tournament.roundCount) : QStringLiteral("?"));
}

QString TournamentRoomController::phase() const {
    if (!_room) return {};
    const QString& status = _room->tournament.status;
    if (status == QLatin1String("joining") || status == QLatin1String("active")) return status;
    // Every other status counts as finished, so callers meet just four values, with the empty one
    // meaning that no snapshot has come yet.
    return QStringLiteral("finished");
}

QVariantList TournamentRoomController::participants() const {
    QVariantList list;
    if (!_room) return list;
    const bool organizer = isOrganizer();
    for (const auto& participant : _room->participants) {
        const bool isOrganizersEntry = participant.userId == _room->tournament.organizerId;
        const bool mine = _myUserId && participant.userId == _myUserId;
        const QString role = isOrganizersEntry ? QStringLiteral("Organizatör")
                             : participant.isAi ? QStringLiteral("Yapay zeka")
                                                : QStringLiteral("Katılımcı");
        // "removable" depends on who is looking: the organizer can remove computer entries and no
        // others, while everyone else can remove only their own entry, which amounts to leaving.
        list.append(QVariantMap{{"id", participant.id},
                                {"name", participant.username},
                                {"role", role},
                                {"isAi", participant.isAi},
                                {"removable", organizer ? participant.isAi : mine}});
    }
    return list;
}

QString TournamentRoomController::participantsHeading() const {
    return QStringLiteral("Katılımcılar (%1)").arg(_room ? _room->participants.size() : 0);
}

QString TournamentRoomController::startLabel() const {
    return _room && _room->participants.size() > 2 ? QStringLiteral("Turnuvayı Başlat")
                                                   : QStringLiteral("En az 3 katılımcı gerekiyor");
}

QVariantList TournamentRoomController::otherPairings() const {
    QVariantList list;
    if (!_room) return list;
    const auto* mine = _myPairing();
    for (const auto& pairing : _room->pairings) {
        // Comparing addresses works because both the loop variable and mine refer to elements of
        // the same _room->pairings.
        if (pairing.roundNo != _room->tournament.currentRound || &pairing == mine) continue;
        // Looked up here instead of through _nameOf(), which would answer "?" where a pairing
        // without a second participant has to read "BAY".
        const auto* second = pairing.participant2Id ? _participant(*pairing.participant2Id) : nullptr;
        // Finished is tested first, because a pairing that is over may still carry an onlineGameId
        // and would otherwise be announced as live.
        const QString subtitle = pairing.isFinished()  ? QStringLiteral("Bitti")
                                 : pairing.onlineGameId ? QStringLiteral("Canlı — izlemek için dokun")
                                                        : QStringLiteral("Yapay zeka tahtası (yerel)");
        list.append(QVariantMap{
            {"title", _nameOf(pairing.participant1Id) + QStringLiteral(" — ") +
                          (second ? second->username : QStringLiteral("BAY"))},
            {"subtitle", subtitle},
            {"finished", pairing.isFinished()},
            {"onlineGameId", pairing.onlineGameId.value_or(QString())}});
    }
    return list;
}

QVariantList TournamentRoomController::standings() const {
    QVariantList list;
    if (!_room) return list;
    int rank = 0;
    for (const auto& standing : _room->standings) {
        // The rank is simply the position in the standings as delivered, so two entries with equal
        // wins still read "1." and "2.".
        list.append(QVariantMap{{"rank", QStringLiteral("%1.").arg(++rank)},
                                {"name", standing.username},
                                {"wins", QStringLiteral("%1 G").arg(standing.wins)}});
    }
    return list;
}

QString TournamentRoomController::winnerText() const {
    // The winner is the first of the standings, the entry that standings() numbers "1.". The phase
    // test also guards _room, as "finished" is not returned without one.
    if (phase() != QLatin1String("finished") || _room->standings.isEmpty()) return {};
    return QStringLiteral("Kazanan: ") + _room->standings.first().username;
}

QString TournamentRoomController::winnerWinsText() const {
    // An empty winner text covers a missing room, an unfinished tournament and empty standings, so
    // first() is reached only when there is an entry.
    if (winnerText().isEmpty()) return {};
    return QStringLiteral("%1 galibiyet").arg(_room->standings.first().wins);
}

// ---------------------------------------------------------------------------------------
// The user's board

QString TournamentRoomController::boardKind() const {
    // The order of the tests decides the kind. Empty means there is no board to speak of, "none" a
    // participant without a pairing this round, and "bye" a pairing without an opponent. A game id
    // makes the board "online" whatever the opponent is. What remains is "local" against a
    // computer, or "waiting" when a human opponent's game has no id yet or the opponent is not in
    // the list.
    if (phase() != QLatin1String("active") || !isParticipant()) return {};
    const auto* pairing = _myPairing();
    if (!pairing) return QStringLiteral("none");
    const auto opponentId = pairing->opponentIdFor(_myParticipant()->id);
    if (!opponentId) return QStringLiteral("bye");
    if (pairing->onlineGameId) return QStringLiteral("online");
    const auto* opponent = _participant(*opponentId);
    return opponent && opponent->isAi ? QStringLiteral("local") : QStringLiteral("waiting");
}

QString TournamentRoomController::boardHeading() const {
    const auto* pairing = _myPairing();
    if (!pairing) return {};
    return QStringLiteral("Senin Tahtan · ") + _nameOf(pairing->opponentIdFor(_myParticipant()->id));
}

void TournamentRoomController::_updateBoard() {
    const QString kind = boardKind();
    // May be null here, but not once playable is true: boardKind() answers "local" or "online"
    // only after finding the same pairing.
    const auto* pairing = _myPairing();
    const bool playable = kind == QLatin1String("local") || kind == QLatin1String("online");
    if (!playable) {
        _closeBoards();
        return;
    }
    // Without this return, every snapshot would restart the game. For a local board the matching
    // id is enough, because _localBoard is still empty while the stored game is being looked up;
    // an online board is created at once, so it has to exist as well.
    if (pairing->id == _boardPairingId && (kind == QLatin1String("local") || _onlineBoard)) return;
    _closeBoards();
    if (kind == QLatin1String("online")) {
        _openOnlineBoard(*pairing);
    } else {
        // The opponent can be dereferenced, since "local" is answered only when the entry was
        // found in the room.
        _openLocalBoard(*pairing, *_participant(*pairing->opponentIdFor(_myParticipant()->id)));
    }
}

void TournamentRoomController::_closeBoards() {
    // Makes a lookup still under way stale: its answer then fails the isCurrent() test and cannot
    // open a board for a pairing the user has left.
    _boardLoads.invalidate();
    _boardPairingId.clear();
    if (_localBoard) _localBoard->close();
    if (_onlineBoard) _onlineBoard->close();
    _localBoard.reset();
    _onlineBoard.reset();
}

void TournamentRoomController::_openLocalBoard(const TournamentPairingRow& pairing,
                                               const TournamentParticipantRow& opponent) {
    // The first participant plays Black in odd rounds and White in even ones.
    const bool first = pairing.participant1Id == _myParticipant()->id;
    const bool oddRound = pairing.roundNo % 2 == 1;
    // Black goes to whoever makes the two flags equal. In round 3 the first participant has true
    // and true, so Black; in round 2 the first has true and false, so White, while the second has
    // false and false, so Black.
    const StoneColor myColor = first == oddRound ? StoneColor::black : StoneColor::white;
    // Set before the lookup starts, so that snapshots arriving meanwhile find this pairing already
    // taken care of and do not start a second one.
    _boardPairingId = pairing.id;
    _boardColor = myColor;
    const quint64 request = _boardLoads.next();
    const QString pairingId = pairing.id;
    // With no folder there is nowhere to look for a stored game, so a new one starts at once.
    if (_documentsFolder.isEmpty()) {
        _startLocalGame(pairingId, std::nullopt, opponent, myColor);
        return;
    }
    const auto folder = filesystemPath(_documentsFolder) / "games";
    // Resumes the game stored for this pairing, if there is one. The callbacks capture copies
    // because pairing and opponent refer to elements of _room, which a snapshot may replace before
    // the answer comes. A failed lookup is treated like an empty one: the user gets a new game.
    runInBackground(
        this, [folder, id = pairingId.toStdString()] { return GameRepository(folder).findByTournamentPairing(id); },
        [this, request, pairingId, opponent, myColor](const std::optional<GameRecord>& stored) {
            if (_boardLoads.isCurrent(request)) _startLocalGame(pairingId, stored, opponent, myColor);
        },
        [this, request, pairingId, opponent, myColor](const QString&) {
            if (_boardLoads.isCurrent(request)) _startLocalGame(pairingId, std::nullopt, opponent, myColor);
        });
}

void TournamentRoomController::_startLocalGame(const QString& pairingId, std::optional<GameRecord> stored,
                                               const TournamentParticipantRow& opponent, StoneColor myColor) {
    auto board = std::make_unique<LocalGameController>();
    board->setDocumentsFolder(_documentsFolder);
    connect(board.get(), &LocalGameController::stateChanged, this, [this] {
        emit boardChanged();
        _maybeReport();
    });
    connect(board.get(), &LocalGameController::messageRequested, this, &TournamentRoomController::messageRequested);
    // Handed over before resume() or startNew(), because a stateChanged sent from inside them
    // leads to _maybeReport() and the board getters, which look at _localBoard.
    _localBoard = std::move(board);
    // A stored game that cannot be resumed has the same effect as none: a new one starts with the
    // tournament's board size and komi, and a computer entry without a level plays at 5.
    if (!stored || !_localBoard->resume(GameRecordValue(std::move(*stored)))) {
        NewGameSettings settings;
        settings.aiColor = opponentOf(myColor);
        settings.aiLevel = std::clamp(opponent.aiLevel.value_or(5), 1, 9);
        settings.boardSize = _room->tournament.boardSize;
        settings.komi = _room->tournament.komi;
        settings.opponent = OpponentType::humanVsAi;
        // Ties the game to its pairing, the key by which findByTournamentPairing() looks for it
        // when the room is opened again.
        settings.tournamentPairingId = pairingId.toStdString();
        // The user is still a participant here, even after a lookup: a snapshot without their
        // pairing would have closed the board and made the request stale.
        settings.playerName = _myParticipant()->username.toStdString();
        _localBoard->startNew(settings);
    }
    emit boardChanged();
    // A resumed game may already be over, so reporting is tried now and does not wait for a change
    // on the board.
    _maybeReport();
}

void TournamentRoomController::_openOnlineBoard(const TournamentPairingRow& pairing) {
    _boardPairingId = pairing.id;
    if (!_tournaments) return;  // a preview plays nothing
    _onlineBoard = _client ? std::make_unique<OnlineGameController>(*_client) : std::make_unique<OnlineGameController>();
    _onlineBoard->setGameId(*pairing.onlineGameId);
    connect(_onlineBoard.get(), &OnlineGameController::stateChanged, this, [this] {
        emit boardChanged();
        _maybeReport();
    });
    connect(_onlineBoard.get(), &OnlineGameController::messageRequested, this,
            &TournamentRoomController::messageRequested);
    // Comes last, after the game id and both connections are set, so that no state or message it
    // sends is missed.
    _onlineBoard->open();
}

// Reports the user's finished game while the room still shows its pairing open: once per
// board state, and again on a later snapshot if the report did not reach the server.
void TournamentRoomController::_maybeReport() {
    if (!_tournaments || _closed || _reportInFlight) return;
    const auto* pairing = _myPairing();
    // The winner is read from the board at hand, so that board must belong to the very pairing
    // being reported.
    if (!pairing || pairing->isFinished() || pairing->id != _boardPairingId) return;
    std::optional<StoneColor> winner;
    std::optional<StoneColor> myColor;
    // A local game is over when its own state says so and takes the colour kept in _boardColor. An
    // online game counts only once its row has the status "finished", and the row also tells the
    // user's colour.
    if (_localBoard && _localBoard->game() && _localBoard->game()->isOver()) {
        winner = _localBoard->game()->winner();
        myColor = _boardColor;
    } else if (_onlineBoard && _onlineBoard->game() && _onlineBoard->row() &&
               _onlineBoard->row()->status == QLatin1String("finished") && _myUserId) {
        winner = _onlineBoard->game()->winner();
        myColor = _onlineBoard->row()->myColor(*_myUserId);
    }
    if (!winner || !myColor) return;
    const QString me = _myParticipant()->id;
    // If White won and the user plays Black, the colours differ and the opponent's id is sent.
    // That id is present, as boards are opened only for pairings with an opponent.
    const QString winnerId = *winner == *myColor ? me : *pairing->opponentIdFor(me);
    // Snapshots and board changes both lead here, so the flag keeps a second report from starting
    // while one is under way. Both outcomes clear it.
    _reportInFlight = true;
    _service()
        .reportResult(pairing->id, winnerId)
        .then(this, [this] { _reportInFlight = false; })
        .onFailed(this, [this](const std::exception&) { _reportInFlight = false; });
}

bool TournamentRoomController::boardLoading() const {
    const QString kind = boardKind();
    // A local board is created only when the lookup has answered, so its absence is the loading
    // state. An online board exists from the start and tells of its own loading.
    if (kind == QLatin1String("local")) return !_localBoard;
    if (kind == QLatin1String("online")) return !_onlineBoard || _onlineBoard->loading();
    return false;
}

QString TournamentRoomController::boardStatus() const {
    // At most one of the two boards exists, because _closeBoards() resets both before another is
    // opened; the getters below rely on this too. The turn is named only while a game runs
    // undisturbed, otherwise the board's own status text is shown.
    if (_localBoard) {
        if (!_localBoard->running() || _localBoard->thinking()) return _localBoard->statusText();
        return _localBoard->humanTurn() ? QStringLiteral("Sıra sende") : QStringLiteral("Bekleniyor…");
    }
    if (_onlineBoard) {
        // A load error goes before everything else, since without a loaded game neither the status
        // nor the turn would explain what is wrong.
        if (!_onlineBoard->loadError().isEmpty()) return _onlineBoard->loadError();
        if (!_onlineBoard->running() || _onlineBoard->writePending()) return _onlineBoard->statusText();
        return _onlineBoard->myTurn() ? QStringLiteral("Sıra sende") : QStringLiteral("Bekleniyor…");
    }
    return {};
}

BoardPosition TournamentRoomController::board() const {
    if (_localBoard) return _localBoard->board();
    if (_onlineBoard) return _onlineBoard->board();
    // Reached while no board is open, for instance during the lookup of a stored game; the getters
    // that follow likewise fall back to a neutral value.
    return {};
}

int TournamentRoomController::boardLastMoveIndex() const {
    if (_localBoard) return _localBoard->lastMoveIndex();
    if (_onlineBoard) return _onlineBoard->lastMoveIndex();
    return -1;
}

int TournamentRoomController::boardKoPoint() const {
    if (_localBoard) return _localBoard->koPoint();
    if (_onlineBoard) return _onlineBoard->koPoint();
    return -1;
}

bool TournamentRoomController::boardRunning() const {
    if (_localBoard) return _localBoard->running();
    if (_onlineBoard) return _onlineBoard->running();
    return false;
}

bool TournamentRoomController::boardCanAct() const {
    // For a local game, being able to pass is the measure of being able to act, and boardResign()
    // rests on this answer as well.
    if (_localBoard) return _localBoard->canPass();
    if (_onlineBoard) return _onlineBoard->canAct();
    return false;
}

int TournamentRoomController::boardPreviewColor() const {
    if (_localBoard) return _localBoard->previewColor();
    if (_onlineBoard) return _onlineBoard->previewColor();
    return 0;
}

// A tap without an open board is dropped. What a tap changes comes back through stateChanged,
// which renews the screen and checks for a result to report.
void TournamentRoomController::boardTap(int x, int y) {
    if (_localBoard) _localBoard->tapPoint(x, y);
    if (_onlineBoard) _onlineBoard->tapPoint(x, y);
}

void TournamentRoomController::boardPass() {
    if (_localBoard) _localBoard->pass();
    if (_onlineBoard) _onlineBoard->pass();
}

void TournamentRoomController::boardResign() {
    // Only on the user's turn: against a thinking computer a resignation would be its own.
    if (!boardCanAct()) return;
    // Nothing is reported here: the stateChanged handlers call _maybeReport(), which picks up a
    // game that has ended.
    if (_localBoard) _localBoard->resign();
    if (_onlineBoard) _onlineBoard->resign();
}

}  // namespace kestrin
