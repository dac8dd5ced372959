// End-to-end tests of the online services against the local backend emulator: several users,
// each with their own client, signed in within one process, over real HTTP and websockets.
#include "backend/e2e_support.h"
#include "backend/emulator.h"
#include "backend/game_chat_service.h"
#include "backend/lobby_chat_service.h"
#include "backend/online_game_service.h"
#include "backend/presence_service.h"
#include "backend/supabase/supabase_client.h"
#include "backend/tcp_relay.h"

#include "core/errors.h"
#include "varkande/varkande_engine.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTest>
#include <QUuid>

#include <algorithm>
#include <memory>

using namespace kestrin;
using namespace kestrin::supabase;

namespace {

// Upper limit of each wait, not a delay: the QTRY macros go on as soon as their condition holds.
constexpr int kWaitMs = 20'000;

// Id128 has neither braces nor hyphens, so these are ten hexadecimal digits. They keep accounts
// apart between tests and between runs against the same emulator.
QString uniqueSuffix() { return QUuid::createUuid().toString(QUuid::Id128).left(10); }

// One signed-in user with their own client and services.
struct Player {
    // The services are built on this client, so it is declared first and destroyed last. Holding
    // it by pointer keeps its address the same when a Player is moved.
    std::unique_ptr<SupabaseClient> client;
    // Stays empty when the sign-up failed, which is what each test checks first.
    QString id;
    QString username;
    std::unique_ptr<OnlineGameService> games;
};

// The latest value a watch delivered, and how many deliveries there were.
template <typename T>
struct Delivered {
    std::optional<T> latest;
    int count = 0;

    // The callback holds this object's address, so the object must stay where it is for as long as
    // the watch can deliver.
    std::function<void(const T&)> callback() {
        return [this](const T& value) {
            latest = value;
            ++count;
        };
    }
};

// The pointer leads into the list and is valid only until the next delivery replaces it, so
// callers look the row up again each time. It is null both before the first delivery and when the
// id is not listed.
const OnlineGameRow* findGame(const std::optional<QList<OnlineGameRow>>& rows, const QString& id) {
    if (!rows) return nullptr;
    for (const auto& row : *rows) {
        if (row.id == id) return &row;
    }
    return nullptr;
}

// Also false before the first delivery, so a check that a challenge is gone means something only
// after it has been seen in the list.
bool listsChallenge(const std::optional<QList<OpenChallengeRow>>& rows, const QString& id) {
    return rows && std::any_of(rows->begin(), rows->end(), [&](const OpenChallengeRow& row) { return row.id == id; });
}

// Plays `move` (none: a pass) on the game as `row` holds it and writes the whole game.
QFuture<void> play(OnlineGameService& service, const OnlineGameRow& row, std::optional<Point> move) {
    // The game is rebuilt from the row alone, so a row read too early leads to a write that lacks
    // the moves made since.
    GoGame game = row.toGoGame();
    if (move) {
        game.playMove(move->x, move->y);
    } else {
        game.pass();
    }
    // Only a finished game has a result; until then the row is written without one.
    const std::optional<QString> result =
        game.isOver() ? std::optional(QString::fromStdString(game.compactResultText())) : std::nullopt;
    // The player passed here is read after the move, so it is the one the engine now has on turn.
    return service.pushState(row.id, game.isOver(), game, game.currentPlayer(), result);
}

// Keeps each chat message once: a chat hands the recent messages over again whenever its
// channel joins.
template <typename Message>
void keepOnce(QList<Message>& into, const Message& message) {
    // Messages are matched by id alone: the first copy stays and a later one is dropped, even if
    // its content differs.
    if (std::none_of(into.begin(), into.end(), [&](const Message& known) { return known.id == message.id; })) {
        into << message;
    }
}

// A missing row counts as 0, just like a game without moves, so waiting for 0 does not prove that
// a row has arrived. Passes have to count as moves: the two-pass game waits for 4 before its last
// turn, and one of those 4 is a pass.
size_t moveCount(const std::optional<OnlineGameRow>& row) { return row ? row->toGoGame().moves().size() : 0; }

}  // namespace

// Each test signs up its own users and makes its own games, so none needs rows left by another.
// The emulator is still shared, which is why tests look for their own ids and names instead of
// comparing whole lists.
class OnlineEndToEndTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void playsAnAcceptedInvitationToTwoPasses();
    void ratesARankedGameOnceAndRefusesWritesAfterTheEnd();
    void declinesAndWithdrawsInvitations();
    void letsOneOfTwoRacingUsersTakeAnOpenChallenge();
    void letsASpectatorFollowMovesAndChat();
    void hidesAPrivateGameFromAStranger();
    void carriesLobbyChatBothWays();
    void catchesUpOnLobbyChatWhenItsChannelJoinsLate();
    void listsPresentUsersWithTheirProfiles();
    void deliversTheNextMoveAfterAKilledWebsocket();
    void refusesAStaleVarkandeWrite();

private:
    // Through `url` (a relay in front of the emulator) when given.
    Player signUp(const QString& prefix, const QUrl& url = {});
    // Invites `white` to a game of `black` (the inviter) and has it accepted.
    std::optional<OnlineGameRow> startGame(Player& black, Player& white, int boardSize, const InviteOptions& options = {});

    // Filled by initTestCase before the first test; signUp takes the address and key from it.
    Emulator _emulator;
};

