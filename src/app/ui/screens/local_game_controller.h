#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "async_work.h"
#include "core/game_clock.h"
#include "core/go_game.h"
#include "engines/computer_player.h"
#include "storage/game_record.h"
#include "storage/game_repository.h"
#include "ui/screens/dead_stone_review.h"
#include "ui/screens/game_values.h"
#include "ui/screens/game_board_state.h"
#include "ui/widgets/board_position.h"

namespace kestrin {

// The local game screen: one game against the computer or between two people at this
// device, with an optional clock, the teaching format's bookmark and the memory format's
// hidden colours. Every change is saved to the game's record in the background.
class LocalGameController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The "kestrin" documents folder; set before `startNew` or `resume`.
    Q_PROPERTY(QString documentsFolder READ documentsFolder WRITE setDocumentsFolder NOTIFY documentsFolderChanged)
    Q_PROPERTY(QString title READ title NOTIFY stateChanged)
    Q_PROPERTY(kestrin::BoardPosition board READ board NOTIFY stateChanged)
    Q_PROPERTY(int lastMoveIndex READ lastMoveIndex NOTIFY stateChanged)
    Q_PROPERTY(int koPoint READ koPoint NOTIFY stateChanged)
    Q_PROPERTY(kestrin::BoardPosition territory READ territory NOTIFY stateChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY stateChanged)
    Q_PROPERTY(int moveCount READ moveCount NOTIFY stateChanged)
    Q_PROPERTY(QString passNotice READ passNotice NOTIFY stateChanged)
    Q_PROPERTY(bool running READ running NOTIFY stateChanged)
    Q_PROPERTY(bool thinking READ thinking NOTIFY stateChanged)
    // StoneColor index of the player to move.
    Q_PROPERTY(int currentPlayer READ currentPlayer NOTIFY stateChanged)
    Q_PROPERTY(bool humanTurn READ humanTurn NOTIFY stateChanged)
    // The hover stone for the board view: the colour to move on the person's turn, else 0.
    Q_PROPERTY(int previewColor READ previewColor NOTIFY stateChanged)
    Q_PROPERTY(bool blindActive READ blindActive NOTIFY stateChanged)
    Q_PROPERTY(bool timed READ timed NOTIFY stateChanged)
    Q_PROPERTY(QString blackClockText READ blackClockText NOTIFY clockChanged)
    Q_PROPERTY(QString whiteClockText READ whiteClockText NOTIFY clockChanged)
    Q_PROPERTY(int blackStonesRemaining READ blackStonesRemaining NOTIFY stateChanged)
    Q_PROPERTY(int whiteStonesRemaining READ whiteStonesRemaining NOTIFY stateChanged)
    Q_PROPERTY(int blackCaptures READ blackCaptures NOTIFY stateChanged)
    Q_PROPERTY(int whiteCaptures READ whiteCaptures NOTIFY stateChanged)
    Q_PROPERTY(bool canPass READ canPass NOTIFY stateChanged)
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY stateChanged)
    Q_PROPERTY(bool canResign READ running NOTIFY stateChanged)
    Q_PROPERTY(bool teaching READ teaching NOTIFY stateChanged)
    Q_PROPERTY(bool canMarkBookmark READ canMarkBookmark NOTIFY stateChanged)
    Q_PROPERTY(bool canReturnToBookmark READ canReturnToBookmark NOTIFY stateChanged)
    Q_PROPERTY(QString recordId READ recordId NOTIFY stateChanged)
    // The record as last saved (the save may still be on its way to disk), for a screen below
    // that lists this game: it takes the record from here rather than rereading the folder.
    Q_PROPERTY(kestrin::GameRecordValue currentRecord READ currentRecord NOTIFY stateChanged)
    // The engine's dead stones once the game has ended by two passes (the result stays the count's).
    Q_PROPERTY(kestrin::DeadStoneReview* deadStones READ deadStones CONSTANT)
    // Why the computer opponent could not move (an external engine that failed), else empty.
    // The game waits until the user retries or continues against the record's level.
    Q_PROPERTY(QString computerError READ computerError NOTIFY stateChanged)
    // The level a failed engine can be replaced by, as its rank label ("5 kyu").
    Q_PROPERTY(QString fallbackLevelLabel READ fallbackLevelLabel NOTIFY stateChanged)

