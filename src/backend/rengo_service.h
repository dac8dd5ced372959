#pragma once

#include "backend/service_support.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <array>
#include <chrono>
#include <functional>
#include <optional>

namespace kestrin {

namespace supabase {
class RealtimeChannel;
class SupabaseClient;
}  // namespace supabase

// The four seats of a rengo room, in turn order: every list of seats uses this order.
enum class RengoSeat { black1, white1, black2, white2 };

inline constexpr std::array<RengoSeat, 4> kRengoSeats = {RengoSeat::black1, RengoSeat::white1, RengoSeat::black2,
                                                         RengoSeat::white2};

// "black1_" … : the prefix of the seat's "_user_id" and "_username" columns.
QString rengoSeatPrefix(RengoSeat seat);
// "Siyah-1", "Beyaz-1", "Siyah-2", "Beyaz-2".
QString rengoSeatLabel(RengoSeat seat);
bool isBlackSeat(RengoSeat seat);

// Rows of "rengo_rooms" and "rengo_join_requests". Rows are outside input: fromRow throws
// supabase::ResponseFormatError naming the column when one is missing or has another type.

struct RengoRoomRow {
    QString id;
    QString hostId;
    QString hostUsername;
    int boardSize = 19;
    double komi = 6.5;
    QString status;  // "forming", "active", "finished" (its game ended) or "cancelled"
    // By seat (index of kRengoSeats); a seat is empty when its user id is none.
    std::array<std::optional<QString>, 4> seatUserIds;
    std::array<QString, 4> seatUsernames;  // "Oyuncu" for a seated user without a name
    std::optional<QString> gameId;
    QDateTime createdAt;
    // The room's last change, also the host client's periodic touch (see RengoService).
    QDateTime updatedAt;

    static RengoRoomRow fromRow(const nlohmann::json& row);

    const std::optional<QString>& userIdAt(RengoSeat seat) const { return seatUserIds[static_cast<int>(seat)]; }
    const QString& usernameAt(RengoSeat seat) const { return seatUsernames[static_cast<int>(seat)]; }
    QList<RengoSeat> emptySeats() const;
    bool isFull() const { return emptySeats().isEmpty(); }
    int filledSeatCount() const { return 4 - static_cast<int>(emptySeats().size()); }
    bool hasSeat(const QString& userId) const { return seatOf(userId).has_value(); }
    std::optional<RengoSeat> seatOf(const QString& userId) const;
    bool isForming() const { return status == QLatin1String("forming"); }
    bool isActive() const { return status == QLatin1String("active"); }
    bool isCancelled() const { return status == QLatin1String("cancelled"); }
};

struct RengoJoinRequestRow {
    QString id;
    QString roomId;
    QString userId;
    QString username;
    // "pending", "accepted", "declined", or "withdrawn" (taken back by the requester).
    QString status;
    QDateTime createdAt;

    static RengoJoinRequestRow fromRow(const nlohmann::json& row);

    bool isPending() const { return status == QLatin1String("pending"); }
};

// Rengo rooms on the backend: opening a room, join requests and their answers, starting the
// four-player game, and the live lists of the rengo screens. Holds nothing but the backend
// client it works through; make one per screen. Every operation answers on the client's thread
// with the backend's failure unchanged, a StateError where a signed-in user is needed, and a
// failure for a write that the server did not store (a row it hides changes nothing).
//
// Leaving before the start: a requester takes a pending request back (withdrawRequest), a
// seated player who is not the host gives the seat up (leaveRoom). A host who has gone: the
// host's client touches each forming room it shows every kHostHeartbeat (touchRoom); once a
// forming room has not been touched for kHostAbsenceDelay, the server lets the players seated
// in it and those waiting for an answer cancel it (cancelRoom), and hostAbsent() tells the
// screens so.
class RengoService {
public:
    static constexpr std::chrono::seconds kHostHeartbeat{60};
    static constexpr std::chrono::minutes kHostAbsenceDelay{3};

