/*
 * Shows one online game and sends the user's moves to the server. open() creates the services,
 * loads the row and then follows its changes, while the chat runs beside it through its own feed.
 * _row is the latest server row and _game the board on screen. A local action is played on _game
 * at once and kept in _pending until the write succeeds, is refused or a changed row arrives.
 * _writes numbers the requests so that an answer overtaken by such a row, or by close(), is
 * ignored.
 */
#include "ui/screens/online_game_controller.h"

#include <algorithm>

#include <QTimer>

#include "backend/game_chat_service.h"
#include "backend/online_game_service.h"
#include "backend/supabase/supabase_client.h"
#include "core/sgf_writer.h"
#include "ui/screens/online_write.h"

namespace kestrin {

namespace {

QString errorText(const std::exception& error) {
    return QString::fromUtf8(error.what());
}

// The "sgf" a write of `game` stores, for recognising the row that holds it.
QString storedForm(const GoGame& game) {
    return QString::fromStdString(SgfWriter::write(game));
}

}  // namespace

// The feed is a child of this object and its signals are passed on unchanged, so the screen needs
// to know only this controller.
OnlineGameController::OnlineGameController(supabase::SupabaseClient* client, QObject* parent)
    : QObject(parent), _client(client), _chatFeed(new ChatFeed(QStringLiteral("game_messages"), this)) {
    connect(_chatFeed, &ChatFeed::changed, this, &OnlineGameController::chatChanged);
    connect(_chatFeed, &ChatFeed::scrollRequested, this, &OnlineGameController::chatScrollRequested);
    connect(_chatFeed, &ChatFeed::textReturned, this, &OnlineGameController::chatTextReturned);
    connect(_chatFeed, &ChatFeed::messageRequested, this, &OnlineGameController::messageRequested);
}

OnlineGameController::~OnlineGameController() {
    close();
}

void OnlineGameController::setGameId(const QString& gameId) {
    if (gameId == _gameId) return;
    _gameId = gameId;
    emit gameIdChanged();
}

supabase::SupabaseClient& OnlineGameController::_backend() {
    return _client ? *_client : service_support::processClient();
}

// Does nothing after the first successful call or after close(). The client lookup and both
// services sit inside the try, so a standard exception from any of them becomes the load error and
// makes the chat unavailable.
void OnlineGameController::open() {
    if (_service || _closed) return;
    try {
        supabase::SupabaseClient& client = _backend();
        _service = std::make_unique<OnlineGameService>(client);
        _chat = std::make_unique<GameChatService>(client, _gameId);
        _myUserId = _service->myUserId();
        _myUsername = _service->myUsername();
    } catch (const std::exception& e) {
        _loading = false;
        _loadError = QStringLiteral("Oyun yüklenemedi: ") + errorText(e);
        _chatFeed->setUnavailable();
        _refresh();
        return;
    }
    _load();
    // The callbacks reach through _chat, which therefore has to exist before the feed starts. The
    // chat does not wait for the game row to load.
    _chatFeed->start({
        [this] { return _chat->loadRecent(); },
        [this](auto onMessage) { return _chat->subscribe(std::move(onMessage)); },
        [this](const QString& content) { return _chat->send(content, myChatName()); },
    });
}

// Shows given data without creating a service; _push() recognises a preview by that.
bool OnlineGameController::preview(const QString& rowJson, const QString& viewerId, const QString& messagesJson) {
    try {
        const OnlineGameRow row = OnlineGameRow::fromRow(nlohmann::json::parse(rowJson.toStdString()));
        // Set before the messages are parsed, because each one is built in relation to the viewer.
        _myUserId = viewerId.isEmpty() ? std::nullopt : std::optional(viewerId);
        QList<GameMessage> messages;
        for (const auto& message : nlohmann::json::parse(messagesJson.toStdString())) {
            messages.append(GameMessage::fromRow(message, _myUserId));
        }
        _loading = false;
        _loadError.clear();
        _chatFeed->show(std::move(messages));
        _showRow(row);
        return true;
    } catch (const std::exception& e) {
        emit messageRequested(QStringLiteral("Oyun gösterilemedi: ") + errorText(e));
        return false;
    }
}

void OnlineGameController::_load() {
    _service->loadGame(_gameId)
        .then(this,
              [this](const OnlineGameRow& row) {
                  if (_closed) return;
                  // A game that had ended before the screen opened is shown without the dialog.
                  _gameOverShown = row.status == QLatin1String("finished");
                  _loading = false;
                  // The row is shown before the channel is opened, so every change it reports
                  // meets an existing _row and _game.
                  _showRow(row);
                  // A read started by the channel may answer after the screen is gone.
                  _gameChannel = _service->watchGame(_gameId, [self = QPointer(this)](const OnlineGameRow& changed) {
                      if (self) self->_onRowChanged(changed);
                  });
              })
        .onFailed(this, [this](const std::exception& e) {
            if (_closed) return;
            _loading = false;
            _loadError = QStringLiteral("Oyun yüklenemedi: ") + errorText(e);
            _refresh();
        });
}

// Takes in a row from the channel or from a reload. With a pending action there are three cases:
// the row still equals the one the action was based on, so the action stays; the row holds the
// action itself, so it is confirmed; or it holds something else, so the action is dropped with a
// notice.
void OnlineGameController::_onRowChanged(const OnlineGameRow& row) {
    if (_closed) return;
    if (_pending) {
        // Status counts too, so a row that changes only its status is treated as news even though
        // the moves are the same.
        const bool unchanged = row.sgf == _pending->base.sgf && row.status == _pending->base.status;
        if (unchanged) {
            // The server has not taken the action yet: it stays on the board, pending.
            _row = row;
            // _showRow() is avoided on this path: it would rebuild _game from the row and take the
            // pending move off the board.
            _pending->base = row;
            return;
        }
        // The channel can deliver the user's own move before the write itself is answered.
        // Comparing the stored text recognises that case, so no notice appears.
        const bool holdsMine = row.sgf == storedForm(_pending->game);
        if (!holdsMine) {
            emit messageRequested(pendingWriteDroppedNotice());
        }
        // Either way the server's row is now the truth; an answer still on its way is stale.
        _pending.reset();
        _writes.invalidate();
    }
    _showRow(row);
    // Needed here as well as in _push(): if this row confirmed the finishing move, that write's
    // own handler is now stale and will not ask for the dialog.
    if (row.status == QLatin1String("finished")) _maybeShowGameOver();
}

// The game is rebuilt from the row, so anything played only locally is gone. A pending action must
// be settled before this is called.
void OnlineGameController::_showRow(const OnlineGameRow& row) {
    _row = row;
    _game = std::make_unique<GoGame>(row.toGoGame());
    _refresh();
}

bool OnlineGameController::sendChat(const QString& text) {
    return _chatFeed->send(text);
}

// Runs once, whether called by the screen or by the destructor. The flag stops late rows and load
// answers, and invalidating the requests stops late write answers.
void OnlineGameController::close() {
    if (_closed) return;
    _closed = true;
    _writes.invalidate();
    if (_gameChannel) _gameChannel->unsubscribe();
    _chatFeed->close();
}

bool OnlineGameController::isFollowing() const {
    return _gameChannel && _gameChannel->isSubscribed();
}

std::optional<StoneColor> OnlineGameController::_myColor() const {
    if (!_row || !_myUserId) return std::nullopt;
    return _row->myColor(*_myUserId);
}

// Empty outside rengo, which is what lets myChatName() try the seat first and then fall back to
// the colour.
std::optional<int> OnlineGameController::_mySeat() const {
    if (!_row || !_myUserId || !_row->isRengo) return std::nullopt;
    return _row->mySeatIndex(*_myUserId);
}

// A pending action makes this false, so no turn is reported until the server has settled the last
// action.
bool OnlineGameController::myTurn() const {
    if (!_row || !_game || !_myUserId || _game->isOver() || _row->status != QLatin1String("active") || _pending) {
        return false;
    }
    if (_row->isRengo) {
        const auto seat = _mySeat();
        // The four seats play in rotation: after 6 moves, 6 % 4 = 2, so seat 2 is next.
        return seat && *seat == static_cast<int>(_game->moves().size() % 4);
    }
    const auto color = _myColor();
    return color && *color == _game->currentPlayer();
}

QString OnlineGameController::_turnPlayerName() const {
    if (!_row || !_game) return {};
    if (_row->isRengo) return _row->rengoSeatNames().value(static_cast<int>(_game->moves().size() % 4));
    return _game->currentPlayer() == StoneColor::black ? _row->blackUsername : _row->whiteUsername;
}

// Seat name, then the name for the player's colour, then the account name for someone who is only
// watching, and a guest label when there is none.
QString OnlineGameController::myChatName() const {
    if (const auto seat = _mySeat()) return _row->rengoSeatNames().value(*seat);
    if (const auto color = _myColor()) {
        return *color == StoneColor::black ? _row->blackUsername : _row->whiteUsername;
    }
    return _myUsername.value_or(QStringLiteral("Misafir"));
}

QString OnlineGameController::closedText() const {
    return _row ? closedGameText(*_row) : QString();
}

QString OnlineGameController::title() const {
    if (!_row || !closedText().isEmpty()) return QStringLiteral("Çevrimiçi Oyun");
    const QString size = QStringLiteral("%1×%1 · ").arg(_row->boardSize);
    if (_row->isRengo) {
        const QStringList names = _row->rengoSeatNames();
        // Seats 0 and 2 are partners against 1 and 3. Names A, B, C, D on a 19 board give "19×19 ·
        // A+C — B+D". value() yields an empty string for a missing name, where indexing would go
        // out of bounds.
        return size + names.value(0) + u'+' + names.value(2) + QStringLiteral(" — ") + names.value(1) + u'+' +
               names.value(3);
    }
    if (spectator()) return size + _row->blackUsername + QStringLiteral(" — ") + _row->whiteUsername;
    // Reached only when spectator() is false, and relies on that to mean that _myUserId is set.
    return size + _row->opponentName(*_myUserId) + QStringLiteral(" ile");
}

QStringList OnlineGameController::chips() const {
    QStringList chips;
    if (!_row) return chips;
    if (_row->isRanked) chips << QStringLiteral("Dereceli");
    if (_row->isRengo) chips << QStringLiteral("Rengo");
    // The board number already implies the simul, so the plain label is only for a session without
    // a number.
    if (_row->simulBoardNo) {
        chips << QStringLiteral("UBŞ · Tahta %1").arg(*_row->simulBoardNo);
    } else if (_row->simulSessionId) {
        chips << QStringLiteral("UBŞ");
    }
    if (_row->isMemoryMode) chips << QStringLiteral("Tek Renk Go");
    if (spectator()) chips << QStringLiteral("İzliyorsun");
    return chips;
}

bool OnlineGameController::canShowRealColors() const {
    return _row && _row->isMemoryMode && spectator();
}

void OnlineGameController::setShowRealColors(bool show) {
    if (show == _showRealColors) return;
    _showRealColors = show;
    emit stateChanged();
}

// Hides the colours only while a memory game is running. Players cannot lift this; the
// _showRealColors switch counts for spectators alone.
bool OnlineGameController::oneColor() const {
    if (!_row || !_row->isMemoryMode || !running()) return false;
    return !spectator() || !_showRealColors;
}

QString OnlineGameController::statusText() const {
    if (!_game) return {};
    // A pending action is not shown as done, whatever it did to the local game.
    if (writePending()) return pendingWriteStatus();
    if (_game->isOver()) return QString::fromStdString(_game->statusText());
    const QString turn = QStringLiteral("Sıra ") + _turnPlayerName() + QStringLiteral("'de");
    if (spectator()) return turn;
    if (myTurn()) return QStringLiteral("Sıra sende");
    return turn + QStringLiteral(" — bekleniyor…");
}

QString OnlineGameController::pendingText() const {
    if (!writePending()) return {};
    return pendingWriteNotice();
}

int OnlineGameController::lastMoveIndex() const {
    return lastMovePointIndex(_game.get());
}

int OnlineGameController::koPoint() const {
    return koPointIndex(_game.get());
}

int OnlineGameController::currentPlayer() const {
    return _game ? static_cast<int>(_game->currentPlayer()) : 0;
}

void OnlineGameController::tapPoint(int x, int y) {
    // canAct() has to come first, because the second test dereferences _game.
    if (!canAct() || !_game->canPlay(x, y)) return;
    _act([x, y](GoGame& game) { game.playMove(x, y); });
}

void OnlineGameController::pass() {
    if (!canAct()) return;
    _act([](GoGame& game) { game.pass(); });
}

void OnlineGameController::resign() {
    if (!canAct()) return;
    _act([](GoGame& game) { game.resign(); });
}

// Callers have checked canAct(), so _row and _game exist. The action is played locally first;
// _pending then keeps the resulting game together with the row it started from, which
// _onRowChanged() later compares against.
void OnlineGameController::_act(const std::function<void(GoGame&)>& action) {
    action(*_game);
    _pending = PendingWrite{*_row, *_game};
    _push();
}

void OnlineGameController::retryWrite() {
    if (!writePending()) return;
    _push();
}

// Sends the pending game, for a first attempt and a retry alike. The whole resulting game goes out
// each time, so a retry needs no record of which move was made.
void OnlineGameController::_push() {
    if (!_pending) return;
    if (!_service) {  // a preview: nothing to write to
        _refresh();
        return;
    }
    _pending->inFlight = true;
    _refresh();
    const GoGame& game = _pending->game;
    const bool finished = game.isOver();
    const auto result = finished ? std::optional(QString::fromStdString(game.compactResultText())) : std::nullopt;
    const quint64 request = _writes.next();
    _service->pushState(_gameId, finished, game, game.currentPlayer(), result)
        .then(this,
              [this, request, finished] {
                  // Not current once close() or a changed row has invalidated the requests;
                  // _pending may then be gone or belong to a later action.
                  if (!_writes.isCurrent(request)) return;
                  _pending.reset();
                  _refresh();
                  if (finished) _maybeShowGameOver();
              })
        .onFailed(this, [this, request](const std::exception& e) {
            if (!_writes.isCurrent(request)) return;
            emit messageRequested(QStringLiteral("Hamle gönderilemedi: ") + errorText(e));
            // A refusal is the server's decision, so the action is given up. Any other failure
            // leaves it on the board, no longer in flight, for retryWrite() to send again.
            if (isOnlineWriteRefusal(e)) {
                // What the server holds stands: show its row instead of the refused action.
                _pending.reset();
                _reloadAfterRefusal();
            } else {
                _pending->inFlight = false;
            }
            _refresh();
        });
}

void OnlineGameController::_reloadAfterRefusal() {
    // Puts the last known row back at once, so the refused move leaves the board without waiting
    // for the reload.
    if (_row) _showRow(*_row);
    _service->loadGame(_gameId).then(this, [this](const OnlineGameRow& row) {
        // The user may have acted again on the restored board in the meantime; the reloaded row
        // must not disturb that new action.
        if (!_closed && !_pending) _onRowChanged(row);
    });
}

void OnlineGameController::_maybeShowGameOver() {
    if (_gameOverShown || _closed || !_game || !_game->isOver()) return;
    // Set before the timer fires, so a write answer and a channel row for the same ending cannot
    // queue two dialogs.
    _gameOverShown = true;
    // The zero delay moves the signal to a later turn of the event loop, after the current handler
    // has finished. The screen may close in between, hence the second check.
    QTimer::singleShot(0, this, [this] {
        if (!_closed && _game) emit gameOverRequested(QString::fromStdString(_game->statusText()));
    });
}

GoGameValue OnlineGameController::gameForAnalysis() const {
    return _game ? GoGameValue(*_game) : GoGameValue();
}

// _board and _territory are derived from _game and go stale whenever it changes, so each path that
// alters the game ends here. Without a game it still signals, which is how a load error reaches
// the screen.
void OnlineGameController::_refresh() {
    if (_game) {
        _board = BoardPosition(_game->board());
        _territory = scoredTerritory(_game.get());
    }
    emit stateChanged();
}

}  // namespace kestrin
