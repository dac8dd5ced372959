#pragma once

#include <memory>
#include <optional>

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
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

// "Rengo": the open rooms, live, each with what the user may do there (manage, watch, or ask
// to join), and opening a new room. The user's answers arrive live too, so a declined request
// shows as soon as the host declines it. While the list is shown, the rooms the user hosts
// and that still form are touched every minute, so that their players know the host is there.
class RengoRoomsController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // True until the first list has arrived.
    Q_PROPERTY(bool loading READ loading NOTIFY roomsChanged)
    // One map per room, newest first: id, title, subtitle, active, trailing (one of "watch",
    // "manage", "joined", "full", "loadingRequest", "pending", "declined", "send"), sending.
    Q_PROPERTY(QVariantList rooms READ rooms NOTIFY roomsChanged)
    Q_PROPERTY(bool creating READ creating NOTIFY creatingChanged)

public:
    // Uses the process-wide backend client.
    explicit RengoRoomsController(QObject* parent = nullptr);
    // Uses `client`, which must outlive the controller (tests: one client per user).
    explicit RengoRoomsController(supabase::SupabaseClient& client, QObject* parent = nullptr);
    ~RengoRoomsController() override;

    // Starts following the rooms and the user's requests.
    Q_INVOKABLE void open();
    // Shows rooms and requests as "rengo_rooms" and "rengo_join_requests" hold them, seen by
    // `viewerId`, without a backend. For previews and screenshots.
    Q_INVOKABLE bool preview(const QString& roomsJson, const QString& requestsJson, const QString& viewerId);
    Q_INVOKABLE void close();

    bool loading() const { return !_rooms.has_value(); }
    QVariantList rooms() const;
    bool creating() const { return _creating; }

    // The choice of the create dialog: board size and the host's seat (0 Black, 1 White).
    Q_INVOKABLE void createRoom(int boardSize, int seatIndex);
    Q_INVOKABLE void sendRequest(const QString& roomId);
    // An active room with a game asks for the game screen, any other room for its own screen.
    Q_INVOKABLE void openRoom(const QString& roomId);

signals:
    void roomsChanged();
    void creatingChanged();
    void roomScreenRequested(const QString& roomId);
    void gameScreenRequested(const QString& gameId);
    void messageRequested(const QString& text);

private:
    supabase::SupabaseClient& _backend();
    // The service, made on first use; none (and the failure shown after `failurePrefix`) when
    // there is no backend.
    RengoService* _serviceOr(const QString& failurePrefix);
    void _setRooms(const QList<RengoRoomRow>& rooms);
    void _setRequests(const QList<RengoJoinRequestRow>& requests);
    QString _trailing(const RengoRoomRow& room) const;
    void _touchMyRooms();

    supabase::SupabaseClient* _client = nullptr;
    std::unique_ptr<RengoService> _service;
    QPointer<supabase::RealtimeChannel> _roomsChannel;
    QPointer<supabase::RealtimeChannel> _requestsChannel;
    std::optional<QString> _myUserId;
    std::optional<QList<RengoRoomRow>> _rooms;
    // The newest request of the user per room, once the user's requests have arrived.
    std::optional<QHash<QString, RengoJoinRequestRow>> _myRequests;
    QSet<QString> _sending;
    bool _creating = false;
    bool _opened = false;
    bool _closed = false;
    QTimer _heartbeat;
};

}  // namespace kestrin
