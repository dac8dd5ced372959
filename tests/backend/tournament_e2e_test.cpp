// Tournaments against the local backend emulator: several users, each with their own client
// (the organizer with two, as two windows), signed in within one process over real HTTP and
// websockets.
#include "backend/e2e_support.h"
#include "backend/emulator.h"
#include "backend/online_game_service.h"
#include "backend/supabase/realtime_channel.h"
#include "backend/supabase/supabase_client.h"
#include "backend/tournament_service.h"
#include "core/errors.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <QUuid>

#include <map>
#include <memory>
#include <set>

using namespace kestrin;
using namespace kestrin::supabase;

namespace {

// Upper bound for each wait, not a delay: QTest::qWaitFor keeps the event loop running, so replies
// and websocket messages still arrive, and it returns as soon as its condition holds.
constexpr int kWaitMs = 30'000;
// Every account made by signUp gets this password, which is what lets secondWindow and the test
// that signs out and in again open a session knowing only the e-mail.
const QString kPassword = QStringLiteral("correct-horse-7");

// Id128 writes a UUID as 32 hex digits without braces or hyphens, and the first ten are kept.
// Repeated runs against the same emulator therefore get fresh user names and client names.
QString uniqueSuffix() { return QUuid::createUuid().toString(QUuid::Id128).left(10); }

// One signed-in client of a user: a window of the application.
struct Window {
    // Declared before the services because they are built from *client. Members are destroyed in
    // reverse order, so both services go before the client.
    std::unique_ptr<SupabaseClient> client;
    std::unique_ptr<TournamentService> service;
    std::unique_ptr<OnlineGameService> games;
    // Stays empty when the sign-up or sign-in failed. The constructor opens no session, so a test
    // has to check this before it uses the window.
    QString userId;
    QString email;
    // Counted when a reply finishes, whatever its outcome, so a request the server refused counts
    // as well.
    int submittedRounds = 0;  // "create_round_pairings" requests this window has made

    // The reply handler captures `this`, so a Window must stay at its address; the tests hold it
    // by unique_ptr. The client is the handler's context object, which ends the connection when
    // the client is destroyed.
    explicit Window(const Emulator& emulator) {
        client = std::make_unique<SupabaseClient>(emulator.url, emulator.publishableKey,
                                                  QStringLiteral("morvelo-tournament-e2e-") + uniqueSuffix());
        service = std::make_unique<TournamentService>(*client);
        games = std::make_unique<OnlineGameService>(*client);
        auto* network = client->findChild<QNetworkAccessManager*>();
        QObject::connect(network, &QNetworkAccessManager::finished, client.get(), [this](QNetworkReply* reply) {
            // Only the end of the path is compared, so the emulator's host and any path prefix do
            // not matter.
            if (reply->url().path().endsWith(QStringLiteral("/rpc/create_round_pairings"))) ++submittedRounds;
        });
    }
};

// A tournament room as a screen holds it: every snapshot, whether it is up to date, and (for
// the organizer's windows) an advance attempted on every snapshot, as the room does.
struct Room {
    // Kept in order of delivery and never trimmed, so a test can compare neighbouring snapshots or
    // count what arrived after a certain moment.
    QList<TournamentRoomSnapshot> snapshots;
    QList<bool> syncReports;
    QStringList advanceFailures;
    QList<RealtimeChannel*> channels;

    // The callbacks capture this Room and the window's service, so a Room must not be moved and
    // must be declared after its Window. It is then destroyed first, and unsubscribes while the
    // client still exists.
    Room(Window& window, const QString& tournamentId, bool advances) {
        TournamentService* service = window.service.get();
        channels = service->watchRoom(
            tournamentId,
            [this, service, advances](const TournamentRoomSnapshot& snapshot) {
                snapshots.append(snapshot);
                if (!advances) return;
                // Tried on each snapshot, whether or not the round is complete. A failure is kept
                // as text rather than lost in the callback, so the test can assert at its end that
                // there was none and print the messages.
                service->tryAdvanceRound(snapshot.tournament).onFailed([this](const std::exception& e) {
                    advanceFailures.append(QString::fromUtf8(e.what()));
                });
            },
            [this](bool upToDate) { syncReports.append(upToDate); });
    }
    ~Room() { close(); }
    // As the screen closing: nothing is delivered after this.
    void close() {
        // The list is emptied before the first unsubscribe, so a second close finds nothing to do.
        // The destructor relies on this after a test has closed the room itself.
        for (auto* channel : std::exchange(channels, {})) channel->unsubscribe();
    }

