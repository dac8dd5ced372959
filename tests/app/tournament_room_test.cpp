// The tournament screens' controllers against the local backend emulator: an organizer and a
// participant, each with their own client and documents folder, over real HTTP and websockets.
#include "backend/e2e_support.h"
#include "backend/emulator.h"
#include "backend/supabase/supabase_client.h"
#include "backend/tournament_service.h"
#include "storage/game_repository.h"
#include "ui/screens/local_game_controller.h"
#include "ui/screens/tournament_room_controller.h"
#include "ui/screens/tournament_setup_controller.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <memory>

using namespace kestrin;
using namespace kestrin::supabase;

namespace {

// Drives whole tournaments through the room controllers, with several users in one process who
// share nothing but the server. Each case signs up fresh users, opens a room per user and then
// waits on the rooms' visible state, because changes arrive through the event loop. Pairing the
// next round and finishing are left to the rooms themselves; the cases only end games, by
// resigning or by reporting a result. Users must outlive their rooms, which work through the
// user's client and folder. This constant bounds each of the long waits, in milliseconds.
constexpr int kWaitMs = 30'000;

// Takes the first 10 of the UUID's 32 hex digits. Both cases sign up an "olga" on the same
// database, and the suffix keeps their names and addresses apart.
QString uniqueSuffix() { return QUuid::createUuid().toString(QUuid::Id128).left(10); }

// One signed-in user with their own client and documents folder: a window of the application.
struct User {
    // Declared before service, which is built from it, so that it is destroyed after service.
    std::unique_ptr<SupabaseClient> client;
    std::unique_ptr<TournamentService> service;
    QString id;
    QString username;
    QTemporaryDir documents;

    // The id and the folder are set before open(). The room is returned while it may still be
    // loading, so callers wait for the state they need. Calling this again for the same user
    // stands for leaving the room and coming back: a new controller over the same client and
    // folder.
    std::unique_ptr<TournamentRoomController> openRoom(const QString& tournamentId) {
        auto room = std::make_unique<TournamentRoomController>(*client);
        room->setTournamentId(tournamentId);
        room->setDocumentsFolder(documents.path());
        room->open();
        return room;
    }
    // Looks the game up in the files on disk rather than asking a controller, so it shows what was
    // really saved.
    std::optional<GameRecord> recordOf(const QString& pairingId) const {
        return GameRepository(std::filesystem::path(documents.path().toStdString()) / "games")
            .findByTournamentPairing(pairingId.toStdString());
    }
};

// Gives -1 until the room has loaded. That equals no real round, so a wait for round 1 or 2 simply
// goes on.
int currentRound(const TournamentRoomController& room) {
    return room.room() ? room.room()->tournament.currentRound : -1;
}

// Pairings name participants, not users, hence this translation. The room must already be loaded;
// a user who does not take part gives an empty string.
QString participantIdOf(const TournamentRoomController& room, const QString& userId) {
    for (const auto& participant : room.room()->participants) {
        if (participant.userId == userId) return participant.id;
    }
    return {};
}

// The result points into the room's own data, so a caller who needs it beyond the room's next
// change must copy it. It is null before loading and when the user has no pairing in the current
// round.
const TournamentPairingRow* pairingOf(const TournamentRoomController& room, const QString& userId) {
    if (!room.room()) return nullptr;
    const QString participantId = participantIdOf(room, userId);
    for (const auto& pairing : room.room()->pairings) {
        // Without the round test, round 2 could return the user's pairing from round 1.
        if (pairing.roundNo == room.room()->tournament.currentRound && pairing.involves(participantId)) return &pairing;
    }
    return nullptr;
}

// The user resigns on their board as soon as it is their turn (a computer playing Black moves first).
bool resignWhenOnTurn(TournamentRoomController& room) {
    // Waiting runs the event loop, which lets the computer make its move. The function returns
    // false both when the turn does not come in time and when the board is still running straight
    // after the resignation.
    if (!QTest::qWaitFor([&] { return room.boardCanAct(); }, kWaitMs)) return false;
    room.boardResign();
    return !room.boardRunning();
}

}  // namespace

class TournamentRoomTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void runsATournamentFromTheRoomsToItsWinner();
    void aParticipantStandsInForAnOrganizerWhoHasGone();

private:
    std::unique_ptr<User> signUp(const QString& prefix);
    // Runs SQL on the emulator's database as its owner.
    bool runSql(const QString& sql);

    Emulator _emulator;
};