// QtTest runs this before the other slots, and a skip here skips all of them, so without a running
// emulator the tests are skipped rather than failed.
void OnlineEndToEndTest::initTestCase() {
    QString problem;
    if (!_emulator.load(&problem)) {
        QSKIP(qPrintable(problem + QStringLiteral("; run it through ctest with the local_backend fixture")));
    }
    // QSettings and QStandardPaths build their locations from these two names, so anything stored
    // through them lands under the tests' own name.
    QCoreApplication::setOrganizationName(QStringLiteral("MorveloTests"));
    QCoreApplication::setApplicationName(QStringLiteral("online-e2e"));
}

// QVERIFY leaves with a plain return and cannot be used in a function that returns a value. A
// failed sign-up is therefore only logged, and the caller notices it by the empty id.
Player OnlineEndToEndTest::signUp(const QString& prefix, const QUrl& url) {
    Player player;
    // The last argument gets a suffix of its own, so no two clients in this process share it.
    player.client = std::make_unique<SupabaseClient>(url.isEmpty() ? _emulator.url : url, _emulator.publishableKey,
                                                     QStringLiteral("morvelo-online-e2e-") + uniqueSuffix());
    // One suffix serves both the username and the e-mail: prefix alice and suffix 0123456789 give
    // the username alice_0123456789.
    const QString suffix = uniqueSuffix();
    player.username = prefix + u'_' + suffix;
    const auto outcome = settle(player.client->auth().signUp(QStringLiteral("%1-%2@example.org").arg(prefix, suffix),
                                                             QStringLiteral("correct-horse-7"),
                                                             {{"username", player.username.toStdString()}}));
    // A sign-up can succeed and still bring no session, so both are checked before the user id is
    // read.
    if (outcome.value && outcome.value->session) {
        player.id = outcome.value->session->user.id;
    } else {
        qWarning("sign-up of %s %s", qPrintable(player.username), qPrintable(outcome.describe()));
    }
    // Created after a failed sign-up too, so games is never null.
    player.games = std::make_unique<OnlineGameService>(*player.client);
    return player;
}

// Logs the step that failed and returns nothing, since QVERIFY cannot be used here either. Callers
// must check the result before using it.
std::optional<OnlineGameRow> OnlineEndToEndTest::startGame(Player& black, Player& white, int boardSize,
                                                           const InviteOptions& options) {
    InviteOptions asBlack = options;
    // Overrides any colour in options. Callers rely on this when they let the first player passed
    // in make the first move.
    asBlack.forceMyColor = StoneColor::black;
    const auto invited = settle(black.games->createInvite(boardSize, white.id, white.username, asBlack));
    if (!invited.value) {
        qWarning("invitation %s", qPrintable(invited.describe()));
        return std::nullopt;
    }
    const auto accepted = settle(white.games->respondToInvite(invited.value->id, true));
    if (!accepted.value) {
        qWarning("acceptance %s", qPrintable(accepted.describe()));
        return std::nullopt;
    }
    // The row from createInvite dates from before the acceptance, so the game is loaded again to
    // get its current state.
    return settle(black.games->loadGame(invited.value->id)).value;
}

// Both players move only on rows that their watches delivered, so each turn proves that the other
// side's write arrived.
void OnlineEndToEndTest::playsAnAcceptedInvitationToTwoPasses() {
    Player alice = signUp("alice");
    Player bob = signUp("bob");
    QVERIFY(!alice.id.isEmpty() && !bob.id.isEmpty());

    // The watch starts before the invitation exists, so the new row has to reach Bob's list
    // without his asking for it.
    Delivered<QList<OnlineGameRow>> bobsGames;
    QPointer<RealtimeChannel> bobsList = bob.games->watchMyGames(bobsGames.callback());
    AWAIT(invite, alice.games->createInvite(9, bob.id, bob.username, {.forceMyColor = StoneColor::black}));
    QCOMPARE(invite.status, QStringLiteral("invited"));
    QCOMPARE(invite.myColor(alice.id), std::optional(StoneColor::black));
    QVERIFY(!invite.isRanked);
    QTRY_VERIFY_WITH_TIMEOUT(findGame(bobsGames.latest, invite.id), kWaitMs);
    QVERIFY(findGame(bobsGames.latest, invite.id)->isInviter(alice.id));

    Delivered<OnlineGameRow> aliceSees;
    Delivered<OnlineGameRow> bobSees;
    alice.games->watchGame(invite.id, aliceSees.callback());
    bob.games->watchGame(invite.id, bobSees.callback());
    AWAIT(accepted, bob.games->respondToInvite(invite.id, true));
    Q_UNUSED(accepted);
    // The loop below depends on this wait. With no row yet, moveCount would be 0 and match the
    // first round, and the condition would then read the status of an empty optional.
    QTRY_VERIFY_WITH_TIMEOUT(aliceSees.latest && aliceSees.latest->status == QLatin1String("active"), kWaitMs);

    // Black E5, white C7, black G3, then two passes; each player moves on the row the other wrote.
    const std::optional<Point> moves[] = {Point{4, 4}, Point{2, 2}, Point{6, 6}, std::nullopt, std::nullopt};
    // Alice has the even rounds 0, 2 and 4, Bob the odd rounds 1 and 3. Bob therefore makes the
    // first pass and Alice the one that ends the game.
    for (size_t n = 0; n < std::size(moves); ++n) {
        auto& mover = n % 2 == 0 ? alice : bob;
        auto& moverSees = n % 2 == 0 ? aliceSees : bobSees;
        // Exactly n moves means that the mover has the previous turn's row. Moving on an older one
        // would write the game back without that turn.
        QTRY_VERIFY_WITH_TIMEOUT(moveCount(moverSees.latest) == n && moverSees.latest->status == QLatin1String("active"), kWaitMs);
        AWAIT(written, play(*mover.games, *moverSees.latest, moves[n]));
        Q_UNUSED(written);
    }
    // Alice wrote the last pass, yet her own watch has to report the end as well as Bob's.
    for (auto* seen : {&aliceSees, &bobSees}) {
        QTRY_VERIFY_WITH_TIMEOUT(seen->latest && seen->latest->status == QLatin1String("finished"), kWaitMs);
        const GoGame game = seen->latest->toGoGame();
        QVERIFY(game.isOver());
        QCOMPARE(game.endReason(), GameEndReason::twoPasses);
        // The stored text must equal the one worked out by replaying the stored moves.
        QCOMPARE(seen->latest->resultText, std::optional(QString::fromStdString(game.compactResultText())));
    }
    // The list watch has to follow the game to its end, not just announce the invitation.
    QTRY_VERIFY_WITH_TIMEOUT(findGame(bobsGames.latest, invite.id) &&
                                 findGame(bobsGames.latest, invite.id)->status == QLatin1String("finished"),
                             kWaitMs);
}

