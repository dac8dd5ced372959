#pragma once

#include <exception>
#include <memory>
#include <optional>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "async_work.h"
#include "backend/chat_message.h"
#include "backend/online_game_row.h"
#include "ui/screens/chat_feed.h"
#include "core/go_game.h"
#include "ui/screens/game_values.h"
#include "ui/screens/game_board_state.h"
#include "ui/widgets/board_position.h"

namespace kestrin {

namespace supabase {
class SupabaseClient;
class RealtimeChannel;
}  // namespace supabase
class OnlineGameService;
class GameChatService;

// One game of "online_games" for its players and spectators, with the game's chat. The row
// is followed live; a player's move, pass or resignation is played on the local game and the
// whole game written back. A write that fails stays pending (shown, retryable) until the
// server holds it or the server's row has moved on; nothing is shown as done that the server
// did not store.
class OnlineGameController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The game to show; set before `open`.
    Q_PROPERTY(QString gameId READ gameId WRITE setGameId NOTIFY gameIdChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY stateChanged)
    // "Davet reddedildi." / "Davet iptal edildi." for a declined or cancelled row, else empty.
    Q_PROPERTY(QString closedText READ closedText NOTIFY stateChanged)
    Q_PROPERTY(QString title READ title NOTIFY stateChanged)
    // The app-bar chips in order: ranked, rengo, simul board, one colour, watching.
    Q_PROPERTY(QStringList chips READ chips NOTIFY stateChanged)
    Q_PROPERTY(bool spectator READ spectator NOTIFY stateChanged)
    Q_PROPERTY(bool canShowRealColors READ canShowRealColors NOTIFY stateChanged)
    Q_PROPERTY(bool showRealColors READ showRealColors WRITE setShowRealColors NOTIFY stateChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY stateChanged)
    Q_PROPERTY(kestrin::BoardPosition board READ board NOTIFY stateChanged)
    Q_PROPERTY(int lastMoveIndex READ lastMoveIndex NOTIFY stateChanged)
    Q_PROPERTY(int koPoint READ koPoint NOTIFY stateChanged)
    Q_PROPERTY(kestrin::BoardPosition territory READ territory NOTIFY stateChanged)
    Q_PROPERTY(bool running READ running NOTIFY stateChanged)
    // StoneColor index of the side to move.
    Q_PROPERTY(int currentPlayer READ currentPlayer NOTIFY stateChanged)
    Q_PROPERTY(bool myTurn READ myTurn NOTIFY stateChanged)
    // A write is in flight: every action waits.
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    // My turn and not busy: the board takes taps, "Pas" and "Terk Et" are enabled.
    Q_PROPERTY(bool canAct READ canAct NOTIFY stateChanged)
    Q_PROPERTY(int previewColor READ previewColor NOTIFY stateChanged)
    Q_PROPERTY(bool oneColor READ oneColor NOTIFY stateChanged)
    Q_PROPERTY(int blackStonesRemaining READ blackStonesRemaining NOTIFY stateChanged)
    Q_PROPERTY(int whiteStonesRemaining READ whiteStonesRemaining NOTIFY stateChanged)
    Q_PROPERTY(int blackCaptures READ blackCaptures NOTIFY stateChanged)
    Q_PROPERTY(int whiteCaptures READ whiteCaptures NOTIFY stateChanged)
    // A failed write kept on the board until it is retried or the server's row replaces it.
    Q_PROPERTY(bool writePending READ writePending NOTIFY stateChanged)
    Q_PROPERTY(QString pendingText READ pendingText NOTIFY stateChanged)
    // Chat: a list of {id, username, content, time, mine, initial}.
    Q_PROPERTY(QVariantList messages READ messages NOTIFY chatChanged)
    Q_PROPERTY(bool chatLoading READ chatLoading NOTIFY chatChanged)
    Q_PROPERTY(QString chatError READ chatError NOTIFY chatChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY chatChanged)

public:
    // Uses the process-wide backend client.
    explicit OnlineGameController(QObject* parent = nullptr) : OnlineGameController(nullptr, parent) {}
    // Uses `client`, which must outlive the controller (tests: one client per user).
    explicit OnlineGameController(supabase::SupabaseClient& client, QObject* parent = nullptr)
        : OnlineGameController(&client, parent) {}
    ~OnlineGameController() override;

    QString gameId() const { return _gameId; }
    void setGameId(const QString& gameId);

    // Loads the row and the chat together, then follows both.
    Q_INVOKABLE void open();
    // Shows a row and its messages (rows as "online_games" and "game_messages" hold them) as
    // seen by `viewerId`, without a backend: nothing is followed or written, an action stays
    // pending. For previews and screenshots; false with a message for rows that cannot be read.
    Q_INVOKABLE bool preview(const QString& rowJson, const QString& viewerId, const QString& messagesJson);
    // The screen is closing: both channels are left and late answers are dropped.
    Q_INVOKABLE void close();

