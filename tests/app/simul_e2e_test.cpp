// Simuls against the local backend emulator: a host and the people it invites, each with their
// own client, over real HTTP and websockets; the host's computer boards are local records in a
// temporary documents folder, played on the local game screen's controller.
#include "backend/e2e_support.h"
#include "backend/emulator.h"
#include "backend/online_game_service.h"
#include "backend/signed_in_player.h"
#include "backend/simul_service.h"
#include "backend/supabase/realtime_channel.h"
#include "backend/supabase/supabase_client.h"
#include "core/errors.h"
#include "ui/screens/local_game_controller.h"
#include "ui/screens/simul_host_controller.h"
#include "ui/screens/simul_list_controller.h"
#include "ui/screens/simul_setup_controller.h"

#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <memory>

using namespace kestrin;
using namespace kestrin::supabase;

namespace {

constexpr int kWaitMs = 30'000;

// A user as the setup screen and the invite sheet name an opponent.
QVariantMap asOpponent(const Player& player) { return {{"userId", player.id}, {"username", player.username}}; }

QStringList subtitles(const SimulHostController& host) {
    QStringList texts;
    for (const QVariant& card : host.boards()) texts.append(card.toMap().value("subtitle").toString());
    return texts;
}

QStringList titles(const SimulHostController& host) {
    QStringList texts;
    for (const QVariant& card : host.boards()) texts.append(card.toMap().value("title").toString());
    return texts;
}

const OnlineGameRow* boardNo(const SimulHostController& host, int number) {
    for (const auto& board : host.onlineBoards()) {
        if (board.simulBoardNo == number) return &board;
    }
    return nullptr;
}

}  // namespace

class SimulEndToEndTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void playsASimulOfTwoPeopleAndTheComputerToTheEnd();
    void numbersBoardsAfterEveryInvitationAndFinishesADeclinedSession();
    void keepsASessionWhoseInvitationFailedAndRefusesWhatIsNotTheUsers();

private:
    Player signUp(const QString& prefix);
    // Plays `move` (a point, or a pass when none) for `player` on the online board and writes it.
    void play(Player& player, const QString& gameId, std::optional<std::pair<int, int>> move);
    std::unique_ptr<SimulHostController> openHost(Player& host, const QString& sessionId);

    Emulator _emulator;
    QTemporaryDir _documents;
};

void SimulEndToEndTest::initTestCase() {
    QString problem;
    if (!_emulator.load(&problem)) {
        QSKIP(qPrintable(problem + QStringLiteral("; run it through ctest with the local_backend fixture")));
    }
    QVERIFY(_documents.isValid());
    QCoreApplication::setOrganizationName(QStringLiteral("MorveloTests"));
    QCoreApplication::setApplicationName(QStringLiteral("simul-e2e"));
}

Player SimulEndToEndTest::signUp(const QString& prefix) {
    return signUpPlayer(_emulator, prefix);
}

void SimulEndToEndTest::play(Player& player, const QString& gameId, std::optional<std::pair<int, int>> move) {
    AWAIT(row, player.games->loadGame(gameId));
    GoGame game = row.toGoGame();
    if (move) {
        game.playMove(move->first, move->second);
    } else {
        game.pass();
    }
    const bool over = game.isOver();
    AWAIT(written, player.games->pushState(gameId, over, game, game.currentPlayer(),
                                           over ? std::optional(QString::fromStdString(game.compactResultText()))
                                                : std::nullopt));
    Q_UNUSED(written);
}

std::unique_ptr<SimulHostController> SimulEndToEndTest::openHost(Player& host, const QString& sessionId) {
    auto screen = std::make_unique<SimulHostController>(*host.client);
    screen->setDocumentsFolder(QDir(_documents.path()).filePath(QStringLiteral("kestrin")));
    screen->setSessionId(sessionId);
    screen->open();
    return screen;
}