    // By default the process-wide client; tests give each user a client of their own.
    explicit RengoService(supabase::SupabaseClient& client = service_support::processClient())
        : _client(client) {}

    std::optional<QString> myUserId() const;
    // The "username" metadata of the signed-in user, else the part of the e-mail address before
    // its first at sign; none when nobody is signed in.
    std::optional<QString> myUsername() const;

    // Inserts a forming room (komi 6.5) with the host in `hostSeat`. Fails with
    // StateError("Rengo odası kurmak için giriş yapmış olman gerekiyor.") when signed out.
    QFuture<RengoRoomRow> createRoom(int boardSize, RengoSeat hostSeat);
    // Forming and active rooms, newest first.
    QFuture<QList<RengoRoomRow>> listOpenRooms();
    QFuture<RengoRoomRow> loadRoom(const QString& roomId);
    // The room's requests (those the user may read), oldest first.
    QFuture<QList<RengoJoinRequestRow>> listRequestsForRoom(const QString& roomId);
    // The signed-in user's newest request for the room (a declined user may have asked again);
    // none when there is none or nobody is signed in.
    QFuture<std::optional<RengoJoinRequestRow>> myRequestForRoom(const QString& roomId);
    // Fails with StateError("Katılma isteği göndermek için giriş yapmış olman gerekiyor.")
    // when signed out.
    QFuture<void> requestJoin(const QString& roomId);
    // Accepting seats the requester in `seat` and then marks the request accepted (two writes:
    // a failure of the second leaves the seat filled). Accepting without a seat fails with
    // std::invalid_argument("Kabul etmek için bir koltuk seçilmeli.").
    QFuture<void> respondToRequest(const RengoJoinRequestRow& request, bool accept, std::optional<RengoSeat> seat);
    // Creates the rengo game of the four seats and marks the room active with it; the answer is
    // the game's id. A game created by an earlier attempt whose second write failed is reused,
    // since the server allows one game per room. Fails with StateError("Oyunu başlatmak için 4
    // koltuğun da dolu olması gerekiyor.") when a seat is empty, creating nothing.
    QFuture<QString> startGame(const RengoRoomRow& room);
    QFuture<void> cancelRoom(const QString& roomId);
    QFuture<void> withdrawRequest(const QString& requestId);
    // Empties the signed-in user's seat; StateError when the user holds none.
    QFuture<void> leaveRoom(const RengoRoomRow& room);
    // The host's sign of life for a forming room (changes nothing the screens show).
    QFuture<void> touchRoom(const QString& roomId);

    // Whether a forming room has gone without its host's touch for kHostAbsenceDelay at `now`.
    static bool hostAbsent(const RengoRoomRow& room, const QDateTime& now);

    // Each watch loads at once and again after every change of its table (and after every
    // (re)subscription of its channel), reloads coalesced: at most one read in flight and one
    // waiting, and only the newest read is delivered. A failed reload delivers nothing. Returns
    // the channel, already subscribing; the caller unsubscribes it when its screen closes, and
    // nothing is delivered after that.
    supabase::RealtimeChannel* watchOpenRooms(std::function<void(const QList<RengoRoomRow>&)> onRooms);
    supabase::RealtimeChannel* watchRoom(const QString& roomId, std::function<void(const RengoRoomRow&)> onRoom);
    supabase::RealtimeChannel* watchRequestsForRoom(const QString& roomId,
                                                    std::function<void(const QList<RengoJoinRequestRow>&)> onRequests);
    // All of the signed-in user's requests, newest first, so that a rooms list shows answers as
    // they come. Without a signed-in user the channel opens but nothing is delivered.
    supabase::RealtimeChannel* watchMyRequests(std::function<void(const QList<RengoJoinRequestRow>&)> onRequests);

private:
    supabase::SupabaseClient& _client;
};

}  // namespace kestrin
