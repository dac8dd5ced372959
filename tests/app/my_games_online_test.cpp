// The online tab of "Oyunlarım" against the local backend emulator: two signed-in users, each
// with their own client and their own screen, over real HTTP and websockets. Every change
// reaches the lists through realtime, without reopening the screens.
#include "backend/e2e_support.h"
#include "backend/emulator.h"
#include "backend/online_game_service.h"
#include "backend/supabase/supabase_client.h"
#include "backend/test_accounts.h"
#include "ui/screens/my_games_controller.h"
#include "ui/screens/online_game_controller.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace kestrin;
using namespace kestrin::supabase;

namespace {

constexpr int kWaitMs = 20'000;

// One signed-in user with their own client and their "Oyunlarım".
struct User {
    std::unique_ptr<SupabaseClient> client;
    QString id;
    QString username;
    std::unique_ptr<OnlineGameService> games;
    std::unique_ptr<MyGamesController> screen;

    // The shown row of that game, or an empty map.
    QVariantMap shown(const QString& gameId) const {
        for (const QVariant& row : screen->onlineRows()) {
            if (row.toMap().value("id").toString() == gameId) return row.toMap();
        }
        return {};
    }
    bool lists(const QString& gameId) const { return !shown(gameId).isEmpty(); }
    QString statusOf(const QString& gameId) const { return shown(gameId).value("status").toString(); }

    // The screen and the service go before the client they use; a plain move-assignment
    // would replace the client first and leave them holding a destroyed one.
    void release() {
        screen.reset();
        games.reset();
        client.reset();
    }
};

}  // namespace

class MyGamesOnlineTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void invitationsAreAnsweredFromTheInviteesTab();
    void aPendingInvitationIsWithdrawnByItsSender();
    void aRunningGameIsLeftByResigningAndThenReviewed();
    void aScreenOpenedRightAfterAnotherClosedKeepsFollowing();

private:
    User signUp(const QString& prefix);
    QString invite(User& from, User& to, const InviteOptions& options = {.forceMyColor = StoneColor::black});

    Emulator _emulator;
    User _alice;
    User _bob;
};

void MyGamesOnlineTest::initTestCase() {
    QString problem;
    if (!_emulator.load(&problem)) {
        QSKIP(qPrintable(problem + QStringLiteral("; run it through ctest with the local_backend fixture")));
    }
    QCoreApplication::setOrganizationName(QStringLiteral("MorveloTests"));
    QCoreApplication::setApplicationName(QStringLiteral("my-games-online"));
}

