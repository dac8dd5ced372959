// The online game screen's controller against the local backend emulator: players and a
// spectator, each with their own client, over real HTTP and websockets. A TCP relay in front of
// the emulator stands for one user's network, so that it can go down.
#include "backend/e2e_support.h"
#include "backend/emulator.h"
#include "backend/online_game_service.h"
#include "backend/signed_in_player.h"
#include "backend/supabase/supabase_client.h"
#include "backend/tcp_relay.h"
#include "ui/screens/online_game_controller.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace kestrin;
using namespace kestrin::supabase;

namespace {

// An upper limit and not a delay: the QTRY macros test the condition again and again and go on as
// soon as it holds.
constexpr int kWaitMs = 20'000;

// Gives 0 both for an empty board and for a game that is not loaded yet, so a result of 0 does not
// show that the screen has loaded.
size_t movesOf(const OnlineGameController& screen) {
    return screen.game() ? screen.game()->moves().size() : 0;
}

// Looks through all the caught signals, not only the last, and compares just the start of the
// first argument, since the error text after the prefix can vary.
bool spyHolds(const QSignalSpy& spy, const QString& prefix) {
    return std::any_of(spy.begin(), spy.end(), [&](const QList<QVariant>& args) {
        return args.value(0).toString().startsWith(prefix);
    });
}

}  // namespace

// Each test signs up its own users, starts a game through their services and opens a controller
// for each of them; what one does is then awaited on the other's screen. Only _emulator is shared
// between tests. Inside a test the relay is declared first, then the players, then the screens.
// Locals are destroyed in reverse, so a screen goes before the client it was given, and the client
// before the relay it talks through.
class OnlineGameScreenTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void playsAGameToTwoPassesWithTheResultOnBothSides();
    void letsASpectatorFollowAndEveryoneChat();
    void keepsAFailedMovePendingUntilItIsRetried();
    void showsTheServersRowWhenAMoveIsRefused();

private:
    // A test passes a relay's url for the user whose network it is going to disturb; the others
    // leave it out.
    Player signUp(const QString& prefix, const QUrl& url = {});
    // An invitation of `black` to `white`, not yet answered.
    QString invite(Player& black, Player& white);
    // Invites and accepts, and returns the id of the running game, or an empty string if the
    // acceptance failed.
    QString startGame(Player& black, Player& white);
    std::unique_ptr<OnlineGameController> openScreen(Player& player, const QString& gameId);

    Emulator _emulator;
};

void OnlineGameScreenTest::initTestCase() {
    QString problem;
    if (!_emulator.load(&problem)) {
        // A skip in initTestCase skips all the tests of the class, so a run without the backend is
        // not reported as a failure.
        QSKIP(qPrintable(problem + QStringLiteral("; run it through ctest with the local_backend fixture")));
    }
    // Qt builds the places for settings and application data from these two names, so a run under
    // test names keeps apart from data stored under other names.
    QCoreApplication::setOrganizationName(QStringLiteral("MorveloTests"));
    QCoreApplication::setApplicationName(QStringLiteral("online-screen"));
}

Player OnlineGameScreenTest::signUp(const QString& prefix, const QUrl& url) {
    return signUpPlayer(_emulator, prefix, url);
}

QString OnlineGameScreenTest::invite(Player& black, Player& white) {
    // The inviter's colour is forced to black, so the tests know who moves first.
    const auto invited = settle(black.games->createInvite(9, white.id, white.username, {.forceMyColor = StoneColor::black}));
    // The reason for a failure is logged here, because the caller sees only an empty id and stops
    // at its own check.
    if (!invited.value) qWarning("invitation %s", qPrintable(invited.describe()));
    return invited.value ? invited.value->id : QString();
}

QString OnlineGameScreenTest::startGame(Player& black, Player& white) {
    const QString gameId = invite(black, white);
    // The answer has to come from white's client, since the invitation was sent to white.
    const auto accepted = settle(white.games->respondToInvite(gameId, true));
    if (!accepted.value) qWarning("acceptance %s", qPrintable(accepted.describe()));
    return accepted.value ? gameId : QString();
}

