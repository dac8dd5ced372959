#pragma once

#include <memory>
#include <optional>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "async_work.h"
#include "backend/tournament_service.h"
#include "core/stone.h"
#include "storage/game_record.h"
#include "ui/widgets/board_position.h"

namespace kestrin {

namespace supabase {
class RealtimeChannel;
class SupabaseClient;
}  // namespace supabase
class LocalGameController;
class OnlineGameController;

// The room of one tournament: while it takes entries, the participants with joining, computer
// entries and the start; while it runs, the user's board of the current round, the other
// pairings and the standings; at the end the winner. The user's board is played here: a game
// against a person on its online game (an OnlineGameController), a game against a computer
// participant locally (a LocalGameController whose record is tagged with the pairing). Both
// report their result to the tournament.
//
// Advancing: the organizer's room asks the service to advance on every snapshot. A participant's
// room does the same once the current round has been complete for
// TournamentService::kStandInDelay (the server's stand-in rule), and again every
// kStandInRetry while the round stays complete, in case this clock runs ahead of the server's.
class TournamentRoomController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString tournamentId READ tournamentId WRITE setTournamentId NOTIFY tournamentIdChanged)
    // The "kestrin" documents folder, where games against computer participants are kept.
    Q_PROPERTY(QString documentsFolder READ documentsFolder WRITE setDocumentsFolder NOTIFY documentsFolderChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY roomChanged)
    // False after a reload failed: the room shown is the last one read while reloads are retried.
    Q_PROPERTY(bool upToDate READ upToDate NOTIFY roomChanged)
    Q_PROPERTY(QString title READ title NOTIFY roomChanged)
    // "Tur 2/3" while the tournament runs, else empty.
    Q_PROPERTY(QString roundChip READ roundChip NOTIFY roomChanged)
    // "joining", "active" or "finished" (any other status).
    Q_PROPERTY(QString phase READ phase NOTIFY roomChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY roomChanged)
    Q_PROPERTY(bool isOrganizer READ isOrganizer NOTIFY roomChanged)
    Q_PROPERTY(bool isParticipant READ isParticipant NOTIFY roomChanged)
    // Joining: {id, name, role, isAi, removable} in join order.
    Q_PROPERTY(QVariantList participants READ participants NOTIFY roomChanged)
    Q_PROPERTY(QString participantsHeading READ participantsHeading NOTIFY roomChanged)
    Q_PROPERTY(bool canJoin READ canJoin NOTIFY roomChanged)
    Q_PROPERTY(bool canStart READ canStart NOTIFY roomChanged)
    Q_PROPERTY(QString startLabel READ startLabel NOTIFY roomChanged)
    // Active: {title, subtitle, finished, onlineGameId} for the round's pairings but the user's.
    Q_PROPERTY(QVariantList otherPairings READ otherPairings NOTIFY roomChanged)
    // {rank, name, wins} in standings order.
    Q_PROPERTY(QVariantList standings READ standings NOTIFY roomChanged)
    Q_PROPERTY(QString winnerText READ winnerText NOTIFY roomChanged)
    Q_PROPERTY(QString winnerWinsText READ winnerWinsText NOTIFY roomChanged)
    // The user's board this round: "none" (no pairing), "bye", "waiting" (its online game is not
    // created yet), "online" or "local".
    Q_PROPERTY(QString boardKind READ boardKind NOTIFY roomChanged)
    Q_PROPERTY(QString boardHeading READ boardHeading NOTIFY roomChanged)
    Q_PROPERTY(bool boardLoading READ boardLoading NOTIFY boardChanged)
    Q_PROPERTY(QString boardStatus READ boardStatus NOTIFY boardChanged)
    Q_PROPERTY(kestrin::BoardPosition board READ board NOTIFY boardChanged)
    Q_PROPERTY(int boardLastMoveIndex READ boardLastMoveIndex NOTIFY boardChanged)
    Q_PROPERTY(int boardKoPoint READ boardKoPoint NOTIFY boardChanged)
    Q_PROPERTY(bool boardRunning READ boardRunning NOTIFY boardChanged)
    // The user's turn (and, against the computer, it is not thinking; online, no write runs).
    Q_PROPERTY(bool boardCanAct READ boardCanAct NOTIFY boardChanged)
    Q_PROPERTY(int boardPreviewColor READ boardPreviewColor NOTIFY boardChanged)

