// The card variant's screen controller on online games, against the local backend emulator:
// two players and a spectator, each with their own client, over real HTTP and websockets; a
// second window of one player; and a TCP relay that stands for one user's network.
#include "backend/e2e_support.h"
#include "backend/emulator.h"
#include "backend/online_game_service.h"
#include "backend/signed_in_player.h"
#include "backend/tcp_relay.h"
#include "ui/screens/varkande_game_controller.h"

#include <QCoreApplication>
#include <QTest>

#include <memory>

using namespace kestrin;

namespace {

constexpr int kWaitMs = 20'000;
const QString kStaleNotice = QStringLiteral("Senkron hatası: oyun bu arada değişti; güncel durum gösteriliyor.");

int stoneAt(const VarkandeGameController& screen, int x, int y) {
    return screen.started() ? static_cast<int>(screen.engine().game().board().at(x, y)) : -1;
}

QStringList handIds(const QVariantList& hand) {
    QStringList ids;
    for (const QVariant& chip : hand) ids << chip.toMap().value("id").toString();
    return ids;
}

// A fresh engine on an empty 9×9 board whose deck starts with `topCards`.
VarkandeEngine engineWithDeck(const std::vector<std::string>& topCards) {
    auto document = VarkandeEngine(GoGame(9, 6.5), 11).toJson();
    std::vector<std::string> ids = topCards;
    for (const auto& id : document["deck"]) {
        const auto card = id.get<std::string>();
        if (std::find(topCards.begin(), topCards.end(), card) == topCards.end()) ids.push_back(card);
    }
    document["deck"] = ids;
    return VarkandeEngine::fromJson(document);
}

}  // namespace

class VarkandeOnlineTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void twoPlayersPlayCardsAndMovesWhileASpectatorWatches();
    void aStaleWriteFromASecondWindowShowsTheFreshState();
    void aFailedWriteStaysPendingUntilItIsRetried();

private:
    // A running variant game between two new users, its deck starting with `topCards`;
    // `black` and `white` receive the users by colour.
    QString startGame(Player& black, Player& white, const std::vector<std::string>& topCards,
                      const QUrl& blackUrl = {});
    std::unique_ptr<VarkandeGameController> openScreen(Player& player, const QString& gameId);

    Emulator _emulator;
};

void VarkandeOnlineTest::initTestCase() {
    QString problem;
    if (!_emulator.load(&problem)) {
        QSKIP(qPrintable(problem + QStringLiteral("; run it through ctest with the local_backend fixture")));
    }
    QCoreApplication::setOrganizationName(QStringLiteral("MorveloTests"));
    QCoreApplication::setApplicationName(QStringLiteral("varkande-online"));
}

QString VarkandeOnlineTest::startGame(Player& black, Player& white, const std::vector<std::string>& topCards,
                                      const QUrl& blackUrl) {
    Player inviter = signUpPlayer(_emulator, "ayla");
    Player invitee = signUpPlayer(_emulator, "berk");
    if (inviter.id.isEmpty() || invitee.id.isEmpty()) return {};
    const auto invited = settle(inviter.games->createVarkandeInvite(9, false, invitee.id, invitee.username));
    if (!invited.value) {
        qWarning("invitation %s", qPrintable(invited.describe()));
        return {};
    }
    const OnlineGameRow row = *invited.value;
    if (!settle(invitee.games->respondToInvite(row.id, true)).value) return {};
    const bool inviterIsBlack = row.myColor(inviter.id) == StoneColor::black;
    black = std::move(inviterIsBlack ? inviter : invitee);
    white = std::move(inviterIsBlack ? invitee : inviter);
    // The deck order the test plays with, written as the first change of the game.
    const auto accepted = settle(black.games->loadGame(row.id));
    if (!accepted.value) return {};
    const auto arranged = settle(black.games->pushVarkandeState(row.id, engineWithDeck(topCards), false,
                                                                std::nullopt, accepted.value->varkandeStateVersion));
    if (!arranged.value) {
        qWarning("deck %s", qPrintable(arranged.describe()));
        return {};
    }
    if (!blackUrl.isEmpty()) black = signInAgain(_emulator, black, blackUrl);
    return row.id;
}

