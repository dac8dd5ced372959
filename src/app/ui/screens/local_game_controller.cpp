/*
 * Runs one game on this device, between two people or against a computer player. A game is opened
 * from new settings or a saved record; the clock and the computer start one event-loop pass later.
 * Moves by hand, computer moves and timeouts all end in the same step, which settles the clock,
 * saves, then either closes the game or hands over the turn. The computer answers asynchronously,
 * so each request carries a number, and an answer whose number is no longer current is dropped.
 * Going back in the game replaces the whole position by a replay of its first moves.
 */
#include "ui/screens/local_game_controller.h"

#include <algorithm>

#include <QSettings>
#include <QTimer>

#include "ai/ai_rank.h"
#include "ai/analysis/move_analysis.h"
#include "app_environment.h"
#include "core/sgf_writer.h"
#include "engines/external_engine.h"
#include "qt_clock_timer.h"
#include "ui/screens/game_texts.h"

namespace kestrin {

LocalGameController::LocalGameController(QObject* parent)
    : QObject(parent),
      _clockTimerFactory([] { return std::make_unique<QtClockTimer>(); }),
      _deadStones(new DeadStoneReview(this)) {}

LocalGameController::~LocalGameController() {
    close();
}

// Drops the repository because it is tied to the old folder; the next save builds one for the new
// path.
void LocalGameController::setDocumentsFolder(const QString& folder) {
    if (folder == _documentsFolder) return;
    _documentsFolder = folder;
    _gameRepository.reset();
    emit documentsFolderChanged();
}

GameRepository& LocalGameController::_repository() {
    if (!_gameRepository) {
        _gameRepository = std::make_unique<GameRepository>(filesystemPath(_documentsFolder) / "games");
    }
    return *_gameRepository;
}

// Missing keys take defaults and numbers out of range are corrected instead of refused: an aiLevel
// of 12 becomes 9, a negative time becomes 0, and a format of 7 becomes the standard one. Any
// opponent text other than "humanVsHuman", including none, means a game against the computer.
NewGameSettings LocalGameController::settingsFromArguments(const QVariantMap& arguments) {
    NewGameSettings settings;
    settings.boardSize = arguments.value(QStringLiteral("boardSize"), 19).toInt();
    settings.komi = arguments.value(QStringLiteral("komi"), 6.5).toDouble();
    for (const QVariant& point : arguments.value(QStringLiteral("handicap")).toList()) {
        const QVariantList xy = point.toList();
        // An entry that is not exactly an x, y pair is skipped, and the other handicap points
        // still count.
        if (xy.size() == 2) settings.handicap.push_back(Point{xy[0].toInt(), xy[1].toInt()});
    }
    settings.opponent = arguments.value(QStringLiteral("opponent")).toString() == QLatin1String("humanVsHuman")
                            ? OpponentType::humanVsHuman
                            : OpponentType::humanVsAi;
    settings.aiLevel = std::clamp(arguments.value(QStringLiteral("aiLevel"), 5).toInt(), 1, 9);
    settings.aiColor = arguments.value(QStringLiteral("aiColor"), 2).toInt() == 1 ? StoneColor::black
                                                                                 : StoneColor::white;
    settings.mainTimeSeconds = std::max(0, arguments.value(QStringLiteral("mainTimeSeconds")).toInt());
    settings.byoYomiSeconds = std::max(0, arguments.value(QStringLiteral("byoYomiSeconds")).toInt());
    settings.byoYomiPeriods = std::max(0, arguments.value(QStringLiteral("byoYomiPeriods")).toInt());
    const int format = arguments.value(QStringLiteral("format"), 0).toInt();
    settings.format = (format >= 0 && format <= 3) ? static_cast<GameFormat>(format) : GameFormat::standard;
    settings.playerName = arguments.value(QStringLiteral("playerName")).toString().toStdString();
    const QString simulSessionId = arguments.value(QStringLiteral("simulSessionId")).toString();
    const int simulBoardNo = arguments.value(QStringLiteral("simulBoardNo")).toInt();
    if (!simulSessionId.isEmpty()) settings.simulSessionId = simulSessionId.toStdString();
    if (simulBoardNo > 0) settings.simulBoardNo = simulBoardNo;
    const QString engineKind = arguments.value(QStringLiteral("engineKind")).toString();
    if (settings.opponent == OpponentType::humanVsAi && !engineKind.isEmpty()) {
        ComputerEngineChoice engine;
        // Any non-empty kind other than "external" selects the strong engine, whose name is fixed;
        // only an external one takes its name from the arguments.
        engine.kind = engineKind == QLatin1String("external") ? ComputerEngineChoice::Kind::external
                                                              : ComputerEngineChoice::Kind::strong;
        engine.name = engine.kind == ComputerEngineChoice::Kind::strong
                          ? ExternalEngineStore::kStrongEngineName.toStdString()
                          : arguments.value(QStringLiteral("engineName")).toString().toStdString();
        engine.moveSeconds = std::clamp(arguments.value(QStringLiteral("engineMoveSeconds"), 5).toInt(), 1, 60);
        // An external engine without a name is left out, so the settings then carry only the
        // level.
        if (!engine.name.empty()) settings.computerEngine = engine;
    }
    return settings;
}

void LocalGameController::startNew(const QVariantMap& arguments) {
    startNew(settingsFromArguments(arguments));
}

// The record and the game are built from the same size, komi and handicap, and must agree because
// later saves write this game's moves into this record.
void LocalGameController::startNew(const NewGameSettings& settings) {
    NewGameSettings complete = settings;
    complete.aiRankLabel = aiRankLabel(settings.aiLevel);
    GameRecord record = GameRecord::startNew(complete);
    GoGame game(settings.boardSize, settings.komi, settings.handicap);
    _open(std::move(record), std::move(game), true);
}

bool LocalGameController::resume(const GameRecordValue& value) {
    if (value.isNull()) return false;
    try {
        // Rebuilding comes before _open, so a record that cannot be read throws while the current
        // game is still untouched.
        GoGame game = value.record().toGoGame();
        // Nothing is saved here, as the record has not changed.
        _open(value.record(), std::move(game), false);
        return true;
    } catch (const std::exception& e) {
        emit messageRequested(QStringLiteral("SGF okunamadı: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

void LocalGameController::_open(GameRecord record, GoGame game, bool saveNow) {
    _record = std::move(record);
    _game = std::make_unique<GoGame>(std::move(game));
    _closed = false;
    _computerError.clear();
    if (_isAiGame()) {
        QSettings settings;
        _setComputerPlayer(createComputerPlayer(*_record, settings));
    }
    // Needs main time or at least one byo-yomi period: 0 seconds with 3 periods gets a clock,
    // while 30-second byo-yomi with 0 periods and no main time gets none.
    if (_record->mainTimeSeconds() > 0 || _record->byoYomiPeriods() > 0) {
        _clock = std::make_unique<GameClock>(
            _record->mainTimeSeconds(), _record->byoYomiSeconds(), _record->byoYomiPeriods(),
            [this] { emit clockChanged(); }, [this](StoneColor color) { _onTimeout(color); },
            _clockTimerFactory());
    }
    if (saveNow) _persist();
    _refresh();
    // Deferred so that the caller has returned before a clock runs or the computer is asked.
    QTimer::singleShot(0, this, &LocalGameController::_onShown);
}

void LocalGameController::_onShown() {
    // The screen may have closed since the call was queued, and a resumed game may already be
    // over.
    if (_closed || !running()) return;
    if (_clock) _clock->startTurn(_game->currentPlayer());
    _maybeTriggerAi();
}

bool LocalGameController::_isAiGame() const {
    return _record && _record->opponent() == OpponentType::humanVsAi;
}

QString LocalGameController::title() const {
    if (!_record) return {};
    const QString size = QStringLiteral("%1×%1").arg(_record->boardSize());
    switch (_record->format()) {
    case GameFormat::teaching: return size + QStringLiteral(" · Eğitici");
    case GameFormat::memory: return size + QStringLiteral(" · Tek Renk Go");
    default: return size + QStringLiteral(" · Komi ") + komiText(_record->komi());
    }
}

int LocalGameController::lastMoveIndex() const {
    return lastMovePointIndex(_game.get());
}

QString LocalGameController::passNotice() const {
    if (!running() || _game->moves().empty() || !_game->moves().back().isPass()) return {};
    // With one-colour stones the notice does not say which colour passed.
    if (blindActive()) return tr("Pas geçildi");
    return _game->moves().back().color == StoneColor::black ? tr("Siyah pas geçti") : tr("Beyaz pas geçti");
}

int LocalGameController::koPoint() const {
    return koPointIndex(_game.get());
}

QString LocalGameController::statusText() const {
    if (!_game) return {};
    if (running()) {
        if (_thinking && _computer) return _computer->name() + QStringLiteral(" düşünüyor…");
        if (blindActive()) return QStringLiteral("Beyaz oynayacak");
    }
    return QString::fromStdString(_game->statusText());
}

int LocalGameController::currentPlayer() const {
    return _game ? static_cast<int>(_game->currentPlayer()) : 0;
}

bool LocalGameController::humanTurn() const {
    return !_isAiGame() || (_game && _game->currentPlayer() != _record->aiColor());
}

// Zero means that no stone is previewed: the game is not running, the computer is to move, or it
// is still thinking.
int LocalGameController::previewColor() const {
    return (running() && humanTurn() && !_thinking) ? currentPlayer() : 0;
}

// Requires a running game, so the one-colour display ends together with the game.
bool LocalGameController::blindActive() const {
    return _record && _record->format() == GameFormat::memory && running();
}

QString LocalGameController::blackClockText() const {
    return _clock ? QString::fromStdString(_clock->stateFor(StoneColor::black).display()) : QString();
}

QString LocalGameController::whiteClockText() const {
    return _clock ? QString::fromStdString(_clock->stateFor(StoneColor::white).display()) : QString();
}

bool LocalGameController::teaching() const {
    return _record && _record->format() == GameFormat::teaching;
}

bool LocalGameController::canReturnToBookmark() const {
    // The mark must lie strictly behind the current move: marked at 12, returning is possible from
    // move 13 on, but not at 12 or after undoing to 10.
    return _bookmark && *_bookmark < moveCount() && !_thinking;
}

QString LocalGameController::recordId() const {
    return _record ? QString::fromStdString(_record->id()) : QString();
}

void LocalGameController::tapPoint(int x, int y) {
    if (_thinking || !running() || !humanTurn() || !_game->canPlay(x, y)) return;
    // Read before the move, since playing passes the turn and _afterMove needs the one who moved.
    const StoneColor mover = _game->currentPlayer();
    _game->playMove(x, y);
    _afterMove(mover);
}

void LocalGameController::pass() {
    if (!canPass()) return;
    const StoneColor mover = _game->currentPlayer();
    _game->pass();
    _afterMove(mover);
}

void LocalGameController::resign() {
    if (!running()) return;
    const StoneColor mover = _game->currentPlayer();
    _game->resign();
    _afterMove(mover);
}

// A game ended by resignation or timeout stays ended, because replaying its moves would bring it
// back to life.
void LocalGameController::undo() {
    if (!canUndo() || _thinking) return;
    const GameEndReason reason = _game->endReason();
    if (reason == GameEndReason::resignation || reason == GameEndReason::timeout) return;
    // Against the computer its answer and the user's own move go together, so at the user's turn
    // ten moves become eight and the user is to move again. With a single move on the board the
    // count stops at 0.
    const int removed = _isAiGame() ? 2 : 1;
    _replaceGame(GameAnalyzer::replayTo(*_game, std::max(0, moveCount() - removed)));
}

void LocalGameController::markBookmark() {
    if (!canMarkBookmark()) return;
    // Only the move count is kept, not a position; returnToBookmark replays that many moves of the
    // game as it stands then.
    _bookmark = moveCount();
    emit messageRequested(QStringLiteral("Konum işaretlendi (hamle %1). Şimdi serbestçe deneyebilirsin.")
                              .arg(*_bookmark));
    _refresh();
}

void LocalGameController::returnToBookmark() {
    if (!canReturnToBookmark()) return;
    _replaceGame(GameAnalyzer::replayTo(*_game, *_bookmark));
}

QString LocalGameController::fallbackLevelLabel() const {
    return _record ? QString::fromStdString(aiRankLabel(std::clamp(_record->aiLevel(), 1, 9))) : QString();
}

// The error has to be cleared first, because _maybeTriggerAi does nothing while one is set. The
// clock, stopped by the failure, runs again for the player to move.
void LocalGameController::retryComputer() {
    if (_computerError.isEmpty() || _closed) return;
    _computerError.clear();
    _restartClock();
    _maybeTriggerAi();
    _refresh();
}

// Swaps a named engine for the built-in level player in the same game, keeping the moves. The
// record changes before the save, so the game is stored with its new opponent, and the new player
// is in place before a move is requested.
void LocalGameController::continueAgainstLevel() {
    if (!_isAiGame() || !_record->computerEngine() || _thinking || _closed) return;
    const int level = std::clamp(_record->aiLevel(), 1, 9);
    _record = _record->withLevelOpponent(aiRankLabel(level));
    _setComputerPlayer(createLevelPlayer(level));
    _computerError.clear();
    _persist();
    _restartClock();
    _maybeTriggerAi();
    _refresh();
}

// Everything that belonged to the old position goes with it: the dead-stone review, a computer
// error and the running turn. The clock and the save come after the swap because both read the new
// game. If the computer is now to move, it is asked again.
void LocalGameController::_replaceGame(GoGame game) {
    *_game = std::move(game);
    _deadStones->clear();
    _computerError.clear();
    _restartClock();
    _persist();
    _refresh();
    _maybeTriggerAi();
}

void LocalGameController::_restartClock() {
    if (!_clock) return;
    _clock->stopTurn();
    // A finished game is only stopped; otherwise the turn starts for whoever is to move in the
    // current position.
    if (running()) _clock->startTurn(_game->currentPlayer());
}

void LocalGameController::_onTimeout(StoneColor color) {
    if (!running()) return;
    _game->loseOnTime(color);
    // Passing false keeps this path from starting another turn or asking the computer.
    _afterMove(color, false);
}

// The common end of every move, pass, resignation and timeout. The mover is passed in because the
// game's current player may already be the next one; the clock must settle the mover's turn before
// it starts the other's.
void LocalGameController::_afterMove(StoneColor mover, bool startClock) {
    if (_clock) _clock->confirmMove(mover);
    _persist();
    if (_game->isOver()) {
        if (_clock) _clock->stopTurn();
        _deadStones->review(*_game);
        // Announced once: a game undone from its end and finished again raises no second request.
        if (!_gameOverShown) {
            _gameOverShown = true;
            // Waits for the event loop, so the refresh below has published the final position
            // before the result is shown. The screen may close in between, hence the test inside.
            QTimer::singleShot(0, this, [this] {
                if (!_closed) emit gameOverRequested(QString::fromStdString(_game->statusText()));
            });
        }
    } else if (startClock) {
        if (_clock) _clock->startTurn(_game->currentPlayer());
        _maybeTriggerAi();
    }
    _refresh();
}

void LocalGameController::_persist() {
    if (!_record) return;
    const bool over = _game->isOver();
    // The record in memory is brought up to date even when no folder is set; the result text
    // exists only for a finished game.
    _record = _record->copyWith(over, over ? std::optional(_game->compactResultText()) : std::nullopt,
                                SgfWriter::write(*_game));
    if (_documentsFolder.isEmpty()) return;
    try {
        // The order of saves is fixed here, on the interface thread; a failed save is
        // ignored because the next one writes the whole record again.
        GameRepository::PendingSave save = _repository().startSave(*_record);
        runInBackground(this, [save] { save.run(); }, [] {}, [](const QString&) {});
    } catch (const std::exception&) {
    }
}

// The player must not be null, as moves are later requested through it unchecked. Outstanding
// requests are invalidated so that the old player's answer cannot land in the game, and _thinking
// is cleared because that dropped answer would have cleared it.
void LocalGameController::_setComputerPlayer(std::unique_ptr<ComputerPlayer> player) {
    _computerMoves.invalidate();
    _thinking = false;
    _computer = std::move(player);
    connect(_computer.get(), &ComputerPlayer::moveChosen, this, &LocalGameController::_playComputerMove);
    connect(_computer.get(), &ComputerPlayer::failed, this, &LocalGameController::_onComputerFailed);
}

// The move limit comes only from a chosen engine; with a clock, the time settings and the state of
// the computer's own side are added.
ThinkingTime LocalGameController::_thinkingTime() const {
    ThinkingTime time;
    if (const auto& engine = _record->computerEngine()) time.moveSeconds = engine->moveSeconds;
    if (_clock) {
        time.clock = ThinkingTime::Clock{_clock->mainTimeSeconds(), _clock->byoYomiSeconds(),
                                         _clock->byoYomiPeriods(), _clock->stateFor(_record->aiColor())};
    }
    return time;
}

void LocalGameController::_maybeTriggerAi() {
    if (!_isAiGame() || !running() || _thinking || _closed || !_computerError.isEmpty() ||
        _game->currentPlayer() != _record->aiColor()) {
        return;
    }
    // Set before the delay, so taps and undo are blocked while the request is still waiting.
    _thinking = true;
    const quint64 request = _computerMoves.next();
    QTimer::singleShot(kComputerDelayMs, this, [this, request] {
        // A closed screen or a replaced player has invalidated the number; returning here also
        // avoids touching a player that is gone.
        if (!_computerMoves.isCurrent(request)) return;
        // The game can end during the delay, for example on time; the thinking state must then be
        // released, as no answer will come.
        if (!running()) {
            _thinking = false;
            _refresh();
            return;
        }
        _computer->requestMove(request, *_game, _record->aiColor(), _thinkingTime());
    });
    _refresh();
}

void LocalGameController::_onComputerFailed(quint64 request, const QString& message) {
    // A stale failure leaves _thinking alone, since it may belong to a newer request.
    if (!_computerMoves.isCurrent(request)) return;
    _thinking = false;
    if (!running()) {
        _refresh();
        return;
    }
    // Nothing of the game is lost: it stays saved as it is, the clock waits, and the user
    // decides how to go on.
    if (_clock) _clock->stopTurn();
    // While this text is set, _maybeTriggerAi asks for nothing; a retry, a switch to the level
    // player or a step back in the game clears it.
    _computerError = message;
    emit computerFailed(message);
    _refresh();
}

void LocalGameController::_playComputerMove(quint64 request, const ComputerMove& move) {
    if (!_computerMoves.isCurrent(request)) return;
    _thinking = false;
    if (!running()) {
        _refresh();
        return;
    }
    const StoneColor mover = _game->currentPlayer();
    if (move.kind == ComputerMove::Kind::resign) {
        _game->resign();
    } else if (move.kind == ComputerMove::Kind::play && _game->canPlay(move.point.x, move.point.y)) {
        _game->playMove(move.point.x, move.point.y);
    } else {
        // A chosen point that cannot be played counts as a pass too, so the turn moves on instead
        // of stalling.
        _game->pass();
    }
    _afterMove(mover);
}

void LocalGameController::_refresh() {
    if (_game) {
        // Both copies are renewed before the signals, so that listeners reading them see the
        // current position.
        _board = BoardPosition(_game->board());
        _territory = scoredTerritory(_game.get());
    }
    emit stateChanged();
    emit clockChanged();
}

QString LocalGameController::sgfText() const {
    return _game ? QString::fromStdString(SgfWriter::write(*_game, std::string("Morvelo oyunu"))) : QString();
}

QString LocalGameController::exportFileName() const {
    return QStringLiteral("morvelo-") + recordId() + QStringLiteral(".sgf");
}

void LocalGameController::exportFinished(const QString& path) {
    emit messageRequested(QStringLiteral("SGF kaydedildi: ") + path);
}

void LocalGameController::exportFailed(const QString& error) {
    emit messageRequested(QStringLiteral("SGF kaydedilemedi: ") + error);
}

GoGameValue LocalGameController::gameForAnalysis() const {
    return _game ? GoGameValue(*_game) : GoGameValue();
}

// Runs once per opened game and is also called by the destructor. The request number is
// invalidated before the player is destroyed, because a delayed request may still be queued and
// would otherwise use it.
void LocalGameController::close() {
    if (_closed) return;
    _closed = true;
    _computerMoves.invalidate();
    _deadStones->clear();
    // An external engine's process quits with it.
    _computer.reset();
    if (_clock) _clock->dispose();
}

}  // namespace kestrin