// Returns before the game is loaded; callers wait for isFollowing before they rely on the row. The
// id is set first because open needs to know which game to follow.
std::unique_ptr<OnlineGameController> OnlineGameScreenTest::openScreen(Player& player, const QString& gameId) {
    auto screen = std::make_unique<OnlineGameController>(*player.client);
    screen->setGameId(gameId);
    screen->open();
    return screen;
}

void OnlineGameScreenTest::playsAGameToTwoPassesWithTheResultOnBothSides() {
    Player alice = signUp("alice");
    Player bob = signUp("bob");
    QVERIFY(!alice.id.isEmpty() && !bob.id.isEmpty());
    // Only invites, so that the screens can be checked before the invitation is answered.
    const QString gameId = invite(alice, bob);
    QVERIFY(!gameId.isEmpty());
    auto aliceScreen = openScreen(alice, gameId);
    auto bobScreen = openScreen(bob, gameId);
    // Connected before the event loop has run again, so no signal can slip by before the spies
    // listen.
    QSignalSpy aliceGameOver(aliceScreen.get(), &OnlineGameController::gameOverRequested);
    QSignalSpy bobGameOver(bobScreen.get(), &OnlineGameController::gameOverRequested);
    QTRY_VERIFY_WITH_TIMEOUT(aliceScreen->isFollowing() && bobScreen->isFollowing(), kWaitMs);
    QCOMPARE(aliceScreen->title(), QStringLiteral("9×9 · ") + bob.username + QStringLiteral(" ile"));
    QVERIFY(!aliceScreen->spectator());

    // Invited: nobody moves yet, not even black.
    QVERIFY(!aliceScreen->canAct());
    QCOMPARE(aliceScreen->statusText(), QStringLiteral("Sıra ") + alice.username + QStringLiteral("'de — bekleniyor…"));
    // The tap must be ignored while the invitation is open: no stone appears, not even a pending
    // one.
    aliceScreen->tapPoint(4, 4);
    QCOMPARE(movesOf(*aliceScreen), size_t(0));

    AWAIT(accepted, bob.games->respondToInvite(gameId, true));
    Q_UNUSED(accepted);
    // Alice's screen was told nothing directly; it learns of bob's answer through the channel it
    // follows.
    QTRY_VERIFY_WITH_TIMEOUT(aliceScreen->canAct(), kWaitMs);
    QCOMPARE(aliceScreen->statusText(), QStringLiteral("Sıra sende"));
    QTRY_COMPARE_WITH_TIMEOUT(bobScreen->statusText(),
                              QStringLiteral("Sıra ") + alice.username + QStringLiteral("'de — bekleniyor…"), kWaitMs);
    bobScreen->pass();  // not bob's turn: nothing is written
    // A write makes the screen busy at once, as the loop below checks, so a screen that is not
    // busy right after the call has sent nothing.
    QVERIFY(!bobScreen->busy());

    // Black E5, white C7, black G3, white passes, black passes: alice's client ends the game.
    const std::optional<Point> moves[] = {Point{4, 4}, Point{2, 2}, Point{6, 6}, std::nullopt, std::nullopt};
    // Even steps are alice's and odd ones bob's: n = 0, 2 and 4 are black's two stones and last
    // pass, n = 1 and 3 white's stone and pass.
    for (size_t n = 0; n < std::size(moves); ++n) {
        OnlineGameController& mover = n % 2 == 0 ? *aliceScreen : *bobScreen;
        OnlineGameController& waiter = n % 2 == 0 ? *bobScreen : *aliceScreen;
        QTRY_VERIFY_WITH_TIMEOUT(mover.canAct(), kWaitMs);
        QVERIFY(!waiter.canAct());
        if (moves[n]) {
            mover.tapPoint(moves[n]->x, moves[n]->y);
        } else {
            mover.pass();
        }
        // Checked before the event loop runs: the screen must be busy from the moment of the move,
        // or a second tap could send another one.
        QVERIFY(mover.busy());
        // Waits for both ends: the move has reached the other screen, which then holds n + 1 moves
        // (5 after the last pass), and the mover's own write is finished.
        QTRY_VERIFY_WITH_TIMEOUT(movesOf(waiter) == n + 1 && !mover.busy(), kWaitMs);
        QVERIFY(!mover.writePending());
    }

    // Both screens must agree with the server on the end, although only alice's client wrote it.
    for (OnlineGameController* screen : {aliceScreen.get(), bobScreen.get()}) {
        QTRY_VERIFY_WITH_TIMEOUT(screen->row() && screen->row()->status == QLatin1String("finished"), kWaitMs);
        QVERIFY(!screen->running() && !screen->canAct());
        QCOMPARE(screen->game()->endReason(), GameEndReason::twoPasses);
        // The stored result must equal the one this client works out from its own copy of the
        // moves.
        QCOMPARE(screen->row()->resultText, std::optional(QString::fromStdString(screen->game()->compactResultText())));
        QCOMPARE(screen->statusText(), QString::fromStdString(screen->game()->statusText()));
        QVERIFY(!screen->territory().isNull());
    }
    // Exactly one signal for each player, the one who ended the game and the one who heard of it.
    QTRY_COMPARE_WITH_TIMEOUT(aliceGameOver.count(), 1, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(bobGameOver.count(), 1, kWaitMs);
    QCOMPARE(bobGameOver.first().value(0).toString(), bobScreen->statusText());
    QVERIFY(!aliceScreen->gameForAnalysis().isNull());

    // Opening the finished game again shows it without the dialog.
    auto later = openScreen(bob, gameId);
    QSignalSpy laterGameOver(later.get(), &OnlineGameController::gameOverRequested);
    QTRY_VERIFY_WITH_TIMEOUT(later->isFollowing(), kWaitMs);
    QVERIFY(!later->running());
    // Lets events that are already queued run, so that a signal on its way would still be counted
    // before the check for none.
    QCoreApplication::processEvents();
    QCOMPARE(laterGameOver.count(), 0);
}

void OnlineGameScreenTest::letsASpectatorFollowAndEveryoneChat() {
    Player alice = signUp("alice");
    Player bob = signUp("bob");
    Player carol = signUp("carol");
    QVERIFY(!alice.id.isEmpty() && !bob.id.isEmpty() && !carol.id.isEmpty());
    const QString gameId = startGame(alice, bob);
    QVERIFY(!gameId.isEmpty());
    auto aliceScreen = openScreen(alice, gameId);
    auto carolScreen = openScreen(carol, gameId);
    QTRY_VERIFY_WITH_TIMEOUT(aliceScreen->isFollowing() && carolScreen->isFollowing(), kWaitMs);
    // The chat is loaded apart from the game, so following the channel does not mean that the
    // messages are there.
    QTRY_VERIFY_WITH_TIMEOUT(!aliceScreen->chatLoading() && !carolScreen->chatLoading(), kWaitMs);
    QVERIFY(aliceScreen->chatError().isEmpty());

    QVERIFY(carolScreen->spectator());
    QVERIFY(carolScreen->chips().contains(QStringLiteral("İzliyorsun")));
    QCOMPARE(carolScreen->title(), QStringLiteral("9×9 · %1 — %2").arg(alice.username, bob.username));
    // A spectator sees whose turn it is without the "bekleniyor…" that a waiting player sees, and
    // is never told that the turn is theirs.
    QCOMPARE(carolScreen->statusText(), QStringLiteral("Sıra ") + alice.username + QStringLiteral("'de"));
    QVERIFY(!carolScreen->canAct());
    carolScreen->tapPoint(3, 3);
    QCOMPARE(movesOf(*carolScreen), size_t(0));

    aliceScreen->tapPoint(4, 4);
    QTRY_COMPARE_WITH_TIMEOUT(movesOf(*carolScreen), size_t(1), kWaitMs);
    QCOMPARE(carolScreen->statusText(), QStringLiteral("Sıra ") + bob.username + QStringLiteral("'de"));
    // Points are numbered row by row, x + y * 9 on this board: the stone at (4, 4) has index 4 +
    // 36 = 40.
    QCOMPARE(carolScreen->lastMoveIndex(), 4 + 4 * 9);

    // Players write under their colour's name, spectators under their own; blanks send nothing.
    QVERIFY(!aliceScreen->sendChat(QStringLiteral("   ")));
    // The spaces around the text are cut off before sending; carol receives "merhaba".
    QVERIFY(aliceScreen->sendChat(QStringLiteral("  merhaba  ")));
    QTRY_COMPARE_WITH_TIMEOUT(carolScreen->chatMessages().size(), 1, kWaitMs);
    QCOMPARE(carolScreen->chatMessages().first().content, QStringLiteral("merhaba"));
    QCOMPARE(carolScreen->chatMessages().first().username, alice.username);
    // isMine depends on who is looking: the same kind of message is false here and true further
    // down, where carol reads her own.
    QVERIFY(!carolScreen->chatMessages().first().isMine);
    QVERIFY(carolScreen->sendChat(QStringLiteral("güzel hamle")));
    QTRY_COMPARE_WITH_TIMEOUT(aliceScreen->chatMessages().size(), 2, kWaitMs);
    QCOMPARE(aliceScreen->chatMessages().last().username, carol.username);
    // Carol's own message is waited for as well; sendChat returning true does not promise that it
    // is listed yet.
    QTRY_COMPARE_WITH_TIMEOUT(carolScreen->chatMessages().size(), 2, kWaitMs);
    QVERIFY(carolScreen->chatMessages().last().isMine);
    QCOMPARE(carolScreen->messages().last().toMap().value("initial").toString(), carol.username.left(1).toUpper());

    // After a lost connection the recent messages come again; each is listed once.
    const auto dropped = _emulator.control("POST", "realtime/disconnect");
    QVERIFY(dropped && dropped->status == 204);
    // The loss has to be seen first. Without this wait the next one could pass on the old
    // connection, before any reconnecting.
    QTRY_VERIFY_WITH_TIMEOUT(!carolScreen->isFollowing(), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(carolScreen->isFollowing(), kWaitMs);
    QVERIFY(aliceScreen->sendChat(QStringLiteral("tekrar bağlandık")));
    QTRY_COMPARE_WITH_TIMEOUT(carolScreen->chatMessages().size(), 3, kWaitMs);
    // Handles the events that are already waiting, so that messages read again after the reconnect
    // get their chance to show up.
    QTest::qWait(0);
    // A set keeps one of each id: three listed messages of which two were the same would give 2.
    QSet<QString> ids;
    for (const GameMessage& message : carolScreen->chatMessages()) ids.insert(message.id);
    QCOMPARE(ids.size(), 3);
}

void OnlineGameScreenTest::keepsAFailedMovePendingUntilItIsRetried() {
    // Only alice goes through the relay, so bob keeps his connection and his screen shows what the
    // server really has.
    TcpRelay relay(_emulator.url);
    Player alice = signUp("alice", relay.url());
    Player bob = signUp("bob");
    QVERIFY(!alice.id.isEmpty() && !bob.id.isEmpty());
    const QString gameId = startGame(alice, bob);
    QVERIFY(!gameId.isEmpty());
    auto aliceScreen = openScreen(alice, gameId);
    auto bobScreen = openScreen(bob, gameId);
    QSignalSpy aliceMessages(aliceScreen.get(), &OnlineGameController::messageRequested);
    QTRY_VERIFY_WITH_TIMEOUT(aliceScreen->isFollowing() && bobScreen->isFollowing() && aliceScreen->canAct(), kWaitMs);

    // The network goes down; the move stays on alice's board, pending, and is not shown as done.
    relay.setDown(true);
    // Waits until the screen has noticed the loss, so that the tap below is made offline.
    QTRY_VERIFY_WITH_TIMEOUT(!aliceScreen->isFollowing(), kWaitMs);
    aliceScreen->tapPoint(4, 4);
    // The move becomes pending when its request has failed, not when the point is tapped, hence
    // the wait.
    QTRY_VERIFY_WITH_TIMEOUT(aliceScreen->writePending(), kWaitMs);
    QVERIFY(spyHolds(aliceMessages, QStringLiteral("Hamle gönderilemedi: ")));
    QVERIFY(!aliceScreen->pendingText().isEmpty());
    QCOMPARE(aliceScreen->statusText(), QStringLiteral("Hamlen gönderilmeyi bekliyor…"));
    QCOMPARE(movesOf(*aliceScreen), size_t(1));
    QCOMPARE(aliceScreen->lastMoveIndex(), 4 + 4 * 9);
    // No second move may be made on top of one that the server has not got.
    QVERIFY(!aliceScreen->canAct());
    QCOMPARE(movesOf(*bobScreen), size_t(0));

    // A retry while still down fails the same way.
    aliceScreen->retryWrite();
    // The retry starts at once, before the event loop runs again.
    QVERIFY(aliceScreen->busy());
    QTRY_VERIFY_WITH_TIMEOUT(aliceScreen->writePending(), kWaitMs);

    // Back online the channel reads the row again: the server has not got the move, so it stays pending.
    relay.setDown(false);
    // The screen reconnects without being asked; the test only brings the network back.
    QTRY_VERIFY_WITH_TIMEOUT(aliceScreen->isFollowing(), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(aliceScreen->row() && aliceScreen->row()->status == QLatin1String("active"), kWaitMs);
    QVERIFY(aliceScreen->writePending());
    // Reading the row again must not wipe the local stone: the server's row has no moves, and the
    // board still shows one.
    QCOMPARE(movesOf(*aliceScreen), size_t(1));

    aliceScreen->retryWrite();
    // Both flags have to go off: not busy alone would also be true after another failed attempt.
    QTRY_VERIFY_WITH_TIMEOUT(!aliceScreen->busy() && !aliceScreen->writePending(), kWaitMs);
    // The move arrives on bob's board once, however often it was tried, and gives him the turn.
    QTRY_VERIFY_WITH_TIMEOUT(movesOf(*bobScreen) == 1 && bobScreen->canAct(), kWaitMs);
    QCOMPARE(bobScreen->lastMoveIndex(), 4 + 4 * 9);
    QTRY_COMPARE_WITH_TIMEOUT(aliceScreen->statusText(),
                              QStringLiteral("Sıra ") + bob.username + QStringLiteral("'de — bekleniyor…"), kWaitMs);
}

void OnlineGameScreenTest::showsTheServersRowWhenAMoveIsRefused() {
    TcpRelay relay(_emulator.url);
    Player alice = signUp("alice", relay.url());
    Player bob = signUp("bob");
    QVERIFY(!alice.id.isEmpty() && !bob.id.isEmpty());
    const QString gameId = startGame(alice, bob);
    QVERIFY(!gameId.isEmpty());
    auto aliceScreen = openScreen(alice, gameId);
    QSignalSpy aliceMessages(aliceScreen.get(), &OnlineGameController::messageRequested);
    QTRY_VERIFY_WITH_TIMEOUT(aliceScreen->isFollowing() && aliceScreen->canAct(), kWaitMs);

    // This window hears nothing more; alice moves E5 from another window meanwhile.
    relay.setBlockWebsockets(true);
    // Only the websockets are blocked. Plain requests still pass the relay, which is why alice can
    // load and write the game below.
    QTRY_VERIFY_WITH_TIMEOUT(!aliceScreen->isFollowing(), kWaitMs);
    AWAIT(stored, alice.games->loadGame(gameId));
    // Built from the stored row, so that the written state continues the game that the server
    // knows.
    GoGame elsewhere = stored.toGoGame();
    elsewhere.playMove(4, 4);
    // The state is written with white to move next, which makes any further move by black out of
    // turn.
    AWAIT(written, alice.games->pushState(gameId, false, elsewhere, StoneColor::white, std::nullopt));
    Q_UNUSED(written);

    // Out of turn on the server: refused, and the server's row is shown instead.
    QVERIFY(aliceScreen->canAct());
    // Another point than the move made elsewhere, so the last move's index tells them apart: 2 + 2
    // * 9 = 20 here against 40 there.
    aliceScreen->tapPoint(2, 2);
    QTRY_VERIFY_WITH_TIMEOUT(spyHolds(aliceMessages, QStringLiteral("Hamle gönderilemedi: ")), kWaitMs);
    // A refusal is not a lost connection: sending the same move again could not help, so it is not
    // kept for a retry.
    QVERIFY(!aliceScreen->writePending());
    // The row is fetched after the refusal, so the server's move may appear a little later than
    // the message.
    QTRY_COMPARE_WITH_TIMEOUT(aliceScreen->lastMoveIndex(), 4 + 4 * 9, kWaitMs);
    // One move and not two: the refused stone is gone and the one from the server has taken its
    // place.
    QCOMPARE(movesOf(*aliceScreen), size_t(1));
    QVERIFY(!aliceScreen->canAct());
    relay.setBlockWebsockets(false);
}

// The test class is defined in this source file and uses Q_OBJECT, so the moc output has to be
// included below it for the program to link.
QTEST_MAIN(OnlineGameScreenTest)
#include "online_game_screen_test.moc"