// Carol is black and wins by Dan's resignation. The ratings are read after the end and once more
// after a refused late write.
void OnlineEndToEndTest::ratesARankedGameOnceAndRefusesWritesAfterTheEnd() {
    Player carol = signUp("carol");
    Player dan = signUp("dan");
    QVERIFY(!carol.id.isEmpty() && !dan.id.isEmpty());
    // The size matters: a ranked request on a smaller board comes back unranked.
    const auto game = startGame(carol, dan, 19, {.isRanked = true});
    QVERIFY(game);
    QVERIFY(game->isRanked);

    // Out of turn: white may not write black's move; the refusal leaves the row as it was.
    AWAIT_FAILURE(DatabaseError, outOfTurn, play(*dan.games, *game, Point{3, 3}));
    // PostgreSQL's code for insufficient privilege, so the refusal comes from the database's
    // access rules and not from a missing row.
    QCOMPARE(outOfTurn.code(), QStringLiteral("42501"));
    AWAIT(unchanged, dan.games->loadGame(game->id));
    // The SGF holds the moves, so equal text means that the refused move left no trace.
    QCOMPARE(unchanged.sgf, game->sgf);

    AWAIT(opened, play(*carol.games, *game, Point{3, 3}));
    Q_UNUSED(opened);
    // White, to move, resigns: black wins.
    AWAIT(afterMove, dan.games->loadGame(game->id));
    // Starts from the row that holds black's move. In the older one black would be on turn, and
    // the resignation would count for the wrong side.
    GoGame resigned = afterMove.toGoGame();
    resigned.resign();
    const QString result = QString::fromStdString(resigned.compactResultText());
    AWAIT(resignation, dan.games->pushState(game->id, true, resigned, resigned.currentPlayer(), result));
    Q_UNUSED(resignation);
    AWAIT(finished, carol.games->loadGame(game->id));
    QCOMPARE(finished.status, QStringLiteral("finished"));
    QCOMPARE(finished.resultText, std::optional(result));
    // The text begins with the Turkish word for black, the winner.
    QVERIFY(result.startsWith(QStringLiteral("Siyah")));

    // A failed query gives 0 and 0, which matches none of the expected pairs, so the comparison
    // fails instead of passing by accident.
    const auto ratingOf = [&](const Player& player) {
        const auto row = settle(carol.client->execute(PostgrestQuery::table("profiles").select("rating,rated_games_played").eq("id", player.id).single()));
        return row.value ? std::pair(row.value->value("rating", 0), row.value->value("rated_games_played", 0)) : std::pair(0, 0);
    };
    // New profiles start at 1500, as the presence test expects, so the winner gains 16 and the
    // loser drops 16, with one rated game counted for each.
    QCOMPARE(ratingOf(carol), std::pair(1516, 1));
    QCOMPARE(ratingOf(dan), std::pair(1484, 1));

    // A finished game takes no more writes, and the refusal is reported as a failure.
    AWAIT_FAILURE(DatabaseError, late, carol.games->pushState(game->id, true, resigned, resigned.currentPlayer(),
                                                              QStringLiteral("Beyaz +Terk")));
    QVERIFY(!late.message().isEmpty());
    // The late write named white as the winner. Rating the game again would have changed the 1516
    // or raised the count to 2.
    QCOMPARE(ratingOf(carol), std::pair(1516, 1));
}