void MyGamesOnlineTest::init() {
    _alice = signUp("alice");
    _bob = signUp("bob");
    QVERIFY(!_alice.id.isEmpty() && !_bob.id.isEmpty());
    for (User* user : {&_alice, &_bob}) {
        QVERIFY(user->screen->onlineRows().isEmpty());
        QVERIFY(!user->screen->onlineEmptyText().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(user->screen->isFollowingOnline(), kWaitMs);
    }
}

void MyGamesOnlineTest::cleanup() {
    _alice.release();
    _bob.release();
}

User MyGamesOnlineTest::signUp(const QString& prefix) {
    User user;
    user.client = std::make_unique<SupabaseClient>(_emulator.url, _emulator.publishableKey,
                                                   uniqueTestName(QStringLiteral("morvelo-my-games")));
    if (const auto account = signUpTestAccount(*user.client, prefix)) {
        user.id = account->id;
        user.username = account->username;
    }
    user.games = std::make_unique<OnlineGameService>(*user.client);
    user.screen = std::make_unique<MyGamesController>(*user.client);
    user.screen->openOnline();
    return user;
}

QString MyGamesOnlineTest::invite(User& from, User& to, const InviteOptions& options) {
    const auto invited = settle(from.games->createInvite(19, to.id, to.username, options));
    if (!invited.value) qWarning("invitation %s", qPrintable(invited.describe()));
    return invited.value ? invited.value->id : QString();
}

void MyGamesOnlineTest::invitationsAreAnsweredFromTheInviteesTab() {
    QSignalSpy bobOpens(_bob.screen.get(), &MyGamesController::onlineGameRequested);
    const QString accepted = invite(_alice, _bob, {.forceMyColor = StoneColor::black, .isRanked = true});
    QVERIFY(!accepted.isEmpty());

    // Both tabs show it as soon as it is stored: bob may answer, alice may withdraw.
    QTRY_VERIFY_WITH_TIMEOUT(_bob.lists(accepted) && _alice.lists(accepted), kWaitMs);
    QCOMPARE(_bob.statusOf(accepted), QStringLiteral("Seni davet etti · Dereceli"));
    QCOMPARE(_bob.shown(accepted).value("actions").toString(), QStringLiteral("answer"));
    QCOMPARE(_bob.shown(accepted).value("blackName").toString(), _alice.username);
    QCOMPARE(_bob.shown(accepted).value("whiteName").toString(), _bob.username);
    QCOMPARE(_bob.shown(accepted).value("size").toString(), QStringLiteral("19×19"));
    QCOMPARE(_alice.statusOf(accepted), QStringLiteral("Davetin bekleniyor… · Dereceli"));
    QCOMPARE(_alice.shown(accepted).value("actions").toString(), QStringLiteral("cancel"));
    QVERIFY(_bob.screen->onlineEmptyText().isEmpty());

    // Accepting waits for the server, then opens the game; both lists show it running.
    _bob.screen->answerInvitation(accepted, true);
    QVERIFY(_bob.shown(accepted).value("busy").toBool());
    _bob.screen->answerInvitation(accepted, true);  // a second tap while the first runs does nothing
    QTRY_COMPARE_WITH_TIMEOUT(bobOpens.count(), 1, kWaitMs);
    QCOMPARE(bobOpens.first().value(0).toString(), accepted);
    QCOMPARE(bobOpens.first().value(1).toBool(), false);
    for (const User* user : {&_alice, &_bob}) {
        QTRY_COMPARE_WITH_TIMEOUT(user->statusOf(accepted), QStringLiteral("Devam ediyor · Dereceli"), kWaitMs);
        QCOMPARE(user->shown(accepted).value("actions").toString(), QStringLiteral("open"));
        QCOMPARE(user->shown(accepted).value("openTip").toString(), QStringLiteral("Devam et"));
        QVERIFY(!user->shown(accepted).value("busy").toBool());
    }

    // A declined invitation leaves both lists, and nothing opens.
    const QString declined = invite(_alice, _bob);
    QVERIFY(!declined.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(_bob.lists(declined), kWaitMs);
    _bob.screen->answerInvitation(declined, false);
    QTRY_VERIFY_WITH_TIMEOUT(!_bob.lists(declined) && !_alice.lists(declined), kWaitMs);
    QCOMPARE(bobOpens.count(), 1);
    const auto stored = settle(_alice.games->loadGame(declined));
    QVERIFY(stored.value);
    QCOMPARE(stored.value->status, QStringLiteral("declined"));
    QCOMPARE(_bob.screen->onlineGames().size(), 1);
}

void MyGamesOnlineTest::aPendingInvitationIsWithdrawnByItsSender() {
    QSignalSpy aliceMessages(_alice.screen.get(), &MyGamesController::messageRequested);
    const QString gameId = invite(_alice, _bob);
    QVERIFY(!gameId.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(_alice.lists(gameId) && _bob.lists(gameId), kWaitMs);

    // Only the invitee answers and only the inviter withdraws: the other calls do nothing.
    _alice.screen->answerInvitation(gameId, true);
    _bob.screen->cancelInvitation(gameId);
    QVERIFY(!_alice.shown(gameId).value("busy").toBool() && !_bob.shown(gameId).value("busy").toBool());

    _alice.screen->cancelInvitation(gameId);
    QTRY_VERIFY_WITH_TIMEOUT(!_alice.lists(gameId) && !_bob.lists(gameId), kWaitMs);
    QCOMPARE(aliceMessages.count(), 0);
    const auto stored = settle(_bob.games->loadGame(gameId));
    QVERIFY(stored.value);
    QCOMPARE(stored.value->status, QStringLiteral("cancelled"));
    QVERIFY(!_bob.screen->onlineEmptyText().isEmpty());
}

void MyGamesOnlineTest::aRunningGameIsLeftByResigningAndThenReviewed() {
    QSignalSpy aliceOpens(_alice.screen.get(), &MyGamesController::onlineGameRequested);
    QSignalSpy aliceReviews(_alice.screen.get(), &MyGamesController::reviewRequested);
    const QString gameId = invite(_alice, _bob);
    QVERIFY(!gameId.isEmpty());
    QVERIFY(settle(_bob.games->respondToInvite(gameId, true)).value);
    QTRY_COMPARE_WITH_TIMEOUT(_alice.statusOf(gameId), QStringLiteral("Devam ediyor"), kWaitMs);

    // A running game has no leave button: it is opened, and left on its own screen by resigning.
    _alice.screen->openOnlineGame(gameId);
    QCOMPARE(aliceOpens.count(), 1);
    QCOMPARE(aliceOpens.first().value(0).toString(), gameId);
    OnlineGameController game(*_alice.client);
    game.setGameId(gameId);
    game.open();
    QTRY_VERIFY_WITH_TIMEOUT(game.isFollowing() && game.canAct(), kWaitMs);
    game.resign();
    game.close();

    for (const User* user : {&_alice, &_bob}) {
        QTRY_COMPARE_WITH_TIMEOUT(user->statusOf(gameId), QStringLiteral("Beyaz +Terk"), kWaitMs);
        QCOMPARE(user->shown(gameId).value("openTip").toString(), QStringLiteral("İncele"));
    }
    // A finished game is reviewed in the analysis screen, from the row's own moves.
    _alice.screen->openOnlineGame(gameId);
    QCOMPARE(aliceOpens.count(), 1);
    QCOMPARE(aliceReviews.count(), 1);
}

void MyGamesOnlineTest::aScreenOpenedRightAfterAnotherClosedKeepsFollowing() {
    // Back to the home screen and straight into a screen watching the same channel (this one
    // again, or the lobby): the old channel's leave and the new one's join cross on one socket.
    _alice.screen.reset();
    _alice.screen = std::make_unique<MyGamesController>(*_alice.client);
    _alice.screen->openOnline();
    QTRY_VERIFY_WITH_TIMEOUT(_alice.screen->isFollowingOnline(), kWaitMs);
    const QString gameId = invite(_bob, _alice);
    QVERIFY(!gameId.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(_alice.statusOf(gameId), QStringLiteral("Seni davet etti"), kWaitMs);
    QVERIFY(_alice.screen->isFollowingOnline());
}

QTEST_MAIN(MyGamesOnlineTest)
#include "my_games_online_test.moc"