    // Points into `snapshots`, so the next delivery may invalidate it. Code that goes on waiting
    // copies the snapshot first. Null until the first delivery.
    const TournamentRoomSnapshot* latest() const { return snapshots.isEmpty() ? nullptr : &snapshots.last(); }

    // Looks only at the newest snapshot, so a state that was replaced between two checks goes
    // unnoticed. Conditions should hold for good or until the test acts again. False when the time
    // runs out, true at once when the room already matches.
    bool waitFor(const std::function<bool(const TournamentRoomSnapshot&)>& condition) {
        return QTest::qWaitFor([&] { return latest() && condition(*latest()); }, kWaitMs);
    }
};

// Keeps the order of the snapshot; empty when the round has not been paired.
QList<TournamentPairingRow> pairingsOfRound(const TournamentRoomSnapshot& snapshot, int roundNo) {
    QList<TournamentPairingRow> round;
    for (const auto& pairing : snapshot.pairings) {
        if (pairing.roundNo == roundNo) round.append(pairing);
    }
    return round;
}

// The result points into `snapshot`, which must outlive it and stay unchanged. Null for an unknown
// id.
const TournamentParticipantRow* participant(const TournamentRoomSnapshot& snapshot, const QString& id) {
    for (const auto& entry : snapshot.participants) {
        if (entry.id == id) return &entry;
    }
    return nullptr;
}

}  // namespace

// Each test signs up its own users and creates its own tournament, so none depends on what another
// left behind. Qt Test runs initTestCase once before them, and the emulator's settings are loaded
// there before the first Window is built from them.
class TournamentEndToEndTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void runsATournamentOfPeopleAndComputersToTheEnd();
    void advancesOnceAtATimeInAClientAndStoresARoundOnce();
    void keepsTheRoomWhenAReloadFailsAndCatchesUp();
    void deliversOnlyNewerRoomsDuringABurstOfChanges();

private:
    // A new user signed in on a first window.
    std::unique_ptr<Window> signUp(const QString& prefix, QString* username = nullptr);
    // Another window of the same user, signed in with the same account.
    std::unique_ptr<Window> secondWindow(const Window& first);

    Emulator _emulator;
};

void TournamentEndToEndTest::initTestCase() {
    QString problem;
    if (!_emulator.load(&problem)) {
        // A skip inside initTestCase skips all the tests of the class, so a missing emulator does
        // not show up as a row of failures.
        QSKIP(qPrintable(problem + QStringLiteral("; run it through ctest with the local_backend fixture")));
    }
    // QSettings and QStandardPaths derive their default locations from these two names, so
    // whatever is stored through those defaults lands under the test's own name.
    QCoreApplication::setOrganizationName(QStringLiteral("MorveloTests"));
    QCoreApplication::setApplicationName(QStringLiteral("tournament-e2e"));
}

// Always returns a window, even when the sign-up failed; an empty userId and the warning are the
// only signs. `username` receives the generated name in both cases.
std::unique_ptr<Window> TournamentEndToEndTest::signUp(const QString& prefix, QString* username) {
    auto window = std::make_unique<Window>(_emulator);
    const QString suffix = uniqueSuffix();
    const QString name = prefix + u'_' + suffix;
    window->email = QStringLiteral("%1-%2@example.org").arg(prefix, suffix);
    const auto outcome =
        settle(window->client->auth().signUp(window->email, kPassword, {{"username", name.toStdString()}}));
    // A sign-up can succeed without opening a session, for instance while the e-mail awaits
    // confirmation. The tests need the session, so that counts as a failure here.
    if (outcome.value && outcome.value->session) {
        window->userId = outcome.value->session->user.id;
    } else {
        qWarning("sign-up of %s %s", qPrintable(name), qPrintable(outcome.describe()));
    }
    if (username) *username = name;
    return window;
}

