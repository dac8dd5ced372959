/*
 * Runs the life of a four-seat room: opening it, collecting and answering join requests, starting
 * its game, and watching rooms and requests. Each operation is a query or a chain of them, whose
 * rows are checked on the way into RengoRoomRow or RengoJoinRequestRow. The multi-step operations
 * order their writes so that a failure halfway can be repeated. The watches use a realtime change
 * only as a signal and read the rows again through the same queries. Changes to a room also stamp
 * updated_at, from which hostAbsent() judges whether the host is still there.
 */
#include "rengo_service.h"

#include "coalesced_reload.h"
#include "online_game_service.h"
#include "row_reader.h"

#include "backend/supabase/backend_error.h"
#include "backend/supabase/http_message.h"
#include "backend/supabase/postgrest_query.h"
#include "backend/supabase/realtime_channel.h"
#include "backend/supabase/supabase_client.h"
#include "core/board_constants.h"
#include "core/errors.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <stdexcept>
#include <utility>

namespace kestrin {

using supabase::ChangeEvent;
using supabase::PostgrestQuery;
using supabase::PostgresChangesBinding;
using supabase::RealtimeChannel;
using supabase::SortOrder;
using supabase::SupabaseClient;
using supabase::toJson;
using namespace service_support;
using Json = nlohmann::json;

namespace {

const QString kRooms = QStringLiteral("rengo_rooms");
const QString kRequests = QStringLiteral("rengo_join_requests");

// One watched list: the channel's changes and (re)subscriptions ask for a reload, reloads are
// coalesced. Lives as a child of the channel. Unsubscribing drops the channel's callbacks at
// once, and with them the token: from then on nothing is read or delivered, although the
// channel itself is deleted only later.
template <typename T>
class ReloadingWatch : public QObject {
public:
    ReloadingWatch(std::function<QFuture<T>()> load, std::function<void(const T&)> deliver, RealtimeChannel* channel)
        : QObject(channel),
          _reload(
              [load = std::move(load)] {
                  // An exception thrown while the query is being built becomes a failed future, so
                  // the reload meets a single kind of failure.
                  try {
                      return load();
                  } catch (...) {
                      return failedFuture<T>(std::current_exception());
                  }
              },
              [this, deliver = std::move(deliver)](T value) {
                  // Checked again on arrival: a read begun before unsubscribing may finish after
                  // it, and its value must not reach a closed screen.
                  if (!_token.expired()) deliver(value);
              }) {}

    // Listens to `binding` on the channel, subscribes it and reads at once.
    void start(RealtimeChannel* channel, const PostgresChangesBinding& binding) {
        // The channel's two callbacks own the token and the watch holds it weakly, so dropping the
        // callbacks expires it. This local copy keeps it alive until start() returns.
        const auto token = std::make_shared<bool>(true);
        _token = token;
        QPointer<ReloadingWatch> self(this);
        channel->onPostgresChanges(binding, [self, token](const supabase::PostgresChange&) {
            if (self) self->_request();
        });
        // Fires on each later resubscription as well, since changes made while the connection was
        // down are not replayed as events.
        channel->subscribe([self, token](supabase::ChannelStatus status, const QString&) {
            if (status == supabase::ChannelStatus::Subscribed && self) self->_request();
        });
        // Does not wait for the subscription, so the first list does not depend on the realtime
        // connection. A change falling between this read and the subscription is caught by the
        // reload on Subscribed.
        _request();
    }

private:
    void _request() {
        if (!_token.expired()) _reload.request();
    }

