// Rengo against the local backend emulator: a host, three players and a spectator, each with
// their own client, signed in within one process over real HTTP and websockets.
#include "backend/e2e_support.h"
#include "backend/emulator.h"
#include "backend/online_game_service.h"
#include "backend/rengo_service.h"
#include "backend/signed_in_player.h"
#include "backend/supabase/realtime_channel.h"
#include "backend/supabase/supabase_client.h"
#include "core/errors.h"

#include <QCoreApplication>
#include <QTest>
#include <QUuid>

#include <algorithm>
#include <memory>
#include <stdexcept>

using namespace kestrin;
using namespace kestrin::supabase;

namespace {

// The limit for one wait, not for a whole test. A wait ends as soon as its condition holds, so the
// full time is spent only on a failure.
constexpr int kWaitMs = 30'000;


// The client is declared first and so destroyed last, after the services that work through it.
// Holding it by pointer also keeps its address the same when a Person is moved.
struct Person {
    std::unique_ptr<SupabaseClient> client;
    std::unique_ptr<RengoService> rengo;
    std::unique_ptr<OnlineGameService> games;
    QString id;
    QString username;
};

// The latest value a watch delivered.
template <typename T>
struct Latest {
    // Empty until the first delivery, so "nothing delivered yet" differs from "an empty list was
    // delivered". Each delivery overwrites the last, so a wait should look for a state that lasts,
    // not one that may pass between two checks.
    std::optional<T> value;
    // The callback captures this, so a Latest must keep its address while its watch can still
    // deliver.
    std::function<void(const T&)> callback() {
        return [this](const T& delivered) { value = delivered; };
    }
    // A condition that already holds returns at once. Otherwise qWaitFor keeps processing events,
    // which is what lets new deliveries arrive during the wait. The result is false if time runs
    // out, even when no value ever came.
    bool waitFor(const std::function<bool(const T&)>& condition) {
        return QTest::qWaitFor([&] { return value && condition(*value); }, kWaitMs);
    }
};

// The pointer leads into the given list, so it is valid only while that list exists unchanged.
// Null means the room is not listed.
const RengoRoomRow* findRoom(const QList<RengoRoomRow>& rooms, const QString& id) {
    const auto found = std::find_if(rooms.begin(), rooms.end(), [&](const RengoRoomRow& room) { return room.id == id; });
    return found == rooms.end() ? nullptr : &*found;
}

// Keeps the order of the input. It is needed because watched lists also hold requests that were
// already answered or withdrawn.
QList<RengoJoinRequestRow> pendingOnly(const QList<RengoJoinRequestRow>& requests) {
    QList<RengoJoinRequestRow> pending;
    for (const auto& request : requests) {
        if (request.isPending()) pending.append(request);
    }
    return pending;
}

// Plays a move (none: a pass) on the game as `row` holds it and writes the whole game.
QFuture<void> play(OnlineGameService& games, const OnlineGameRow& row, std::optional<Point> move) {
    // The game is rebuilt from the row, and the row itself stays as it was. Playing from an old
    // row therefore writes an old game plus one move, which the final check of the game test
    // relies on.
    GoGame game = row.toGoGame();
    if (move) {
        game.playMove(move->x, move->y);
    } else {
        game.pass();
    }
    const auto result = game.isOver() ? std::optional(QString::fromStdString(game.compactResultText())) : std::nullopt;
    // The current player is read after the move, so it names the side to play next. A result is
    // sent only once the game is over: a first pass sends none, and the second pass in a row does.
    return games.pushState(row.id, game.isOver(), game, game.currentPlayer(), result);
}

// Unsubscribes at the end of the scope, also when a failed check returns early from a test. It
// does not own the channels. Declared after the Persons, it is destroyed before them, while their
// clients still exist.
class Channels {
public:
    ~Channels() {
        for (auto* channel : _channels) channel->unsubscribe();
    }
    // Returns the channel and not the collection, so calls cannot be chained and each watch gets
    // its own statement.
    RealtimeChannel* operator<<(RealtimeChannel* channel) {
        _channels.append(channel);
        return channel;
    }

private:
    QList<RealtimeChannel*> _channels;
};

}  // namespace

class RengoEndToEndTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void formsARoomByRequestsAndPlaysItsGameInSeatOrder();
    void letsRequestersWithdrawAndSeatedPlayersLeave();
    void refusesEverythingWhenSignedOut();

private:
    Person signUp(const QString& prefix);

    Emulator _emulator;
};

void RengoEndToEndTest::initTestCase() {
    QString problem;
    // QSKIP inside initTestCase skips every test of the class, so a missing emulator is reported
    // as a skip and not as a row of failures.
    if (!_emulator.load(&problem)) {
        QSKIP(qPrintable(problem + QStringLiteral("; run it through ctest with the local_backend fixture")));
    }
    // Qt builds its default settings and data paths from these two names. They are set here,
    // before a test creates its first client.
    QCoreApplication::setOrganizationName(QStringLiteral("MorveloTests"));
    QCoreApplication::setApplicationName(QStringLiteral("rengo-e2e"));
}

// The service must be built last, from person.client, because the move has already emptied
// player.client. The tests check the id themselves: QVERIFY returns without a value and cannot be
// used in a function that returns one.
Person RengoEndToEndTest::signUp(const QString& prefix) {
    Player player = signUpPlayer(_emulator, prefix);
    Person person;
    person.client = std::move(player.client);
    person.games = std::move(player.games);
    person.id = player.id;
    person.username = player.username;
    person.rengo = std::make_unique<RengoService>(*person.client);
    return person;
}