void TournamentRoomTest::initTestCase() {
    QString problem;
    // A skip inside initTestCase() skips all the cases of the class, so without the emulator
    // nothing here is reported as failed.
    if (!_emulator.load(&problem)) {
        QSKIP(qPrintable(problem + QStringLiteral("; run it through ctest with the local_backend fixture")));
    }
    // QSettings and QStandardPaths derive their default locations from these names, so they are
    // set before the first client exists.
    QCoreApplication::setOrganizationName(QStringLiteral("MorveloTests"));
    QCoreApplication::setApplicationName(QStringLiteral("tournament-room"));
}

// Returns a User even when sign-up fails, then with an empty id. QVERIFY works only in functions
// returning void, so the callers check the ids themselves.
std::unique_ptr<User> TournamentRoomTest::signUp(const QString& prefix) {
    auto user = std::make_unique<User>();
    user->client = std::make_unique<SupabaseClient>(_emulator.url, _emulator.publishableKey,
                                                    QStringLiteral("morvelo-tournament-room-") + uniqueSuffix());
    const QString suffix = uniqueSuffix();
    user->username = prefix + u'_' + suffix;
    const auto outcome = settle(user->client->auth().signUp(QStringLiteral("%1-%2@example.org").arg(prefix, suffix),
                                                            QStringLiteral("correct-horse-7"),
                                                            {{"username", user->username.toStdString()}}));
    // A reply without a session counts as a failure too, since the user would not be signed in.
    if (outcome.value && outcome.value->session) {
        user->id = outcome.value->session->user.id;
    } else {
        qWarning("sign-up of %s %s", qPrintable(user->username), qPrintable(outcome.describe()));
    }
    user->service = std::make_unique<TournamentService>(*user->client);
    return user;
}

// All of sql goes to psql as one -c string and so runs in one session, which lets a leading "set"
// apply to the statements after it. The port and the database name come from the environment, and
// -X keeps a personal psqlrc from changing the outcome.
bool TournamentRoomTest::runSql(const QString& sql) {
    QProcess psql;
    psql.start(qEnvironmentVariable("MORVELO_PSQL", QStringLiteral("psql")),
               {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                qEnvironmentVariable("MORVELO_PG_PORT"), QStringLiteral("-U"), QStringLiteral("postgres"),
                QStringLiteral("-d"), qEnvironmentVariable("MORVELO_EMULATOR_DB"), QStringLiteral("-c"), sql});
    // waitForFinished() also returns false when psql could not be started, so a missing program is
    // a failure like a timeout or a non-zero exit code.
    if (!psql.waitForFinished(kWaitMs) || psql.exitCode() != 0) {
        qWarning("psql: %s", psql.readAllStandardError().constData());
        return false;
    }
    return true;
}