void SimulEndToEndTest::playsASimulOfTwoPeopleAndTheComputerToTheEnd() {
    Player host = signUp("host");
    Player ayse = signUp("ayse");
    Player mert = signUp("mert");
    QVERIFY(!host.id.isEmpty() && !ayse.id.isEmpty() && !mert.id.isEmpty());
    const QString documents = QDir(_documents.path()).filePath(QStringLiteral("kestrin"));

    SimulListController list(*host.client);
    list.setDocumentsFolder(documents);
    list.open();
    QTRY_VERIFY_WITH_TIMEOUT(!list.loading(), kWaitMs);
    QVERIFY(list.sessions().isEmpty());
    QVERIFY(list.newSessionQuestion().isEmpty());

    // The setup screen starts the session with both people, the host playing Black.
    SimulSetupController setup(*host.client);
    setup.setBoardSize(9);
    QSignalSpy started(&setup, &SimulSetupController::sessionStarted);
    QSignalSpy setupMessages(&setup, &SimulSetupController::messageRequested);
    setup.start({asOpponent(ayse), asOpponent(mert)});
    QVERIFY(setup.starting());
    QTRY_COMPARE_WITH_TIMEOUT(started.size(), 1, kWaitMs);
    QVERIFY(setupMessages.isEmpty());
    const QString sessionId = started.first().first().toString();

    // Back on the list, which counts the boards again.
    QTRY_VERIFY_WITH_TIMEOUT(list.sessions().size() == 1, kWaitMs);
    list.recount();
    QTRY_COMPARE_WITH_TIMEOUT(list.boardCountOf(sessionId), std::optional(2), kWaitMs);
    QCOMPARE(list.sessions().first().toMap().value("subtitle").toString(), QStringLiteral("Devam ediyor · 2 tahta"));
    QCOMPARE(list.newSessionQuestion().section(u'\n', 0, 0), QStringLiteral("Devam eden bir UBŞ oturumun var (9×9)."));

    auto screen = openHost(host, sessionId);
    QSignalSpy hostMessages(screen.get(), &SimulHostController::messageRequested);
    QTRY_VERIFY_WITH_TIMEOUT(screen->sessionLoaded() && screen->onlineBoards().size() == 2, kWaitMs);
    QCOMPARE(screen->title(), QStringLiteral("UBŞ — 2 tahta"));
    QCOMPARE(titles(*screen), (QStringList{QStringLiteral("Tahta 1 · %1 (9×9)").arg(ayse.username),
                                           QStringLiteral("Tahta 2 · %1 (9×9)").arg(mert.username)}));
    QCOMPARE(subtitles(*screen), (QStringList{"Davet bekleniyor…", "Davet bekleniyor…"}));
    QCOMPARE(screen->turnCount(), 0);
    QCOMPARE(screen->invitedIds(), (QStringList{ayse.id, mert.id}));

    // The invited people play their boards as ordinary online games.
    const QString board1 = boardNo(*screen, 1)->id;
    const QString board2 = boardNo(*screen, 2)->id;
    QCOMPARE(boardNo(*screen, 1)->blackUserId, host.id);
    AWAIT(ayseAccepted, ayse.games->respondToInvite(board1, true));
    AWAIT(mertAccepted, mert.games->respondToInvite(board2, true));
    Q_UNUSED(ayseAccepted); Q_UNUSED(mertAccepted);
    QTRY_COMPARE_WITH_TIMEOUT(subtitles(*screen), (QStringList{"Sıra sende!", "Sıra sende!"}), kWaitMs);
    QCOMPARE(screen->turnCount(), 2);

    // A computer board: the next number, the computer playing White.
    const QVariantMap arguments = screen->newComputerBoard(1);
    QCOMPARE(arguments.value("simulBoardNo").toInt(), 3);
    QCOMPARE(arguments.value("aiColor").toInt(), int(StoneColor::white));
    QCOMPARE(arguments.value("playerName").toString(), host.username);
    {
        LocalGameController game;
        game.setDocumentsFolder(documents);
        game.startNew(arguments);
        game.tapPoint(4, 4);
        QTRY_VERIFY_WITH_TIMEOUT(!game.thinking() && game.moveCount() == 2, kWaitMs);
        game.tapPoint(2, 2);
        QTRY_VERIFY_WITH_TIMEOUT(!game.thinking() && game.moveCount() == 4, kWaitMs);
        // The host's turn on the computer board counts while it is shown.
        screen->computerBoardClosed(game.currentRecord());
        QCOMPARE(screen->turnCount(), 3);
        game.resign();
        QVERIFY(!game.running());
        game.close();
        // The screen closes while its last save may still be on the way: the result is shown at once.
        screen->computerBoardClosed(game.currentRecord());
    }
    QCOMPARE(screen->localBoards().size(), size_t(1));
    QVERIFY(screen->localBoards().front().finished());
    QCOMPARE(subtitles(*screen).last(), QStringLiteral("Beyaz +Terk"));
    QCOMPARE(titles(*screen).last(), QStringLiteral("Tahta 3 · Yapay Zeka (20 kyu) (9×9)"));
    QCOMPARE(screen->turnCount(), 2);
    QCOMPARE(screen->title(), QStringLiteral("UBŞ — 3 tahta"));

    // Board 1 ends by two passes, board 2 by the opponent's resignation.
    play(host, board1, std::pair(2, 2));
    play(ayse, board1, std::pair(6, 6));
    play(host, board1, std::nullopt);
    play(ayse, board1, std::nullopt);
    play(host, board2, std::pair(4, 4));
    QTRY_COMPARE_WITH_TIMEOUT(screen->turnCount(), 0, kWaitMs);
    QCOMPARE(subtitles(*screen).at(1), QStringLiteral("Sırada: ") + mert.username);
    QVERIFY(screen->session()->isActive());
    {
        AWAIT(row, mert.games->loadGame(board2));
        GoGame game = row.toGoGame();
        game.resign();
        AWAIT(resigned, mert.games->pushState(board2, true, game, game.currentPlayer(),
                                              QString::fromStdString(game.compactResultText())));
        Q_UNUSED(resigned);
    }

    // Every board is over: the host's screen marks the session finished.
    QTRY_COMPARE_WITH_TIMEOUT(subtitles(*screen), (QStringList{"Beyaz +6,5 puan", "Siyah +Terk", "Beyaz +Terk"}), kWaitMs);
    SimulService service(*host.client);
    QTRY_VERIFY_WITH_TIMEOUT(settle(service.loadSession(sessionId)).value->status == "finished", kWaitMs);
    list.recount();
    QTRY_COMPARE_WITH_TIMEOUT(list.sessions().first().toMap().value("subtitle").toString(),
                              QStringLiteral("Bitti · 3 tahta"), kWaitMs);
    QVERIFY(list.newSessionQuestion().isEmpty());
    QVERIFY2(hostMessages.isEmpty(), qPrintable(hostMessages.isEmpty() ? QString() : hostMessages.first().first().toString()));
    screen->close();
    list.close();
}