void RengoEndToEndTest::formsARoomByRequestsAndPlaysItsGameInSeatOrder() {
    Person hale = signUp("hale");
    Person bora = signUp("bora");
    Person cem = signUp("cem");
    Person deniz = signUp("deniz");
    Person ece = signUp("ece");  // watches
    for (const Person* person : {&hale, &bora, &cem, &deniz, &ece}) QVERIFY(!person->id.isEmpty());
    Channels channels;

    Latest<QList<RengoRoomRow>> eceRooms;
    // Opened before the room exists, so this one watch follows the room through its whole life:
    // listed, active and finally gone.
    channels << ece.rengo->watchOpenRooms(eceRooms.callback());

    // AWAIT declares its first argument as a variable holding the result, hence the Q_UNUSED lines
    // where only completion matters. Creating the room seats the host at once, so one seat is
    // already filled.
    AWAIT(room, hale.rengo->createRoom(9, RengoSeat::black1));
    QCOMPARE(room.status, QStringLiteral("forming"));
    QCOMPARE(room.komi, 6.5);
    QCOMPARE(room.hostUsername, hale.username);
    QCOMPARE(room.filledSeatCount(), 1);
    QCOMPARE(room.userIdAt(RengoSeat::black1), std::optional(hale.id));
    QVERIFY(eceRooms.waitFor([&](const auto& rooms) { return findRoom(rooms, room.id) != nullptr; }));

    Latest<RengoRoomRow> haleRoom, boraRoom;
    Latest<QList<RengoJoinRequestRow>> haleRequests;
    channels << hale.rengo->watchRoom(room.id, haleRoom.callback());
    channels << bora.rengo->watchRoom(room.id, boraRoom.callback());
    channels << hale.rengo->watchRequestsForRoom(room.id, haleRequests.callback());
    // Waiting for the first, empty delivery makes sure the watch is running before requests are
    // sent, and shows that it reports an empty list too.
    QVERIFY(haleRequests.waitFor([](const auto& requests) { return requests.isEmpty(); }));

    // Three requests, answered in the order they came.
    for (Person* person : {&bora, &cem, &deniz}) {
        AWAIT(sent, person->rengo->requestJoin(room.id));
        Q_UNUSED(sent);
    }
    // Bora's first request is still pending, so a second is refused. The count of exactly three
    // below confirms that it left no extra row.
    AWAIT_FAILURE(DatabaseError, twice, bora.rengo->requestJoin(room.id));
    Q_UNUSED(twice);
    QVERIFY(haleRequests.waitFor([](const auto& requests) { return pendingOnly(requests).size() == 3; }));
    // A copy, because later deliveries overwrite the watched value while these rows are still
    // needed for the answers. The oldest request comes first.
    const auto requests = *haleRequests.value;
    QCOMPARE(requests.at(0).userId, bora.id);
    QCOMPARE(requests.at(1).userId, cem.id);
    QCOMPARE(requests.at(2).username, deniz.username);

    AWAIT(accepting, hale.rengo->respondToRequest(requests.at(0), true, RengoSeat::white1));
    Q_UNUSED(accepting);
    // Bora learns of his seat through his own watch, not from the host's call, so this also checks
    // that the change reaches other clients.
    QVERIFY(boraRoom.waitFor([&](const RengoRoomRow& r) { return r.userIdAt(RengoSeat::white1) == bora.id; }));
    QCOMPARE(boraRoom.value->usernameAt(RengoSeat::white1), bora.username);

    // Declined, asked again: "my request" is the newest one.
    AWAIT(declining, hale.rengo->respondToRequest(requests.at(1), false, std::nullopt));
    Q_UNUSED(declining);
    AWAIT(cemDeclined, cem.rengo->myRequestForRoom(room.id));
    QVERIFY(cemDeclined.has_value());
    QCOMPARE(cemDeclined->status, QStringLiteral("declined"));
    AWAIT(again, cem.rengo->requestJoin(room.id));
    Q_UNUSED(again);
    AWAIT(cemAgain, cem.rengo->myRequestForRoom(room.id));
    QVERIFY(cemAgain.has_value());
    QCOMPARE(cemAgain->status, QStringLiteral("pending"));
    // Asking again creates a new request instead of reopening the declined one. Ece, who never
    // asked, gets an empty answer and not an error.
    QVERIFY(cemAgain->id != cemDeclined->id);
    AWAIT(nobodysRequest, ece.rengo->myRequestForRoom(room.id));
    QVERIFY(!nobodysRequest.has_value());

    // Accepting needs a seat.
    AWAIT_FAILURE(std::invalid_argument, noSeat, hale.rengo->respondToRequest(*cemAgain, true, std::nullopt));
    // The refused call must leave the request pending, because the next line accepts the very same
    // one with a seat.
    QCOMPARE(QString::fromUtf8(noSeat.what()), QStringLiteral("Kabul etmek için bir koltuk seçilmeli."));
    AWAIT(cemSeated, hale.rengo->respondToRequest(*cemAgain, true, RengoSeat::black2));
    Q_UNUSED(cemSeated);
    QVERIFY(haleRoom.waitFor([](const RengoRoomRow& r) { return r.filledSeatCount() == 3; }));

    // A room with an empty seat does not start, and no game is made.
    AWAIT_FAILURE(StateError, notFull, hale.rengo->startGame(*haleRoom.value));
    QCOMPARE(QString::fromUtf8(notFull.what()), QStringLiteral("Oyunu başlatmak için 4 koltuğun da dolu olması gerekiyor."));
    // Of the four requests made, Bora's and Cem's second were accepted and Cem's first was
    // declined, so only that of Deniz is left and first() below must be hers or his.
    QVERIFY(haleRequests.waitFor([](const auto& all) { return pendingOnly(all).size() == 1; }));
    AWAIT(denizSeated, hale.rengo->respondToRequest(pendingOnly(*haleRequests.value).first(), true, RengoSeat::white2));
    Q_UNUSED(denizSeated);
    QVERIFY(haleRoom.waitFor([](const RengoRoomRow& r) { return r.isFull(); }));
    QVERIFY(haleRequests.waitFor([](const auto& all) { return pendingOnly(all).isEmpty(); }));

    // A seated player who is not the host cannot start the room.
    AWAIT_FAILURE(DatabaseError, notHost, bora.rengo->startGame(*haleRoom.value));
    Q_UNUSED(notHost);

    AWAIT(gameId, hale.rengo->startGame(*haleRoom.value));
    QVERIFY(boraRoom.waitFor([&](const RengoRoomRow& r) { return r.isActive() && r.gameId == gameId; }));
    // An active room is still part of the open list. It leaves the list only when it finishes, as
    // the end of this test checks.
    QVERIFY(eceRooms.waitFor([&](const auto& rooms) {
        const auto* listed = findRoom(rooms, room.id);
        return listed && listed->isActive();
    }));
    // Starting again reuses the one game of the room rather than failing or making another.
    AWAIT(sameGame, hale.rengo->startGame(*haleRoom.value));
    // Nothing above waits for haleRoom to turn active, so the row passed in may still say forming.
    // The answer must be the same id either way.
    QCOMPARE(sameGame, gameId);

    AWAIT(game, ece.games->loadGame(gameId));
    QVERIFY(game.isRengo);
    QCOMPARE(game.status, QStringLiteral("active"));
    QCOMPARE(game.boardSize, 9);
    // The names come in turn order, black1, white1, black2, white2, which is not the order in
    // which the seats were filled.
    QCOMPARE(game.rengoSeatNames(), (QStringList{hale.username, bora.username, cem.username, deniz.username}));

    Latest<OnlineGameRow> watched;
    channels << ece.games->watchGame(gameId, watched.callback());

    // Out of turn: the second black may not open the game.
    AWAIT_FAILURE(DatabaseError, outOfTurn, play(*cem.games, game, Point{2, 2}));
    // Cem plays black and black is to move, so colour alone would let him through. The refusal has
    // to come from the seat.
    QVERIFY2(outOfTurn.httpStatus() == 403 || outOfTurn.httpStatus() == 401, qPrintable(outOfTurn.message()));

    // Two rounds of the four seats, then two passes: the seats take turns as black, white,
    // second black, second white.
    const QList<Person*> turnOrder = {&hale, &bora, &cem, &deniz};
    const QList<std::optional<Point>> moves = {Point{2, 2}, Point{6, 6}, Point{2, 6}, Point{6, 2},
                                               Point{4, 4}, Point{4, 5}, std::nullopt, std::nullopt};
    OnlineGameRow current = game;
    OnlineGameRow beforeTheLastPass = game;
    for (int n = 0; n < moves.size(); ++n) {
        // Saved before each move, so after the loop it holds the row with seven moves: one pass
        // made, the game still running and Deniz to play.
        beforeTheLastPass = current;
        Person& mover = *turnOrder[n % 4];
        // The player after the mover tries to move in the mover's place first.
        Person& next = *turnOrder[(n + 1) % 4];
        // The points (0, 0) to (0, 7) fit the board and are not used by any real move. The attempt
        // is thus a legal move on the current row, and only the wrong seat can explain the
        // refusal.
        AWAIT_FAILURE(DatabaseError, early, play(*next.games, current, Point{0, static_cast<int>(n)}));
        Q_UNUSED(early);
        AWAIT(moved, play(*mover.games, current, moves[n]));
        Q_UNUSED(moved);
        // Passes count as moves, so the spectator must see n + 1 after each step. This wait has to
        // come before current is updated, or the next move would be built on a row that lacks this
        // one.
        QVERIFY2(QTest::qWaitFor([&] { return watched.value && watched.value->toGoGame().moves().size() == size_t(n + 1); },
                                 kWaitMs),
                 qPrintable(QStringLiteral("the spectator did not see move %1").arg(n + 1)));
        current = *watched.value;
    }
    QCOMPARE(current.status, QStringLiteral("finished"));
    QVERIFY(current.resultText.has_value());
    QVERIFY(current.toGoGame().isOver());
    // The last passer's seat cannot turn the finished game into a running one.
    AWAIT_FAILURE(DatabaseError, afterTheEnd, play(*deniz.games, beforeTheLastPass, Point{8, 8}));
    Q_UNUSED(afterTheEnd);
    // The server finishes the room with its game: it leaves the open rooms, live.
    QVERIFY(boraRoom.waitFor([](const RengoRoomRow& r) { return r.status == QLatin1String("finished"); }));
    QVERIFY(eceRooms.waitFor([&](const auto& rooms) { return findRoom(rooms, room.id) == nullptr; }));
}