// One invitation is declined and one withdrawn, each after someone without the right to do so has
// tried. Finn's list then has to show both endings.
void OnlineEndToEndTest::declinesAndWithdrawsInvitations() {
    Player erin = signUp("erin");
    Player finn = signUp("finn");
    Player gus = signUp("gus");
    QVERIFY(!erin.id.isEmpty() && !finn.id.isEmpty() && !gus.id.isEmpty());
    Delivered<QList<OnlineGameRow>> finnsGames;
    finn.games->watchMyGames(finnsGames.callback());

    AWAIT(declinedInvite, erin.games->createInvite(13, finn.id, finn.username));
    AWAIT(withdrawnInvite, erin.games->createInvite(9, finn.id, finn.username, {.isRanked = true}));
    QVERIFY(!withdrawnInvite.isRanked);  // ranked only on 19×19

    // Only the invitee answers and only the inviter withdraws; a stranger changes nothing.
    // Each refusal is a failure, never a silent success.
    AWAIT_FAILURE(DatabaseError, selfAnswer, erin.games->respondToInvite(declinedInvite.id, true));
    Q_UNUSED(selfAnswer);
    AWAIT_FAILURE(DatabaseError, strangerCancel, gus.games->cancelOrLeave(withdrawnInvite.id));
    // PostgREST's code for a request for a single row that did not get exactly one: the stranger's
    // update matched nothing, and that must surface as a failure.
    QCOMPARE(strangerCancel.code(), QStringLiteral("PGRST116"));

    AWAIT(declined, finn.games->respondToInvite(declinedInvite.id, false));
    AWAIT(withdrawn, erin.games->cancelOrLeave(withdrawnInvite.id));
    Q_UNUSED(declined);
    Q_UNUSED(withdrawn);
    // An empty text stands for a row that is not in the list, so the waits below go on until the
    // row is there with the right status.
    const auto statusIn = [&](const QString& id) {
        const auto* row = findGame(finnsGames.latest, id);
        return row ? row->status : QString();
    };
    QTRY_COMPARE_WITH_TIMEOUT(statusIn(declinedInvite.id), QStringLiteral("declined"), kWaitMs);
    // Finn did nothing to this invitation, so the change has to come from Erin's withdrawal
    // through his watch.
    QTRY_COMPARE_WITH_TIMEOUT(statusIn(withdrawnInvite.id), QStringLiteral("cancelled"), kWaitMs);

    // Signed out: no invitation.
    SupabaseClient signedOut(_emulator.url, _emulator.publishableKey, QStringLiteral("morvelo-online-e2e-anon"));
    OnlineGameService anonymous(signedOut);
    // Confirms that this client really has no user, so the refusal below is about being signed
    // out.
    QVERIFY(!anonymous.myUserId());
    const auto refused = settle(anonymous.createInvite(9, finn.id, finn.username));
    // Has to hold before the next check, which dereferences the same error.
    QVERIFY(refused.errorAs<StateError>());
    QCOMPARE(QString::fromUtf8(refused.errorAs<StateError>()->what()),
             QStringLiteral("Davet göndermek için giriş yapmış olman gerekiyor."));
}

// Both rivals see the challenge in their lists before they try to join, so the loser is turned
// down for being late and not for asking after something unlisted.
void OnlineEndToEndTest::letsOneOfTwoRacingUsersTakeAnOpenChallenge() {
    Player host = signUp("hana");
    Player ivo = signUp("ivo");
    Player jon = signUp("jon");
    QVERIFY(!host.id.isEmpty() && !ivo.id.isEmpty() && !jon.id.isEmpty());

    Delivered<QList<OpenChallengeRow>> ivoSees;
    Delivered<QList<OpenChallengeRow>> jonSees;
    ivo.games->watchOpenChallenges(ivoSees.callback());
    jon.games->watchOpenChallenges(jonSees.callback());
    AWAIT(varkandeChallenge, host.games->createOpenChallenge(19, true, true, true));
    // All three flags were requested, but the card variant rules out the other two: the challenge
    // comes back neither ranked nor in memory mode.
    QVERIFY(!varkandeChallenge.isRanked && !varkandeChallenge.isMemoryMode && varkandeChallenge.isVarkande);
    AWAIT(withdrawn, host.games->cancelOpenChallenge(varkandeChallenge.id));
    Q_UNUSED(withdrawn);

    AWAIT(challenge, host.games->createOpenChallenge(9, false, false, false));
    QTRY_VERIFY_WITH_TIMEOUT(listsChallenge(ivoSees.latest, challenge.id) && listsChallenge(jonSees.latest, challenge.id), kWaitMs);
    // The later challenge is already listed, so the withdrawn one is missing because it was
    // removed and not because the list is old.
    QVERIFY(!listsChallenge(ivoSees.latest, varkandeChallenge.id));

    // Both requests are started before either is waited for. Settling the first before starting
    // the second would let one join finish alone, and there would be no race.
    auto ivoJoin = ivo.games->joinOpenChallenge(challenge.id);
    auto jonJoin = jon.games->joinOpenChallenge(challenge.id);
    const auto ivoOutcome = settle(ivoJoin);
    const auto jonOutcome = settle(jonJoin);
    // Comparing the two flags with != demands exactly one success: it fails when both joined and
    // when neither did.
    QVERIFY2(ivoOutcome.value.has_value() != jonOutcome.value.has_value(),
             qPrintable(ivoOutcome.describe() + " / " + jonOutcome.describe()));
    const auto& won = ivoOutcome.value ? ivoOutcome : jonOutcome;
    const auto& lost = ivoOutcome.value ? jonOutcome : ivoOutcome;
    const Player& winner = ivoOutcome.value ? ivo : jon;
    const auto refusal = lost.errorAs<DatabaseError>();
    QVERIFY2(refusal, qPrintable(lost.describe()));
    // The Turkish fragment says that the challenge is no longer available, which sets this refusal
    // apart from other database errors.
    QVERIFY2(refusal->message().contains(QStringLiteral("artık müsait değil")), qPrintable(refusal->message()));

    const OnlineGameRow& game = *won.value;
    QCOMPARE(game.status, QStringLiteral("active"));
    QCOMPARE(game.boardSize, 9);
    // Each of the two has a colour, so the winner was seated as a player in the host's game.
    QVERIFY(game.myColor(host.id) && game.myColor(winner.id));
    // Both lists showed the challenge earlier, so its absence now means that taking it removed it,
    // for the loser too.
    QTRY_VERIFY_WITH_TIMEOUT(!listsChallenge(ivoSees.latest, challenge.id) && !listsChallenge(jonSees.latest, challenge.id), kWaitMs);

    // A card-variant challenge becomes a game that starts with its state document.
    AWAIT(variantChallenge, host.games->createOpenChallenge(9, true, false, false));
    AWAIT(variantGame, jon.games->joinOpenChallenge(variantChallenge.id));
    QVERIFY(variantGame.isVarkande);
    // Checked first because the next line dereferences the document.
    QVERIFY(variantGame.varkandeState);
    QCOMPARE(VarkandeEngine::fromJson(*variantGame.varkandeState).game().boardSize(), 9);
}