// Builds a separate client with its own session, so the two windows share nothing in the process
// and meet only on the server. The user id is copied only after a successful sign-in.
std::unique_ptr<Window> TournamentEndToEndTest::secondWindow(const Window& first) {
    auto window = std::make_unique<Window>(_emulator);
    window->email = first.email;
    const auto outcome = settle(window->client->auth().signInWithPassword(first.email, kPassword));
    if (outcome.value) window->userId = first.userId;
    return window;
}

// Plays three people and two computers through three rounds. With five entries a round has two
// games and a bye, which makes nine pairings in all. The test decides each result, reports it
// through the window of the player concerned, and leaves advancing to the organizer's two rooms.
void TournamentEndToEndTest::runsATournamentOfPeopleAndComputersToTheEnd() {
    QString olgaName;
    auto olga = signUp("olga", &olgaName);
    auto bora = signUp("bora");
    auto cem = signUp("cem");
    QVERIFY(!olga->userId.isEmpty() && !bora->userId.isEmpty() && !cem->userId.isEmpty());
    auto olgaAgain = secondWindow(*olga);
    QVERIFY(!olgaAgain->userId.isEmpty());

    QList<TournamentRow> olgaList;
    // Each delivery replaces the whole list. The user is new and has just this one tournament, so
    // looking at the first row is enough.
    auto* listChannel = olga->service->watchMyTournaments([&](const QList<TournamentRow>& rows) { olgaList = rows; });

    AWAIT(tournament, olga->service->createTournament(9));
    QCOMPARE(tournament.status, QStringLiteral("joining"));
    QCOMPARE(tournament.organizerUsername, olgaName);
    QCOMPARE(tournament.komi, 6.5);
    QVERIFY(QTest::qWaitFor([&] { return !olgaList.isEmpty() && olgaList.first().id == tournament.id; }, kWaitMs));

    // Both of the organizer's windows advance on every snapshot, racing each other.
    Room olgaRoom(*olga, tournament.id, true);
    Room olgaOtherRoom(*olgaAgain, tournament.id, true);
    Room boraRoom(*bora, tournament.id, false);
    // Creating a tournament already enters its organizer, so the room holds one participant before
    // anybody joins.
    QVERIFY(olgaRoom.waitFor([](const auto& room) { return room.participants.size() == 1; }));

    // Joining and leaving before the start.
    AWAIT(boraJoined, bora->service->joinTournament(tournament.id));
    AWAIT(cemJoined, cem->service->joinTournament(tournament.id));
    QVERIFY(boraRoom.waitFor([](const auto& room) { return room.participants.size() == 3; }));
    // Removal takes the id of the entry, not of the user, so it has to be looked up in a snapshot
    // that already shows the join.
    QString cemEntry;
    for (const auto& entry : boraRoom.latest()->participants) {
        if (entry.userId == cem->userId) cemEntry = entry.id;
    }
    AWAIT(cemLeft, cem->service->removeParticipant(cemEntry));
    QVERIFY(olgaRoom.waitFor([](const auto& room) { return room.participants.size() == 2; }));
    AWAIT(cemBack, cem->service->joinTournament(tournament.id));
    AWAIT(level3, olga->service->addAiParticipant(tournament.id, 3));
    AWAIT(level7, olga->service->addAiParticipant(tournament.id, 7));
    Q_UNUSED(boraJoined); Q_UNUSED(cemJoined); Q_UNUSED(cemLeft); Q_UNUSED(cemBack); Q_UNUSED(level3); Q_UNUSED(level7);
    QVERIFY(olgaRoom.waitFor([](const auto& room) { return room.participants.size() == 5; }));
    const TournamentRoomSnapshot entries = *olgaRoom.latest();
    QStringList names;
    for (const auto& entry : entries.participants) names.append(entry.username);
    // mid(3) skips the three people and keeps everything after them, so this also checks that
    // exactly two computers follow, in the order they were added.
    QCOMPARE(names.mid(3), (QStringList{"Yapay Zeka (10 kyu)", "Yapay Zeka (1 kyu)"}));
    QCOMPARE(entries.participants.at(0).userId, std::optional(olga->userId));
    QCOMPARE(entries.participants.at(2).userId, std::optional(cem->userId));

    // Only the organizer removes a computer entry; nobody else's refusal passes as a success.
    AWAIT_FAILURE(StateError, notBoras, bora->service->removeParticipant(entries.participants.at(3).id));
    Q_UNUSED(notBoras);

    AWAIT(open, cem->service->loadOpenTournaments());
    // Searched by id because the list of open tournaments is not limited to this test's own.
    const auto listed = std::find_if(open.begin(), open.end(), [&](const OpenTournament& o) {
        return o.tournament.id == tournament.id;
    });
    QVERIFY(listed != open.end());
    QCOMPARE(listed->participantCount, 5);

    // A non-organizer cannot start.
    AWAIT_FAILURE(DatabaseError, refusedStart, bora->service->startTournament(tournament.id));
    // 42501 is PostgreSQL's code for insufficient privilege: the database refused the start,
    // whereas the removal above failed with a StateError.
    QCOMPARE(refusedStart.code(), QStringLiteral("42501"));

    AWAIT(started, olga->service->startTournament(tournament.id));
    Q_UNUSED(started);
    QVERIFY(olgaRoom.waitFor([](const auto& room) { return room.tournament.status == "active"; }));
    // Five entries take three rounds; the four entries of the next test take two.
    QCOMPARE(olgaRoom.latest()->tournament.roundCount, std::optional(3));

    std::map<QString, Window*> windowOfUser = {
        {olga->userId, olga.get()}, {bora->userId, bora.get()}, {cem->userId, cem.get()}};
    // Filled round by round and never cleared, so the check after each round also covers the
    // earlier ones: a result of round 1 that changed during round 3 would be noticed.
    std::map<QString, QString> expectedWinner;  // by pairing id
    // A person beats the level-3 computer and loses to the level-7 one.
    const auto personAgainstComputer = [&](const TournamentRoomSnapshot& room, const TournamentPairingRow& pairing) {
        const auto* first = participant(room, pairing.participant1Id);
        const auto* second = participant(room, *pairing.participant2Id);
        // Expects exactly one computer in the pairing and a second participant. Both pointers
        // refer to entries of `room`.
        const auto* person = first->isAi ? second : first;
        const auto* computer = first->isAi ? first : second;
        return std::pair(person, computer);
    };

    for (int roundNo = 1; roundNo <= 3; ++roundNo) {
        // Waits for the round number and its three pairings together, so that the loop below does
        // not run over a partly filled round.
        QVERIFY2(olgaRoom.waitFor([&](const auto& room) {
            return room.tournament.currentRound == roundNo && pairingsOfRound(room, roundNo).size() == 3;
        }), qPrintable(QStringLiteral("round %1 is paired").arg(roundNo)));
        // A copy, because newer snapshots may arrive while results are awaited below, and the
        // participant pointers must stay valid until the round is played.
        const TournamentRoomSnapshot room = *olgaRoom.latest();
        for (const auto& pairing : pairingsOfRound(room, roundNo)) {
            const auto* first = participant(room, pairing.participant1Id);
            QVERIFY(first);
            // A bye has no second participant and arrives finished, with its only participant as
            // the winner; there is nothing to report.
            if (!pairing.participant2Id) {
                QVERIFY(pairing.isFinished());
                expectedWinner[pairing.id] = pairing.participant1Id;
                continue;
            }
            const auto* second = participant(room, *pairing.participant2Id);
            QVERIFY(second);
            // Two computers play no game: the pairing arrives finished and the higher level has
            // won, here level 7 over level 3.
            if (first->isAi && second->isAi) {
                QVERIFY(pairing.isFinished());
                expectedWinner[pairing.id] = first->aiLevel > second->aiLevel ? first->id : second->id;
            } else if (first->isAi || second->isAi) {
                const auto [person, computer] = personAgainstComputer(room, pairing);
                QVERIFY(!pairing.onlineGameId);
                const QString winner = computer->aiLevel == 3 ? person->id : computer->id;
                const QString loser = winner == person->id ? computer->id : person->id;
                TournamentService& service = *windowOfUser.at(*person->userId)->service;
                AWAIT(reported, service.reportResult(pairing.id, winner));
                // A result reported twice changes nothing (a board shown again reports again);
                // a player other than the organizer cannot rewrite it either.
                AWAIT(reportedAgain, service.reportResult(pairing.id, winner));
                Q_UNUSED(reported); Q_UNUSED(reportedAgain);
                // The contrary report completes without an error. That it changed nothing is shown
                // only after the round, when the stored winner is compared with the expected one.
                if (*person->userId != olga->userId) {
                    AWAIT(contrary, service.reportResult(pairing.id, loser));
                    Q_UNUSED(contrary);
                }
                expectedWinner[pairing.id] = winner;
            } else {
                // Two people: an online game. Black resigns through the online game service,
                // as the board of a player does.
                QVERIFY(pairing.onlineGameId);
                Window& firstWindow = *windowOfUser.at(*first->userId);
                AWAIT(game, firstWindow.games->loadGame(*pairing.onlineGameId));
                QCOMPARE(game.status, QStringLiteral("active"));
                const bool firstIsBlack = game.blackUserId == first->userId;
                // The first participant has black in rounds 1 and 3 (1 % 2 and 3 % 2 are 1) and
                // white in round 2.
                QCOMPARE(firstIsBlack, roundNo % 2 == 1);  // colours alternate by round
                const auto* black = firstIsBlack ? first : second;
                const auto* white = firstIsBlack ? second : first;
                Window& blackWindow = *windowOfUser.at(*black->userId);
                Window& whiteWindow = *windowOfUser.at(*white->userId);

                // While the game is still active even a player's own report is refused, so a
                // result cannot come before the end of the game.
                AWAIT_FAILURE(DatabaseError, early, whiteWindow.service->reportResult(pairing.id, white->id));
                Q_UNUSED(early);
                // The board is rebuilt from the stored game, in which nobody has moved, so the
                // side to resign is black. The state goes through black's window, and white
                // becomes the winner.
                GoGame board = game.toGoGame();
                board.resign();
                AWAIT(resigned, blackWindow.games->pushState(game.id, true, board, board.currentPlayer(),
                                                             QString::fromStdString(board.compactResultText())));
                Q_UNUSED(resigned);
                // Both players' boards report; the second report is harmless.
                AWAIT(whiteReport, whiteWindow.service->reportResult(pairing.id, white->id));
                // Black's report names black, against the outcome of the game. The call must still
                // succeed, and the expected winner stays white.
                AWAIT(blackReport, blackWindow.service->reportResult(pairing.id, black->id));
                Q_UNUSED(whiteReport); Q_UNUSED(blackReport);
                expectedWinner[pairing.id] = white->id;
            }
        }

        // Right after the round: every result as decided, and the standings counting them.
        QVERIFY2(olgaRoom.waitFor([&](const auto& room) {
            // A finished tournament is accepted too, because after the last round there is no
            // higher round number to wait for.
            return room.tournament.currentRound > roundNo || room.tournament.status == "finished";
        }), qPrintable(QStringLiteral("round %1 is advanced").arg(roundNo)));
        const TournamentRoomSnapshot after = *olgaRoom.latest();
        std::map<QString, int> wins;
        for (const auto& pairing : after.pairings) {
            if (pairing.roundNo > roundNo) {
                // The standings count wins of the next round that are already decided, so they are
                // counted here too. Besides the bye, that includes a pairing of two computers,
                // which is also finished on arrival.
                if (pairing.isFinished()) wins[*pairing.winnerParticipantId] += 1;  // the next round's bye
                continue;
            }
            QVERIFY(pairing.isFinished());
            QCOMPARE(pairing.winnerParticipantId, std::optional(expectedWinner.at(pairing.id)));
            wins[*pairing.winnerParticipantId] += 1;
        }
        QCOMPARE(after.standings.size(), 5);
        for (qsizetype i = 0; i < after.standings.size(); ++i) {
            const auto& standing = after.standings.at(i);
            // Indexing the map yields 0 for a participant who has not won yet, so those standings
            // are checked as well.
            QCOMPARE(standing.wins, wins[standing.participantId]);
            if (i > 0) {
                const auto& above = after.standings.at(i - 1);
                // More wins come first and equal wins are ordered by seed rating, highest first.
                // Equal ratings may stand in either order.
                QVERIFY(above.wins > standing.wins ||
                        (above.wins == standing.wins && above.seedRating >= standing.seedRating));
            }
        }
    }

    QVERIFY(olgaRoom.waitFor([](const auto& room) { return room.tournament.status == "finished"; }));
    QVERIFY(boraRoom.waitFor([](const auto& room) { return room.tournament.status == "finished"; }));
    const TournamentRoomSnapshot final = *olgaRoom.latest();
    // Each round stored once although two windows raced to advance it: three pairings a round,
    // everyone exactly once, one bye.
    for (int roundNo = 1; roundNo <= 3; ++roundNo) {
        const auto round = pairingsOfRound(final, roundNo);
        QCOMPARE(round.size(), 3);
        std::set<QString> seen;
        int byes = 0;
        for (const auto& pairing : round) {
            // insert reports false for an id already in the set, so a participant paired twice in
            // one round fails here. Two games and a bye must then add up to 2 + 2 + 1 = 5 ids.
            QVERIFY(seen.insert(pairing.participant1Id).second);
            if (pairing.participant2Id) {
                QVERIFY(seen.insert(*pairing.participant2Id).second);
            } else {
                ++byes;
            }
        }
        QCOMPARE(int(seen.size()), 5);
        QCOMPARE(byes, 1);
    }
    QCOMPARE(final.pairings.size(), 9);
    // Losing the race is no failure: the window whose round was already stored must see its
    // attempt succeed too.
    QVERIFY2(olgaRoom.advanceFailures.isEmpty(), qPrintable(olgaRoom.advanceFailures.join("; ")));
    QVERIFY2(olgaOtherRoom.advanceFailures.isEmpty(), qPrintable(olgaOtherRoom.advanceFailures.join("; ")));
    // Shows that both windows really submitted pairings; otherwise the single copy of each round
    // would prove nothing about the race.
    QVERIFY(olga->submittedRounds >= 1 && olgaAgain->submittedRounds >= 1);

    QVERIFY(QTest::qWaitFor([&] { return !olgaList.isEmpty() && olgaList.first().status == "finished"; }, kWaitMs));
    // Organized and played in: listed once.
    QCOMPARE(std::count_if(olgaList.begin(), olgaList.end(), [&](const TournamentRow& row) { return row.id == tournament.id; }), 1);
    listChannel->unsubscribe();

    // Signed out, nothing is joined and no tournament is the user's.
    SupabaseClient signedOut(_emulator.url, _emulator.publishableKey, QStringLiteral("morvelo-tournament-e2e-anon"));
    TournamentService nobody(signedOut);
    AWAIT(notJoined, nobody.joinTournament(tournament.id));
    AWAIT(nothingMine, nobody.loadMyTournaments());
    Q_UNUSED(notJoined);
    QVERIFY(nothingMine.isEmpty());
    AWAIT_FAILURE(StateError, notCreated, nobody.createTournament(9));
    QCOMPARE(QString::fromUtf8(notCreated.what()), QStringLiteral("Turnuva kurmak için giriş yapmış olman gerekiyor."));
    AWAIT(finalEntries, olga->service->loadParticipants(tournament.id));
    QCOMPARE(finalEntries.size(), 5);
}

