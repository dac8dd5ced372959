// The lobby's controller against the local backend emulator: several signed-in users, each
// with their own client and lobby, over real HTTP and websockets.
#include "backend/e2e_support.h"
#include "backend/emulator.h"
#include "backend/signed_in_player.h"
#include "backend/online_game_service.h"
#include "backend/supabase/supabase_client.h"
#include "ui/screens/lobby_chat_controller.h"
#include "ui/screens/lobby_game_choice.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace kestrin;
using namespace kestrin::supabase;

namespace {

// In milliseconds, for each wait and not for a whole test. A step may need an HTTP answer and then
// a websocket message to another user.
constexpr int kWaitMs = 20'000;

// One signed-in user with their own client and their lobby.
struct Visitor {
    // The order of the members counts. The lobby works on a reference to this client, and members
    // are destroyed from the last to the first, so the spies and the lobby are gone before the
    // client.
    std::unique_ptr<SupabaseClient> client;
    QString id;
    QString username;
    // Held by pointer because a QObject cannot be moved, while a Visitor is returned by value: the
    // lobby's address stays the same for the spies. It also lets a test make one user leave by
    // resetting the pointer.
    std::unique_ptr<LobbyChatController> lobby;
    std::unique_ptr<QSignalSpy> messages;
    std::unique_ptr<QSignalSpy> openedGames;

    // The card of that id in one of the lobby's strips, empty when it is not listed.
    static QVariantMap card(const QVariantList& cards, const QString& id) {
        const auto found = std::find_if(cards.begin(), cards.end(),
                                        [&](const QVariant& card) { return card.toMap().value("id") == id; });
        // For a game that is not listed the map is empty, so looking up "kind" or "title" gives a
        // null value and the comparison fails without a crash.
        return found == cards.end() ? QVariantMap() : found->toMap();
    }

    // Name and rating must both match, so a user listed with another rating counts as not seen.
    bool sees(const QString& username, int rating) const {
        const auto& users = lobby->online();
        return std::any_of(users.begin(), users.end(), [&](const OnlineUser& user) {
            return user.username == username && user.rating == rating;
        });
    }

    // Searches all messages so far for one that begins with `text`; a beginning is enough because
    // some messages end with a reason that differs from case to case.
    bool said(const QString& text) const {
        return std::any_of(messages->begin(), messages->end(),
                           [&](const QList<QVariant>& args) { return args.value(0).toString().startsWith(text); });
    }

    bool lists(const QString& gameId) const {
        const auto& games = lobby->publicGames();
        return std::any_of(games.begin(), games.end(), [&](const OnlineGameRow& row) { return row.id == gameId; });
    }
};

}  // namespace

class LobbyScreenTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void meetsChatsAndStartsAGameByInvitation();
    void postsJoinsAndWithdrawsOpenChallenges();
    void keepsPrivateGamesOutOfAStrangersList();

private:
    Visitor enter(const QString& prefix);
    // An invitation of `from` to `to` made through the lobby, and its id.
    QString inviteThroughLobby(Visitor& from, Visitor& to, int size, bool isPrivate);

    Emulator _emulator;
};

void LobbyScreenTest::initTestCase() {
    QString problem;
    // Skipping in initTestCase skips the whole class, so nothing fails where the local backend is
    // not running.
    if (!_emulator.load(&problem)) {
        QSKIP(qPrintable(problem + QStringLiteral("; run it through ctest with the local_backend fixture")));
    }
    // An organisation and application name of their own keep stored settings apart from those of
    // the real program.
    QCoreApplication::setOrganizationName(QStringLiteral("MorveloTests"));
    QCoreApplication::setApplicationName(QStringLiteral("lobby-screen"));
}

// Signs up a new account and brings its user into the lobby. The username is read back from the
// account, and the tests compare with that and not with the prefix.
Visitor LobbyScreenTest::enter(const QString& prefix) {
    Player account = signUpPlayer(_emulator, prefix);
    // Fills the first three members and takes over the account's client; the lobby and the spies
    // stay null until the lines below.
    Visitor visitor{std::move(account.client), account.id, account.username};
    visitor.lobby = std::make_unique<LobbyChatController>(*visitor.client);
    visitor.lobby->setDisplayName(visitor.username);
    // Both spies are attached before open, so nothing announced while the lobby opens is missed.
    visitor.messages = std::make_unique<QSignalSpy>(visitor.lobby.get(), &LobbyChatController::messageRequested);
    visitor.openedGames = std::make_unique<QSignalSpy>(visitor.lobby.get(), &LobbyChatController::openGameRequested);
    visitor.lobby->open();
    return visitor;
}