// Max takes no part in the game. He follows it through the public list, through a watch on the
// game and through its chat.
void OnlineEndToEndTest::letsASpectatorFollowMovesAndChat() {
    Player kai = signUp("kai");
    Player lea = signUp("lea");
    Player max = signUp("max");
    QVERIFY(!kai.id.isEmpty() && !lea.id.isEmpty() && !max.id.isEmpty());
    const auto game = startGame(kai, lea, 9);
    QVERIFY(game);

    Delivered<QList<OnlineGameRow>> publicGames;
    max.games->watchPublicGames(publicGames.callback());
    QTRY_VERIFY_WITH_TIMEOUT(findGame(publicGames.latest, game->id), kWaitMs);
    // Players do not see their own game among the games to watch.
    AWAIT(kaisPublic, kai.games->loadPublicGames());
    // Max has already seen the game as public, so it is missing here because Kai plays in it and
    // not because it is not listed yet.
    QVERIFY(!findGame(kaisPublic, game->id));

    Delivered<OnlineGameRow> maxSees;
    max.games->watchGame(game->id, maxSees.callback());
    // Having no colour in the game is what makes Max a spectator.
    QVERIFY(!game->myColor(max.id));
    AWAIT(firstMove, play(*kai.games, *game, Point{4, 4}));
    Q_UNUSED(firstMove);
    QTRY_COMPARE_WITH_TIMEOUT(moveCount(maxSees.latest), size_t(1), kWaitMs);
    // Lea needs a fresh row: the one in game has no moves, and playing on it would write the game
    // back without Kai's.
    AWAIT(afterFirst, lea.games->loadGame(game->id));
    AWAIT(secondMove, play(*lea.games, afterFirst, Point{3, 3}));
    Q_UNUSED(secondMove);
    QTRY_COMPARE_WITH_TIMEOUT(moveCount(maxSees.latest), size_t(2), kWaitMs);
    // The public list follows the game from the change's row.
    QTRY_COMPARE_WITH_TIMEOUT(findGame(publicGames.latest, game->id) ? findGame(publicGames.latest, game->id)->sgf : QString(),
                              maxSees.latest->sgf, kWaitMs);

    GameChatService spectatorChat(*max.client, game->id);
    GameChatService playerChat(*kai.client, game->id);
    QList<GameMessage> spectatorGot;
    QList<GameMessage> playerGot;
    AWAIT(history, playerChat.loadRecent());
    // Nothing has been said yet, so the single message counted below can only be the one sent
    // here.
    QVERIFY(history.isEmpty());
    QPointer<RealtimeChannel> spectatorChannel =
        spectatorChat.subscribe([&](const GameMessage& message) { keepOnce(spectatorGot, message); });
    QPointer<RealtimeChannel> playerChannel =
        playerChat.subscribe([&](const GameMessage& message) { keepOnce(playerGot, message); });
    // Both channels have joined before the message is sent, so neither reader has to catch up on
    // it afterwards.
    QTRY_VERIFY_WITH_TIMEOUT(spectatorChannel->isSubscribed() && playerChannel->isSubscribed(), kWaitMs);
    AWAIT(sent, spectatorChat.send(QStringLiteral("  güzel hamle  "), max.username));
    Q_UNUSED(sent);
    QTRY_COMPARE_WITH_TIMEOUT(playerGot.size(), 1, kWaitMs);
    // The sender gets the message back through the channel as well.
    QTRY_COMPARE_WITH_TIMEOUT(spectatorGot.size(), 1, kWaitMs);
    // The message went out with two spaces on either side and has to arrive trimmed.
    QCOMPARE(playerGot.front().content, QStringLiteral("güzel hamle"));
    QCOMPARE(playerGot.front().username, max.username);
    // The same message is foreign to Kai and Max's own in the next check, so isMine depends on who
    // reads it.
    QVERIFY(!playerGot.front().isMine);
    QVERIFY(spectatorGot.front().isMine);
    AWAIT(reloaded, playerChat.loadRecent());
    QCOMPARE(reloaded.size(), 1);
    // The channel and the stored history give a message the same id, which keepOnce relies on to
    // recognise repeats.
    QCOMPARE(reloaded.front().id, playerGot.front().id);
}