public:
    static constexpr std::chrono::seconds kStandInRetry{20};

    // Uses the process-wide backend client.
    explicit TournamentRoomController(QObject* parent = nullptr);
    // Uses `client`, which must outlive the controller (tests: one client per user).
    explicit TournamentRoomController(supabase::SupabaseClient& client, QObject* parent = nullptr);
    ~TournamentRoomController() override;

    QString tournamentId() const { return _tournamentId; }
    void setTournamentId(const QString& id);
    QString documentsFolder() const { return _documentsFolder; }
    void setDocumentsFolder(const QString& folder);
    // How long a participant's room waits after a round completed before standing in; tests
    // shorten it (the server keeps its own rule).
    void setStandInDelay(std::chrono::milliseconds delay) { _standInDelay = delay; }

    // Follows the room. Without a backend the room stays empty and says why.
    Q_INVOKABLE void open();
    // Shows a room given as {"tournament": row, "participants": [...], "standings": [...],
    // "pairings": [...]} (rows as the backend holds them) to the user `viewerId`, without a
    // backend: nothing is followed, written or played. For previews and screenshots; false
    // with a message for rows that cannot be read.
    Q_INVOKABLE bool preview(const QString& roomJson, const QString& viewerId);
    // The screen is closing: channels are left, boards closed, late answers dropped.
    Q_INVOKABLE void close();

    Q_INVOKABLE void join();
    Q_INVOKABLE void addComputer(int level);
    Q_INVOKABLE void removeParticipant(const QString& participantId);
    Q_INVOKABLE void start();
    // "20 kyu" … for the computer level dialog.
    Q_INVOKABLE QString rankLabel(int level) const;

    Q_INVOKABLE void boardTap(int x, int y);
    Q_INVOKABLE void boardPass();
    Q_INVOKABLE void boardResign();

    bool loading() const { return !_room; }
    bool upToDate() const { return _upToDate; }
    QString title() const;
    QString roundChip() const;
    QString phase() const;
    bool busy() const { return _busy; }
    bool isOrganizer() const;
    bool isParticipant() const { return _myParticipant() != nullptr; }
    QVariantList participants() const;
    QString participantsHeading() const;
    bool canJoin() const { return _room && !isOrganizer() && !isParticipant() && !_busy; }
    bool canStart() const { return isOrganizer() && !_busy && _room->participants.size() > 2; }
    QString startLabel() const;
    QVariantList otherPairings() const;
    QVariantList standings() const;
    QString winnerText() const;
    QString winnerWinsText() const;
    QString boardKind() const;
    QString boardHeading() const;
    bool boardLoading() const;
    QString boardStatus() const;
    BoardPosition board() const;
    int boardLastMoveIndex() const;
    int boardKoPoint() const;
    bool boardRunning() const;
    bool boardCanAct() const;
    int boardPreviewColor() const;

    const std::optional<TournamentRoomSnapshot>& room() const { return _room; }
    LocalGameController* localBoard() const { return _localBoard.get(); }
    OnlineGameController* onlineBoard() const { return _onlineBoard.get(); }
    bool standInPending() const { return _standInTimer.isActive(); }

signals:
    void tournamentIdChanged();
    void documentsFolderChanged();
    void roomChanged();
    void boardChanged();
    void messageRequested(const QString& text);

private:
    TournamentService& _service();
    void _onSnapshot(const TournamentRoomSnapshot& snapshot);
    void _show(const TournamentRoomSnapshot& snapshot);
    void _reload();
    void _runAction(QFuture<void> action, const QString& failurePrefix);
    void _planStandIn();
    void _standIn();
    const TournamentParticipantRow* _participant(const QString& id) const;
    const TournamentParticipantRow* _myParticipant() const;
    const TournamentPairingRow* _myPairing() const;
    QString _nameOf(const std::optional<QString>& participantId) const;
    void _updateBoard();
    void _openLocalBoard(const TournamentPairingRow& pairing, const TournamentParticipantRow& opponent);
    void _startLocalGame(const QString& pairingId, std::optional<GameRecord> stored,
                         const TournamentParticipantRow& opponent, StoneColor myColor);
    void _openOnlineBoard(const TournamentPairingRow& pairing);
    void _closeBoards();
    void _maybeReport();

    supabase::SupabaseClient* _client = nullptr;
    std::unique_ptr<TournamentService> _tournaments;
    QList<QPointer<supabase::RealtimeChannel>> _channels;
    QString _tournamentId;
    QString _documentsFolder;
    std::optional<QString> _myUserId;
    std::optional<TournamentRoomSnapshot> _room;
    bool _upToDate = true;
    bool _busy = false;
    bool _opened = false;
    bool _closed = false;
    quint64 _deliveries = 0;  // snapshots shown so far; a reload started earlier is stale
    std::chrono::milliseconds _standInDelay = TournamentService::kStandInDelay;
    QTimer _standInTimer;

    // The user's board: the pairing it plays and, once loaded, its game.
    QString _boardPairingId;
    StoneColor _boardColor = StoneColor::black;  // the user's colour on the local board
    std::unique_ptr<LocalGameController> _localBoard;
    std::unique_ptr<OnlineGameController> _onlineBoard;
    RequestSerial _boardLoads;
    bool _reportInFlight = false;
};

}  // namespace kestrin