// Uses no Room, so every advance is one the test asks for and the requests can be counted exactly.
// Two people and two computers make two rounds of two pairings.
void TournamentEndToEndTest::advancesOnceAtATimeInAClientAndStoresARoundOnce() {
    auto olga = signUp("olga");
    auto bora = signUp("bora");
    auto olgaAgain = secondWindow(*olga);
    QVERIFY(!olga->userId.isEmpty() && !bora->userId.isEmpty() && !olgaAgain->userId.isEmpty());

    AWAIT(tournament, olga->service->createTournament(13));
    AWAIT(joined, bora->service->joinTournament(tournament.id));
    AWAIT(level3, olga->service->addAiParticipant(tournament.id, 3));
    AWAIT(level5, olga->service->addAiParticipant(tournament.id, 5));
    AWAIT(started, olga->service->startTournament(tournament.id));
    Q_UNUSED(joined); Q_UNUSED(level3); Q_UNUSED(level5); Q_UNUSED(started);
    // Starting the tournament submits the first round's pairings, which is the 1 in this window's
    // later total.
    QCOMPARE(olga->submittedRounds, 1);

    // Round 1 keeps the computers apart: each person meets one of them.
    AWAIT(room, olga->service->loadRoom(tournament.id));
    QCOMPARE(room.tournament.currentRound, 1);
    QCOMPARE(room.tournament.roundCount, std::optional(2));
    const auto round1 = pairingsOfRound(room, 1);
    QCOMPARE(round1.size(), 2);
    for (const auto& pairing : round1) {
        QVERIFY(pairing.participant2Id && !pairing.onlineGameId);
        const auto* first = participant(room, pairing.participant1Id);
        const auto* second = participant(room, *pairing.participant2Id);
        QVERIFY(first->isAi != second->isAi);
        const auto* person = first->isAi ? second : first;
        // The report goes through the window of the person in the pairing, who wins in both cases;
        // with that round 1 is complete.
        Window& window = *(person->userId == olga->userId ? olga : bora);
        AWAIT(reported, window.service->reportResult(pairing.id, person->id));
        Q_UNUSED(reported);
    }

    // The round is complete, but only just: a participant may not stand in for the organizer yet.
    AWAIT_FAILURE(DatabaseError, tooEarly, bora->service->tryAdvanceRound(room.tournament));
    QCOMPARE(tooEarly.code(), QStringLiteral("42501"));

    // Five advances at once in each of the organizer's windows, all with the same row. In one
    // client they run one after the other, folded into a single further run; across the two
    // clients the server stores the round once.
    QList<QFuture<void>> advances;
    // All ten calls are made before any is awaited, so they overlap. Each passes the same row,
    // which still says round 1, as two screens with an old snapshot would.
    for (int i = 0; i < 5; ++i) {
        advances.append(olga->service->tryAdvanceRound(room.tournament));
        advances.append(olgaAgain->service->tryAdvanceRound(room.tournament));
    }
    for (auto& advance : advances) {
        const auto outcome = settle(advance);
        // Folded calls and those that find the round already stored must complete successfully as
        // well.
        QVERIFY2(outcome.value, qPrintable(outcome.describe()));
    }
    // The first call runs and the other four share one further run, which makes two requests on
    // top of the one from the start. The second window did not start the tournament, so its total
    // is just 2.
    QCOMPARE(olga->submittedRounds, 1 + 2);
    QCOMPARE(olgaAgain->submittedRounds, 2);

    AWAIT(after, olga->service->loadRoom(tournament.id));
    QCOMPARE(after.tournament.currentRound, 2);
    QCOMPARE(pairingsOfRound(after, 2).size(), 2);
    // Two rounds of two pairings. Had the round been stored twice or a third one opened, there
    // would be more than four.
    QCOMPARE(after.pairings.size(), 4);
}