// The stranger watches from before the private game exists, so its creation, its acceptance and a
// move in it all have the chance to show up in the list.
void OnlineEndToEndTest::hidesAPrivateGameFromAStranger() {
    Player nia = signUp("nia");
    Player oto = signUp("oto");
    Player pia = signUp("pia");
    QVERIFY(!nia.id.isEmpty() && !oto.id.isEmpty() && !pia.id.isEmpty());

    Delivered<QList<OnlineGameRow>> strangerSees;
    pia.games->watchPublicGames(strangerSees.callback());
    const auto privateGame = startGame(nia, oto, 9, {.isPrivate = true});
    QVERIFY(privateGame && privateGame->isPrivate);
    AWAIT(move, play(*nia.games, *privateGame, Point{2, 2}));
    Q_UNUSED(move);
    // A public game started after it serves as the sign that the stranger's list is current.
    const auto publicGame = startGame(oto, nia, 9);
    QVERIFY(publicGame);
    QTRY_VERIFY_WITH_TIMEOUT(findGame(strangerSees.latest, publicGame->id), kWaitMs);
    // The public game was started later and is already listed, so the private one is absent by
    // rule and not by delay.
    QVERIFY(!findGame(strangerSees.latest, privateGame->id));

    AWAIT(loaded, pia.games->loadPublicGames());
    QVERIFY(findGame(loaded, publicGame->id));
    QVERIFY(!findGame(loaded, privateGame->id));
    AWAIT_FAILURE(DatabaseError, hidden, pia.games->loadGame(privateGame->id));
    // The same code as for a row that does not exist, so the answer does not tell the stranger
    // that there is such a game.
    QCOMPARE(hidden.code(), QStringLiteral("PGRST116"));
    // Its players still see it.
    AWAIT(own, oto.games->loadGame(privateGame->id));
    QCOMPARE(own.id, privateGame->id);
}