void RengoEndToEndTest::letsRequestersWithdrawAndSeatedPlayersLeave() {
    Person hale = signUp("hale");
    Person bora = signUp("bora");
    Person cem = signUp("cem");
    for (const Person* person : {&hale, &bora, &cem}) QVERIFY(!person->id.isEmpty());
    Channels channels;

    // The host may take any seat, here a white one, and that seat is then missing from the empty
    // ones.
    AWAIT(room, hale.rengo->createRoom(13, RengoSeat::white1));
    QCOMPARE(room.userIdAt(RengoSeat::white1), std::optional(hale.id));
    QCOMPARE(room.emptySeats(), (QList<RengoSeat>{RengoSeat::black1, RengoSeat::black2, RengoSeat::white2}));
    Latest<QList<RengoJoinRequestRow>> haleRequests;
    Latest<RengoRoomRow> cemRoom;
    channels << hale.rengo->watchRequestsForRoom(room.id, haleRequests.callback());
    channels << cem.rengo->watchRoom(room.id, cemRoom.callback());

    // Bora asks and takes it back: the host's list shows no pending request, and his old
    // request cannot seat him any more.
    AWAIT(asked, bora.rengo->requestJoin(room.id));
    Q_UNUSED(asked);
    // Kept as it was while pending. It is handed to the host after the withdrawal, so its own
    // status still looks acceptable and the refusal must come from the stored request.
    AWAIT(boraRequest, bora.rengo->myRequestForRoom(room.id));
    QVERIFY(boraRequest.has_value());
    QVERIFY(haleRequests.waitFor([](const auto& all) { return pendingOnly(all).size() == 1; }));
    AWAIT(withdrawn, bora.rengo->withdrawRequest(boraRequest->id));
    Q_UNUSED(withdrawn);
    QVERIFY(haleRequests.waitFor([](const auto& all) { return pendingOnly(all).isEmpty(); }));
    AWAIT(boraNow, bora.rengo->myRequestForRoom(room.id));
    // A withdrawn request is still the newest one and is returned with its new status, not left
    // out.
    QCOMPARE(boraNow->status, QStringLiteral("withdrawn"));
    AWAIT_FAILURE(DatabaseError, stale, hale.rengo->respondToRequest(*boraRequest, true, RengoSeat::black1));
    Q_UNUSED(stale);
    // Loaded afresh, because a watch cannot prove that a change did not happen: there would be no
    // delivery to wait for.
    AWAIT(roomAfter, hale.rengo->loadRoom(room.id));
    QVERIFY(!roomAfter.userIdAt(RengoSeat::black1).has_value());

    // Cem is seated, then leaves; the host cannot seat him again until he asks again.
    AWAIT(cemAsked, cem.rengo->requestJoin(room.id));
    Q_UNUSED(cemAsked);
    AWAIT(cemRequest, cem.rengo->myRequestForRoom(room.id));
    AWAIT(seated, hale.rengo->respondToRequest(*cemRequest, true, RengoSeat::black1));
    Q_UNUSED(seated);
    // The wait matters for the calls below, which take this watched row and need it to show Cem in
    // his seat.
    QVERIFY(cemRoom.waitFor([&](const RengoRoomRow& r) { return r.hasSeat(cem.id); }));
    AWAIT_FAILURE(StateError, notSeated, bora.rengo->leaveRoom(*cemRoom.value));
    Q_UNUSED(notSeated);
    // While the host is around, a seated player cannot close the room.
    AWAIT_FAILURE(DatabaseError, notTheHost, cem.rengo->cancelRoom(room.id));
    Q_UNUSED(notTheHost);
    AWAIT(left, cem.rengo->leaveRoom(*cemRoom.value));
    Q_UNUSED(left);
    // Both parts are needed: Cem is gone, and the one seat still filled is the host's.
    QVERIFY(cemRoom.waitFor([&](const RengoRoomRow& r) { return !r.hasSeat(cem.id) && r.filledSeatCount() == 1; }));
    // An accepted request is used up. Leaving does not make it valid again, so seating Cem would
    // take a new one.
    AWAIT_FAILURE(DatabaseError, notAgain, hale.rengo->respondToRequest(*cemRequest, true, RengoSeat::black1));
    Q_UNUSED(notAgain);

    // The host's touch keeps the room fresh; cancelling ends it for everyone watching.
    AWAIT(touched, hale.rengo->touchRoom(room.id));
    Q_UNUSED(touched);
    // The time is passed in, so absence can be checked without waiting: the host counts as present
    // now, and as absent when the same row is judged 240 seconds later.
    QVERIFY(!RengoService::hostAbsent(*cemRoom.value, QDateTime::currentDateTime()));
    QVERIFY(RengoService::hostAbsent(*cemRoom.value, QDateTime::currentDateTime().addSecs(4 * 60)));
    AWAIT(cancelled, hale.rengo->cancelRoom(room.id));
    Q_UNUSED(cancelled);
    QVERIFY(cemRoom.waitFor([](const RengoRoomRow& r) { return r.isCancelled(); }));
    // A one-time read instead of a watch, showing that a cancelled room is not listed. It takes no
    // new requests either.
    AWAIT(open, cem.rengo->listOpenRooms());
    QVERIFY(!findRoom(open, room.id));
    AWAIT_FAILURE(DatabaseError, closed, cem.rengo->requestJoin(room.id));
    Q_UNUSED(closed);
}

