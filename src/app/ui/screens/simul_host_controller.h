#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "async_work.h"
#include "backend/simul_service.h"
#include "ui/screens/game_values.h"

namespace kestrin {

namespace supabase {
class RealtimeChannel;
class SupabaseClient;
}  // namespace supabase

// One simul session for its host: the online boards (followed live) and the computer boards
// (local records) in one list by board number, the number of boards waiting for the host's
// move, new boards of either kind, and the session marked finished once every board is over.
class SimulHostController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString sessionId READ sessionId WRITE setSessionId NOTIFY sessionIdChanged)
    // The "kestrin" documents folder, where the computer boards are kept; set before `open`.
    Q_PROPERTY(QString documentsFolder READ documentsFolder WRITE setDocumentsFolder NOTIFY documentsFolderChanged)
    // Until the session has loaded or failed to load.
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    // The session is loaded: boards can be added.
    Q_PROPERTY(bool sessionLoaded READ sessionLoaded NOTIFY changed)
    // Invitations are being sent: the buttons wait.
    Q_PROPERTY(bool inviting READ inviting NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(int turnCount READ turnCount NOTIFY changed)
    // One map per board by board number: online, gameId, isVarkande, recordId, title, subtitle,
    // icon, tone ("primary", "error" or "").
    Q_PROPERTY(QVariantList boards READ boards NOTIFY changed)
    // The name the invite sheet tracks in the lobby: the user's, else "Oyuncu".
    Q_PROPERTY(QString inviterName READ inviterName NOTIFY changed)

public:
    // Uses the process-wide backend client.
    explicit SimulHostController(QObject* parent = nullptr);
    // Uses `client`, which must outlive the controller (tests: one client per user).
    explicit SimulHostController(supabase::SupabaseClient& client, QObject* parent = nullptr);
    ~SimulHostController() override;

    QString sessionId() const { return _sessionId; }
    void setSessionId(const QString& id);
    QString documentsFolder() const { return _documentsFolder; }
    void setDocumentsFolder(const QString& folder);
    bool loading() const { return _loading; }
    bool sessionLoaded() const { return _session.has_value(); }
    bool inviting() const { return _inviting; }
    QString title() const;
    int turnCount() const;
    QVariantList boards() const;
    QString inviterName() const;

    const std::optional<SimulSessionRow>& session() const { return _session; }
    const QList<OnlineGameRow>& onlineBoards() const { return _online; }
    const std::vector<GameRecord>& localBoards() const { return _local; }

    // Loads the session, follows its online boards and reads its computer boards.
    Q_INVOKABLE void open();
    Q_INVOKABLE void close();
    // The user ids of both players of every online board, whatever its status, but mine.
    Q_INVOKABLE QStringList invitedIds() const;
    // Invites these people ({userId, username} maps, in order) onto the next board numbers.
    Q_INVOKABLE void invite(const QVariantList& users);
    // The local game screen's arguments for a new computer board at `level` on the next board
    // number; empty before the session has loaded.
    Q_INVOKABLE QVariantMap newComputerBoard(int level);
    // The stored computer board to resume.
    Q_INVOKABLE kestrin::GameRecordValue computerBoard(const QString& recordId) const;
    // The local game screen of a computer board closed with this record: it is shown at once
    // (its last save may not have reached the disk yet), then the boards are read again.
    Q_INVOKABLE void computerBoardClosed(const kestrin::GameRecordValue& record);
    Q_INVOKABLE void reloadComputerBoards();
    // The rank label of a computer level ("20 kyu", …).
    Q_INVOKABLE static QString rankLabel(int level);
    // Shows a session with its boards (rows as "simul_sessions" and "online_games" hold them,
    // records as the games folder holds them) as `viewerId` sees it, without a backend.
    Q_INVOKABLE bool preview(const QString& sessionJson, const QString& boardsJson, const QString& recordsJson,
                             const QString& viewerId);

signals:
    void sessionIdChanged();
    void documentsFolderChanged();
    void changed();
    void messageRequested(const QString& text);

private:
    void _onOnlineBoards(const QList<OnlineGameRow>& boards);
    void _onLocalBoards(std::vector<GameRecord> records);
    void _inviteFrom(const QList<SimulOpponent>& people, qsizetype index, int firstBoardNo);
    void _maybeMarkSessionFinished();
    int _takeBoardNumbers(int count);
    QVariantMap _onlineCard(const OnlineGameRow& board) const;
    QVariantMap _localCard(const GameRecord& record) const;

    supabase::SupabaseClient* _client = nullptr;
    std::unique_ptr<SimulService> _service;
    QPointer<supabase::RealtimeChannel> _channel;
    QString _sessionId;
    QString _documentsFolder;
    std::optional<QString> _myUserId;
    std::optional<QString> _myUsername;
    std::optional<SimulSessionRow> _session;
    QList<OnlineGameRow> _online;
    std::vector<GameRecord> _local;
    // Whose move it is on each computer board (none for a record whose SGF cannot be read).
    std::map<std::string, std::optional<StoneColor>> _localToMove;
    // Records handed over by closing game screens, newer than the disk may hold yet.
    std::map<std::string, GameRecord> _handedOver;
    bool _onlineKnown = false;
    bool _localKnown = false;
    // The largest board number handed out by this screen, which the lists may not show yet.
    int _highestIssued = 0;
    RequestSerial _localLoads;
    bool _loading = true;
    bool _inviting = false;
    bool _closed = false;
};

}  // namespace kestrin
