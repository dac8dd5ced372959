/*
 * Plays one game in a VarkandeEngine, kept locally or mirrored in a server row. User actions pass
 * a guard, change the engine through _perform(), publish with _refresh() and, if the engine
 * changed, hand it to _syncOnline(). The _sync state orders the writes: one in flight at a time,
 * failed until retried, or reloading after a refusal. _version is the row version the next write
 * builds on. Rows from the channel go through _onRowChanged(), which weighs them against a change
 * not yet stored.
 */
#include "ui/screens/varkande_game_controller.h"

#include <algorithm>
#include <exception>

#include "backend/online_game_service.h"
#include "backend/service_support.h"
#include "backend/supabase/supabase_client.h"
#include "ui/screens/online_write.h"
#include "ui/widgets/varkande_card_style.h"

namespace kestrin {

namespace {

const QString kSelectionColor = QStringLiteral("#FFB300");
const QString kSyncError = QStringLiteral("Senkron hatası: ");

QString colourWord(StoneColor color) {
    return color == StoneColor::white ? QStringLiteral("Beyaz") : QStringLiteral("Siyah");
}

}  // namespace

VarkandeGameController::VarkandeGameController(QObject* parent) : QObject(parent) {}

// The client is kept as a bare pointer, so it must outlive the controller.
VarkandeGameController::VarkandeGameController(supabase::SupabaseClient& client, QObject* parent)
    : QObject(parent), _client(&client) {}

VarkandeGameController::~VarkandeGameController() {
    close();
}

void VarkandeGameController::startLocal(int boardSize, double komi) {
    // A size out of range leaves the current game as it is.
    if (boardSize < 2 || boardSize > kMaxBoardSize) return;
    start(VarkandeEngine(GoGame(boardSize, komi)));
}

// The document is parsed and turned into an engine before start() runs, so an unreadable one
// leaves the running game alone and only sets _message. The JSON exception is caught first because
// it also derives from std::exception and would otherwise show its own text.
bool VarkandeGameController::startFromDocument(const QString& document) {
    try {
        const auto json = nlohmann::ordered_json::parse(document.toStdString());
        start(VarkandeEngine::fromJson(json));
        return true;
    } catch (const nlohmann::json::exception&) {
        _message = QStringLiteral("Geçersiz oyun durumu: belge JSON olarak okunamadı.");
    } catch (const std::exception& e) {
        _message = QString::fromUtf8(e.what());
    }
    emit changed();
    return false;
}

// Drops all screen state tied to the previous engine, including _revealCard, a bare pointer that
// came from it. _sync and _version stay untouched: a caller that installs a server state sets them
// itself.
void VarkandeGameController::start(VarkandeEngine engine) {
    _engine.emplace(std::move(engine));
    _selection.clear();
    _previewRotation = 0;
    _armed = false;
    _message.clear();
    _revealOpen = false;
    _revealCard = nullptr;
    _refresh();
}

// openOnline() calls this inside its try block, so a client that cannot be had ends as a load
// error on the screen.
supabase::SupabaseClient& VarkandeGameController::_backend() {
    return _client ? *_client : service_support::processClient();
}

void VarkandeGameController::openOnline(const QString& gameId) {
    if (gameId.isEmpty() || _service || _closed) return;
    _gameId = gameId;
    _loading = true;
    try {
        _service = std::make_unique<OnlineGameService>(_backend());
        _myUserId = _service->myUserId();
    } catch (const std::exception& e) {
        _loading = false;
        _loadError = QStringLiteral("Oyun yüklenemedi: ") + QString::fromUtf8(e.what());
        emit changed();
        return;
    }
    emit changed();
    _service->loadGame(_gameId)
        .then(this,
              [this](const OnlineGameRow& row) {
                  // The context object stops this continuation once the controller is destroyed;
                  // _closed covers the time between close() and destruction.
                  if (_closed) return;
                  _loading = false;
                  if (!row.varkandeState) {
                      _loadError = QStringLiteral("Oyun yüklenemedi: bu oyunun kart durumu yok.");
                      emit changed();
                      return;
                  }
                  // The first row must bring its engine, whatever its version: there is no game on
                  // the board yet to compare it with.
                  _showRow(row, true);
                  // A read started by the channel may answer after the screen is gone.
                  _channel = _service->watchGame(_gameId, [self = QPointer(this)](const OnlineGameRow& changed) {
                      if (self) self->_onRowChanged(changed);
                  });
              })
        .onFailed(this, [this](const std::exception& e) {
            if (_closed) return;
            _loading = false;
            _loadError = QStringLiteral("Oyun yüklenemedi: ") + QString::fromUtf8(e.what());
            emit changed();
        });
}

// No service is created here, so a change made in a preview ends as Sync::failed in _syncOnline().
// The row is parsed before any member is set, which keeps the shown game when parsing fails. An
// empty viewerId leaves the viewer without a colour, and then myTurn() is false for an online
// game.
bool VarkandeGameController::preview(const QString& rowJson, const QString& viewerId) {
    try {
        const OnlineGameRow row = OnlineGameRow::fromRow(nlohmann::json::parse(rowJson.toStdString()));
        if (!row.varkandeState) throw std::runtime_error("bu oyunun kart durumu yok.");
        _gameId = row.id;
        _myUserId = viewerId.isEmpty() ? std::nullopt : std::optional(viewerId);
        _loading = false;
        _loadError.clear();
        _showRow(row, true);
        return true;
    } catch (const std::exception& e) {
        _loadError = QStringLiteral("Oyun yüklenemedi: ") + QString::fromUtf8(e.what());
        emit changed();
        return false;
    }
}

// Runs once, although the destructor calls it again after the screen did. Invalidating the serial
// makes the answer of a running write fail its isCurrent() check; the load continuations look at
// _closed instead.
void VarkandeGameController::close() {
    if (_closed) return;
    _closed = true;
    _writes.invalidate();
    if (_channel) _channel->unsubscribe();
}

bool VarkandeGameController::isFollowing() const {
    return _channel && _channel->isSubscribed();
}

std::optional<StoneColor> VarkandeGameController::_myColor() const {
    if (!_row || !_myUserId) return std::nullopt;
    return _row->myColor(*_myUserId);
}

// A write in flight does not block the player: a card can be drawn and then resolved while the
// draw is still being stored, because _syncOnline() queues the second change. With local play both
// sides share the screen, so the answer is true.
bool VarkandeGameController::myTurn() const {
    if (!online()) return true;
    if (!_engine || !_row || _row->status != QLatin1String("active")) return false;
    // An unwritten or refused change must be settled before the next one.
    if (_sync == Sync::failed || _sync == Sync::reloading) return false;
    const auto mine = _myColor();
    return mine && *mine == _engine->game().currentPlayer();
}

// Each write carries the whole engine, so changes made while one is running collapse into a single
// follow-up. Say a write based on version 4 is out and two taps set _dirty: when the answer brings
// 5, one further write based on 5 carries both.
void VarkandeGameController::_syncOnline() {
    if (!online() || _closed) return;
    if (_sync == Sync::inFlight) {
        // The next write needs the version this one stores: it goes out when this one answers.
        _dirty = true;
        return;
    }
    // Failed: the retry writes the engine as it then stands. Reloading: the server's row wins.
    if (_sync != Sync::clean) return;
    if (!_service) {  // a preview: nothing to write to
        _sync = Sync::failed;
        emit changed();
        return;
    }
    _sync = Sync::inFlight;
    // From here on _dirty means a change that came after the state being sent.
    _dirty = false;
    const bool finished = _engine->isOver();
    const auto result =
        finished ? std::optional(QString::fromStdString(_engine->game().compactResultText())) : std::nullopt;
    const quint64 request = _writes.next();
    _service->pushVarkandeState(_gameId, *_engine, finished, result, _version)
        .then(this,
              [this, request](int stored) {
                  if (!_writes.isCurrent(request)) return;
                  // Version and state are settled before the branches below, since both
                  // _syncOnline() and _onRowChanged() decide by them.
                  _version = stored;
                  _sync = Sync::clean;
                  // A follow-up write goes first and leaves the held row waiting for its answer.
                  // Once nothing is left to write, the row is judged against the new version: with
                  // _version at 5, a held row of version 5 only refreshes the row data, while one
                  // of version 6 replaces the engine. The exchange empties the slot so that the
                  // row is handled once.
                  if (_dirty) {
                      _syncOnline();
                  } else if (auto seen = std::exchange(_rowDuringWrite, std::nullopt)) {
                      _onRowChanged(*seen);
                  }
                  emit changed();
              })
        .onFailed(this, [this, request](const std::exception& e) {
            if (_writes.isCurrent(request)) _onWriteFailed(e);
        });
}

// Sorts failures in two ways: a stale version or another refusal gives way to the server's row,
// while anything else keeps the change on the board until retryWrite(). Clearing _dirty loses
// nothing, because later changes are in the engine and a retry writes it as it stands.
void VarkandeGameController::_onWriteFailed(const std::exception& error) {
    _rowDuringWrite.reset();
    _dirty = false;
    if (dynamic_cast<const StaleVarkandeStateError*>(&error)) {
        // Someone wrote the game since this client read it: what it holds stands.
        _reloadAfterRefusal(kSyncError + QStringLiteral("oyun bu arada değişti; güncel durum gösteriliyor."));
    } else if (isOnlineWriteRefusal(error)) {
        _reloadAfterRefusal(kSyncError + QString::fromUtf8(error.what()));
    } else {
        _sync = Sync::failed;
        _message = kSyncError + QString::fromUtf8(error.what());
        emit changed();
    }
}

// While reloading, myTurn() is false and channel rows are ignored, so the refused change stays on
// the board unaltered until the answer comes. The notice is passed on and not shown yet, because
// the loaded row may turn out to hold that very change.
void VarkandeGameController::_reloadAfterRefusal(const QString& notice) {
    _sync = Sync::reloading;
    emit changed();
    _service->loadGame(_gameId)
        .then(this,
              [this, notice](const OnlineGameRow& row) {
                  if (_closed || _sync != Sync::reloading) return;
                  _replaceLocalChange(row, notice);
              })
        .onFailed(this, [this](const std::exception& e) {
            if (_closed || _sync != Sync::reloading) return;
            // Still the refused change: a retry writes it again and, refused again, reloads.
            _sync = Sync::failed;
            _message = kSyncError + QString::fromUtf8(e.what());
            emit changed();
        });
}

// Decides by _sync whether a row from the channel may replace the board. Take a failed write based
// on version 4: a row still at 4 updates the row data and keeps the change pending, whereas a row
// at 5 replaces the engine. Rows without a card state are ignored.
void VarkandeGameController::_onRowChanged(const OnlineGameRow& row) {
    if (_closed || !row.varkandeState) return;
    switch (_sync) {
    case Sync::inFlight:
        // Perhaps this client's own write, perhaps another's: the write's answer tells.
        _rowDuringWrite = row;
        return;
    case Sync::reloading: return;  // the reload's answer is at least as new
    case Sync::failed:
        if (row.varkandeStateVersion == _version) {
            // The server has not got the change: it stays on the board, pending.
            _row = row;
            emit changed();
        } else {
            _replaceLocalChange(row, pendingWriteDroppedNotice());
        }
        return;
    // A row that is not newer still brings its other fields, such as the status, but leaves the
    // engine and the chosen points alone.
    case Sync::clean: _showRow(row, row.varkandeStateVersion > _version); return;
    }
}

void VarkandeGameController::_replaceLocalChange(const OnlineGameRow& row, const QString& notice) {
    // The change may have been stored after all, its answer lost on the way back.
    const bool stored = _holdsEngineState(row);
    _sync = Sync::clean;
    _dirty = false;
    // The comparison has to come before this call, which replaces the engine it reads.
    _showRow(row, true);
    if (!stored) {
        // Set after _showRow(), since start() clears the message. If the row already held the
        // change, nothing was lost and no notice is needed.
        _message = notice;
        emit changed();
    }
}

// The row's document goes through the engine and back before it is compared, so both sides are in
// the form toJson() gives and differences in how the row stores it do not count. A document the
// engine rejects counts as different.
bool VarkandeGameController::_holdsEngineState(const OnlineGameRow& row) const {
    if (!_engine || !row.varkandeState) return false;
    try {
        return VarkandeEngine::fromJson(*row.varkandeState).toJson() == _engine->toJson();
    } catch (const std::exception&) {
        return false;
    }
}

// With replaceEngine the row's state becomes the game; without it, or if the state cannot be read,
// only the row data changes and the engine stays with its old _version.
void VarkandeGameController::_showRow(const OnlineGameRow& row, bool replaceEngine) {
    _row = row;
    if (replaceEngine && row.varkandeState) {
        try {
            // The row parser has already read this document; a throw here changes nothing.
            VarkandeEngine engine = VarkandeEngine::fromJson(*row.varkandeState);
            // Read before start() clears the flag; an open card display belongs to the replaced
            // engine and has to be dismissed.
            const bool revealWasOpen = _revealOpen;
            start(std::move(engine));
            _version = row.varkandeStateVersion;
            if (revealWasOpen) emit revealDismissed();
            return;
        } catch (const std::exception&) {
        }
    }
    _refresh();
}

void VarkandeGameController::retryWrite() {
    if (_sync != Sync::failed) return;
    // _syncOnline() writes only from the clean state, so the failed state is lifted first. The
    // write uses the old _version, which the failed attempt did not move.
    _sync = Sync::clean;
    _message.clear();
    _syncOnline();
    emit changed();
}

QString VarkandeGameController::closedText() const {
    return _row ? closedGameText(*_row) : QString();
}

QString VarkandeGameController::pendingText() const {
    return writePending() ? pendingWriteNotice() : QString();
}

// Runs an engine call and turns its exception into the message on screen. False tells the caller
// not to write; success leaves _message as it was, so callers that want it gone clear it
// themselves.
template <typename Action>
bool VarkandeGameController::_perform(Action action) {
    try {
        action();
        return true;
    } catch (const std::exception& e) {
        _message = QString::fromUtf8(e.what());
        return false;
    }
}

void VarkandeGameController::_refresh() {
    // The board is a copy, so it must be rebuilt before changed() makes bindings read it. Actions
    // come here after a refusal as well, to show its message.
    if (_engine) _board = BoardPosition(_engine->game().board());
    // The chosen points and the preview rotation belong to the pending card: once it is gone
    // (resolved, or dropped by the conversion to plain Go) their rings must not stay behind.
    if (!_engine || !_engine->pendingCard()) {
        _selection.clear();
        _previewRotation = 0;
    }
    emit changed();
}

bool VarkandeGameController::inProgress() const {
    // An online game is kept by the server.
    if (online() || !_engine || _engine->isOver()) return false;
    // Any trace of play counts, not just stones: a card drawn before the first move already makes
    // this true, by being pending, held or discarded. An open conversion request alone does not.
    return !_engine->game().moves().empty() || _engine->pendingCard() || !_engine->discard().empty() ||
           !_engine->handOf(StoneColor::black).empty() || !_engine->handOf(StoneColor::white).empty() ||
           _engine->converted();
}

void VarkandeGameController::tapPoint(int x, int y) {
    if (!canAct() || !_engine->game().board().isOnBoard(x, y)) return;
    _message.clear();
    const GoGame& game = _engine->game();
    const JokerCard* pending = _engine->pendingCard();
    // With no card pending, a stone needs the normal move armed first, unless the game has been
    // converted to plain Go. A point that cannot be played leaves the move armed, so the next tap
    // can try another.
    if (!pending) {
        if (_engine->converted() || _armed) {
            if (game.canPlay(x, y) && _perform([&] { _engine->playNormalStone(x, y); })) {
                _armed = false;
                _refresh();
                _syncOnline();
                return;
            }
        } else {
            _message = QStringLiteral("Önce \"Kart Çek\" ya da \"Normal Hamle\" seçmelisin.");
        }
        _refresh();
        return;
    }
    bool changedEngine = false;
    const StoneColor mover = game.currentPlayer();
    const StoneColor stone = game.board().at(x, y);
    const int index = game.board().indexOf(x, y);
    // Cards differ in when the engine changes. A bonus move and the shape stones act on each tap
    // and are written at once; cards that need several points only collect them here, and
    // confirmSelection() applies them. A skipped turn and a blocked move take no point from the
    // board.
    switch (pending->kind) {
    case JokerCardKind::drawBonus:
        if (game.canPlay(x, y)) changedEngine = _perform([&] { _engine->resolveDrawBonusMove(x, y); });
        break;
    case JokerCardKind::skipTurn:
    case JokerCardKind::blockLastMove: break;
    case JokerCardKind::freePlacement:
    case JokerCardKind::illegalMovesAllowed:
    case JokerCardKind::firstLineThree: _toggleSelected(index); break;
    case JokerCardKind::sacrificeStones:
        if (stone == mover) {
            _toggleSelected(index);
        } else {
            _message = QStringLiteral("Kendi taşını seçmelisin.");
        }
        break;
    case JokerCardKind::swapStones:
    case JokerCardKind::captureStones:
        if (stone == opponentOf(mover)) {
            _toggleSelected(index);
        } else {
            _message = QStringLiteral("Rakip taşı seçmelisin.");
        }
        break;
    case JokerCardKind::shapeSelf:
    case JokerCardKind::shapeOpponent: changedEngine = _perform([&] { _engine->placeShapeStone(x, y); }); break;
    }
    _refresh();
    if (changedEngine) _syncOnline();
}

// A second tap takes the point back, and the rest keep the order in which they were tapped. No
// upper limit applies here; canConfirmSelection() checks the number.
void VarkandeGameController::_toggleSelected(int index) {
    const auto found = std::find(_selection.begin(), _selection.end(), index);
    if (found == _selection.end()) {
        _selection.push_back(index);
    } else {
        _selection.erase(found);
    }
}

void VarkandeGameController::draw() {
    if (!freeToAct()) return;
    _armed = false;
    // Read before the draw, so the reveal names the side that drew even if the turn moves on.
    const StoneColor drawer = _engine->game().currentPlayer();
    const JokerCard* card = nullptr;
    const bool deckWasOpen = !_engine->deckExhausted();
    if (!_perform([&] { card = &_engine->drawCard(); })) {
        _refresh();
        // A failed draw may close the deck for good, which the other side must see too.
        if (deckWasOpen && _engine->deckExhausted()) _syncOnline();
        return;
    }
    _selection.clear();
    _previewRotation = 0;
    _revealCard = card;
    _revealDrawer = drawer;
    // Set before _refresh(), so bindings woken by changed() already see the card as open.
    _revealOpen = true;
    _refresh();
    // The draw is written before the player answers the reveal; what finishReveal() then changes
    // is a write of its own.
    _syncOnline();
    emit revealRequested();
}

void VarkandeGameController::finishReveal(const QString& choice) {
    // An open reveal implies a card: draw() sets both and start() clears both, so _revealCard can
    // be read below.
    if (!_revealOpen) return;
    _revealOpen = false;
    bool changedEngine = false;
    // Choosing "keep" puts such a card in the hand; with another choice it stays pending and the
    // board or banner takes over. A skipped turn needs no point and is resolved as soon as the
    // reveal closes.
    if (_revealCard->timing == JokerCardTiming::playWhenever) {
        if (choice == QLatin1String("keep")) changedEngine = _perform([&] { _engine->keepPendingCardInHand(); });
    } else if (_revealCard->kind == JokerCardKind::skipTurn) {
        changedEngine = _perform([&] { _engine->resolveSkipTurn(); });
    }
    _refresh();
    if (changedEngine) _syncOnline();
}

void VarkandeGameController::toggleNormalMove() {
    if (!freeToAct()) return;
    // Arming is screen state that the engine does not know, so there is nothing to write.
    _armed = !_armed;
    _message.clear();
    _refresh();
}

void VarkandeGameController::pass() {
    if (!freeToAct()) return;
    const bool passed = _perform([&] { _engine->pass(); });
    _refresh();
    if (passed) _syncOnline();
}

void VarkandeGameController::resign() {
    // canAct() can hold with a card pending, as tapPoint() shows, so resigning does not have to
    // wait until the card is resolved.
    if (!canAct()) return;
    const bool resigned = _perform([&] { _engine->resign(); });
    _armed = false;
    _refresh();
    if (resigned) _syncOnline();
}

void VarkandeGameController::playHeldCard(const QString& cardId) {
    // Only the side to move plays its chips, and only when free to act.
    if (!freeToAct()) return;
    const bool started = _perform([&] { _engine->startPlayingHeldCard(cardId.toStdString()); });
    // Only a card that really starts clears these; after a refusal the armed move stays as it was.
    if (started) {
        _armed = false;
        _selection.clear();
        _previewRotation = 0;
    }
    _refresh();
    if (started) _syncOnline();
}

void VarkandeGameController::confirmSelection() {
    if (!canConfirmSelection()) return;
    const int size = _engine->game().boardSize();
    std::vector<Point> points;
    // Indexes count along the rows: on a 9×9 board index 21 becomes x = 21 % 9 = 3 and y = 21 / 9
    // = 2.
    for (const int index : _selection) points.push_back({index % size, index / size});
    const bool done = _perform([&] {
        // Cards that place stones take points, while those that act on stones already there take
        // the board indexes unchanged.
        switch (_engine->pendingCard()->kind) {
        case JokerCardKind::freePlacement: _engine->resolveFreePlacement(points); break;
        case JokerCardKind::illegalMovesAllowed: _engine->resolveIllegalMoves(points); break;
        case JokerCardKind::firstLineThree: _engine->resolveFirstLineThree(points); break;
        case JokerCardKind::sacrificeStones: _engine->resolveSacrificeStones(_selection); break;
        case JokerCardKind::captureStones: _engine->resolveCaptureStones(_selection); break;
        case JokerCardKind::swapStones: _engine->resolveSwapStones(_selection); break;
        default: break;
        }
    });
    // A refused selection stays marked while the card is pending, so the player can correct it.
    if (done) _selection.clear();
    _refresh();
    if (done) _syncOnline();
}

void VarkandeGameController::clearSelection() {
    if (!canClearSelection()) return;
    _selection.clear();
    _refresh();
}

void VarkandeGameController::blockLastMove() {
    if (!showBlockButton() || !canAct()) return;
    const bool blocked = _perform([&] { _engine->resolveBlockLastMove(); });
    _refresh();
    if (blocked) _syncOnline();
}

void VarkandeGameController::confirmShape() {
    if (!canConfirmShape()) return;
    const bool confirmed = _perform([&] { _engine->confirmShapePlacement(); });
    if (confirmed) _selection.clear();
    _refresh();
    if (confirmed) _syncOnline();
}

void VarkandeGameController::clearShape() {
    if (!showShapeBanner() || !canAct()) return;
    // The shape stones were written tap by tap, so removing them has to be written too.
    const bool cleared = _perform([&] { _engine->clearShapeInProgress(); });
    _refresh();
    if (cleared) _syncOnline();
}

void VarkandeGameController::rotatePreview() {
    if (!pendingIsShape() || !canAct()) return;
    // Quarter turns that wrap round: 270 + 90 gives 0. The angle serves the preview and is not
    // passed to the engine.
    _previewRotation = (_previewRotation + 90) % 360;
    _refresh();
}

// For local play, where both sides share the screen and the caller names the side. The colour
// arrives as a plain int, so it is checked before the cast. Repeating the present state does
// nothing.
void VarkandeGameController::setConvertRequest(int color, bool asks) {
    if (online() || !showConvertRow() || _revealOpen) return;
    if (color != static_cast<int>(StoneColor::black) && color != static_cast<int>(StoneColor::white)) return;
    const auto side = static_cast<StoneColor>(color);
    if (asks == _asksConvert(side)) return;
    _perform([&] {
        if (asks) {
            _engine->requestConvertToNormal(side);
        } else {
            _engine->cancelConvertRequest(side);
        }
    });
    _refresh();
}

void VarkandeGameController::toggleMyConvertRequest() {
    if (!canToggleConvert()) return;
    // The colour is read without a check, which relies on showConvertRow() having turned
    // spectators away.
    const StoneColor mine = *_myColor();
    const bool asked = _asksConvert(mine);
    const bool done = _perform([&] {
        if (asked) {
            _engine->cancelConvertRequest(mine);
        } else {
            _engine->requestConvertToNormal(mine);
        }
    });
    _refresh();
    if (done) _syncOnline();
}

bool VarkandeGameController::showConvertRow() const {
    return _engine && !_engine->converted() && !_engine->isOver() && !spectator();
}

bool VarkandeGameController::canToggleConvert() const {
    // Not bound to the turn; but the game must be running and the last change written.
    return online() && showConvertRow() && !_revealOpen && _row && _row->status == QLatin1String("active") &&
           _sync != Sync::failed && _sync != Sync::reloading;
}

QString VarkandeGameController::convertText() const {
    const auto mine = _myColor();
    if (mine && _asksConvert(opponentOf(*mine))) {
        return QStringLiteral("Rakip normal oyuna dönmeyi istiyor — onaylarsan tahtanın bu hâliyle devam eder.");
    }
    return QStringLiteral("İkiniz de onaylarsanız tahtanın bu hâliyle normal Go maçına dönebilirsiniz.");
}

QString VarkandeGameController::convertButtonText() const {
    const auto mine = _myColor();
    return mine && _asksConvert(*mine) ? QStringLiteral("İsteği Geri Çek") : QStringLiteral("Normal Oyuna Dön");
}

QString VarkandeGameController::title() const {
    if (online() && (_loading || !_loadError.isEmpty() || !closedText().isEmpty())) {
        return QStringLiteral("Varkande (Çevrimiçi)");
    }
    const QString mode = online() ? QStringLiteral("Varkande (Çevrimiçi)") : QStringLiteral("Varkande");
    return converted() ? mode + QStringLiteral(" · Normal Go") : mode;
}

QString VarkandeGameController::deckText() const {
    if (!_engine || _engine->converted()) return {};
    return QStringLiteral("%1 kart kaldı").arg(_engine->deck().size());
}

QString VarkandeGameController::statusText() const {
    if (!_engine) return {};
    // A change the server has not stored is not shown as done.
    if (writePending()) return pendingWriteStatus();
    if (_engine->isOver()) return QString::fromStdString(_engine->game().statusText());
    const StoneColor toMove = _engine->game().currentPlayer();
    if (!online() || spectator()) return colourWord(toMove) + QStringLiteral(" oynayacak");
    // Tested before the turn, because the engine has a side to move even while the invitation is
    // open.
    if (_row && _row->status == QLatin1String("invited")) return QStringLiteral("Davetin yanıtı bekleniyor…");
    const StoneColor mine = *_myColor();
    if (mine == toMove) return QStringLiteral("Sıra sende (") + colourWord(mine) + u')';
    return QStringLiteral("Rakibin sırası (") + colourWord(toMove) + QStringLiteral(" oynayacak)");
}

int VarkandeGameController::lastMoveIndex() const {
    if (!_engine) return -1;
    const auto& moves = _engine->game().moves();
    // Searches from the end past any passes, so the mark stays on the last stone: after a stone at
    // index 30 and a pass the result is still 30. With no stone played it is -1.
    const auto last = std::find_if(moves.rbegin(), moves.rend(), [](const MoveRecord& m) { return !m.isPass(); });
    return last == moves.rend() ? -1 : _engine->game().board().indexOf(*last->x, *last->y);
}

int VarkandeGameController::koPoint() const {
    return koPointIndex(_engine ? &_engine->game() : nullptr);
}

QVariantMap VarkandeGameController::markers() const {
    QVariantMap rings;
    for (const int index : _selection) rings.insert(QString::number(index), kSelectionColor);
    return rings;
}

// 0 means no preview. Cards that collect points get none, as their taps draw rings instead of
// placing stones; a shape card may show a colour other than the mover's.
int VarkandeGameController::previewColor() const {
    if (!canAct()) return 0;
    const StoneColor mover = _engine->game().currentPlayer();
    const JokerCard* pending = _engine->pendingCard();
    if (!pending) return (_armed || _engine->converted()) ? static_cast<int>(mover) : 0;
    if (pending->kind == JokerCardKind::drawBonus) return static_cast<int>(mover);
    if (pending->isShape()) return static_cast<int>(varkandeDiagramStoneColor(*pending, mover));
    return 0;
}

int VarkandeGameController::sideToMove() const {
    return _engine ? static_cast<int>(_engine->game().currentPlayer()) : 0;
}

bool VarkandeGameController::showPendingBanner() const {
    // Once a shape is in progress this banner gives way to the shape banner, so the two do not
    // show together.
    return _engine && _engine->pendingCard() && !_engine->shapeInProgress() && !_revealOpen;
}

QString VarkandeGameController::pendingCardId() const {
    return _engine && _engine->pendingCard() ? QString::fromStdString(_engine->pendingCard()->id) : QString();
}

QString VarkandeGameController::pendingTitle() const {
    return _engine && _engine->pendingCard() ? QString::fromStdString(_engine->pendingCard()->titleTr)
                                             : QString();
}

QString VarkandeGameController::pendingInstruction() const {
    return _engine && _engine->pendingCard() ? varkandeBannerInstruction(*_engine->pendingCard()) : QString();
}

bool VarkandeGameController::pendingIsShape() const {
    return _engine && _engine->pendingCard() && _engine->pendingCard()->isShape();
}

int VarkandeGameController::requiredCount() const {
    return _engine && _engine->pendingCard() ? varkandeRequiredCount(*_engine->pendingCard()) : 0;
}

QString VarkandeGameController::selectionText() const {
    return QStringLiteral("%1/%2 seçildi").arg(selectedCount()).arg(requiredCount());
}

bool VarkandeGameController::canConfirmSelection() const {
    // The count must match exactly: with 3 required and 4 chosen the text reads "4/3 seçildi" and
    // confirming stays off until one point is tapped again. A card that requires 0 points cannot
    // be confirmed this way.
    return canAct() && showPendingBanner() && requiredCount() > 0 && selectedCount() == requiredCount();
}

bool VarkandeGameController::showBlockButton() const {
    return showPendingBanner() && _engine->pendingCard()->kind == JokerCardKind::blockLastMove;
}

bool VarkandeGameController::showShapeBanner() const {
    return _engine && _engine->shapeInProgress().has_value();
}

QString VarkandeGameController::shapeText() const {
    if (!showShapeBanner()) return {};
    const int placed = static_cast<int>(_engine->shapeInProgress()->placedPoints.size());
    const int required = _engine->shapeRequiredCount();
    // With 4 stones required, the third still reads "3/4"; the fourth switches to the request to
    // confirm, the count at which canConfirmShape() can become true.
    if (placed >= required) {
        return QStringLiteral(
            "Taşlar yerleşti — Onayla'ya basınca şekil kontrol edilip sıra rakibe geçecek.");
    }
    return QStringLiteral("%1/%2 taş yerleşti — tahtada dilediğin boş bir noktaya dokun.")
        .arg(placed)
        .arg(required);
}

bool VarkandeGameController::canConfirmShape() const {
    return canAct() && showShapeBanner() &&
           static_cast<int>(_engine->shapeInProgress()->placedPoints.size()) == _engine->shapeRequiredCount();
}

QVariantList VarkandeGameController::_hand(StoneColor color) const {
    QVariantList chips;
    if (!_engine) return chips;
    for (const JokerCard* card : _engine->handOf(color)) {
        // The id is what playHeldCard() takes back when the chip is pressed.
        chips << QVariantMap{{QStringLiteral("id"), QString::fromStdString(card->id)},
                             {QStringLiteral("title"), QString::fromStdString(card->titleTr)}};
    }
    return chips;
}

bool VarkandeGameController::_handEnabled(StoneColor color) const {
    // freeToAct() stands first because it must rule out a missing engine before the game is read.
    return freeToAct() && _engine->game().currentPlayer() == color;
}

bool VarkandeGameController::_asksConvert(StoneColor color) const {
    if (!_engine) return false;
    const auto& requests = _engine->convertRequests();
    return std::find(requests.begin(), requests.end(), color) != requests.end();
}

QString VarkandeGameController::normalMoveText() const {
    return _armed ? QStringLiteral("Tahtaya Dokun") : QStringLiteral("Normal Hamle");
}

QString VarkandeGameController::revealCardId() const {
    // finishReveal() closes the reveal but keeps the card, so the reveal getters go on answering
    // until the next draw or start().
    return _revealCard ? QString::fromStdString(_revealCard->id) : QString();
}

bool VarkandeGameController::revealMayKeep() const {
    return _revealCard && _revealCard->timing == JokerCardTiming::playWhenever;
}

QString VarkandeGameController::revealText() const {
    return _revealCard ? describeVarkandeCard(*_revealCard) : QString();
}

}  // namespace kestrin