// Three people and one computer make two pairings a round, so in each round one person meets the
// computer and the other two meet each other.
void TournamentRoomTest::runsATournamentFromTheRoomsToItsWinner() {
    auto olga = signUp("olga");
    auto bora = signUp("bora");
    auto cem = signUp("cem");
    QVERIFY(!olga->id.isEmpty() && !bora->id.isEmpty() && !cem->id.isEmpty());

    TournamentSetupController setup(*olga->client);
    setup.setBoardSize(9);
    // Attached before create() so that the signal cannot be missed; its first argument is the new
    // tournament's id.
    QSignalSpy created(&setup, &TournamentSetupController::created);
    setup.create();
    QVERIFY(setup.busy());
    QTRY_COMPARE_WITH_TIMEOUT(created.count(), 1, kWaitMs);
    const QString tournamentId = created.first().value(0).toString();

    User* users[] = {olga.get(), bora.get(), cem.get()};
    std::unique_ptr<TournamentRoomController> rooms[3];
    for (int i = 0; i < 3; ++i) rooms[i] = users[i]->openRoom(tournamentId);
    TournamentRoomController& organizerRoom = *rooms[0];
    for (int i = 1; i < 3; ++i) {
        QTRY_VERIFY_WITH_TIMEOUT(rooms[i]->canJoin(), kWaitMs);
        rooms[i]->join();
        QTRY_VERIFY_WITH_TIMEOUT(rooms[i]->isParticipant() && !rooms[i]->busy(), kWaitMs);
    }
    QVERIFY(organizerRoom.isOrganizer() && !organizerRoom.canJoin());
    // The organizer takes part without joining: she, the two who joined and this computer make the
    // four participants waited for. The 3 is the level that the game record must show later.
    organizerRoom.addComputer(3);
    QTRY_VERIFY_WITH_TIMEOUT(!organizerRoom.busy() && organizerRoom.participants().size() == 4, kWaitMs);
    // This room did not add the computer itself, so the change has to reach it from the server.
    QTRY_COMPARE_WITH_TIMEOUT(rooms[2]->participants().size(), 4, kWaitMs);
    QVERIFY(!rooms[2]->canStart());
    QVERIFY(organizerRoom.canStart());
    organizerRoom.start();

    // Two rounds; in each, whoever meets the computer plays it on their own board at its level
    // and every game ends by a resignation.
    for (int round = 1; round <= 2; ++round) {
        // Index of the room whose user meets the computer in this round, -1 until it is found.
        int local = -1;
        for (int i = 0; i < 3; ++i) {
            // Each room learns of the new round on its own. The board kind is read below only once
            // the round matches, loading is over and the room has stopped waiting; earlier it
            // could still describe the previous state.
            QTRY_VERIFY2_WITH_TIMEOUT(currentRound(*rooms[i]) == round && !rooms[i]->boardLoading() &&
                                          rooms[i]->boardKind() != QLatin1String("waiting"),
                                      qPrintable(QStringLiteral("round %1 room %2 at %3 %4 loading %5").arg(round).arg(i).arg(currentRound(*rooms[i])).arg(rooms[i]->boardKind()).arg(rooms[i]->boardLoading())), kWaitMs);
            QCOMPARE(rooms[i]->roundChip(), QStringLiteral("Tur %1/2").arg(round));
            if (rooms[i]->boardKind() == QLatin1String("local")) local = i;
        }
        QVERIFY(local >= 0);
        // A copy, because this room is destroyed and reopened below while the pairing's id is
        // needed until the end of the round.
        const TournamentPairingRow pairing = *pairingOf(*rooms[local], users[local]->id);
        const GameRecord& record = *rooms[local]->localBoard()->record();
        QCOMPARE(record.tournamentPairingId(), std::optional(pairing.id.toStdString()));
        QCOMPARE(record.boardSize(), 9);
        QCOMPARE(record.aiLevel(), 3);
        // The first participant plays Black in odd rounds.
        const bool first = pairing.participant1Id == participantIdOf(*rooms[local], users[local]->id);
        // The computer is White exactly when the person is Black. As participant 1 in round 1,
        // both sides of the comparison are true, so the person has Black and the computer White;
        // as participant 1 in round 2 they differ and the computer has Black.
        QCOMPARE(record.aiColor(), (first == (round % 2 == 1)) ? StoneColor::white : StoneColor::black);

        // Reopened during the game, the room resumes the same local record.
        const QString recordId = rooms[local]->localBoard()->recordId();
        // Destroyed before the new room is made. Assigning directly would build the second
        // controller while the first still worked on the same folder.
        rooms[local].reset();
        rooms[local] = users[local]->openRoom(tournamentId);
        QTRY_VERIFY_WITH_TIMEOUT(rooms[local]->localBoard(), kWaitMs);
        QCOMPARE(rooms[local]->localBoard()->recordId(), recordId);
        QVERIFY(resignWhenOnTurn(*rooms[local]));

        // The two people play online: whoever is to move resigns.
        TournamentRoomController* onTurn = nullptr;
        // Either of the two people may have Black, so both online rooms are polled for the one
        // allowed to act. The room playing the computer is left out by its board kind, as it has
        // already resigned.
        QVERIFY(QTest::qWaitFor(
            [&] {
                for (auto& room : rooms) {
                    if (room->boardKind() == QLatin1String("online") && room->boardCanAct()) onTurn = room.get();
                }
                return onTurn != nullptr;
            },
            kWaitMs));
        QCOMPARE(onTurn->boardStatus(), QStringLiteral("Sıra sende"));
        onTurn->boardResign();

        // The second condition serves round 2, after which there is no round 3 to wait for.
        QTRY_VERIFY_WITH_TIMEOUT(currentRound(organizerRoom) == round + 1 ||
                                     organizerRoom.phase() == QLatin1String("finished"),
                                 kWaitMs);
        // An unchanged id shows that reopening the room continued the saved game instead of
        // starting a second record for the pairing.
        const auto stored = users[local]->recordOf(pairing.id);
        QVERIFY(stored && stored->finished());
        QCOMPARE(stored->id(), recordId.toStdString());
    }

    // After the last round the organizer's room finishes the tournament; every room shows it.
    for (auto& room : rooms) QTRY_COMPARE_WITH_TIMEOUT(room->phase(), QStringLiteral("finished"), kWaitMs);
    const auto& standings = rooms[1]->room()->standings;
    // Four games give four wins. The computer takes two, and as round 2 pairs the winners of round
    // 1, two of the people have one each.
    QCOMPARE(standings.size(), 4);
    QCOMPARE(standings.first().wins, 2);  // the computer, to whom every person resigned
    QCOMPARE(rooms[1]->winnerText(), QStringLiteral("Kazanan: ") + standings.first().username);
    QCOMPARE(rooms[1]->winnerWinsText(), QStringLiteral("2 galibiyet"));
    QVERIFY(rooms[1]->roundChip().isEmpty());
    QCOMPARE(rooms[1]->boardKind(), QString());
}