// Rosa answers only after the greeting has reached her, which fixes the order of the two messages
// for all the checks below.
void OnlineEndToEndTest::carriesLobbyChatBothWays() {
    Player quin = signUp("quin");
    Player rosa = signUp("rosa");
    QVERIFY(!quin.id.isEmpty() && !rosa.id.isEmpty());
    LobbyChatService quinChat(*quin.client);
    LobbyChatService rosaChat(*rosa.client);
    QList<LobbyMessage> quinGot;
    QList<LobbyMessage> rosaGot;
    // The lobby is shared by all users, so messages from anyone else are left out of the counts.
    // The callback refers to the list and both players, which must outlive the subscription.
    const auto ours = [&](QList<LobbyMessage>& into) {
        return [&into, &quin, &rosa](const LobbyMessage& message) {
            if (message.username == quin.username || message.username == rosa.username) keepOnce(into, message);
        };
    };
    QPointer<RealtimeChannel> quinChannel = quinChat.subscribe(ours(quinGot));
    QPointer<RealtimeChannel> rosaChannel = rosaChat.subscribe(ours(rosaGot));
    QTRY_VERIFY_WITH_TIMEOUT(quinChannel->isSubscribed() && rosaChannel->isSubscribed(), kWaitMs);

    // Sending only spaces succeeds but must produce no message. It would otherwise come first in
    // Quin's list, where the greeting is expected, and raise the counts below.
    AWAIT(blank, quinChat.send(QStringLiteral("   "), quin.username));
    Q_UNUSED(blank);
    AWAIT(hello, quinChat.send(QStringLiteral("merhaba"), quin.username));
    Q_UNUSED(hello);
    QTRY_COMPARE_WITH_TIMEOUT(rosaGot.size(), 1, kWaitMs);
    AWAIT(answer, rosaChat.send(QStringLiteral("selam"), rosa.username));
    Q_UNUSED(answer);
    QTRY_COMPARE_WITH_TIMEOUT(quinGot.size(), 2, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(rosaGot.size(), 2, kWaitMs);
    QCOMPARE(quinGot[0].content, QStringLiteral("merhaba"));
    QVERIFY(quinGot[0].isMine && !quinGot[1].isMine);
    QCOMPARE(rosaGot[1].content, QStringLiteral("selam"));
    QVERIFY(!rosaGot[0].isMine && rosaGot[1].isMine);

    AWAIT(recent, rosaChat.loadRecent());
    // The lower bound keeps the index in the next line valid.
    QVERIFY(recent.size() >= 2 && recent.size() <= 100);
    QCOMPARE(recent[recent.size() - 2].content, QStringLiteral("merhaba"));  // oldest first
    QCOMPARE(recent.back().content, QStringLiteral("selam"));

    SupabaseClient signedOut(_emulator.url, _emulator.publishableKey, QStringLiteral("morvelo-online-e2e-anon"));
    // The temporary service lives until the end of the full statement, so it is still there while
    // settle waits.
    const auto refused = settle(LobbyChatService(signedOut).send(QStringLiteral("merhaba"), QStringLiteral("x")));
    QVERIFY(refused.errorAs<StateError>());
}

// A message written after the chat was read but before its channel joined (a slow or failing
// connection) still arrives once the channel joins.
void OnlineEndToEndTest::catchesUpOnLobbyChatWhenItsChannelJoinsLate() {
    // Declared before the players, so it is destroyed after the client that connects through it.
    TcpRelay relay(_emulator.url);
    // Only Uma goes through the relay; Vic's connection is unaffected when websockets are blocked.
    Player uma = signUp("uma", relay.url());
    Player vic = signUp("vic");
    QVERIFY(!uma.id.isEmpty() && !vic.id.isEmpty());
    LobbyChatService umaChat(*uma.client);
    LobbyChatService vicChat(*vic.client);
    QList<LobbyMessage> umaGot;
    // Set after the sign-up and before subscribing, so the channel cannot join until the block is
    // lifted.
    relay.setBlockWebsockets(true);
    QPointer<RealtimeChannel> umaChannel = umaChat.subscribe([&](const LobbyMessage& message) {
        if (message.username == vic.username) keepOnce(umaGot, message);
    });

    AWAIT(written, vicChat.send(QStringLiteral("geç kalana selam"), vic.username));
    Q_UNUSED(written);
    // Proves that the message was written while the channel was still out, without which the test
    // would show ordinary delivery.
    QVERIFY(!umaChannel->isSubscribed());
    relay.setBlockWebsockets(false);
    QTRY_VERIFY_WITH_TIMEOUT(umaChannel->isSubscribed(), kWaitMs);
    // The message may be handed over more than once around the join; keepOnce reduces the copies
    // to one.
    QTRY_COMPARE_WITH_TIMEOUT(umaGot.size(), 1, kWaitMs);
    QCOMPARE(umaGot[0].content, QStringLiteral("geç kalana selam"));
}

// Sam is present through two clients at once. The list must show one entry for him, with the
// profile's name and rating, until both have left.
void OnlineEndToEndTest::listsPresentUsersWithTheirProfiles() {
    Player sam = signUp("sam");
    Player tia = signUp("tia");
    QVERIFY(!sam.id.isEmpty() && !tia.id.isEmpty());
    // A client of its own stands for a second window; it differs from the first one in its last
    // argument.
    auto samSecondWindow = std::make_unique<SupabaseClient>(_emulator.url, _emulator.publishableKey,
                                                           QStringLiteral("morvelo-online-e2e-") + uniqueSuffix());
    // The second window signs in to the same account.
    AWAIT(session, samSecondWindow->auth().signInWithPassword(sam.client->auth().currentUser()->email,
                                                               QStringLiteral("correct-horse-7")));
    Q_UNUSED(session);

    // Only the users of this test: others may be in the lobby at the same time.
    const auto ours = [&](const QList<OnlineUser>& users) {
        QStringList seen;
        for (const auto& user : users) {
            if (user.userId == sam.id || user.userId == tia.id) {
                // Name and rating become one text, such as "sam_0123456789 1500", so a single list
                // comparison checks who is there, in which order and with what rating.
                seen << QStringLiteral("%1 %2").arg(user.username).arg(user.rating);
            }
        }
        return seen;
    };
    QList<OnlineUser> samSees;
    QList<OnlineUser> tiaSees;
    PresenceService samPresence(*sam.client);
    PresenceService tiaPresence(*tia.client);
    auto samSecondPresence = std::make_unique<PresenceService>(*samSecondWindow);
    // Names and ratings announced in the payload are not believed: the profile decides.
    samPresence.join(QStringLiteral("Sahte"), [&](const QList<OnlineUser>& users) { samSees = users; }, 9999);
    // Counts the deliveries, because a sync that leaves the list as it was cannot be seen in the
    // list.
    int tiaSyncs = 0;
    tiaPresence.join(tia.username, [&](const QList<OnlineUser>& users) {
        tiaSees = users;
        ++tiaSyncs;
    });
    // Sam announced a false name and 9999, yet his profile's name and 1500 are expected. The names
    // are sorted without regard to case to match the order in which the list is delivered.
    QStringList both = {sam.username + " 1500", tia.username + " 1500"};
    both.sort(Qt::CaseInsensitive);
    QTRY_COMPARE_WITH_TIMEOUT(ours(tiaSees), both, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(ours(samSees), both, kWaitMs);

    QList<OnlineUser> secondWindowSees;
    samSecondPresence->join(sam.username, [&](const QList<OnlineUser>& users) { secondWindowSees = users; });
    QTRY_COMPARE_WITH_TIMEOUT(ours(secondWindowSees), both, kWaitMs);
    QCOMPARE(ours(tiaSees), both);  // one entry per user, however many windows

    // One window leaves: the user stays, present through the other.
    const int syncsBefore = tiaSyncs;
    samSecondPresence->leave();
    samSecondPresence->leave();  // a second call does nothing
    // The expected list is the same before and after the leave, so waiting for the list would
    // succeed at once. A higher count shows that a new one has come in.
    QTRY_VERIFY_WITH_TIMEOUT(tiaSyncs > syncsBefore, kWaitMs);
    QCOMPARE(ours(tiaSees), both);
    samPresence.leave();
    // With the second window already gone, Sam disappears only now that his first one leaves too.
    QTRY_COMPARE_WITH_TIMEOUT(ours(tiaSees), QStringList{tia.username + " 1500"}, kWaitMs);
}

// A move written during the outage must reach the watcher, and later moves must arrive through the
// same channel once it has joined again.
void OnlineEndToEndTest::deliversTheNextMoveAfterAKilledWebsocket() {
    Player uma = signUp("uma");
    Player vic = signUp("vic");
    QVERIFY(!uma.id.isEmpty() && !vic.id.isEmpty());
    const auto game = startGame(uma, vic, 9);
    QVERIFY(game);
    Delivered<OnlineGameRow> vicSees;
    QPointer<RealtimeChannel> channel = vic.games->watchGame(game->id, vicSees.callback());
    // The channel has to be joined first, or there would be no live connection to drop.
    QTRY_VERIFY_WITH_TIMEOUT(channel->isSubscribed(), kWaitMs);

    // The server drops every websocket; the move is written while the watcher is away.
    const auto dropped = _emulator.control("POST", "realtime/disconnect");
    QVERIFY(dropped && dropped->status == 204);
    AWAIT(whileAway, play(*uma.games, *game, Point{4, 4}));
    Q_UNUSED(whileAway);
    // Vic never loads the game himself, so his watch alone has to bring the missed move.
    QTRY_COMPARE_WITH_TIMEOUT(moveCount(vicSees.latest), size_t(1), kWaitMs);

    // After the reconnection, moves arrive as changes again.
    QTRY_VERIFY_WITH_TIMEOUT(channel->isSubscribed(), kWaitMs);
    // Vic moves on the row from his watch, so the move he missed must be in it for the game to go
    // on correctly.
    AWAIT(vicMove, play(*vic.games, *vicSees.latest, Point{2, 2}));
    Q_UNUSED(vicMove);
    AWAIT(afterVic, uma.games->loadGame(game->id));
    // Taken just before the last move, so the final check can tell that at least one more delivery
    // came after it.
    const int deliveries = vicSees.count;
    AWAIT(umaMove, play(*uma.games, afterVic, Point{6, 6}));
    Q_UNUSED(umaMove);
    // One move from the outage, one by Vic and this last one make three.
    QTRY_COMPARE_WITH_TIMEOUT(moveCount(vicSees.latest), size_t(3), kWaitMs);
    QVERIFY(vicSees.count > deliveries);
}

// Each write names the version of the state document it was based on. If the game starts at
// version 1, black's write makes it 2, white's write based on 1 is refused, and the same request
// based on 2 makes it 3.
void OnlineEndToEndTest::refusesAStaleVarkandeWrite() {
    Player wes = signUp("wes");
    Player xia = signUp("xia");
    QVERIFY(!wes.id.isEmpty() && !xia.id.isEmpty());
    AWAIT(invite, wes.games->createVarkandeInvite(9, false, xia.id, xia.username));
    QVERIFY(invite.isVarkande && invite.varkandeState);
    AWAIT(accepted, xia.games->respondToInvite(invite.id, true));
    Q_UNUSED(accepted);
    AWAIT(started, wes.games->loadGame(invite.id));
    // This invitation fixes no colour, so the roles are taken from the started game. They are
    // references, and the second one compares addresses to pick the other player.
    Player& black = started.myColor(wes.id) == StoneColor::black ? wes : xia;
    Player& white = &black == &wes ? xia : wes;
    Delivered<OnlineGameRow> whiteSees;
    QPointer<RealtimeChannel> channel = white.games->watchGame(invite.id, whiteSees.callback());
    // White has to be listening before black draws, so that the card arrives through the watch.
    QTRY_VERIFY_WITH_TIMEOUT(channel->isSubscribed(), kWaitMs);

    // Black draws a card: the card action travels in the state document.
    VarkandeEngine blackEngine = VarkandeEngine::fromJson(*started.varkandeState);
    // A reference to the card, which the checks below compare by address with the pending card of
    // other engines. A card must therefore be the same object in each engine.
    const JokerCard& drawn = blackEngine.drawCard();
    // The last argument is the version black read; the write returns the new one.
    AWAIT(blackVersion, black.games->pushVarkandeState(invite.id, blackEngine, false, std::nullopt,
                                                       started.varkandeStateVersion));
    QCOMPARE(blackVersion, started.varkandeStateVersion + 1);
    QTRY_VERIFY_WITH_TIMEOUT(whiteSees.latest && whiteSees.latest->varkandeStateVersion == blackVersion, kWaitMs);
    QCOMPARE(VarkandeEngine::fromJson(*whiteSees.latest->varkandeState).pendingCard(), &drawn);

    // White acts on the document it read before the card: refused, nothing changes.
    VarkandeEngine staleEngine = VarkandeEngine::fromJson(*started.varkandeState);
    // The request itself is a valid one, as it goes through further down; only the document under
    // it is out of date.
    staleEngine.requestConvertToNormal(StoneColor::white);
    AWAIT_FAILURE(StaleVarkandeStateError, stale,
                  white.games->pushVarkandeState(invite.id, staleEngine, false, std::nullopt,
                                                 started.varkandeStateVersion));
    // The HTTP status for a conflict.
    QCOMPARE(stale.httpStatus(), 409);
    AWAIT(afterStale, white.games->loadGame(invite.id));
    // Both the version and the pending card are checked, so a refused write can neither advance
    // the number nor replace the document.
    QCOMPARE(afterStale.varkandeStateVersion, blackVersion);
    QCOMPARE(VarkandeEngine::fromJson(*afterStale.varkandeState).pendingCard(), &drawn);

    // On the fresh document the same request goes through.
    VarkandeEngine freshEngine = VarkandeEngine::fromJson(*afterStale.varkandeState);
    freshEngine.requestConvertToNormal(StoneColor::white);
    AWAIT(whiteVersion, white.games->pushVarkandeState(invite.id, freshEngine, false, std::nullopt,
                                                       afterStale.varkandeStateVersion));
    // Exactly one step after black's write, so the refused attempt used up no version.
    QCOMPARE(whiteVersion, blackVersion + 1);
}

// Creates a QCoreApplication without a GUI, which gives the network code its event loop and lets
// the tests run without a display.
QTEST_GUILESS_MAIN(OnlineEndToEndTest)
#include "online_e2e_test.moc"