    // Must stay weak: a strong reference here would keep the watch active after its callbacks are
    // gone.
    std::weak_ptr<bool> _token;
    CoalescedReload<T> _reload;
};

// Common base of the watches. `load` should select the same rows as `equalTo`, because the filter
// decides which changes cause a reload while `load` alone decides what is delivered. Without
// `equalTo`, a change to any row of the table triggers one. The watch belongs to the returned
// channel, so the caller has only the channel to manage.
template <typename T>
RealtimeChannel* watchTable(SupabaseClient& client, const QString& channelName, const QString& table,
                            const std::optional<std::pair<QString, QString>>& equalTo,
                            std::function<QFuture<T>()> load, std::function<void(const T&)> deliver) {
    auto* channel = client.channel(channelName);
    PostgresChangesBinding binding{ChangeEvent::All, table, {}};
    if (equalTo) binding.filter = PostgresChangesBinding::eqFilter(equalTo->first, equalTo->second);
    auto* watch = new ReloadingWatch<T>(std::move(load), std::move(deliver), channel);
    watch->start(channel, binding);
    return channel;
}

// For instance, black1 with "user_id" gives "black1_user_id".
QString seatColumn(RengoSeat seat, const char* suffix) {
    return rengoSeatPrefix(seat) + QLatin1String(suffix);
}

// Discards the answer but keeps the failure: the continuation is skipped for a failed future and
// the error passes on.
QFuture<void> done(QFuture<Json> write) {
    return write.then([](const Json&) {});
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Seats and rows

QString rengoSeatPrefix(RengoSeat seat) {
    // The result is the start of database column names, so these texts have to match the table;
    // the labels below are for display only.
    switch (seat) {
    case RengoSeat::black1: return QStringLiteral("black1_");
    case RengoSeat::white1: return QStringLiteral("white1_");
    case RengoSeat::black2: return QStringLiteral("black2_");
    case RengoSeat::white2: return QStringLiteral("white2_");
    }
    return {};
}

QString rengoSeatLabel(RengoSeat seat) {
    switch (seat) {
    case RengoSeat::black1: return QStringLiteral("Siyah-1");
    case RengoSeat::white1: return QStringLiteral("Beyaz-1");
    case RengoSeat::black2: return QStringLiteral("Siyah-2");
    case RengoSeat::white2: return QStringLiteral("Beyaz-2");
    }
    return {};
}

bool isBlackSeat(RengoSeat seat) {
    return seat == RengoSeat::black1 || seat == RengoSeat::black2;
}

RengoRoomRow RengoRoomRow::fromRow(const Json& row) {
    const RowReader columns(row, "Rengo odası");
    RengoRoomRow room;
    room.id = columns.requiredAsText("id");
    room.hostId = columns.requiredAsText("host_id");
    room.hostUsername = columns.optionalText("host_username").value_or(QStringLiteral("Oyuncu"));
    room.boardSize = columns.requiredInteger("board_size");
    // Refused here so that code using a room can rely on a size between 1 and kMaxBoardSize.
    if (room.boardSize < 1 || room.boardSize > kMaxBoardSize) {
        columns.fail("board_size", QStringLiteral("1 ile %1 arasında olmalı.").arg(kMaxBoardSize));
    }
    room.komi = columns.requiredNumber("komi");
    room.status = columns.requiredText("status");
    for (const RengoSeat seat : kRengoSeats) {
        // The enum value doubles as the array index, so renumbering the seats also moves them in
        // seatUserIds and seatUsernames.
        const int index = static_cast<int>(seat);
        const std::string prefix = rengoSeatPrefix(seat).toStdString();
        room.seatUserIds[index] = columns.optionalText((prefix + "user_id").c_str());
        // The user id alone decides whether a seat is taken. A taken seat with no name shows
        // "Oyuncu"; a free seat has an empty name even if the row still carries one.
        room.seatUsernames[index] = room.seatUserIds[index]
                                        ? columns.optionalText((prefix + "username").c_str()).value_or(QStringLiteral("Oyuncu"))
                                        : QString();
    }
    room.gameId = columns.optionalText("game_id");
    room.createdAt = columns.requiredTimestamp("created_at");
    room.updatedAt = columns.requiredTimestamp("updated_at");
    return room;
}

// Keeps the order of kRengoSeats, so the first entry is the first free seat in that order.
QList<RengoSeat> RengoRoomRow::emptySeats() const {
    QList<RengoSeat> empty;
    for (const RengoSeat seat : kRengoSeats) {
        if (!userIdAt(seat)) empty.append(seat);
    }
    return empty;
}

std::optional<RengoSeat> RengoRoomRow::seatOf(const QString& userId) const {
    for (const RengoSeat seat : kRengoSeats) {
        // An empty seat holds no value and therefore matches no id. Should a user hold two seats,
        // the first in kRengoSeats is the answer.
        if (userIdAt(seat) == userId) return seat;
    }
    return std::nullopt;
}

RengoJoinRequestRow RengoJoinRequestRow::fromRow(const Json& row) {
    const RowReader columns(row, "Katılma isteği");
    return RengoJoinRequestRow{columns.requiredAsText("id"),
                               columns.requiredAsText("room_id"),
                               columns.requiredAsText("user_id"),
                               columns.optionalText("username").value_or(QStringLiteral("Oyuncu")),
                               columns.requiredText("status"),
                               columns.requiredTimestamp("created_at")};
}

// ---------------------------------------------------------------------------------------
// Service

std::optional<QString> RengoService::myUserId() const {
    const auto user = signedInUser(_client);
    return user ? std::optional(user->id) : std::nullopt;
}

std::optional<QString> RengoService::myUsername() const {
    const auto user = signedInUser(_client);
    return user ? user->username : std::nullopt;
}

QFuture<RengoRoomRow> RengoService::createRoom(int boardSize, RengoSeat hostSeat) {
    const auto me = signedInUser(_client);
    if (!me) return failedFuture<RengoRoomRow>(StateError("Rengo odası kurmak için giriş yapmış olman gerekiyor."));
    const QString name = nameOrPlayer(me);
    // Only the host's chosen seat is filled; the other seat columns and the status are left to the
    // database.
    const Json row = {
        {"host_id", toJson(me->id)},
        {"host_username", toJson(name)},
        {"board_size", boardSize},
        {"komi", 6.5},
        {seatColumn(hostSeat, "user_id").toStdString(), toJson(me->id)},
        {seatColumn(hostSeat, "username").toStdString(), toJson(name)},
    };
    // Asks for the stored row back because fromRow needs columns that were not sent, such as id,
    // status and created_at.
    return _client.execute(PostgrestQuery::table(kRooms).insert(row).select().single())
        .then(&_client, [](const Json& stored) { return RengoRoomRow::fromRow(stored); });
}

QFuture<QList<RengoRoomRow>> RengoService::listOpenRooms() {
    return _client
        .execute(PostgrestQuery::table(kRooms)
                     .select()
                     .in("status", {"forming", "active"})
                     .order("created_at", SortOrder::Descending))
        .then(&_client, [](const Json& rows) { return readableRows<RengoRoomRow>(rows); });
}

QFuture<RengoRoomRow> RengoService::loadRoom(const QString& roomId) {
    // A missing room is a failure here, not an empty answer.
    return _client.execute(PostgrestQuery::table(kRooms).select().eq("id", roomId).single())
        .then(&_client, [](const Json& row) { return RengoRoomRow::fromRow(row); });
}

QFuture<QList<RengoJoinRequestRow>> RengoService::listRequestsForRoom(const QString& roomId) {
    return _client.execute(PostgrestQuery::table(kRequests).select().eq("room_id", roomId).order("created_at"))
        .then(&_client, [](const Json& rows) { return readableRows<RengoJoinRequestRow>(rows); });
}

QFuture<std::optional<RengoJoinRequestRow>> RengoService::myRequestForRoom(const QString& roomId) {
    const auto me = myUserId();
    // Nobody signed in means no request, which is an ordinary answer and not an error.
    if (!me) return QtFuture::makeReadyFuture(std::optional<RengoJoinRequestRow>());
    // A user may have asked more than once, so the newest request counts. The status is not
    // filtered: a declined or withdrawn request is returned too, and the caller has to look at it.
    return _client
        .execute(PostgrestQuery::table(kRequests)
                     .select()
                     .eq("room_id", roomId)
                     .eq("user_id", *me)
                     .order("created_at", SortOrder::Descending)
                     .limit(1)
                     .maybeSingle())
        .then(&_client, [](const Json& row) {
            return row.is_null() ? std::optional<RengoJoinRequestRow>() : RengoJoinRequestRow::fromRow(row);
        });
}

QFuture<void> RengoService::requestJoin(const QString& roomId) {
    const auto me = signedInUser(_client);
    if (!me) return failedFuture<void>(StateError("Katılma isteği göndermek için giriş yapmış olman gerekiyor."));
    // No status is sent; the database sets the one a new request starts with.
    return done(_client.execute(PostgrestQuery::table(kRequests).insert({
        {"room_id", toJson(roomId)},
        {"user_id", toJson(me->id)},
        {"username", toJson(nameOrPlayer(me))},
    })));
}

QFuture<void> RengoService::respondToRequest(const RengoJoinRequestRow& request, bool accept,
                                             std::optional<RengoSeat> seat) {
    // Checked before any write, since the seating below dereferences `seat`.
    if (accept && !seat) return failedFuture<void>(std::invalid_argument("Kabul etmek için bir koltuk seçilmeli."));
    SupabaseClient* client = &_client;
    const QString requestId = request.id;
    const Json answer = {{"status", accept ? "accepted" : "declined"}, {"updated_at", localNowText()}};
    // Declining leaves the room alone; only the request changes.
    if (!accept) return done(updateOne(_client, kRequests, requestId, answer));
    const Json seating = {
        {seatColumn(*seat, "user_id").toStdString(), toJson(request.userId)},
        {seatColumn(*seat, "username").toStdString(), toJson(request.username)},
        {"updated_at", localNowText()},
    };
    // The seat is written before the request is marked. If seating fails, the request keeps its
    // status and can be answered again; the other order could leave an accepted request without a
    // seat. If only the second write fails, repeating the call with the same seat writes the same
    // seating again and then marks the request.
    return updateOne(_client, kRooms, request.roomId, seating)
        .then(client, [client, requestId, answer](const Json&) {
            return done(updateOne(*client, kRequests, requestId, answer));
        })
        .unwrap();
}

// Three steps: find a game that an earlier attempt left behind, create one if there is none, then
// activate the room with its id. A failure in any step ends the chain, and calling again resumes
// from whatever was stored.
QFuture<QString> RengoService::startGame(const RengoRoomRow& room) {
    // Needed by the lookups below, which dereference all four seats unchecked.
    if (!room.isFull()) {
        return failedFuture<QString>(StateError("Oyunu başlatmak için 4 koltuğun da dolu olması gerekiyor."));
    }
    SupabaseClient* client = &_client;
    // Captures `room` by reference, which is allowed only because it is used while the query is
    // being built, before this method returns.
    auto seatId = [&room](RengoSeat seat) { return *room.userIdAt(seat); };
    // The game of these seats that this room started before, should its activation have failed.
    auto earlierGame = _client.execute(PostgrestQuery::table(QStringLiteral("online_games"))
                                           .select(QStringLiteral("id,created_at"))
                                           .eq("is_rengo", true)
                                           .eq("inviter_id", room.hostId)
                                           .eq("black_user_id", seatId(RengoSeat::black1))
                                           .eq("white_user_id", seatId(RengoSeat::white1))
                                           .eq("black2_user_id", seatId(RengoSeat::black2))
                                           .eq("white2_user_id", seatId(RengoSeat::white2))
                                           .order("created_at", SortOrder::Descending)
                                           .limit(1));
    return earlierGame
        .then(client,
              [createdAt = room.createdAt](const Json& rows) -> std::optional<QString> {
                  // No match leads to a new game in the next step. The query returns only the
                  // newest match, which is enough: if that one is older than the room, the rest
                  // are too.
                  if (!rows.is_array() || rows.empty()) return std::nullopt;
                  // For a room opened at 10:00, a game of the same four players from 09:40 belongs
                  // to an earlier room and is passed over, while one from 10:05 is taken up again.
                  const RowReader game(rows.front(), "Oyun");
                  // Only a game made since the room opened is this room's.
                  if (game.requiredTimestamp("created_at") < createdAt) return std::nullopt;
                  return game.requiredAsText("id");
              })
        .then(client,
              [client, room](std::optional<QString> existing) {
                  // Reusing the game keeps a retry after a failed activation from creating a
                  // second one. `room` is captured by copy because this runs after startGame has
                  // returned, when the caller's row may be gone.
                  if (existing) return QtFuture::makeReadyFuture(*existing);
                  auto at = [&room](RengoSeat seat) { return *room.userIdAt(seat); };
                  auto name = [&room](RengoSeat seat) { return room.usernameAt(seat); };
                  // Both black players are passed before the whites, not in turn order. The
                  // service is a temporary destroyed while the future is still running, so
                  // createRengoGame's continuations must rely on the client and not on `this`.
                  return OnlineGameService(*client)
                      .createRengoGame(at(RengoSeat::black1), name(RengoSeat::black1), at(RengoSeat::black2),
                                       name(RengoSeat::black2), room.boardSize, room.komi, room.hostId,
                                       at(RengoSeat::white1), name(RengoSeat::white1), at(RengoSeat::white2),
                                       name(RengoSeat::white2))
                      .then([](const OnlineGameRow& game) { return game.id; });
              })
        .unwrap()
        .then(client,
              [client, roomId = room.id](const QString& gameId) {
                  // Comes last so that an active room points to a game that exists. The stored row
                  // is dropped and the game id carried through as the result.
                  return updateOne(*client, kRooms, roomId,
                                   {{"status", "active"}, {"game_id", toJson(gameId)}, {"updated_at", localNowText()}})
                      .then([gameId](const Json&) { return gameId; });
              })
        .unwrap();
}

QFuture<void> RengoService::cancelRoom(const QString& roomId) {
    // The row is kept and only its status changes, which takes it out of listOpenRooms().
    return done(updateOne(_client, kRooms, roomId, {{"status", "cancelled"}, {"updated_at", localNowText()}}));
}

QFuture<void> RengoService::withdrawRequest(const QString& requestId) {
    // The request also stays stored, so myRequestForRoom() can still return it as withdrawn.
    return done(updateOne(_client, kRequests, requestId, {{"status", "withdrawn"}, {"updated_at", localNowText()}}));
}

QFuture<void> RengoService::leaveRoom(const RengoRoomRow& room) {
    const auto me = myUserId();
    // The seat comes from the row passed in, not from a fresh read, so the caller should hand over
    // its latest copy of the room.
    const auto seat = me ? room.seatOf(*me) : std::nullopt;
    if (!seat) return failedFuture<void>(StateError("Bu odada bir koltuğun yok."));
    // Clears id and name together; the null id is what makes the seat free for emptySeats().
    return done(updateOne(_client, kRooms, room.id,
                          {{seatColumn(*seat, "user_id").toStdString(), nullptr},
                           {seatColumn(*seat, "username").toStdString(), nullptr},
                           {"updated_at", localNowText()}}));
}

QFuture<void> RengoService::touchRoom(const QString& roomId) {
    // Changes nothing but the time stamp, which puts off the moment hostAbsent() turns true.
    // Seating a player or leaving a seat has the same effect, as those writes set updated_at too.
    return done(updateOne(_client, kRooms, roomId, {{"updated_at", localNowText()}}));
}

bool RengoService::hostAbsent(const RengoRoomRow& room, const QDateTime& now) {
    // Applies only while the room is forming. The limit is inclusive: with a delay of d seconds, a
    // room last updated at t counts as abandoned from exactly t + d.
    return room.isForming() && room.updatedAt.addSecs(std::chrono::seconds(kHostAbsenceDelay).count()) <= now;
}

// The loader holds a copy of the service, so the watch may outlive the object it was called on,
// though not the client. The lambda is mutable because listOpenRooms() is not const.
RealtimeChannel* RengoService::watchOpenRooms(std::function<void(const QList<RengoRoomRow>&)> onRooms) {
    return watchTable<QList<RengoRoomRow>>(_client, QStringLiteral("rengo_rooms_all"), kRooms, std::nullopt,
                                           [service = *this]() mutable { return service.listOpenRooms(); },
                                           std::move(onRooms));
}

// Filters on the room's id, so changes to other rooms cause no reload. Each delivery is the whole
// room, read again through loadRoom().
RealtimeChannel* RengoService::watchRoom(const QString& roomId, std::function<void(const RengoRoomRow&)> onRoom) {
    return watchTable<RengoRoomRow>(_client, QStringLiteral("rengo_room_") + roomId, kRooms,
                                    std::pair(QStringLiteral("id"), roomId),
                                    [service = *this, roomId]() mutable { return service.loadRoom(roomId); },
                                    std::move(onRoom));
}

// Any change to one request of this room delivers the complete list again, so the receiver
// replaces its list instead of merging.
RealtimeChannel* RengoService::watchRequestsForRoom(const QString& roomId,
                                                    std::function<void(const QList<RengoJoinRequestRow>&)> onRequests) {
    return watchTable<QList<RengoJoinRequestRow>>(
        _client, QStringLiteral("rengo_requests_") + roomId, kRequests, std::pair(QStringLiteral("room_id"), roomId),
        [service = *this, roomId]() mutable { return service.listRequestsForRoom(roomId); }, std::move(onRequests));
}

RealtimeChannel* RengoService::watchMyRequests(std::function<void(const QList<RengoJoinRequestRow>&)> onRequests) {
    const auto me = myUserId();
    // The caller still gets a channel to unsubscribe, but without a binding or a watch it delivers
    // nothing.
    if (!me) {
        auto* channel = _client.channel(QStringLiteral("rengo_requests_of_"));
        channel->subscribe();
        return channel;
    }
    SupabaseClient* client = &_client;
    // The user id is fixed when the watch starts, in the filter and in the query alike. After
    // another user signs in, a new watch is needed.
    return watchTable<QList<RengoJoinRequestRow>>(
        _client, QStringLiteral("rengo_requests_of_") + *me, kRequests, std::pair(QStringLiteral("user_id"), *me),
        [client, me = *me] {
            return client
                ->execute(PostgrestQuery::table(kRequests).select().eq("user_id", me).order("created_at", SortOrder::Descending))
                .then(client, [](const Json& rows) { return readableRows<RengoJoinRequestRow>(rows); });
        },
        std::move(onRequests));
}

}  // namespace kestrin