// Takes the session away from a room that is being watched, changes the tournament, and then
// restores the session. The room must keep its last snapshot, report the loss once and recover by
// itself.
void TournamentEndToEndTest::keepsTheRoomWhenAReloadFailsAndCatchesUp() {
    auto olga = signUp("olga");
    auto bora = signUp("bora");
    auto cem = signUp("cem");
    QVERIFY(!olga->userId.isEmpty() && !bora->userId.isEmpty() && !cem->userId.isEmpty());
    AWAIT(tournament, olga->service->createTournament(19));

    Room boraRoom(*bora, tournament.id, false);
    QVERIFY(boraRoom.waitFor([](const auto& room) { return room.participants.size() == 1; }));
    // The subscription has to stand before the session ends, so that cem's joining reaches this
    // room as a change and sets off the reload that fails.
    QVERIFY(QTest::qWaitFor([&] { return boraRoom.channels.first()->isSubscribed(); }, kWaitMs));

    // Bora's session is gone: reads of the tournament are refused from now on.
    AWAIT(signedOut, bora->client->auth().signOut());
    Q_UNUSED(signedOut);
    AWAIT(cemJoined, cem->service->joinTournament(tournament.id));
    Q_UNUSED(cemJoined);
    // The whole list is compared: no report came while the loads succeeded, and repeated failures
    // add no second one.
    QVERIFY2(QTest::qWaitFor([&] { return boraRoom.syncReports == QList<bool>{false}; }, kWaitMs),
             "a failed reload is reported");
    const qsizetype deliveredBefore = boraRoom.snapshots.size();
    QCOMPARE(boraRoom.latest()->participants.size(), 1);  // the previous room stays

    // Signed in again, the retries catch up without any further change.
    const auto signedIn = settle(bora->client->auth().signInWithPassword(bora->email, kPassword));
    QVERIFY2(signedIn.value, qPrintable(signedIn.describe()));
    QVERIFY(boraRoom.waitFor([](const auto& room) { return room.participants.size() == 2; }));
    // Exactly one loss and one recovery, however many retries lay between them.
    QCOMPARE(boraRoom.syncReports, (QList<bool>{false, true}));
    QVERIFY(boraRoom.snapshots.size() > deliveredBefore);
}