void SimulEndToEndTest::numbersBoardsAfterEveryInvitationAndFinishesADeclinedSession() {
    Player host = signUp("host");
    Player ayse = signUp("ayse");
    Player mert = signUp("mert");
    Player cem = signUp("cem");
    QVERIFY(!host.id.isEmpty() && !ayse.id.isEmpty() && !mert.id.isEmpty() && !cem.id.isEmpty());
    SimulService service(*host.client);

    // Boards 1–3 invited, board 2 declined: the next computer board is number 4, and the host
    // playing White gives the computer Black.
    AWAIT(session, service.createSession(13, StoneColor::white, {{ayse.id, ayse.username}, {mert.id, mert.username},
                                                                 {cem.id, cem.username}}));
    QCOMPARE(session.hostColor, StoneColor::white);
    QCOMPARE(session.komi, 6.5);
    auto screen = openHost(host, session.id);
    QTRY_VERIFY_WITH_TIMEOUT(screen->sessionLoaded() && screen->onlineBoards().size() == 3, kWaitMs);
    QCOMPARE(boardNo(*screen, 2)->whiteUserId, host.id);
    AWAIT(declined, mert.games->respondToInvite(boardNo(*screen, 2)->id, false));
    Q_UNUSED(declined);
    QTRY_COMPARE_WITH_TIMEOUT(subtitles(*screen).at(1), QStringLiteral("Davet reddedildi"), kWaitMs);
    AWAIT(count, service.boardCountForSession(session.id));
    QCOMPARE(count, 2);
    // A declined person is not offered again.
    QVERIFY(screen->invitedIds().contains(mert.id));
    const QVariantMap computer = screen->newComputerBoard(5);
    QCOMPARE(computer.value("simulBoardNo").toInt(), 4);
    QCOMPARE(computer.value("aiColor").toInt(), int(StoneColor::black));
    // Numbers handed out are not handed out again before the lists show them.
    screen->invite({asOpponent(ayse)});
    QTRY_VERIFY_WITH_TIMEOUT(boardNo(*screen, 5) != nullptr, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!screen->inviting(), kWaitMs);
    screen->close();

    // A session whose only board was declined finishes as soon as the host's screen sees it.
    AWAIT(lonely, service.createSession(9, StoneColor::black, {{ayse.id, ayse.username}}));
    AWAIT(lonelyBoards, service.loadSessionBoards(lonely.id));
    QCOMPARE(lonelyBoards.size(), 1);
    AWAIT(refused, ayse.games->respondToInvite(lonelyBoards.first().id, false));
    Q_UNUSED(refused);
    auto lonelyScreen = openHost(host, lonely.id);
    QTRY_VERIFY_WITH_TIMEOUT(settle(service.loadSession(lonely.id)).value->status == "finished", kWaitMs);

    // A session without boards never finishes; its count is 0.
    AWAIT(empty, service.createSession(19, StoneColor::black, {}));
    auto emptyScreen = openHost(host, empty.id);
    QTRY_VERIFY_WITH_TIMEOUT(emptyScreen->sessionLoaded(), kWaitMs);
    AWAIT(emptyCount, service.boardCountForSession(empty.id));
    QCOMPARE(emptyCount, 0);
    QCOMPARE(emptyScreen->boards().size(), 0);
    AWAIT(stillActive, service.loadSession(empty.id));
    QVERIFY(stillActive.isActive());

    // The list counts the sessions newest first and shows which is over.
    AWAIT(mine, service.loadMySessions());
    QCOMPARE(mine.size(), 3);
    QCOMPARE(mine.at(0).id, empty.id);
    QCOMPARE(mine.at(2).id, session.id);
}