std::unique_ptr<VarkandeGameController> VarkandeOnlineTest::openScreen(Player& player, const QString& gameId) {
    auto screen = std::make_unique<VarkandeGameController>(*player.client);
    screen->openOnline(gameId);
    return screen;
}

void VarkandeOnlineTest::twoPlayersPlayCardsAndMovesWhileASpectatorWatches() {
    Player black;
    Player white;
    const QString gameId = startGame(black, white, {"vk02", "vk33", "vk34"});
    QVERIFY(!gameId.isEmpty());
    Player carol = signUpPlayer(_emulator, "cem");
    auto blackScreen = openScreen(black, gameId);
    auto whiteScreen = openScreen(white, gameId);
    auto carolScreen = openScreen(carol, gameId);
    QTRY_VERIFY_WITH_TIMEOUT(blackScreen->isFollowing() && whiteScreen->isFollowing() && carolScreen->isFollowing(),
                             kWaitMs);

    QCOMPARE(blackScreen->title(), QStringLiteral("Varkande (Çevrimiçi)"));
    QCOMPARE(blackScreen->statusText(), QStringLiteral("Sıra sende (Siyah)"));
    QCOMPARE(whiteScreen->statusText(), QStringLiteral("Rakibin sırası (Siyah oynayacak)"));
    QVERIFY(blackScreen->freeToAct());
    QVERIFY(!whiteScreen->freeToAct() && !whiteScreen->canAct());
    // The convert row does not wait for the turn, but spectators have none.
    QVERIFY(whiteScreen->canToggleConvert());
    QVERIFY(carolScreen->spectator() && !carolScreen->showConvertRow() && !carolScreen->canAct());
    QCOMPARE(carolScreen->statusText(), QStringLiteral("Siyah oynayacak"));

    // Out of turn nothing happens and nothing is written.
    whiteScreen->draw();
    whiteScreen->toggleNormalMove();
    QVERIFY(!whiteScreen->revealOpen() && !whiteScreen->normalArmed());
    const int versionBefore = blackScreen->stateVersion();

    // Black draws the edge card and lays three stones on the first line.
    blackScreen->draw();
    QVERIFY(blackScreen->revealOpen());
    QCOMPARE(blackScreen->revealCardId(), QStringLiteral("vk02"));
    blackScreen->finishReveal(QString());
    for (const int x : {0, 1, 2}) blackScreen->tapPoint(x, 0);
    QVERIFY(blackScreen->canConfirmSelection());
    blackScreen->confirmSelection();
    QTRY_VERIFY_WITH_TIMEOUT(stoneAt(*whiteScreen, 2, 0) == 1 && whiteScreen->freeToAct(), kWaitMs);
    QCOMPARE(whiteScreen->statusText(), QStringLiteral("Sıra sende (Beyaz)"));
    QVERIFY(!blackScreen->canAct());
    QVERIFY(blackScreen->stateVersion() > versionBefore);
    QVERIFY(!blackScreen->writePending());
    QTRY_COMPARE_WITH_TIMEOUT(stoneAt(*carolScreen, 0, 0), 1, kWaitMs);

    // White draws a card that may be kept, and keeps it.
    whiteScreen->draw();
    QCOMPARE(whiteScreen->revealCardId(), QStringLiteral("vk33"));
    QVERIFY(whiteScreen->revealMayKeep());
    whiteScreen->finishReveal(QStringLiteral("keep"));
    QTRY_COMPARE_WITH_TIMEOUT(handIds(blackScreen->whiteHand()), QStringList{"vk33"}, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(blackScreen->freeToAct(), kWaitMs);
    // The chip belongs to white, whose turn it is not.
    QVERIFY(!whiteScreen->whiteHandEnabled());

    // Black plays a normal stone.
    blackScreen->toggleNormalMove();
    blackScreen->tapPoint(4, 4);
    QTRY_VERIFY_WITH_TIMEOUT(stoneAt(*whiteScreen, 4, 4) == 1 && whiteScreen->whiteHandEnabled(), kWaitMs);

    // White plays the kept card: two free stones.
    whiteScreen->playHeldCard(QStringLiteral("vk33"));
    whiteScreen->tapPoint(6, 6);
    whiteScreen->tapPoint(6, 7);
    whiteScreen->confirmSelection();
    QTRY_VERIFY_WITH_TIMEOUT(stoneAt(*blackScreen, 6, 7) == 2 && blackScreen->freeToAct(), kWaitMs);
    QVERIFY(blackScreen->whiteHand().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(stoneAt(*carolScreen, 6, 6), 2, kWaitMs);

    // A conversion request made out of turn reaches the other side.
    whiteScreen->toggleMyConvertRequest();
    QTRY_VERIFY_WITH_TIMEOUT(blackScreen->whiteAsksConvert(), kWaitMs);
    QCOMPARE(blackScreen->convertText(),
             QStringLiteral("Rakip normal oyuna dönmeyi istiyor — onaylarsan tahtanın bu hâliyle devam eder."));
    QCOMPARE(whiteScreen->convertButtonText(), QStringLiteral("İsteği Geri Çek"));
    blackScreen->toggleMyConvertRequest();
    QTRY_VERIFY_WITH_TIMEOUT(whiteScreen->converted(), kWaitMs);
    QCOMPARE(whiteScreen->title(), QStringLiteral("Varkande (Çevrimiçi) · Normal Go"));

    // Black resigns: the game ends on every screen with the result stored.
    blackScreen->resign();
    for (VarkandeGameController* screen : {blackScreen.get(), whiteScreen.get(), carolScreen.get()}) {
        QTRY_VERIFY_WITH_TIMEOUT(screen->row() && screen->row()->status == QLatin1String("finished"), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(screen->engine().isOver(), kWaitMs);
        QVERIFY(!screen->canAct());
        QCOMPARE(screen->statusText(), QString::fromStdString(screen->engine().game().statusText()));
    }
    QCOMPARE(whiteScreen->row()->resultText,
             std::optional(QString::fromStdString(whiteScreen->engine().game().compactResultText())));
}

void VarkandeOnlineTest::aStaleWriteFromASecondWindowShowsTheFreshState() {
    Player black;
    Player white;
    TcpRelay relay(_emulator.url);
    const QString gameId = startGame(black, white, {"vk34"}, relay.url());
    QVERIFY(!gameId.isEmpty());
    Player otherWindow = signInAgain(_emulator, black);
    QVERIFY(!otherWindow.id.isEmpty());
    auto firstWindow = openScreen(black, gameId);
    auto secondWindow = openScreen(otherWindow, gameId);
    QTRY_VERIFY_WITH_TIMEOUT(firstWindow->isFollowing() && secondWindow->isFollowing(), kWaitMs);
    QVERIFY(firstWindow->freeToAct() && secondWindow->freeToAct());

    // The first window hears nothing more; the second one plays a stone meanwhile.
    relay.setBlockWebsockets(true);
    QTRY_VERIFY_WITH_TIMEOUT(!firstWindow->isFollowing(), kWaitMs);
    secondWindow->toggleNormalMove();
    secondWindow->tapPoint(4, 4);
    QTRY_VERIFY_WITH_TIMEOUT(!secondWindow->canAct() && secondWindow->row()->currentTurn == StoneColor::white,
                             kWaitMs);

    // The first window draws on the state it read: refused, and the server's state replaces it.
    QVERIFY(firstWindow->freeToAct());
    firstWindow->draw();
    QVERIFY(firstWindow->revealOpen());
    QTRY_COMPARE_WITH_TIMEOUT(firstWindow->message(), kStaleNotice, kWaitMs);
    QVERIFY(!firstWindow->revealOpen());
    QCOMPARE(stoneAt(*firstWindow, 4, 4), 1);
    QVERIFY(!firstWindow->engine().pendingCard());
    QCOMPARE(firstWindow->engine().deck().size(), size_t(35));
    QCOMPARE(firstWindow->stateVersion(), secondWindow->stateVersion());
    QVERIFY(!firstWindow->canAct() && !firstWindow->writePending());
    QCOMPARE(firstWindow->statusText(), QStringLiteral("Rakibin sırası (Beyaz oynayacak)"));
    relay.setBlockWebsockets(false);

    // Nothing of the refused draw reached the server.
    AWAIT(stored, white.games->loadGame(gameId));
    QCOMPARE(stored.varkandeStateVersion, secondWindow->stateVersion());
    QVERIFY(stored.varkandeState->at("pendingCard").is_null());
}

void VarkandeOnlineTest::aFailedWriteStaysPendingUntilItIsRetried() {
    Player black;
    Player white;
    TcpRelay relay(_emulator.url);
    const QString gameId = startGame(black, white, {"vk34"}, relay.url());
    QVERIFY(!gameId.isEmpty());
    auto blackScreen = openScreen(black, gameId);
    auto whiteScreen = openScreen(white, gameId);
    QTRY_VERIFY_WITH_TIMEOUT(blackScreen->isFollowing() && whiteScreen->isFollowing() && blackScreen->freeToAct(),
                             kWaitMs);
    const int versionBefore = blackScreen->stateVersion();

    // The network goes down: the stone stays on black's board, pending, not shown as done.
    relay.setDown(true);
    QTRY_VERIFY_WITH_TIMEOUT(!blackScreen->isFollowing(), kWaitMs);
    blackScreen->toggleNormalMove();
    blackScreen->tapPoint(4, 4);
    QTRY_VERIFY_WITH_TIMEOUT(blackScreen->writePending(), kWaitMs);
    QVERIFY(blackScreen->message().startsWith(QStringLiteral("Senkron hatası: ")));
    QCOMPARE(blackScreen->statusText(), QStringLiteral("Hamlen gönderilmeyi bekliyor…"));
    QVERIFY(!blackScreen->pendingText().isEmpty());
    QCOMPARE(stoneAt(*blackScreen, 4, 4), 1);
    QVERIFY(!blackScreen->canAct() && !blackScreen->canToggleConvert());
    QCOMPARE(stoneAt(*whiteScreen, 4, 4), 0);

    // A retry while still down fails the same way.
    blackScreen->retryWrite();
    QTRY_VERIFY_WITH_TIMEOUT(blackScreen->writePending(), kWaitMs);

    // Back online the row is read again: the server has not got the stone, so it stays pending.
    relay.setDown(false);
    QTRY_VERIFY_WITH_TIMEOUT(blackScreen->isFollowing(), kWaitMs);
    QVERIFY(blackScreen->writePending());
    QCOMPARE(stoneAt(*blackScreen, 4, 4), 1);

    blackScreen->retryWrite();
    QTRY_VERIFY_WITH_TIMEOUT(!blackScreen->writePending() && blackScreen->stateVersion() == versionBefore + 1,
                             kWaitMs);
    QVERIFY(blackScreen->message().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(stoneAt(*whiteScreen, 4, 4) == 1 && whiteScreen->freeToAct(), kWaitMs);
    QCOMPARE(blackScreen->statusText(), QStringLiteral("Rakibin sırası (Beyaz oynayacak)"));
}

QTEST_MAIN(VarkandeOnlineTest)
#include "varkande_online_test.moc"