// Returns once the recipient's lobby lists the invitation, not when it has merely been sent, so
// callers can look at the recipient's cards at once. An empty id means that it did not arrive.
QString LobbyScreenTest::inviteThroughLobby(Visitor& from, Visitor& to, int size, bool isPrivate) {
    LobbyGameChoice choice;
    choice.chooseSize(size);
    choice.setPrivate(isPrivate);
    from.lobby->invite(to.id, to.username, &choice);
    const auto invitation = [&]() -> QString {
        for (const OnlineGameRow& row : to.lobby->myGames()) {
            // Sender and privacy identify the invitation, but the size does not. An older one that
            // matches and is still open would be taken for the new one, so the tests settle each
            // before sending the next of its kind.
            if (row.status == QLatin1String("invited") && row.inviterId == from.id && row.isPrivate == isPrivate) {
                return row.id;
            }
        }
        return {};
    };
    if (!QTest::qWaitFor([&] { return !invitation().isEmpty(); }, kWaitMs)) {
        // Just a warning: QVERIFY returns without a value and cannot be used in a function that
        // returns a string, so the callers check the id.
        qWarning("the invitation did not reach %s", qPrintable(to.username));
    }
    return invitation();
}

void LobbyScreenTest::meetsChatsAndStartsAGameByInvitation() {
    Visitor alice = enter("alice");
    Visitor bob = enter("bob");
    QVERIFY(!alice.id.isEmpty() && !bob.id.isEmpty());
    // Nothing is compared until both lobbies follow the live updates; otherwise one user could be
    // looked for before the other has been announced.
    QTRY_VERIFY_WITH_TIMEOUT(alice.lobby->isFollowing() && bob.lobby->isFollowing(), kWaitMs);

    // Each sees the other, and themselves marked, with the profile's rating.
    QTRY_VERIFY_WITH_TIMEOUT(alice.sees(bob.username, 1500) && alice.sees(alice.username, 1500), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(bob.sees(alice.username, 1500), kWaitMs);
    const QVariantMap bobAsAliceSeesHim = [&] {
        for (const QVariant& user : alice.lobby->onlineUsers()) {
            if (user.toMap().value("userId") == bob.id) return user.toMap();
        }
        return QVariantMap();
    }();
    QCOMPARE(bobAsAliceSeesHim.value("me").toBool(), false);
    // This check also notices a missing entry: for an empty map "me" would be false all the same,
    // but the label would not match.
    QCOMPARE(bobAsAliceSeesHim.value("chipLabel").toString(), bob.username + QStringLiteral(" · 1500"));
    for (const QVariant& user : alice.lobby->onlineUsers()) {
        if (user.toMap().value("userId") == alice.id) {
            QCOMPARE(user.toMap().value("name").toString(), alice.username + QStringLiteral(" (sen)"));
        }
    }

    // Chat both ways; blanks send nothing; each message is listed once, on both sides.
    QTRY_VERIFY_WITH_TIMEOUT(!alice.lobby->chatLoading() && !bob.lobby->chatLoading(), kWaitMs);
    QVERIFY(alice.lobby->chatError().isEmpty());
    const QString hello = QStringLiteral("merhaba ") + bob.username;
    QVERIFY(!alice.lobby->sendChat(QStringLiteral("   ")));
    // The leading spaces are not part of what is sent, as the other side finds the message by the
    // exact text of `hello`.
    QVERIFY(alice.lobby->sendChat(QStringLiteral("  ") + hello));
    // Finds a message by its whole content. The texts carry a username, which tells them from
    // others in the shared chat.
    const auto received = [](const Visitor& visitor, const QString& content) -> std::optional<LobbyMessage> {
        for (const LobbyMessage& message : visitor.lobby->chatMessages()) {
            if (message.content == content) return message;
        }
        return std::nullopt;
    };
    QTRY_VERIFY_WITH_TIMEOUT(received(bob, hello).has_value(), kWaitMs);
    QCOMPARE(received(bob, hello)->username, alice.username);
    QVERIFY(!received(bob, hello)->isMine);
    const QString answer = QStringLiteral("selam ") + alice.username;
    QVERIFY(bob.lobby->sendChat(answer));
    QTRY_VERIFY_WITH_TIMEOUT(received(alice, answer).has_value(), kWaitMs);
    // The sender's own message must come up in the sender's list too, marked as their own.
    QTRY_VERIFY_WITH_TIMEOUT(received(alice, hello).has_value() && received(alice, hello)->isMine, kWaitMs);

    // Alice invites bob; bob sees the invitation, alice her pending one.
    const QString gameId = inviteThroughLobby(alice, bob, 9, false);
    QVERIFY(!gameId.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(alice.said(bob.username + QStringLiteral(" davet edildi — kabul etmesini bekle.")), kWaitMs);
    // Bob's card needs no waiting, because inviteThroughLobby has already seen the game in his
    // list. Alice's side is updated on its own and is waited for below.
    QCOMPARE(Visitor::card(bob.lobby->myGameCards(), gameId).value("kind").toString(), QStringLiteral("incoming"));
    QCOMPARE(Visitor::card(bob.lobby->myGameCards(), gameId).value("title").toString(),
             alice.username + QStringLiteral(" (9×9)"));
    QCOMPARE(Visitor::card(bob.lobby->myGameCards(), gameId).value("subtitle").toString(), QStringLiteral("Seni davet etti"));
    QTRY_COMPARE_WITH_TIMEOUT(Visitor::card(alice.lobby->myGameCards(), gameId).value("kind").toString(),
                              QStringLiteral("outgoing"), kWaitMs);

    // Accepting opens the game at once; it is running in both lobbies.
    bob.lobby->respond(gameId, true);
    // Checked before the event loop runs again, so the card must be marked busy by respond itself
    // and not by the server's answer.
    QVERIFY(Visitor::card(bob.lobby->myGameCards(), gameId).value("busy").toBool());
    QTRY_COMPARE_WITH_TIMEOUT(bob.openedGames->count(), 1, kWaitMs);
    QCOMPARE(bob.openedGames->first(), (QList<QVariant>{gameId, false}));
    for (Visitor* visitor : {&alice, &bob}) {
        QTRY_COMPARE_WITH_TIMEOUT(Visitor::card(visitor->lobby->myGameCards(), gameId).value("kind").toString(),
                                  QStringLiteral("active"), kWaitMs);
    }
    // A new game: black moves first.
    const auto game = std::find_if(alice.lobby->myGames().begin(), alice.lobby->myGames().end(),
                                   [&](const OnlineGameRow& row) { return row.id == gameId; });
    QVERIFY(game != alice.lobby->myGames().end());
    // The invitation does not settle who plays Black, so the expected text is taken from the row:
    // with Black, alice is told that it is her turn, otherwise bob is named.
    QCOMPARE(Visitor::card(alice.lobby->myGameCards(), gameId).value("subtitle").toString(),
             game->blackUserId == alice.id ? QStringLiteral("Sıra sende!") : QStringLiteral("Sırada: ") + bob.username);

    // A declined invitation leaves both strips; declining opens nothing.
    const QString declined = inviteThroughLobby(bob, alice, 13, false);
    // This time bob invites and alice answers, so declining is tried from the other side.
    QVERIFY(!declined.isEmpty());
    alice.lobby->respond(declined, false);
    for (Visitor* visitor : {&alice, &bob}) {
        QTRY_VERIFY_WITH_TIMEOUT(Visitor::card(visitor->lobby->myGameCards(), declined).isEmpty(), kWaitMs);
    }
    // Covers the accepted game as well: it was opened for bob, who accepted, and not for alice,
    // who had invited him.
    QCOMPARE(alice.openedGames->count(), 0);

    // A withdrawn one too.
    const QString withdrawn = inviteThroughLobby(alice, bob, 19, false);
    QVERIFY(!withdrawn.isEmpty());
    // The sender takes the invitation back while bob has not answered it; it must go from his
    // strip as well as from hers.
    alice.lobby->cancelInvite(withdrawn);
    for (Visitor* visitor : {&alice, &bob}) {
        QTRY_VERIFY_WITH_TIMEOUT(Visitor::card(visitor->lobby->myGameCards(), withdrawn).isEmpty(), kWaitMs);
    }

    // Leaving the lobby leaves the presence: the other one no longer sees the user.
    alice.lobby.reset();
    // Only the lobby was destroyed and alice's client still exists, so it is leaving the lobby
    // that ends the presence. Her `lobby` pointer is null from here on.
    QTRY_VERIFY_WITH_TIMEOUT(!bob.sees(alice.username, 1500), kWaitMs);
}

void LobbyScreenTest::postsJoinsAndWithdrawsOpenChallenges() {
    Visitor host = enter("host");
    Visitor alice = enter("alice");
    Visitor carol = enter("carol");
    QVERIFY(!host.id.isEmpty() && !alice.id.isEmpty() && !carol.id.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(host.lobby->isFollowing() && alice.lobby->isFollowing() && carol.lobby->isFollowing(),
                             kWaitMs);

    // Finds a challenge by its host, because posting one does not return its id. The empty string
    // means that the host has none in that visitor's list.
    const auto challengeOf = [](const Visitor& visitor, const QString& hostId) -> QString {
        for (const OpenChallengeRow& challenge : visitor.lobby->openChallenges()) {
            if (challenge.hostId == hostId) return challenge.id;
        }
        return {};
    };

    // The host posts a one-colour 9×9 game; the others see it as joinable, the host as theirs.
    LobbyGameChoice choice;
    choice.chooseSize(9);
    choice.setOneColor(true);
    choice.setRanked(true);  // not at 9×9: ignored
    host.lobby->postOpenChallenge(&choice);
    QTRY_VERIFY_WITH_TIMEOUT(host.said(QStringLiteral("Açık oyun kuruldu — çevrimiçi olan herkes katılabilir.")), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!challengeOf(alice, host.id).isEmpty() && !challengeOf(carol, host.id).isEmpty(), kWaitMs);
    const QString challengeId = challengeOf(alice, host.id);
    const QVariantMap seenByAlice = Visitor::card(alice.lobby->openChallengeCards(), challengeId);
    QCOMPARE(seenByAlice.value("title").toString(), host.username + QStringLiteral(" (9×9)"));
    // The one-colour rule is named and a ranking is not, in keeping with the setting ignored at
    // this size.
    QCOMPARE(seenByAlice.value("subtitle").toString(), QStringLiteral("Katılım bekliyor · Tek Renk"));
    QCOMPARE(seenByAlice.value("mine").toBool(), false);
    QTRY_VERIFY_WITH_TIMEOUT(!challengeOf(host, host.id).isEmpty(), kWaitMs);
    // Looked up by the id that alice saw, so this also proves that both lists show the same
    // challenge.
    QCOMPARE(Visitor::card(host.lobby->openChallengeCards(), challengeId).value("subtitle").toString(),
             QStringLiteral("Senin ilanın — rakip bekleniyor"));

    // Alice and carol join at once: one gets the game, the other is told it is gone.
    alice.lobby->joinOpenChallenge(challengeId);
    // Called with no event loop in between, so both requests are made before either answer can be
    // handled.
    carol.lobby->joinOpenChallenge(challengeId);
    const QString prefix = QStringLiteral("Katılamadın — başka biri az önce katılmış olabilir: ");
    QTRY_COMPARE_WITH_TIMEOUT(alice.openedGames->count() + carol.openedGames->count(), 1, kWaitMs);
    // The server decides who was first, so the roles are read from the signals and the checks
    // below hold for both outcomes.
    Visitor& winner = alice.openedGames->count() == 1 ? alice : carol;
    Visitor& loser = alice.openedGames->count() == 1 ? carol : alice;
    QTRY_VERIFY_WITH_TIMEOUT(loser.said(prefix), kWaitMs);
    // The signal is where the joining player's side gives the id of the new game, so the test
    // takes it from there.
    const QString gameId = winner.openedGames->first().value(0).toString();
    QCOMPARE(winner.openedGames->first().value(1).toBool(), false);

    // The game runs in the host's and the winner's strips; the challenge has left every list.
    for (Visitor* visitor : {&host, &winner}) {
        QTRY_COMPARE_WITH_TIMEOUT(Visitor::card(visitor->lobby->myGameCards(), gameId).value("kind").toString(),
                                  QStringLiteral("active"), kWaitMs);
        // Only the end is compared, since the beginning depends on whose turn it is. The
        // one-colour rule has passed from the challenge to the game.
        QVERIFY(Visitor::card(visitor->lobby->myGameCards(), gameId).value("subtitle").toString().endsWith(
            QStringLiteral(" · Tek Renk")));
    }
    for (Visitor* visitor : {&host, &alice, &carol}) {
        QTRY_VERIFY_WITH_TIMEOUT(challengeOf(*visitor, host.id).isEmpty(), kWaitMs);
    }
    // Checked last, when all lists have settled, so a game opened late for the loser would be
    // noticed too.
    QCOMPARE(loser.openedGames->count(), 0);

    // Another one, withdrawn by its host, leaves the others' lists as well.
    host.lobby->postOpenChallenge(&choice);
    QTRY_VERIFY_WITH_TIMEOUT(!challengeOf(carol, host.id).isEmpty(), kWaitMs);
    // The id comes from carol's list, which the line above has waited for; the host's own list may
    // not show the new challenge yet.
    host.lobby->cancelOpenChallenge(challengeOf(carol, host.id));
    QTRY_VERIFY_WITH_TIMEOUT(challengeOf(carol, host.id).isEmpty() && challengeOf(host, host.id).isEmpty(), kWaitMs);
    // A withdrawal that failed would have been announced to the host with this beginning.
    QVERIFY(!host.said(QStringLiteral("Kaldırılamadı: ")));
}

void LobbyScreenTest::keepsPrivateGamesOutOfAStrangersList() {
    Visitor alice = enter("alice");
    Visitor bob = enter("bob");
    Visitor stranger = enter("stranger");
    QVERIFY(!alice.id.isEmpty() && !bob.id.isEmpty() && !stranger.id.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(alice.lobby->isFollowing() && bob.lobby->isFollowing() && stranger.lobby->isFollowing(),
                             kWaitMs);

    // The private game is started first, so the list that shows the public one was read after it.
    const QString hidden = inviteThroughLobby(alice, bob, 9, true);
    QVERIFY(!hidden.isEmpty());
    bob.lobby->respond(hidden, true);
    // Compares only the end of the subtitle, because the part before the privacy mark depends on
    // the state of the game.
    QTRY_COMPARE_WITH_TIMEOUT(Visitor::card(alice.lobby->myGameCards(), hidden).value("subtitle").toString().endsWith(
                                  QStringLiteral(" · Özel")),
                              true, kWaitMs);
    const QString shown = inviteThroughLobby(alice, bob, 9, false);
    QVERIFY(!shown.isEmpty());
    bob.lobby->respond(shown, true);

    QTRY_VERIFY_WITH_TIMEOUT(stranger.lists(shown), kWaitMs);
    QVERIFY(!stranger.lists(hidden));
    const QVariantMap card = Visitor::card(stranger.lobby->publicGameCards(), shown);
    // Black is named first or second depending on how the colours fell, so either order of the two
    // names is right.
    QVERIFY(card.value("title") == QStringLiteral("%1 – %2 (9×9)").arg(alice.username, bob.username) ||
            card.value("title") == QStringLiteral("%1 – %2 (9×9)").arg(bob.username, alice.username));
    QCOMPARE(card.value("subtitle").toString(), QStringLiteral("Aktif"));
    // The players' own games are not offered to them for watching.
    QTRY_VERIFY_WITH_TIMEOUT(!alice.lists(shown) && !bob.lists(shown), kWaitMs);
}

// Provides the application object, whose event loop carries the HTTP answers and websocket
// messages that the tests wait for.
QTEST_MAIN(LobbyScreenTest)
#include "lobby_screen_test.moc"