void SimulEndToEndTest::keepsASessionWhoseInvitationFailedAndRefusesWhatIsNotTheUsers() {
    Player host = signUp("host");
    Player ayse = signUp("ayse");
    QVERIFY(!host.id.isEmpty() && !ayse.id.isEmpty());

    // The second invitation names nobody: the session opens with the first board, and the
    // failure is told as an invitation failure.
    SimulSetupController setup(*host.client);
    QSignalSpy started(&setup, &SimulSetupController::sessionStarted);
    QSignalSpy messages(&setup, &SimulSetupController::messageRequested);
    setup.start({asOpponent(ayse), QVariantMap{{"userId", QUuid::createUuid().toString(QUuid::WithoutBraces)},
                                                {"username", "hayalet"}}});
    QTRY_COMPARE_WITH_TIMEOUT(started.size(), 1, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(messages.size(), 1, kWaitMs);
    QVERIFY(messages.first().first().toString().startsWith(QStringLiteral("Davet gönderilemedi: ")));
    QVERIFY(!setup.starting());
    SimulService service(*host.client);
    AWAIT(boards, service.loadSessionBoards(started.first().first().toString()));
    QCOMPARE(boards.size(), 1);
    QCOMPARE(boards.first().whiteUserId, ayse.id);

    // Somebody else's session is not finished, and that is not reported as done.
    SimulService ayseService(*ayse.client);
    AWAIT_FAILURE(StateError, notHers, ayseService.markSessionFinished(started.first().first().toString()));
    Q_UNUSED(notHers);
    AWAIT(stillActive, service.loadSession(started.first().first().toString()));
    QVERIFY(stillActive.isActive());

    // Signed out, nothing starts and no session is the user's.
    SupabaseClient signedOut(_emulator.url, _emulator.publishableKey, QStringLiteral("morvelo-simul-e2e-anon"));
    SimulService nobody(signedOut);
    AWAIT_FAILURE(StateError, notStarted, nobody.createSession(9, StoneColor::black, {}));
    QCOMPARE(QString::fromUtf8(notStarted.what()), QStringLiteral("Simul başlatmak için giriş yapmış olman gerekiyor."));
    AWAIT(nothing, nobody.loadMySessions());
    QVERIFY(nothing.isEmpty());
}

QTEST_MAIN(SimulEndToEndTest)
#include "simul_e2e_test.moc"
