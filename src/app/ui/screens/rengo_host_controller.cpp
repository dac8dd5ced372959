/*
 * Keeps a live copy of one rengo room and its join requests, and turns the user's taps into
 * service calls. Two channels started by open() replace the stored room and request list; the
 * texts, role and permissions are computed from those copies on demand, and stateChanged tells the
 * view to read them again. Actions do not edit the copies: they set a busy or sending flag, call
 * the service and wait for the channels to bring the result. Once close() has run, channel updates
 * are ignored and the controller cannot be opened again.
 */
#include "ui/screens/rengo_host_controller.h"

#include <chrono>

#include <QDateTime>

#include "backend/service_support.h"
#include "backend/supabase/realtime_channel.h"
#include "backend/supabase/supabase_client.h"
#include "ui/screens/rengo_texts.h"

namespace kestrin {

namespace {

// A host's silence can show up to this much later than the moment the service's delay runs out.
constexpr std::chrono::seconds kAbsenceCheckInterval{15};

QString errorText(const std::exception& error) {
    return QString::fromUtf8(error.what());
}

}  // namespace

RengoHostController::RengoHostController(QObject* parent) : QObject(parent) {}

RengoHostController::RengoHostController(supabase::SupabaseClient& client, QObject* parent)
    : QObject(parent), _client(&client) {}

RengoHostController::~RengoHostController() {
    close();
}

// Only stores the id. open() reads it once when it subscribes, so it has to be set before that.
void RengoHostController::setRoomId(const QString& roomId) {
    if (roomId == _roomId) return;
    _roomId = roomId;
    emit roomIdChanged();
}

supabase::SupabaseClient& RengoHostController::_backend() {
    return _client ? *_client : service_support::processClient();
}

// A failed construction leaves _service empty, so the next action tries again and reports its own
// prefix.
RengoService* RengoHostController::_serviceOr(const QString& failurePrefix) {
    if (!_service) {
        try {
            _service = std::make_unique<RengoService>(_backend());
        } catch (const std::exception& e) {
            emit messageRequested(failurePrefix + errorText(e));
            return nullptr;
        }
    }
    return _service.get();
}

void RengoHostController::open() {
    if (_opened || _closed) return;
    _opened = true;
    if (!_serviceOr(QStringLiteral("Oda yüklenemedi: "))) return;
    // Must be known before the first room arrives: _setRoom touches the room at once, and role()
    // needs this id to recognise the host.
    _myUserId = _service->myUserId();
    // The channel callbacks can outlive the controller, so they hold a guarded pointer and check
    // it before reading _closed.
    QPointer self(this);
    // A failed reload is swallowed: the room last shown stays.
    _roomChannel = _service->watchRoom(_roomId, [self](const RengoRoomRow& room) {
        if (self && !self->_closed) self->_setRoom(room);
    });
    _requestsChannel = _service->watchRequestsForRoom(_roomId, [self](const QList<RengoJoinRequestRow>& requests) {
        if (self && !self->_closed) self->_setRequests(requests);
    });
    // The timer runs for every viewer; _touch itself filters out those who are not the host. Its
    // first tick comes a full interval after opening, which is why _setRoom touches on the first
    // room.
    _heartbeat.setInterval(std::chrono::milliseconds(RengoService::kHostHeartbeat));
    connect(&_heartbeat, &QTimer::timeout, this, &RengoHostController::_touch);
    _heartbeat.start();
    _absenceCheck.setInterval(std::chrono::milliseconds(kAbsenceCheckInterval));
    // hostAbsent() depends on the clock and not on a row, so no channel update announces its
    // change. Forwarding the tick to stateChanged makes the view evaluate it again.
    connect(&_absenceCheck, &QTimer::timeout, this, &RengoHostController::stateChanged);
    _absenceCheck.start();
}

bool RengoHostController::preview(const QString& roomJson, const QString& requestsJson, const QString& viewerId) {
    try {
        // Both texts are parsed into locals first, so unreadable JSON throws before any member
        // changes and the shown state stays as it was.
        const RengoRoomRow room = RengoRoomRow::fromRow(nlohmann::json::parse(roomJson.toStdString()));
        QList<RengoJoinRequestRow> requests;
        for (const auto& row : nlohmann::json::parse(requestsJson.toStdString())) {
            requests.append(RengoJoinRequestRow::fromRow(row));
        }
        _myUserId = viewerId.isEmpty() ? std::nullopt : std::optional(viewerId);
        _gameOpened = true;  // a preview never leaves for the game
        // Requests go in before the room because loading() ends with the room; the view then finds
        // the requests already there. No service exists in a plain preview, so the touch in
        // _setRoom does nothing.
        _setRequests(requests);
        _setRoom(room);
        return true;
    } catch (const std::exception& e) {
        emit messageRequested(QStringLiteral("Oda gösterilemedi: ") + errorText(e));
        return false;
    }
}

void RengoHostController::close() {
    if (_closed) return;
    _closed = true;
    _heartbeat.stop();
    _absenceCheck.stop();
    // A channel is null here if open() never got that far or if the channel object has already
    // been destroyed.
    for (const auto& channel : {_roomChannel, _requestsChannel}) {
        if (channel) channel->unsubscribe();
    }
}

void RengoHostController::_setRoom(const RengoRoomRow& room) {
    // Has to be read before the assignment below, which makes _room non-empty.
    const bool first = !_room;
    _room = room;
    emit stateChanged();
    if (room.isActive() && room.gameId) _openGame(*room.gameId);
    // The host just came (back) to the room: show it as attended at once.
    if (first) _touch();
}

void RengoHostController::_setRequests(const QList<RengoJoinRequestRow>& requests) {
    _requests = requests;
    emit stateChanged();
}

// Reached both from start()'s answer and from a room update carrying the game id, in either order.
// The flag lets the first one through and drops the other.
void RengoHostController::_openGame(const QString& gameId) {
    if (_gameOpened || _closed) return;
    _gameOpened = true;
    emit gameScreenRequested(gameId);
}

// Only a host's touch of a room still forming is sent; a seated player's open screen must not make
// an absent host look present.
void RengoHostController::_touch() {
    if (!_service || !_room || _closed || role() != QLatin1String("host") || !_room->isForming()) return;
    // A failed touch only lets the room look abandoned a little sooner.
    _service->touchRoom(_room->id).onFailed([] {});
}

QString RengoHostController::title() const {
    if (!_room) return {};
    if (_room->isCancelled()) return QStringLiteral("Rengo Odası");
    return rengoRoomTitle(*_room);
}

QString RengoHostController::hostLine() const {
    return _room ? QStringLiteral("Host: ") + _room->hostUsername : QString();
}

QString RengoHostController::seatsHeader() const {
    return _room ? QStringLiteral("Koltuklar (%1/4)").arg(_room->filledSeatCount()) : QString();
}

QVariantList RengoHostController::seats() const {
    QVariantList list;
    if (!_room) return list;
    for (const RengoSeat seat : kRengoSeats) {
        const auto& occupant = _room->userIdAt(seat);
        // An empty seat and an unknown user are both empty optionals and would compare equal, so
        // "mine" also requires an occupant.
        list.append(QVariantMap{
            {QStringLiteral("label"), rengoSeatLabel(seat)},
            {QStringLiteral("name"), occupant ? _room->usernameAt(seat) : QStringLiteral("Boş")},
            {QStringLiteral("black"), isBlackSeat(seat)},
            {QStringLiteral("mine"), occupant && occupant == _myUserId},
            {QStringLiteral("empty"), !occupant.has_value()},
        });
    }
    return list;
}

// The host test comes first, so a host who also holds a seat is "host", not "seated". Any answer
// but "other" implies that _room is set, which callers rely on when they dereference it.
QString RengoHostController::role() const {
    if (!_room || !_myUserId) return QStringLiteral("other");
    if (_room->hostId == *_myUserId) return QStringLiteral("host");
    if (_room->hasSeat(*_myUserId)) return QStringLiteral("seated");
    return QStringLiteral("other");
}

QVariantList RengoHostController::requests() const {
    QVariantList list;
    if (role() != QLatin1String("host")) return list;
    for (const auto& request : _requests) {
        if (!request.isPending()) continue;
        list.append(QVariantMap{{QStringLiteral("id"), request.id}, {QStringLiteral("name"), request.username}});
    }
    return list;
}

bool RengoHostController::canSendRequest() const {
    return _room && _room->isForming() && !_room->isFull() && role() == QLatin1String("other") && !myRequestPending();
}

// Applies only to people who are waiting: seated players and those with a pending request. The
// host gets false, and so does an onlooker whose request was declined or who sent none.
bool RengoHostController::hostAbsent() const {
    if (!_room) return false;
    const QString me = role();
    const bool waiting = me == QLatin1String("seated") || (me == QLatin1String("other") && myRequestPending());
    return waiting && RengoService::hostAbsent(*_room, QDateTime::currentDateTime());
}

// The pointer leads into _requests and is valid only until _setRequests replaces the list, so use
// it at once or copy the row.
const RengoJoinRequestRow* RengoHostController::_findRequest(const QString& id) const {
    for (const auto& request : _requests) {
        if (request.id == id) return &request;
    }
    return nullptr;
}

// A user may have several rows for the room. With one declined at 10:00 and one pending from
// 10:05, the later row decides, so the request counts as pending.
const RengoJoinRequestRow* RengoHostController::_myRequest() const {
    if (!_myUserId) return nullptr;
    const RengoJoinRequestRow* newest = nullptr;
    for (const auto& request : _requests) {
        if (request.userId == *_myUserId && (!newest || newest->createdAt < request.createdAt)) newest = &request;
    }
    return newest;
}

// Does not test _busy itself; callers do that first. Passing this as context ties both
// continuations to the controller, so they do not run after it is destroyed.
void RengoHostController::_run(const std::function<QFuture<void>(RengoService&)>& action, const QString& failurePrefix,
                               const std::function<void()>& onDone) {
    RengoService* service = _serviceOr(failurePrefix);
    if (!service) return;
    _busy = true;
    emit stateChanged();
    action(*service)
        .then(this,
              [this, onDone] {
                  // Cleared before onDone, so that the callback and its listeners see the action
                  // as finished.
                  _busy = false;
                  emit stateChanged();
                  if (onDone) onDone();
              })
        .onFailed(this, [this, failurePrefix](const std::exception& e) {
            _busy = false;
            emit stateChanged();
            emit messageRequested(failurePrefix + errorText(e));
        });
}

void RengoHostController::accept(const QString& requestId) {
    const RengoJoinRequestRow* request = _findRequest(requestId);
    if (!request || !_room || _busy) return;
    const QList<RengoSeat> empty = _room->emptySeats();
    if (empty.isEmpty()) return;
    if (empty.size() == 1) {
        _respond(*request, true, empty.first());
        return;
    }
    QVariantList choices;
    for (const RengoSeat seat : empty) {
        // The enum value comes back to acceptInto as an index into kRengoSeats, so the enum's
        // values must match that array's order.
        choices.append(QVariantMap{{QStringLiteral("label"), rengoSeatLabel(seat)},
                                   {QStringLiteral("seat"), static_cast<int>(seat)}});
    }
    emit seatChoiceRequested(requestId, request->username + QStringLiteral(" hangi koltuğa otursun?"), choices);
}

void RengoHostController::acceptInto(const QString& requestId, int seatIndex) {
    const RengoJoinRequestRow* request = _findRequest(requestId);
    // The index comes from the view and the room may have changed while the dialog was open, so
    // request, range and seat are all checked again.
    if (!request || !_room || _busy || seatIndex < 0 || seatIndex >= static_cast<int>(kRengoSeats.size())) return;
    const RengoSeat seat = kRengoSeats[static_cast<size_t>(seatIndex)];
    if (_room->userIdAt(seat)) return;  // taken meanwhile
    _respond(*request, true, seat);
}

void RengoHostController::decline(const QString& requestId) {
    const RengoJoinRequestRow* request = _findRequest(requestId);
    if (!request || _busy) return;
    _respond(*request, false, std::nullopt);
}

void RengoHostController::_respond(const RengoJoinRequestRow& request, bool accept, std::optional<RengoSeat> seat) {
    // The row is captured by value because the reference points into _requests, which a live
    // update can replace.
    _run([request, accept, seat](RengoService& service) { return service.respondToRequest(request, accept, seat); },
         QStringLiteral("İşlem başarısız: "));
}

// Does not go through _run because that handles only futures without a result, and the game id is
// needed here.
void RengoHostController::start() {
    if (!canStart()) return;
    RengoService* service = _serviceOr(QStringLiteral("Oyun başlatılamadı: "));
    if (!service) return;
    _busy = true;
    emit stateChanged();
    service->startGame(*_room)
        .then(this,
              [this](const QString& gameId) {
                  _busy = false;
                  emit stateChanged();
                  _openGame(gameId);
              })
        .onFailed(this, [this](const std::exception& e) {
            _busy = false;
            emit stateChanged();
            emit messageRequested(QStringLiteral("Oyun başlatılamadı: ") + errorText(e));
        });
}

void RengoHostController::cancelRoom() {
    if (!canCancel()) return;
    _run([roomId = _room->id](RengoService& service) { return service.cancelRoom(roomId); },
         QStringLiteral("İşlem başarısız: "), [this] {
             // The answer can arrive after the screen has closed, when there is nothing left to
             // close.
             if (!_closed) emit closeRequested();
         });
}

// Uses _sending instead of _busy, so the two kinds of action do not block each other. Success only
// clears the flag; myRequestPending() turns true when the new row arrives through the requests
// channel.
void RengoHostController::sendRequest() {
    if (!canSendRequest() || _sending) return;
    RengoService* service = _serviceOr(QStringLiteral("İstek gönderilemedi: "));
    if (!service) return;
    _sending = true;
    emit stateChanged();
    service->requestJoin(_room->id)
        .then(this,
              [this] {
                  _sending = false;
                  emit stateChanged();
              })
        .onFailed(this, [this](const std::exception& e) {
            _sending = false;
            emit stateChanged();
            emit messageRequested(QStringLiteral("İstek gönderilemedi: ") + errorText(e));
        });
}

// Acts on the newest request only, and not once the host has answered it.
void RengoHostController::withdrawRequest() {
    const RengoJoinRequestRow* request = _myRequest();
    if (!request || !request->isPending() || _busy) return;
    _run([id = request->id](RengoService& service) { return service.withdrawRequest(id); },
         QStringLiteral("İstek geri alınamadı: "));
}

void RengoHostController::leaveRoom() {
    if (role() != QLatin1String("seated") || _busy) return;
    _run([room = *_room](RengoService& service) { return service.leaveRoom(room); },
         QStringLiteral("Odadan ayrılınamadı: "));
}

// Makes the same service call as cancelRoom() but emits no closeRequested; gone() turns true when
// the cancelled row arrives.
void RengoHostController::closeAbandonedRoom() {
    if (!hostAbsent() || _busy) return;
    _run([roomId = _room->id](RengoService& service) { return service.cancelRoom(roomId); },
         QStringLiteral("Oda kapatılamadı: "));
}

}  // namespace kestrin