public:
    using ClockTimerFactory = std::function<std::unique_ptr<ClockTimer>()>;

    static constexpr int kComputerDelayMs = 60;

    explicit LocalGameController(QObject* parent = nullptr);
    ~LocalGameController() override;

    QString documentsFolder() const { return _documentsFolder; }
    void setDocumentsFolder(const QString& folder);
    // Tests drive the clock by hand; the default is the one-second QTimer.
    void setClockTimerFactory(ClockTimerFactory factory) { _clockTimerFactory = std::move(factory); }

    // A new game: the record is created and saved at once. The clock starts and the computer
    // moves (when it is its turn) once the screen has been shown.
    void startNew(const NewGameSettings& settings);
    // The arguments of the new-game screen: boardSize, komi, handicap ([[x, y], …]),
    // opponent ("humanVsAi"/"humanVsHuman"), aiLevel, aiColor (StoneColor index),
    // mainTimeSeconds, byoYomiSeconds, byoYomiPeriods, format (GameFormat index), playerName,
    // for a simul board simulSessionId and simulBoardNo; for an engine instead of a level:
    // engineKind ("strong"/"external"), engineName and engineMoveSeconds.
    Q_INVOKABLE void startNew(const QVariantMap& arguments);
    static NewGameSettings settingsFromArguments(const QVariantMap& arguments);
    // Continues a stored game with its settings (the player named "Sen") and full time.
    // False, with nothing started, when its SGF cannot be read.
    Q_INVOKABLE bool resume(const kestrin::GameRecordValue& record);

    QString title() const;
    BoardPosition board() const { return _board; }
    int lastMoveIndex() const;
    // While the game runs and the last move was a pass: who passed ("Siyah pas geçti"), so
    // that a pass is seen on screen; otherwise empty.
    QString passNotice() const;
    int koPoint() const;
    BoardPosition territory() const { return _territory; }
    QString statusText() const;
    int moveCount() const { return _game ? static_cast<int>(_game->moves().size()) : 0; }
    bool running() const { return _game && !_game->isOver(); }
    bool thinking() const { return _thinking; }
    int currentPlayer() const;
    bool humanTurn() const;
    int previewColor() const;
    bool blindActive() const;
    bool timed() const { return _clock != nullptr; }
    QString blackClockText() const;
    QString whiteClockText() const;
    int blackStonesRemaining() const { return stonesLeftInBowl(_game.get(), StoneColor::black); }
    int whiteStonesRemaining() const { return stonesLeftInBowl(_game.get(), StoneColor::white); }
    int blackCaptures() const { return _game ? _game->captures(StoneColor::black) : 0; }
    int whiteCaptures() const { return _game ? _game->captures(StoneColor::white) : 0; }
    bool canPass() const { return running() && humanTurn() && !_thinking; }
    bool canUndo() const { return moveCount() > 0; }
    bool teaching() const;
    bool canMarkBookmark() const { return _game && !_thinking; }
    bool canReturnToBookmark() const;
    QString recordId() const;
    GameRecordValue currentRecord() const { return _record ? GameRecordValue(*_record) : GameRecordValue(); }
    DeadStoneReview* deadStones() const { return _deadStones; }
    QString computerError() const { return _computerError; }
    QString fallbackLevelLabel() const;

    const GoGame* game() const { return _game.get(); }
    const std::optional<GameRecord>& record() const { return _record; }
    std::optional<int> bookmark() const { return _bookmark; }

    Q_INVOKABLE void tapPoint(int x, int y);
    Q_INVOKABLE void pass();
    Q_INVOKABLE void resign();
    Q_INVOKABLE void undo();
    Q_INVOKABLE void markBookmark();
    Q_INVOKABLE void returnToBookmark();
    // After a failed engine: ask it again (an external engine is restarted and given the
    // whole game), or let the record's level play the rest of the game.
    Q_INVOKABLE void retryComputer();
    Q_INVOKABLE void continueAgainstLevel();
    // The game as SGF with the event "Morvelo oyunu", as the SGF dialog shows it.
    Q_INVOKABLE QString sgfText() const;
    // "morvelo-" + record id + ".sgf".
    Q_INVOKABLE QString exportFileName() const;
    Q_INVOKABLE void exportFinished(const QString& path);
    Q_INVOKABLE void exportFailed(const QString& error);
    // The game as it stands, for the analysis screen.
    Q_INVOKABLE kestrin::GoGameValue gameForAnalysis() const;
    // The screen is closing: the clock stops and a computer move still being computed is
    // dropped when it arrives.
    Q_INVOKABLE void close();

signals:
    void documentsFolderChanged();
    void stateChanged();
    void clockChanged();
    // Opens the game-over dialog; emitted once per screen, after the current frame.
    void gameOverRequested(const QString& statusText);
    void messageRequested(const QString& text);
    // The computer opponent failed; `computerError` holds the same text.
    void computerFailed(const QString& message);

private:
    void _open(GameRecord record, GoGame game, bool saveNow);
    void _onShown();
    void _afterMove(StoneColor mover, bool startClock = true);
    void _persist();
    void _maybeTriggerAi();
    void _setComputerPlayer(std::unique_ptr<ComputerPlayer> player);
    void _playComputerMove(quint64 request, const ComputerMove& move);
    void _onComputerFailed(quint64 request, const QString& message);
    ThinkingTime _thinkingTime() const;
    void _replaceGame(GoGame game);
    void _restartClock();
    void _onTimeout(StoneColor color);
    void _refresh();
    bool _isAiGame() const;
    GameRepository& _repository();

    QString _documentsFolder;
    std::unique_ptr<GameRepository> _gameRepository;
    ClockTimerFactory _clockTimerFactory;
    std::unique_ptr<GoGame> _game;
    std::optional<GameRecord> _record;
    std::unique_ptr<GameClock> _clock;
    BoardPosition _board;
    BoardPosition _territory;
    std::unique_ptr<ComputerPlayer> _computer;
    RequestSerial _computerMoves;
    QString _computerError;
    bool _thinking = false;
    bool _gameOverShown = false;
    bool _closed = false;
    std::optional<int> _bookmark;
    DeadStoneReview* _deadStones;
};

}  // namespace kestrin