void TournamentEndToEndTest::deliversOnlyNewerRoomsDuringABurstOfChanges() {
    auto olga = signUp("olga");
    QVERIFY(!olga->userId.isEmpty());
    AWAIT(tournament, olga->service->createTournament(9));
    Room room(*olga, tournament.id, false);
    QVERIFY(room.waitFor([](const auto& snapshot) { return snapshot.participants.size() == 1; }));
    // watchRoom returns several channels; this waits for the second, so that the changes made next
    // are not missed.
    QVERIFY(QTest::qWaitFor([&] { return room.channels.at(1)->isSubscribed(); }, kWaitMs));

    // Eight computer entries at once: each sends its own change, and reloads overlap.
    QList<QFuture<void>> additions;
    // The additions are all started before the first is awaited. With the organizer's own entry
    // the room ends at 1 + 8 = 9 participants.
    for (int level = 1; level <= 8; ++level) additions.append(olga->service->addAiParticipant(tournament.id, level));
    for (auto& addition : additions) QVERIFY(settle(addition).value);
    QVERIFY(room.waitFor([](const auto& snapshot) { return snapshot.participants.size() == 9; }));

    // An older read never replaces a newer one.
    for (qsizetype i = 1; i < room.snapshots.size(); ++i) {
        // Entries are only added in this test, so a smaller count would mean an older read. Equal
        // counts are fine, since two reads may see the same state.
        QVERIFY(room.snapshots.at(i).participants.size() >= room.snapshots.at(i - 1).participants.size());
    }

    // Closed while a reload may still be running: nothing more reaches the closed room.
    auto bora = signUp("bora");
    QVERIFY(!bora->userId.isEmpty());
    // A second room on another client serves as a witness: once it shows the tenth participant,
    // the change has been delivered, and the closed room's unchanged count means something.
    Room later(*bora, tournament.id, false);
    QVERIFY(later.waitFor([](const auto& snapshot) { return snapshot.participants.size() == 9; }));
    room.close();
    // Counted after closing and before the next wait, so any later delivery would show as a
    // difference.
    const qsizetype deliveredWhileOpen = room.snapshots.size();
    QVERIFY(settle(olga->service->addAiParticipant(tournament.id, 9)).value);
    QVERIFY(later.waitFor([](const auto& snapshot) { return snapshot.participants.size() == 10; }));
    QCOMPARE(room.snapshots.size(), deliveredWhileOpen);
}

// Supplies main with the application object and event loop that networking and the waits need,
// then runs the slots. The moc file is included below because a class with Q_OBJECT is defined in
// this source file instead of a header.
QTEST_MAIN(TournamentEndToEndTest)
#include "tournament_e2e_test.moc"