void RengoEndToEndTest::refusesEverythingWhenSignedOut() {
    // This client never signs in, so there is no user id. The random room ids below belong to no
    // room, yet the expected message is about signing in, so that check has to come first.
    SupabaseClient client(_emulator.url, _emulator.publishableKey, QStringLiteral("morvelo-rengo-e2e-") + uniqueSuffix());
    RengoService rengo(client);
    QVERIFY(!rengo.myUserId().has_value());
    AWAIT_FAILURE(StateError, create, rengo.createRoom(19, RengoSeat::black1));
    QCOMPARE(QString::fromUtf8(create.what()), QStringLiteral("Rengo odası kurmak için giriş yapmış olman gerekiyor."));
    AWAIT_FAILURE(StateError, join, rengo.requestJoin(QUuid::createUuid().toString(QUuid::WithoutBraces)));
    QCOMPARE(QString::fromUtf8(join.what()), QStringLiteral("Katılma isteği göndermek için giriş yapmış olman gerekiyor."));
    // Unlike the two calls above, asking for one's own request is no error when signed out: there
    // is simply none.
    AWAIT(mine, rengo.myRequestForRoom(QUuid::createUuid().toString(QUuid::WithoutBraces)));
    QVERIFY(!mine.has_value());
}

// GUILESS creates a QCoreApplication without a display. The clients need its event loop for their
// network traffic, and the waits run on it too.
QTEST_GUILESS_MAIN(RengoEndToEndTest)
#include "rengo_e2e_test.moc"
