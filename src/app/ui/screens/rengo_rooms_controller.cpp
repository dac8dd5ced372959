/*
 * Turns two live lists, the open rooms and the user's own join requests, into the cards of the
 * room list. open() subscribes to both; a delivery replaces its whole list and emits roomsChanged,
 * after which rooms() builds the cards anew and _trailing() combines both lists into what each
 * card offers. createRoom(), sendRequest() and openRoom() act on a card or the dialog and answer
 * through signals, so the screens do the navigation. open() and close() take effect once each, and
 * after close() the controller cannot be opened again.
 */
#include "ui/screens/rengo_rooms_controller.h"

#include <chrono>

#include "backend/service_support.h"
#include "backend/supabase/realtime_channel.h"
#include "backend/supabase/supabase_client.h"
#include "ui/screens/rengo_texts.h"

namespace kestrin {

RengoRoomsController::RengoRoomsController(QObject* parent) : QObject(parent) {}

RengoRoomsController::RengoRoomsController(supabase::SupabaseClient& client, QObject* parent)
    : QObject(parent), _client(&client) {}

RengoRoomsController::~RengoRoomsController() {
    close();
}

supabase::SupabaseClient& RengoRoomsController::_backend() {
    return _client ? *_client : service_support::processClient();
}

// A failed construction leaves _service empty, so the next action that needs it tries again and
// reports under its own prefix.
RengoService* RengoRoomsController::_serviceOr(const QString& failurePrefix) {
    if (!_service) {
        try {
            _service = std::make_unique<RengoService>(_backend());
        } catch (const std::exception& e) {
            emit messageRequested(failurePrefix + QString::fromUtf8(e.what()));
            return nullptr;
        }
    }
    return _service.get();
}

void RengoRoomsController::open() {
    if (_opened || _closed) return;
    _opened = true;
    if (!_serviceOr(QStringLiteral("Rengo odaları yüklenemedi: "))) return;
    _myUserId = _service->myUserId();
    // The two channel callbacks have no context object that would drop them with the controller,
    // so they check this guarded pointer first, then _closed.
    QPointer self(this);
    _roomsChannel = _service->watchOpenRooms([self](const QList<RengoRoomRow>& rooms) {
        if (self && !self->_closed) self->_setRooms(rooms);
    });
    _requestsChannel = _service->watchMyRequests([self](const QList<RengoJoinRequestRow>& requests) {
        if (self && !self->_closed) self->_setRequests(requests);
    });
    _heartbeat.setInterval(std::chrono::milliseconds(RengoService::kHostHeartbeat));
    connect(&_heartbeat, &QTimer::timeout, this, &RengoRoomsController::_touchMyRooms);
    _heartbeat.start();
}

bool RengoRoomsController::preview(const QString& roomsJson, const QString& requestsJson, const QString& viewerId) {
    // Both texts are parsed in full before a member changes: if either one is malformed, the list
    // on screen stays as it was.
    try {
        QList<RengoRoomRow> rooms;
        for (const auto& row : nlohmann::json::parse(roomsJson.toStdString())) rooms.append(RengoRoomRow::fromRow(row));
        QList<RengoJoinRequestRow> requests;
        for (const auto& row : nlohmann::json::parse(requestsJson.toStdString())) {
            requests.append(RengoJoinRequestRow::fromRow(row));
        }
        // An empty viewer id means nobody is signed in, so no room can read "manage" or "joined".
        _myUserId = viewerId.isEmpty() ? std::nullopt : std::optional(viewerId);
        // Requests go in before rooms: once the rooms appear, _myRequests is filled and no card
        // starts as "loadingRequest".
        _setRequests(requests);
        _setRooms(rooms);
        return true;
    } catch (const std::exception& e) {
        emit messageRequested(QStringLiteral("Rengo odaları gösterilemedi: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

void RengoRoomsController::close() {
    if (_closed) return;
    // Set before unsubscribing, so a delivery already under way is ignored. The destructor calls
    // close() too, hence the early return on a second call.
    _closed = true;
    _heartbeat.stop();
    for (const auto& channel : {_roomsChannel, _requestsChannel}) {
        if (channel) channel->unsubscribe();
    }
}

void RengoRoomsController::_setRooms(const QList<RengoRoomRow>& rooms) {
    // Must be read before the assignment below. Later lists do not touch the rooms again; the
    // timer does that.
    const bool first = !_rooms;
    _rooms = rooms;
    emit roomsChanged();
    // The host just opened the list: show the host's rooms as attended at once.
    if (first) _touchMyRooms();
}

void RengoRoomsController::_setRequests(const QList<RengoJoinRequestRow>& requests) {
    QHash<QString, RengoJoinRequestRow> newest;
    for (const auto& request : requests) {
        const auto known = newest.constFind(request.roomId);
        // The result does not depend on the order of the list: with a declined request from 10:00
        // and a pending one from 10:05 for the same room, the 10:05 one stays. On equal times the
        // first one met is kept.
        if (known == newest.cend() || known->createdAt < request.createdAt) newest.insert(request.roomId, request);
    }
    _myRequests = std::move(newest);
    emit roomsChanged();
}

// The order of the checks decides. An active room reads "watch" even for its host, and a full room
// in which the user sits reads "joined", not "full". Requests are looked at last, so they matter
// just for rooms with a free seat; a request that is neither pending nor declined leads back to
// "send".
QString RengoRoomsController::_trailing(const RengoRoomRow& room) const {
    if (room.isActive()) return QStringLiteral("watch");
    if (_myUserId && room.hostId == *_myUserId) return QStringLiteral("manage");
    if (_myUserId && room.hasSeat(*_myUserId)) return QStringLiteral("joined");
    if (room.isFull()) return QStringLiteral("full");
    // Until the requests have arrived, a signed-in user is not offered "send", since a request may
    // already be waiting.
    if (_myUserId && !_myRequests) return QStringLiteral("loadingRequest");
    if (_myRequests) {
        const auto request = _myRequests->constFind(room.id);
        if (request != _myRequests->cend() && request->isPending()) return QStringLiteral("pending");
        if (request != _myRequests->cend() && request->status == QLatin1String("declined")) return QStringLiteral("declined");
    }
    return QStringLiteral("send");
}

QVariantList RengoRoomsController::rooms() const {
    QVariantList list;
    if (!_rooms) return list;
    for (const auto& room : *_rooms) {
        list.append(QVariantMap{
            {QStringLiteral("id"), room.id},
            {QStringLiteral("title"), rengoRoomTitle(room)},
            {QStringLiteral("subtitle"), rengoRoomSubtitle(room)},
            {QStringLiteral("active"), room.isActive()},
            {QStringLiteral("trailing"), _trailing(room)},
            {QStringLiteral("sending"), _sending.contains(room.id)},
        });
    }
    return list;
}

void RengoRoomsController::createRoom(int boardSize, int seatIndex) {
    // One creation at a time: a second press is dropped until the first has succeeded or failed,
    // as both handlers clear the flag.
    if (_creating) return;
    RengoService* service = _serviceOr(QStringLiteral("Oda kurulamadı: "));
    if (!service) return;
    _creating = true;
    emit creatingChanged();
    // Any index other than 1 seats the host as Black.
    const RengoSeat seat = seatIndex == 1 ? RengoSeat::white1 : RengoSeat::black1;
    service->createRoom(boardSize, seat)
        .then(this,
              [this](const RengoRoomRow& room) {
                  _creating = false;
                  emit creatingChanged();
                  // When the list was closed meanwhile, the new room exists but no screen is
                  // opened for it.
                  if (!_closed) emit roomScreenRequested(room.id);
              })
        .onFailed(this, [this](const std::exception& e) {
            _creating = false;
            emit creatingChanged();
            emit messageRequested(QStringLiteral("Oda kurulamadı: ") + QString::fromUtf8(e.what()));
        });
}

void RengoRoomsController::sendRequest(const QString& roomId) {
    if (_sending.contains(roomId)) return;
    RengoService* service = _serviceOr(QStringLiteral("İstek gönderilemedi: "));
    if (!service) return;
    // Marks this one room as busy, so requests to different rooms can run side by side while a
    // repeated press on the same card does nothing.
    _sending.insert(roomId);
    emit roomsChanged();
    auto finish = [this, roomId] {
        _sending.remove(roomId);
        emit roomsChanged();
    };
    // Two steps in a row: send the request, then read it back. unwrap() flattens the inner future,
    // so a failure of either step ends in the same handler below.
    service->requestJoin(roomId)
        .then(this,
              [this, roomId] {
                  // The request as stored, before the live list of requests catches up.
                  return _service->myRequestForRoom(roomId);
              })
        .unwrap()
        .then(this,
              [this, roomId, finish](const std::optional<RengoJoinRequestRow>& request) {
                  // Stored before finish() emits, so the card goes from sending straight to its
                  // new state without showing "send" in between. If the live list has not arrived
                  // yet, nothing is stored: a map with one entry would pass for the complete list.
                  if (request && _myRequests) _myRequests->insert(roomId, *request);
                  finish();
              })
        .onFailed(this, [this, finish](const std::exception& e) {
            finish();
            emit messageRequested(QStringLiteral("İstek gönderilemedi: ") + QString::fromUtf8(e.what()));
        });
}

void RengoRoomsController::openRoom(const QString& roomId) {
    if (!_rooms) return;
    for (const auto& room : *_rooms) {
        if (room.id != roomId) continue;
        // An active room without a game id falls through to the room screen. An id that is no
        // longer in the list does nothing.
        if (room.isActive() && room.gameId) {
            emit gameScreenRequested(*room.gameId);
        } else {
            emit roomScreenRequested(room.id);
        }
        return;
    }
}

void RengoRoomsController::_touchMyRooms() {
    // Runs on each timer tick and on the first list. After preview() there is no service, so
    // nothing is sent.
    if (!_service || !_rooms || !_myUserId || _closed) return;
    for (const auto& room : *_rooms) {
        // A failed touch only lets the room look abandoned a little sooner.
        if (room.isForming() && room.hostId == *_myUserId) _service->touchRoom(room.id).onFailed([] {});
    }
}

}  // namespace kestrin