    bool loading() const { return _loading; }
    QString loadError() const { return _loadError; }
    QString closedText() const;
    QString title() const;
    QStringList chips() const;
    bool spectator() const { return !_myColor(); }
    bool canShowRealColors() const;
    bool showRealColors() const { return _showRealColors; }
    void setShowRealColors(bool show);
    QString statusText() const;
    BoardPosition board() const { return _board; }
    int lastMoveIndex() const;
    int koPoint() const;
    BoardPosition territory() const { return _territory; }
    bool running() const { return _game && !_game->isOver(); }
    int currentPlayer() const;
    bool myTurn() const;
    bool busy() const { return _pending && _pending->inFlight; }
    bool canAct() const { return myTurn() && !busy(); }
    int previewColor() const { return canAct() ? currentPlayer() : 0; }
    bool oneColor() const;
    int blackStonesRemaining() const { return stonesLeftInBowl(_game.get(), StoneColor::black); }
    int whiteStonesRemaining() const { return stonesLeftInBowl(_game.get(), StoneColor::white); }
    int blackCaptures() const { return _game ? _game->captures(StoneColor::black) : 0; }
    int whiteCaptures() const { return _game ? _game->captures(StoneColor::white) : 0; }
    bool writePending() const { return _pending && !_pending->inFlight; }
    QString pendingText() const;
    QVariantList messages() const { return _chatFeed->rows(); }
    bool chatLoading() const { return _chatFeed->loading(); }
    QString chatError() const { return _chatFeed->error(); }
    bool sending() const { return _chatFeed->sending(); }
    // The name my chat messages carry: my rengo seat's, my colour's, else my user name or "Misafir".
    QString myChatName() const;

    // The game's channel is joined: changes of the row arrive.
    bool isFollowing() const;
    const std::optional<OnlineGameRow>& row() const { return _row; }
    const GoGame* game() const { return _game.get(); }
    const QList<GameMessage>& chatMessages() const { return _chatFeed->messages(); }

    Q_INVOKABLE void tapPoint(int x, int y);
    Q_INVOKABLE void pass();
    Q_INVOKABLE void resign();
    // Writes the pending action again.
    Q_INVOKABLE void retryWrite();
    // Sends the trimmed text under my chat name; false (nothing sent) for a blank text or
    // while a message is being sent. A failed send hands the text back through `chatTextReturned`.
    Q_INVOKABLE bool sendChat(const QString& text);
    // The game as it stands, for the analysis screen.
    Q_INVOKABLE kestrin::GoGameValue gameForAnalysis() const;

signals:
    void gameIdChanged();
    void stateChanged();
    void chatChanged();
    // Opens the game-over dialog; at most once per screen, after the current frame.
    void gameOverRequested(const QString& statusText);
    // A message was added: the list scrolls to its end.
    void chatScrollRequested();
    // A chat message that could not be sent, so that the field can offer it again.
    void chatTextReturned(const QString& text);
    void messageRequested(const QString& text);

private:
    // An action of this client's player, written or waiting to be written.
    struct PendingWrite {
        OnlineGameRow base;  // the row the action was played on
        GoGame game;         // the game with the action
        bool inFlight = false;
    };

    OnlineGameController(supabase::SupabaseClient* client, QObject* parent);
    supabase::SupabaseClient& _backend();
    void _load();
    void _onRowChanged(const OnlineGameRow& row);
    void _showRow(const OnlineGameRow& row);
    void _act(const std::function<void(GoGame&)>& action);
    void _push();
    void _onPushFailed(quint64 request, std::exception_ptr error);
    void _reloadAfterRefusal();
    void _maybeShowGameOver();
    void _refresh();
    std::optional<StoneColor> _myColor() const;
    std::optional<int> _mySeat() const;
    QString _turnPlayerName() const;

    supabase::SupabaseClient* _client = nullptr;
    std::unique_ptr<OnlineGameService> _service;
    std::unique_ptr<GameChatService> _chat;
    QPointer<supabase::RealtimeChannel> _gameChannel;
    QString _gameId;
    std::optional<QString> _myUserId;
    std::optional<QString> _myUsername;
    std::optional<OnlineGameRow> _row;
    std::unique_ptr<GoGame> _game;
    std::optional<PendingWrite> _pending;
    RequestSerial _writes;
    BoardPosition _board;
    BoardPosition _territory;
    bool _loading = true;
    QString _loadError;
    bool _gameOverShown = false;
    bool _showRealColors = false;
    bool _closed = false;
    ChatFeed* _chatFeed;
};

}  // namespace kestrin
