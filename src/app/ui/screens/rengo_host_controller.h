#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "backend/rengo_service.h"

namespace kestrin {

namespace supabase {
class SupabaseClient;
class RealtimeChannel;
}  // namespace supabase

// One rengo room, live, for its host (seats, join requests, start, cancel), its seated players
// and everyone else (asking to join). A started room hands over to its game once, for everyone
// who has it open.
//
// Leaving before the start: a requester may take a pending request back and a seated player
// leave. The host's screen touches the room every minute; a room left untouched for the
// service's absence delay shows its players and requesters that the host has gone, and lets
// them close it, so nobody waits for a host who closed the window.
class RengoHostController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString roomId READ roomId WRITE setRoomId NOTIFY roomIdChanged)
    // True until the room has arrived.
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    // The room is cancelled: "Bu oda artık mevcut değil."
    Q_PROPERTY(bool gone READ gone NOTIFY stateChanged)
    Q_PROPERTY(QString title READ title NOTIFY stateChanged)
    Q_PROPERTY(QString hostLine READ hostLine NOTIFY stateChanged)
    Q_PROPERTY(QString seatsHeader READ seatsHeader NOTIFY stateChanged)
    // One map per seat in seat order: label, name, black, mine, empty.
    Q_PROPERTY(QVariantList seats READ seats NOTIFY stateChanged)
    // "host", "seated" or "other".
    Q_PROPERTY(QString role READ role NOTIFY stateChanged)
    // The pending requests, oldest first: id, name.
    Q_PROPERTY(QVariantList requests READ requests NOTIFY stateChanged)
    Q_PROPERTY(bool hasEmptySeat READ hasEmptySeat NOTIFY stateChanged)
    // An action runs: the host's buttons wait.
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(bool canStart READ canStart NOTIFY stateChanged)
    Q_PROPERTY(bool canCancel READ canCancel NOTIFY stateChanged)
    Q_PROPERTY(bool myRequestPending READ myRequestPending NOTIFY stateChanged)
    Q_PROPERTY(bool canSendRequest READ canSendRequest NOTIFY stateChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY stateChanged)
    // A forming room whose host has been silent for the absence delay, seen by a player or a
    // requester: they may close it.
    Q_PROPERTY(bool hostAbsent READ hostAbsent NOTIFY stateChanged)

public:
    // Uses the process-wide backend client.
    explicit RengoHostController(QObject* parent = nullptr);
    // Uses `client`, which must outlive the controller (tests: one client per user).
    explicit RengoHostController(supabase::SupabaseClient& client, QObject* parent = nullptr);
    ~RengoHostController() override;

    QString roomId() const { return _roomId; }
    void setRoomId(const QString& roomId);

    Q_INVOKABLE void open();
    // Shows a room and its requests as the tables hold them, seen by `viewerId`, without a
    // backend. For previews and screenshots.
    Q_INVOKABLE bool preview(const QString& roomJson, const QString& requestsJson, const QString& viewerId);
    Q_INVOKABLE void close();

    bool loading() const { return !_room.has_value(); }
    bool gone() const { return _room && _room->isCancelled(); }
    QString title() const;
    QString hostLine() const;
    QString seatsHeader() const;
    QVariantList seats() const;
    QString role() const;
    QVariantList requests() const;
    bool hasEmptySeat() const { return _room && !_room->isFull(); }
    bool busy() const { return _busy; }
    bool canStart() const { return role() == QLatin1String("host") && _room->isForming() && _room->isFull() && !_busy; }
    bool canCancel() const { return role() == QLatin1String("host") && !_busy; }
    bool myRequestPending() const { return _myRequest() && _myRequest()->isPending(); }
    bool canSendRequest() const;
    bool sending() const { return _sending; }
    bool hostAbsent() const;

    // Host: with one empty seat the requester takes it; with several the seat is asked for
    // (seatChoiceRequested); with none nothing happens.
    Q_INVOKABLE void accept(const QString& requestId);
    Q_INVOKABLE void acceptInto(const QString& requestId, int seatIndex);
    Q_INVOKABLE void decline(const QString& requestId);
    Q_INVOKABLE void start();
    // After the user confirmed.
    Q_INVOKABLE void cancelRoom();
    Q_INVOKABLE void sendRequest();
    Q_INVOKABLE void withdrawRequest();
    Q_INVOKABLE void leaveRoom();
    // A player or requester closes the room of a host who has gone.
    Q_INVOKABLE void closeAbandonedRoom();

signals:
    void roomIdChanged();
    void stateChanged();
    // The seat dialog: its title and the empty seats as {label, seat}.
    void seatChoiceRequested(const QString& requestId, const QString& title, const QVariantList& seats);
    // The room has its game: open it in place of this screen (at most once).
    void gameScreenRequested(const QString& gameId);
    // The host cancelled the room: the screen closes.
    void closeRequested();
    void messageRequested(const QString& text);

private:
    supabase::SupabaseClient& _backend();
    void _setRoom(const RengoRoomRow& room);
    void _setRequests(const QList<RengoJoinRequestRow>& requests);
    const RengoJoinRequestRow* _findRequest(const QString& id) const;
    // The user's newest request for the room, among those the requests list holds.
    const RengoJoinRequestRow* _myRequest() const;
    void _respond(const RengoJoinRequestRow& request, bool accept, std::optional<RengoSeat> seat);
    // The service, made on first use; none (and the failure shown after `failurePrefix`) when
    // there is no backend.
    RengoService* _serviceOr(const QString& failurePrefix);
    // Runs an action: busy while it runs, `failurePrefix` + the error on failure, then `onDone`.
    void _run(const std::function<QFuture<void>(RengoService&)>& action, const QString& failurePrefix,
              const std::function<void()>& onDone = {});
    void _openGame(const QString& gameId);
    void _touch();

    supabase::SupabaseClient* _client = nullptr;
    std::unique_ptr<RengoService> _service;
    QPointer<supabase::RealtimeChannel> _roomChannel;
    QPointer<supabase::RealtimeChannel> _requestsChannel;
    QString _roomId;
    std::optional<QString> _myUserId;
    std::optional<RengoRoomRow> _room;
    QList<RengoJoinRequestRow> _requests;
    bool _busy = false;
    bool _sending = false;
    bool _gameOpened = false;
    bool _opened = false;
    bool _closed = false;
    QTimer _heartbeat;
    // Re-reads the clock, so that a host's silence shows while nothing else changes.
    QTimer _absenceCheck;
};

}  // namespace kestrin