void TournamentRoomTest::aParticipantStandsInForAnOrganizerWhoHasGone() {
    auto olga = signUp("olga");
    auto bora = signUp("bora");
    QVERIFY(!olga->id.isEmpty() && !bora->id.isEmpty());
    // The organizer acts through her service alone, so no room of hers exists that could move the
    // tournament on.
    AWAIT(tournament, olga->service->createTournament(9));
    AWAIT(joined, bora->service->joinTournament(tournament.id));
    AWAIT(firstComputer, olga->service->addAiParticipant(tournament.id, 1));
    AWAIT(secondComputer, olga->service->addAiParticipant(tournament.id, 2));
    AWAIT(started, olga->service->startTournament(tournament.id));
    Q_UNUSED(joined);
    Q_UNUSED(firstComputer);
    Q_UNUSED(secondComputer);
    Q_UNUSED(started);

    // The organizer settles her game and leaves without a room open; Bora plays his.
    AWAIT(room, olga->service->loadRoom(tournament.id));
    for (const auto& pairing : room.pairings) {
        for (const auto& participant : room.participants) {
            if (participant.userId == olga->id && pairing.involves(participant.id)) {
                // Olga is reported as the winner. Bora resigns, so round 1 is won by Olga and his
                // computer and lost by Bora and hers, which gives each person a computer again in
                // round 2.
                AWAIT(reported, olga->service->reportResult(pairing.id, participant.id));
                Q_UNUSED(reported);
            }
        }
    }
    auto boraRoom = bora->openRoom(tournament.id);
    QTRY_VERIFY_WITH_TIMEOUT(boraRoom->localBoard(), kWaitMs);
    QVERIFY(!boraRoom->isOrganizer());
    QVERIFY(resignWhenOnTurn(*boraRoom));

    // The round is complete; within the delay the participant's room only waits for the organizer.
    QTRY_VERIFY_WITH_TIMEOUT(boraRoom->room()->roundCompletedAt().has_value(), kWaitMs);
    QVERIFY(boraRoom->standInPending());
    QCOMPARE(currentRound(*boraRoom), 1);
    // Closed before the times are changed, so it is a freshly opened room, loading the changed
    // times, that has to pair round 2.
    boraRoom.reset();

    // Two minutes and more later (the server's clock moved back for the round's results), a
    // participant's room pairs round 2 in the organizer's place.
    QVERIFY(runSql(QStringLiteral("set session_replication_role = replica; "
                                  "update public.tournament_pairings set updated_at = now() - interval '3 minutes' "
                                  "where tournament_id = '%1'")
                       .arg(tournament.id)));
    // The update ran with session_replication_role set to replica, under which PostgreSQL does not
    // fire ordinary triggers, so none could stamp updated_at afresh. Three minutes lies beyond the
    // two-minute delay.
    boraRoom = bora->openRoom(tournament.id);
    QTRY_COMPARE_WITH_TIMEOUT(currentRound(*boraRoom), 2, kWaitMs);
    // Round 2 pairs the winners of round 1, and its losers: again each person against a computer.
    QTRY_VERIFY_WITH_TIMEOUT(boraRoom->boardKind() == QLatin1String("local") && boraRoom->localBoard(), kWaitMs);
}

QTEST_MAIN(TournamentRoomTest)
#include "tournament_room_test.moc"
