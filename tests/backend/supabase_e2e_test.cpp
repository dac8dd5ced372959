// End-to-end tests of the Supabase client against the local backend emulator, over real HTTP
// and websockets, with the session kept in a throwaway Secret Service keyring.
#include "backend/e2e_support.h"
#include "backend/emulator.h"
#include "backend/json_compare.h"
#include "backend/supabase/supabase_client.h"
#include "backend/supabase/supabase_transport.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTest>
#include <QUuid>

#include <qt6keychain/keychain.h>

#include <chrono>
#include <memory>

using namespace kestrin::supabase;
using nlohmann::json;

namespace {

// Shared by the accounts these tests create, so a later sign-in can repeat it. It has to stay at
// six characters or more, the minimum that the weak-password check below runs into with "12345".
const QString password = QStringLiteral("correct-horse-7");

// Id128 prints the UUID as 32 hex digits without braces or hyphens, and the first ten give 40
// random bits. The tests leave their rows and accounts behind, so names built on this suffix keep
// one run from colliding with an earlier one.
QString uniqueSuffix() {
    return QUuid::createUuid().toString(QUuid::Id128).left(10);
}

// The id is assigned by the server, so it stays empty until signUp() has seen a session for the
// account.
struct TestUser {
    QString email;
    QString username;
    QString id;
};

// What the credential storage holds for an entry: its text, or none when there is no entry.
struct StoredCredential {
    // Keeps "there is no entry" apart from "the storage could not be asked". With answered true
    // and no text the entry is really absent; with answered false, a missing text proves nothing.
    bool answered = false;
    std::optional<QString> text;
};

// Asks the keyring directly, not through the client, so the tests see what was really stored. The
// job reports through a signal, which is why the wait has to run the event loop. QKeychain jobs
// delete themselves after finishing by default, so the error and the text are copied out inside
// the handler.
StoredCredential readCredential(const QString& service, const QString& key) {
    auto* job = new QKeychain::ReadPasswordJob(service);
    job->setKey(key);
    StoredCredential stored;
    bool done = false;
    QObject::connect(job, &QKeychain::Job::finished, [&](QKeychain::Job*) {
        // A missing entry counts as a proper answer, because the check after sign-out expects
        // exactly that result.
        stored.answered = job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound;
        if (job->error() == QKeychain::NoError) {
            stored.text = job->textData();
        }
        done = true;
    });
    job->start();
    if (!QTest::qWaitFor([&] { return done; }, 10'000)) {
        stored.answered = false;
    }
    return stored;
}

// A listener and a writer, both signed in: the listener's channel records the contents of the
// lobby messages the writer posts, and every status the channel reports.
struct LobbyWatch {
    // Two clients, because each holds one session: the listener must receive rows that another
    // user wrote.
    std::unique_ptr<SupabaseClient> listenerClient;
    std::unique_ptr<SupabaseClient> writerClient;
    TestUser listener;
    TestUser writer;
    QStringList received;
    // Reports are appended and not overwritten, so the tests can count joins: one Subscribed means
    // the first join still stands, two mean that the channel was lost and joined again.
    QList<ChannelStatus> statuses;

    // The callbacks capture this, so the watch has to keep its address while the channel lives;
    // signUpLobbyWatch() therefore hands it out on the heap. The suffix gives each call a topic of
    // its own.
    void subscribe(const QString& channelName) {
        auto* channel = listenerClient->channel(channelName + u'_' + uniqueSuffix());
        channel->onPostgresChanges({ChangeEvent::Insert, "lobby_messages", {}}, [this](const PostgresChange& change) {
            // The binding has no filter and the lobby is one table for all users, so rows from
            // other accounts could arrive as well. Without this check they would break the exact
            // list comparisons.
            if (stringOrEmpty(change.record.value("user_id", json())) == writer.id) {
                received << stringOrEmpty(change.record.value("content", json()));
            }
        });
        channel->subscribe([this](ChannelStatus status, const QString&) { statuses << status; });
    }

    // Sends as the writer and names the writer in the row; the server refuses a row that names
    // someone else, as reportsServerFailuresAsErrors() shows. The future has to be awaited to
    // learn of a failed insert.
    QFuture<json> post(const char* content) const {
        return writerClient->execute(PostgrestQuery::table("lobby_messages")
                                         .insert({{"user_id", writer.id.toStdString()},
                                                  {"username", writer.username.toStdString()},
                                                  {"content", content}}));
    }
};

}  // namespace

// Each test signs up its own users and builds its own clients, so the tests share no accounts.
// What they do share is the emulator: dropped or silenced websockets and changed settings act on
// the server as a whole, so the tests have to run one after another and not in parallel against
// one emulator.
class SupabaseEndToEndTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void readsAndWritesRowsWithEveryFilter();
    void callsProceduresWithNamedParameters();
    void reportsServerFailuresAsErrors();
    void tellsAuthErrorsFromDatabaseErrors();
    void keepsTheSessionAcrossRestartsInProtectedStorageOnly();
    void refreshesAnExpiredAccessTokenTransparently();
    void deliversChangesAcrossAKilledWebsocket();
    void followsPresenceAcrossReconnects();
    void reportsARefusedChangeSubscription();
    void keepsTwoChannelsOfOneNameApart();
    void keepsALongSubscriptionAlive();
    void replacesASilentConnection();
    void retriesAJoinLeftUnanswered();
    void handsRefreshedTokensToJoinedChannels();

private:
    std::unique_ptr<SupabaseClient> newClient(const QString& credentialService = {});
    std::optional<TestUser> signUp(SupabaseClient& client, const QString& prefix);
    // Null when a sign-up failed (the reason is logged).
    std::unique_ptr<LobbyWatch> signUpLobbyWatch(const QString& listenerPrefix, const QString& writerPrefix);

    // Filled by initTestCase() before the other slots run. It supplies the address and key for new
    // clients and the control calls that disturb the server.
    Emulator _emulator;
};

// A skip here makes Qt Test leave out the remaining test functions too, so a run without the
// emulator ends as skipped instead of as a series of network failures.
void SupabaseEndToEndTest::initTestCase() {
    QString problem;
    if (!_emulator.load(&problem)) {
        QSKIP(qPrintable(problem + QStringLiteral("; run it through ctest with the local_backend fixture")));
    }
    // A QSettings made without arguments takes its file path from these two names, so they have to
    // be set before the first client is created.
    QCoreApplication::setOrganizationName(QStringLiteral("MorveloTests"));
    QCoreApplication::setApplicationName(QStringLiteral("backend-e2e"));
}

// The storage key is derived from the server URL, which is the same for all these clients, so the
// service name is what separates their saved sessions. By default each client gets a new name;
// passing one name twice lets the second client find the session of the first, as a restarted
// program would.
std::unique_ptr<SupabaseClient> SupabaseEndToEndTest::newClient(const QString& credentialService) {
    return std::make_unique<SupabaseClient>(
        _emulator.url, _emulator.publishableKey,
        credentialService.isEmpty() ? QStringLiteral("morvelo-e2e-") + uniqueSuffix() : credentialService);
}

std::optional<TestUser> SupabaseEndToEndTest::signUp(SupabaseClient& client, const QString& prefix) {
    const QString suffix = uniqueSuffix();
    TestUser user{QStringLiteral("%1-%2@example.org").arg(prefix, suffix), prefix + u'_' + suffix, {}};
    const auto outcome = settle(client.auth().signUp(user.email, password, {{"username", user.username.toStdString()}}));
    // An account without a session is a failure here too. That happens while the server asks for
    // email confirmation, and the tests need a client that is signed in.
    if (!outcome.value || !outcome.value->session) {
        qWarning("sign-up of %s %s", qPrintable(user.email), qPrintable(outcome.describe()));
        return std::nullopt;
    }
    user.id = outcome.value->session->user.id;
    return user;
}

std::unique_ptr<LobbyWatch> SupabaseEndToEndTest::signUpLobbyWatch(const QString& listenerPrefix,
                                                                   const QString& writerPrefix) {
    auto watch = std::make_unique<LobbyWatch>();
    watch->listenerClient = newClient();
    watch->writerClient = newClient();
    // Both sign-ups run before either result is checked, so when both fail both reasons reach the
    // log.
    const auto listener = signUp(*watch->listenerClient, listenerPrefix);
    const auto writer = signUp(*watch->writerClient, writerPrefix);
    if (!listener || !writer) return nullptr;
    watch->listener = *listener;
    watch->writer = *writer;
    return watch;
}

// Runs inserts, the filter kinds, single-row reads, an update and a delete against real tables.
// Two users are needed because an invitation to a game is accepted by the invited player, not by
// the one who sent it.
void SupabaseEndToEndTest::readsAndWritesRowsWithEveryFilter() {
    auto aliceClient = newClient();
    auto bobClient = newClient();
    const auto alice = signUp(*aliceClient, "alice");
    const auto bob = signUp(*bobClient, "bob");
    QVERIFY(alice && bob);
    auto& db = *aliceClient;

    // The sign-up trigger made the profile from the metadata.
    AWAIT(profile, db.execute(PostgrestQuery::table("profiles").select("id, username, rating").eq("id", alice->id).single()));
    QCOMPARE_JSON(profile, json({{"id", alice->id.toStdString()}, {"username", alice->username.toStdString()}, {"rating", 1500}}));

    // Commas, parentheses, quotes and backslashes have a meaning of their own in PostgREST filter
    // lists, and a plus sign in a query string can be read as a space. Sent unescaped in a list,
    // this one value would fall apart at its comma, so it shows whether the client quotes and
    // encodes filter values.
    const QString tricky = QStringLiteral("a,b(c) \"q\" \\ +x");
    const QStringList contents = {QStringLiteral("plain"), tricky, QStringLiteral(" padded "), QStringLiteral("other")};
    // One awaited request per row makes created_at follow the order of the list, which the
    // newest-two check below depends on: "other" was written last and " padded " just before it.
    for (const auto& content : contents) {
        AWAIT(row, db.execute(PostgrestQuery::table("lobby_messages")
                                  .insert({{"user_id", alice->id.toStdString()},
                                           {"username", alice->username.toStdString()},
                                           {"content", content.toStdString()}})
                                  .select()
                                  .single()));
        QCOMPARE(stringOrEmpty(row.value("content", json())), content);
        QVERIFY(row.contains("id") && row.contains("created_at"));
    }
    // Builds a new query on each call, so a filter added for one check does not carry over to the
    // next. The user id keeps out lobby rows left by other tests and earlier runs.
    const auto mine = [&] { return PostgrestQuery::table("lobby_messages").select("content").eq("user_id", alice->id); };
    const auto contentsOf = [](const json& rows) {
        QStringList texts;
        for (const auto& row : rows) {
            texts << stringOrEmpty(row.value("content", json()));
        }
        // The queries passed through here ask for no order, so the rows may come in any. Sorted by
        // character code, the four texts stand as " padded ", the tricky one, "other", "plain",
        // and the expected lists below follow that order.
        texts.sort();
        return texts;
    };

    AWAIT(byEq, db.execute(mine().eq("content", tricky)));
    QCOMPARE(contentsOf(byEq), QStringList{tricky});
    // Two values in one list: the one full of separators and the one with outer spaces. Both have
    // to come back, so neither splitting nor trimming goes unnoticed.
    AWAIT(byIn, db.execute(mine().in("content", {tricky, " padded "})));
    QCOMPARE(contentsOf(byIn), (QStringList{" padded ", tricky}));
    // The alternatives are joined by "or" with each other but by "and" with the user id from
    // mine(), so the same texts written by someone else would not match.
    AWAIT(byAnyOf, db.execute(mine().anyOf({FilterCondition::eq("content", "plain"), FilterCondition::eq("content", tricky)})));
    QCOMPARE(contentsOf(byAnyOf), (QStringList{tricky, "plain"}));
    AWAIT(byNeq, db.execute(mine().neq("content", "plain")));
    QCOMPARE(contentsOf(byNeq), (QStringList{" padded ", tricky, "other"}));
    AWAIT(newestTwo, db.execute(mine().order("created_at", SortOrder::Descending).limit(2)));
    // Compared as it came, without contentsOf(), since sorting would hide a wrong order from the
    // server.
    QCOMPARE_JSON(newestTwo, json::parse(R"([{"content":"other"},{"content":" padded "}])"));

    AWAIT(none, db.execute(mine().eq("content", "never written").maybeSingle()));
    QVERIFY(none.is_null());
    // mine() matches all four rows written above. maybeSingle() turns zero rows into null, but
    // more than one row is still an error; single() below also refuses zero rows, with the same
    // code.
    AWAIT_FAILURE(DatabaseError, several, db.execute(mine().maybeSingle()));
    QCOMPARE(several.code(), QStringLiteral("PGRST116"));
    AWAIT_FAILURE(DatabaseError, missing, db.execute(mine().eq("content", "never written").single()));
    QCOMPARE(missing.code(), QStringLiteral("PGRST116"));
    QCOMPARE(missing.httpStatus(), 406);

    // Update: the invited player accepts; the row comes back changed.
    AWAIT(game, db.execute(PostgrestQuery::table("online_games")
                               .insert({{"board_size", 9},
                                        {"black_user_id", alice->id.toStdString()},
                                        {"white_user_id", bob->id.toStdString()},
                                        {"black_username", alice->username.toStdString()},
                                        {"white_username", bob->username.toStdString()},
                                        {"inviter_id", alice->id.toStdString()},
                                        {"sgf", "(;GM[1]FF[4]SZ[9])"}})
                               .select()
                               .single()));
    // The insert gave no status, so this value was set by the server. The update below depends on
    // it, since accepting needs an open invitation.
    QCOMPARE(stringOrEmpty(game.value("status", json())), QStringLiteral("invited"));
    const QString gameId = stringOrEmpty(game.value("id", json()));
    // Sent from bob's client, as he is the invited side. The select narrows the answer to one
    // column, so it can be compared as a whole without knowing the other values of the row.
    AWAIT(accepted, bobClient->execute(PostgrestQuery::table("online_games").update({{"status", "active"}}).eq("id", gameId).select("status").single()));
    QCOMPARE_JSON(accepted, json({{"status", "active"}}));

    // Delete: a participant leaves a tournament that takes entries; a second delete finds nothing.
    AWAIT(tournament, db.execute(PostgrestQuery::table("tournaments")
                                     .insert({{"organizer_id", alice->id.toStdString()},
                                              {"organizer_username", alice->username.toStdString()},
                                              {"board_size", 9}})
                                     .select()
                                     .single()));
    const QString tournamentId = stringOrEmpty(tournament.value("id", json()));
    QCOMPARE(stringOrEmpty(tournament.value("status", json())), QStringLiteral("joining"));
    AWAIT(joined, db.execute(PostgrestQuery::table("tournament_participants")
                                 .insert({{"tournament_id", tournamentId.toStdString()},
                                          {"user_id", alice->id.toStdString()},
                                          {"username", alice->username.toStdString()}})));
    // Without select() an insert returns no rows, and the client reports that as JSON null. The
    // inserts above that need the new id therefore add select() and single().
    QVERIFY(joined.is_null());
    // select() on a delete returns the rows it removed, which is what tells the two calls apart:
    // the first yields an array with one entry, the second an empty array and no error.
    const auto myEntry = [&] {
        return PostgrestQuery::table("tournament_participants").remove().eq("tournament_id", tournamentId).eq("user_id", alice->id).select("user_id");
    };
    AWAIT(left, db.execute(myEntry()));
    QCOMPARE_JSON(left, json::array({{{"user_id", alice->id.toStdString()}}}));
    AWAIT(leftAgain, db.execute(myEntry()));
    QCOMPARE_JSON(leftAgain, json::array());
}

void SupabaseEndToEndTest::callsProceduresWithNamedParameters() {
    auto aliceClient = newClient();
    const auto alice = signUp(*aliceClient, "carol");
    QVERIFY(alice);
    // Signed out: the procedure is open to the anonymous role, reached with the key alone.
    auto anonymous = newClient();
    // The name is sent in capitals with spaces around it, for example "  CAROL_0A1B2C3D4E " for
    // carol_0a1b2c3d4e, and must still find the account. The lookup thus ignores case and outer
    // spaces.
    AWAIT(email, anonymous->execute(PostgrestQuery::rpc("email_for_username", {{"p_username", ("  " + alice->username.toUpper() + " ").toStdString()}})));
    QCOMPARE_JSON(email, json(alice->email.toStdString()));
    AWAIT(unknown, anonymous->execute(PostgrestQuery::rpc("email_for_username", {{"p_username", "nobody-" + uniqueSuffix().toStdString()}})));
    // An unknown name is an ordinary answer, null, and not an error. A misnamed parameter must not
    // look the same, which is what the next call checks.
    QVERIFY(unknown.is_null());
    // PostgREST finds a procedure by its name together with the names of its parameters. With
    // p_name in place of p_username no procedure matches, so the call fails as not found and does
    // not run with a missing value.
    AWAIT_FAILURE(DatabaseError, wrongName, anonymous->execute(PostgrestQuery::rpc("email_for_username", {{"p_name", "x"}})));
    QCOMPARE(wrongName.httpStatus(), 404);
    QCOMPARE(wrongName.code(), QStringLiteral("PGRST202"));
}

void SupabaseEndToEndTest::reportsServerFailuresAsErrors() {
    auto aliceClient = newClient();
    auto bobClient = newClient();
    const auto alice = signUp(*aliceClient, "dave");
    const auto bob = signUp(*bobClient, "erin");
    QVERIFY(alice && bob);
    // The author named in the row and the client that sends it are chosen separately, so a test
    // can post in another user's name.
    const auto message = [](const TestUser& author) {
        return PostgrestQuery::table("lobby_messages").insert({{"user_id", author.id.toStdString()}, {"username", "x"}, {"content", "hello"}});
    };

    auto anonymous = newClient();
    AWAIT_FAILURE(DatabaseError, anonInsert, anonymous->execute(message(*alice)));
    QCOMPARE(anonInsert.code(), QStringLiteral("42501"));
    // The same database code arrives with two HTTP statuses: 401 when nobody is signed in, where
    // signing in might help, and 403 below for a signed-in user who lacks the right.
    QCOMPARE(anonInsert.httpStatus(), 401);

    AWAIT_FAILURE(DatabaseError, impersonation, aliceClient->execute(message(*bob)));
    QCOMPARE(impersonation.code(), QStringLiteral("42501"));
    QCOMPARE(impersonation.httpStatus(), 403);
    QVERIFY2(impersonation.message().contains(QStringLiteral("row-level security")), qPrintable(impersonation.message()));

    // The table name lacks its final "s". It has to fail as an error and not read as an empty
    // table.
    AWAIT_FAILURE(DatabaseError, unknownTable, aliceClient->execute(PostgrestQuery::table("lobby_message")));
    QCOMPARE(unknownTable.httpStatus(), 404);

    // An update without a filter would address all rows of the table, and the server refuses it as
    // a whole. Callers therefore need at least one filter on an update.
    AWAIT_FAILURE(DatabaseError, unfiltered, aliceClient->execute(PostgrestQuery::table("online_games").update({{"status", "active"}})));
    QCOMPARE(unfiltered.code(), QStringLiteral("21000"));

    // The text is three spaces, so it is not empty but still blank, and a check constraint in the
    // database turns it down. The author is alice herself, which leaves the content as the reason
    // for the refusal.
    AWAIT_FAILURE(DatabaseError, check, aliceClient->execute(PostgrestQuery::table("lobby_messages").insert({{"user_id", alice->id.toStdString()}, {"username", "x"}, {"content", "   "}})));
    QCOMPARE(check.code(), QStringLiteral("23514"));

    // Nobody listening: no answer at all is a network error, not an empty result.
    SupabaseClient unreachable(QUrl(QStringLiteral("http://127.0.0.1:9")), _emulator.publishableKey,
                               QStringLiteral("morvelo-e2e-unreachable"));
    AWAIT_FAILURE(NetworkError, noAnswer, unreachable.execute(PostgrestQuery::table("profiles")));
    // Status 0 stands for "no HTTP answer arrived", so code that looks at the status can tell this
    // case from a refusal by the server.
    QCOMPARE(noAnswer.httpStatus(), 0);

    SupabaseClient wrongKey(_emulator.url, QStringLiteral("sb_publishable_wrongwrongwrongwrongwrongwrong0"),
                            QStringLiteral("morvelo-e2e-wrong-key"));
    // The server did answer here, so the failure is a DatabaseError with a status and a message,
    // unlike the NetworkError above.
    AWAIT_FAILURE(DatabaseError, refusedKey, wrongKey.execute(PostgrestQuery::table("profiles")));
    QCOMPARE(refusedKey.httpStatus(), 401);
    QCOMPARE(refusedKey.message(), QStringLiteral("Invalid API key"));
}

void SupabaseEndToEndTest::tellsAuthErrorsFromDatabaseErrors() {
    auto client = newClient();
    const auto frank = signUp(*client, "frank");
    QVERIFY(frank);

    // A second client that nobody has signed in on. The failed attempts below must leave it that
    // way, so a user appearing on it would mean that a refused call had changed the session.
    auto other = newClient();
    AWAIT_FAILURE(AuthError, wrongPassword, other->auth().signInWithPassword(frank->email, "not-the-password"));
    QCOMPARE(wrongPassword.httpStatus(), 400);
    QCOMPARE(wrongPassword.code(), QStringLiteral("invalid_credentials"));
    QCOMPARE(wrongPassword.message(), QStringLiteral("Invalid login credentials"));
    QVERIFY(!other->auth().currentUser());

    // The address is frank's but the user name is a different one, so it is the address that is
    // refused.
    AWAIT_FAILURE(AuthError, taken, other->auth().signUp(frank->email, password, {{"username", "frank-again"}}));
    QCOMPARE(taken.message(), QStringLiteral("User already registered"));

    // The user name belongs to frank in another letter case: the profile trigger refuses it.
    AWAIT_FAILURE(AuthError, takenName, other->auth().signUp("x-" + uniqueSuffix() + "@example.org", password, {{"username", frank->username.toUpper().toStdString()}}));
    // Two wordings are accepted, since the server may answer with its general text for a failed
    // save or pass on the name of the violated constraint.
    QVERIFY2(takenName.message().contains(QStringLiteral("Database error saving new user"), Qt::CaseInsensitive) ||
                 takenName.message().contains(QStringLiteral("profiles_username_lower_key")),
             qPrintable(takenName.message()));

    // Five characters, one short of the minimum. Address and user name are both new, which leaves
    // the password as the reason for the refusal.
    AWAIT_FAILURE(AuthError, weak, other->auth().signUp("y-" + uniqueSuffix() + "@example.org", "12345", {{"username", "y" + uniqueSuffix().toStdString()}}));
    QCOMPARE(weak.code(), QStringLiteral("weak_password"));
    QVERIFY(weak.message().startsWith(QStringLiteral("Password should be at least 6 characters")));

    {
        // The override is kept to this block, because signUp() treats an account without a session
        // as a failure and the tests that follow could not create their users under this setting.
        SettingOverride confirmation(_emulator, "confirm_email", true);
        QVERIFY(confirmation.applied());
        const QString email = "z-" + uniqueSuffix() + "@example.org";
        AWAIT(pending, other->auth().signUp(email, password, {{"username", "z" + uniqueSuffix().toStdString()}}));
        // With confirmation required, a sign-up succeeds with a user but no session. Callers have
        // to check the session before treating the user as signed in.
        QVERIFY(pending.user && !pending.session);
        QVERIFY(!other->auth().currentUser());
        // The password is right, so the refusal must carry a code of its own and not the
        // invalid_credentials seen above; a program can then ask the user to confirm the address.
        AWAIT_FAILURE(AuthError, unconfirmed, other->auth().signInWithPassword(email, password));
        QCOMPARE(unconfirmed.code(), QStringLiteral("email_not_confirmed"));
    }

    // Password reset mails are accepted for known and unknown addresses alike.
    AWAIT(resetKnown, other->auth().resetPasswordForEmail(frank->email));
    AWAIT(resetUnknown, other->auth().resetPasswordForEmail("nobody-" + uniqueSuffix() + "@example.org"));
    Q_UNUSED(resetKnown);
    Q_UNUSED(resetUnknown);
    // Since both calls succeed alike, the answer does not show whether a mail went out. The
    // emulator's list of mails does, for the known address. The address goes into a query string
    // and is percent-encoded for that.
    const auto mails = _emulator.control("GET", "mails?email=" + percentEncode(frank->email));
    QVERIFY(mails && mails->status == 200);
    QVERIFY2(mails->body.contains("\"recovery\""), mails->body.constData());
}

// Three clients with one credential service name stand for three starts of the program: the first
// signs up, the second restores the session and signs out, the third must find nothing.
void SupabaseEndToEndTest::keepsTheSessionAcrossRestartsInProtectedStorageOnly() {
    const QString service = QStringLiteral("morvelo-e2e-restart-") + uniqueSuffix();
    const QString storageKey = SupabaseClient::sessionStorageKey(_emulator.url);
    std::optional<TestUser> grace;
    QString firstAccessToken;
    {
        // The client is destroyed at the end of this block, as on leaving the program. What is
        // read afterwards is therefore what was saved, not state still held in memory.
        auto first = newClient(service);
        grace = signUp(*first, "grace");
        QVERIFY(grace);
        firstAccessToken = first->auth().currentAccessToken();
    }

    // The refresh token is in the credential storage and in no settings file.
    const auto stored = readCredential(service, storageKey);
    QVERIFY(stored.answered && stored.text && !stored.text->isEmpty());
    const QString refreshToken = *stored.text;
    QDirIterator files(qEnvironmentVariable("XDG_CONFIG_HOME"), QDir::Files, QDirIterator::Subdirectories);
    // Counts the files that mention the user's id. Without it the two checks for tokens would also
    // pass if the search looked in the wrong directory or found no files; exactly one hit shows
    // that the saved user data was among the files read.
    int settingsFiles = 0;
    while (files.hasNext()) {
        QFile file(files.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        settingsFiles += content.contains(grace->id.toUtf8()) ? 1 : 0;
        QVERIFY2(!content.contains(refreshToken.toUtf8()), qPrintable(file.fileName()));
        QVERIFY2(!content.contains(firstAccessToken.toUtf8()), qPrintable(file.fileName()));
    }
    QCOMPARE(settingsFiles, 1);

    // The next start is signed in at once, with the user's metadata, and its requests run as the user.
    auto second = newClient(service);
    // The session is restored asynchronously, so currentUser() is looked at after this has
    // finished. The next three checks come before a request for the user is made, so they show
    // what the restore alone provides.
    AWAIT(restored, second->initialize());
    Q_UNUSED(restored);
    QVERIFY(second->auth().currentUser());
    QCOMPARE(second->auth().currentUser()->id, grace->id);
    QCOMPARE_JSON(second->auth().currentUser()->userMetadata.value("username", json()), json(grace->username.toStdString()));
    // Asks the server for the user, so it also shows that the restored session is valid there and
    // not just present locally.
    AWAIT(user, second->auth().fetchUser());
    QCOMPARE(user.email, grace->email);
    AWAIT(myMessages, second->execute(PostgrestQuery::table("lobby_messages").select("id").limit(1)));
    QVERIFY(myMessages.is_array());  // readable only when signed in
    // The restart refreshed the session: the stored refresh token rotated.
    const auto rotated = readCredential(service, storageKey);
    QVERIFY(rotated.answered && rotated.text && *rotated.text != refreshToken);

    // Copied before signing out, because the client gives up its session then and the old token is
    // needed for the check against the server.
    const QByteArray secondAccessToken = second->auth().currentAccessToken().toUtf8();
    AWAIT(signedOut, second->signOut());
    Q_UNUSED(signedOut);
    QVERIFY(!second->auth().currentUser());
    const auto afterSignOut = readCredential(service, storageKey);
    // The storage answered and has no entry. Testing the text alone would also pass if the keyring
    // could not be read.
    QVERIFY(afterSignOut.answered && !afterSignOut.text);
    // The raw request presents the old token as it is, with no client to refresh or drop it. The
    // refusal shows that signing out ended the session on the server and did not just forget it
    // locally.
    const auto revoked = _emulator.raw("GET", "/auth/v1/user", secondAccessToken);
    QVERIFY(revoked);
    QCOMPARE(revoked->status, 403);

    auto third = newClient(service);
    // Starting with no saved session has to succeed with nobody signed in; it is the normal first
    // start and not a failure.
    AWAIT(nothingToRestore, third->initialize());
    Q_UNUSED(nothingToRestore);
    QVERIFY(!third->auth().currentUser());
}

void SupabaseEndToEndTest::refreshesAnExpiredAccessTokenTransparently() {
    // Has to be in force before the sign-up, because a token gets its end when it is issued. The
    // wait of 3 s below then goes past the 2 s lifetime.
    SettingOverride shortTokens(_emulator, "access_token_lifetime_seconds", 2);
    QVERIFY(shortTokens.applied());
    auto client = newClient();
    const auto heidi = signUp(*client, "heidi");
    QVERIFY(heidi);
    const QString expiring = client->auth().currentAccessToken();
    QTest::qWait(3000);

    // The server no longer takes the old token...
    const auto refused = _emulator.raw("GET", "/rest/v1/profiles?select=id", expiring.toUtf8());
    // Proves that the token had really run out. Without this the request below could pass on the
    // old token and show nothing about refreshing.
    QVERIFY(refused);
    QCOMPARE(refused->status, 401);
    // ...but the client's request goes through as the user, on a fresh token.
    AWAIT(mine, client->execute(PostgrestQuery::table("profiles").select("id").eq("id", heidi->id).maybeSingle()));
    QCOMPARE_JSON(mine, json({{"id", heidi->id.toStdString()}}));
    QVERIFY(client->auth().currentAccessToken() != expiring);
    QVERIFY(client->auth().currentUser());
}

// One client listens through a channel with two bindings while the other writes. The same steps
// run before and after the server cuts the connection, so the second half shows that both bindings
// are restored by the client itself.
void SupabaseEndToEndTest::deliversChangesAcrossAKilledWebsocket() {
    auto aliceClient = newClient();
    auto bobClient = newClient();
    const auto alice = signUp(*aliceClient, "ivan");
    const auto bob = signUp(*bobClient, "judy");
    QVERIFY(alice && bob);

    // Bob invites and alice is the invited side, so it is alice's client that can accept the games
    // below. Two games are made so that one can show what the filter keeps out.
    const auto newGame = [&] {
        return bobClient->execute(PostgrestQuery::table("online_games")
                                      .insert({{"board_size", 9},
                                               {"black_user_id", bob->id.toStdString()},
                                               {"white_user_id", alice->id.toStdString()},
                                               {"black_username", bob->username.toStdString()},
                                               {"white_username", alice->username.toStdString()},
                                               {"inviter_id", bob->id.toStdString()},
                                               {"sgf", "(;GM[1]FF[4]SZ[9])"}})
                                      .select("id")
                                      .single());
    };
    AWAIT(watchedGame, newGame());
    AWAIT(otherGame, newGame());
    const QString watchedId = stringOrEmpty(watchedGame.at("id"));
    const QString otherId = stringOrEmpty(otherGame.at("id"));

    QStringList lobbyContents;
    QStringList gameStatuses;
    QList<ChannelStatus> statuses;
    // The channel is deleted after unsubscribe(). The QPointer turns null then, which the end of
    // the test waits for, where a plain pointer would be left dangling.
    QPointer<RealtimeChannel> channel = aliceClient->channel("e2e_" + uniqueSuffix());
    // Both bindings are added before subscribe(), because the join message tells the server which
    // changes to send.
    channel
        ->onPostgresChanges({ChangeEvent::Insert, "lobby_messages", {}},
                            [&](const PostgresChange& change) {
                                if (stringOrEmpty(change.record.value("user_id", json())) == bob->id) {
                                    lobbyContents << stringOrEmpty(change.record.value("content", json()));
                                }
                            })
        .onPostgresChanges({ChangeEvent::Update, "online_games", PostgresChangesBinding::eqFilter("id", watchedId)},
                           [&](const PostgresChange& change) {
                               QCOMPARE(change.type, ChangeEvent::Update);
                               gameStatuses << stringOrEmpty(change.record.value("id", json())) + u' ' +
                                                   stringOrEmpty(change.record.value("status", json()));
                           });
    channel->subscribe([&](ChannelStatus status, const QString&) { statuses << status; });
    QTRY_VERIFY_WITH_TIMEOUT(statuses.contains(ChannelStatus::Subscribed), 15'000);

    const auto say = [&](const char* content) {
        return bobClient->execute(PostgrestQuery::table("lobby_messages")
                                      .insert({{"user_id", bob->id.toStdString()}, {"username", bob->username.toStdString()}, {"content", content}}));
    };
    AWAIT(sentBefore, say("before"));
    Q_UNUSED(sentBefore);
    QTRY_COMPARE_WITH_TIMEOUT(lobbyContents, QStringList{"before"}, 10'000);

    // The filter lets through the watched game only. White accepts both invitations.
    AWAIT(otherAccepted, aliceClient->execute(PostgrestQuery::table("online_games").update({{"status", "active"}}).eq("id", otherId)));
    // The unwatched game was accepted first. Had the filter let that change through, its id would
    // stand at the head of gameStatuses and the comparison below would fail.
    AWAIT(watchedAccepted, aliceClient->execute(PostgrestQuery::table("online_games").update({{"status", "active"}}).eq("id", watchedId)));
    Q_UNUSED(otherAccepted);
    Q_UNUSED(watchedAccepted);
    QTRY_COMPARE_WITH_TIMEOUT(gameStatuses, QStringList{watchedId + " active"}, 10'000);

    // The server drops every websocket, as a lost network would.
    const auto dropped = _emulator.control("POST", "realtime/disconnect");
    QVERIFY(dropped && dropped->status == 204);
    QTRY_VERIFY_WITH_TIMEOUT(statuses.contains(ChannelStatus::ChannelError), 10'000);
    // Counted, because the Subscribed of the first join is still in the list and contains() would
    // be true at once. The second one marks the rejoin, and the next message waits for it so that
    // it is not posted while nobody listens.
    QTRY_COMPARE_WITH_TIMEOUT(statuses.count(ChannelStatus::Subscribed), 2, 20'000);

    AWAIT(sentAfter, say("after"));
    Q_UNUSED(sentAfter);
    // The whole list is compared, so the test also fails if the rejoin delivered "before" a second
    // time.
    QTRY_COMPARE_WITH_TIMEOUT(lobbyContents, (QStringList{"before", "after"}), 10'000);
    AWAIT(finished, bobClient->execute(PostgrestQuery::table("online_games").update({{"status", "finished"}, {"result_text", "Beyaz+R"}}).eq("id", watchedId)));
    Q_UNUSED(finished);
    QTRY_COMPARE_WITH_TIMEOUT(gameStatuses, (QStringList{watchedId + " active", watchedId + " finished"}), 10'000);

    AWAIT(left, channel->unsubscribe());
    Q_UNUSED(left);
    // Checked with a retry, since the object may be deleted a little later than the unsubscribe
    // finishes.
    QTRY_VERIFY(channel.isNull());
    QVERIFY(aliceClient->realtime().channels().isEmpty());
}

void SupabaseEndToEndTest::followsPresenceAcrossReconnects() {
    auto aliceClient = newClient();
    auto bobClient = newClient();
    const auto alice = signUp(*aliceClient, "kim");
    const auto bob = signUp(*bobClient, "leo");
    QVERIFY(alice && bob);
    const QString room = "e2e_presence_" + uniqueSuffix();

    // The callbacks hold references to these members, so each Member has to stay in place while
    // its channel is in use.
    struct Member {
        QPointer<RealtimeChannel> channel;
        QStringList present;  // user ids seen, sorted
        // Lets the test decide whether a join announces the user. The subscription callback reads
        // it each time, not just on the first join.
        bool tracking = true;
    };
    const auto join = [&](SupabaseClient& client, const TestUser& user, Member& member) {
        member.channel = client.channel(room);
        member.channel->onPresenceSync([&member] {
            // The list is rebuilt from the full state on each sync and not patched, so someone who
            // left drops out without special handling. One presence key can hold several entries,
            // hence the inner loop.
            QStringList ids;
            const auto state = member.channel->presenceState();
            for (const auto& metas : state) {
                for (const auto& meta : metas) {
                    ids << stringOrEmpty(meta.value("user_id", json()));
                }
            }
            ids.sort();
            member.present = ids;
        });
        // As the lobby does: track on every (re)subscription.
        member.channel->subscribe([&member, &user](ChannelStatus status, const QString&) {
            if (status == ChannelStatus::Subscribed && member.tracking) {
                member.channel->track({{"user_id", user.id.toStdString()}, {"username", user.username.toStdString()}});
            }
        });
    };
    Member aliceSide;
    Member bobSide;
    join(*aliceClient, *alice, aliceSide);
    join(*bobClient, *bob, bobSide);
    // The ids are random, so which of the two sorts first differs from run to run; both sides of
    // the comparison are sorted.
    QStringList both = {alice->id, bob->id};
    both.sort();
    QTRY_COMPARE_WITH_TIMEOUT(aliceSide.present, both, 15'000);
    QTRY_COMPARE_WITH_TIMEOUT(bobSide.present, both, 15'000);

    // Switched off before untrack(), so that a rejoin in between would not announce bob again.
    bobSide.tracking = false;
    AWAIT(untracked, bobSide.channel->untrack());
    Q_UNUSED(untracked);
    QTRY_COMPARE_WITH_TIMEOUT(aliceSide.present, QStringList{alice->id}, 10'000);

    const auto dropped = _emulator.control("POST", "realtime/disconnect");
    QVERIFY(dropped && dropped->status == 204);
    // Has to be on again before bob's channel next reports Subscribed, because the callback reads
    // it at that moment. If it were still off, bob would rejoin without being seen.
    bobSide.tracking = true;
    // Both rejoin; each tracks again and sees the other.
    QTRY_COMPARE_WITH_TIMEOUT(aliceSide.present, both, 20'000);
    QTRY_COMPARE_WITH_TIMEOUT(bobSide.present, both, 20'000);

    // Signing out leaves the channels: the other side sees the member go.
    AWAIT(signedOut, aliceClient->signOut());
    Q_UNUSED(signedOut);
    QTRY_VERIFY(aliceSide.channel.isNull());
    QTRY_COMPARE_WITH_TIMEOUT(bobSide.present, QStringList{bob->id}, 10'000);
}

void SupabaseEndToEndTest::reportsARefusedChangeSubscription() {
    auto client = newClient();
    QVERIFY(signUp(*client, "mia"));
    QList<QPair<ChannelStatus, QString>> statuses;
    auto* channel = client->channel("e2e_bad_filter_" + uniqueSuffix());
    // The filter uses "like", which the server turns down for change subscriptions. The callback
    // can stay empty, as no change is expected to arrive.
    channel->onPostgresChanges({ChangeEvent::Insert, "lobby_messages", "content=like.x*"}, [](const PostgresChange&) {});
    channel->subscribe([&](ChannelStatus status, const QString& reason) { statuses.append({status, reason}); });
    // Waits for any status at all, so a wrongly reported Subscribed ends the wait and fails the
    // next check at once instead of running into the timeout.
    QTRY_VERIFY_WITH_TIMEOUT(!statuses.isEmpty(), 15'000);
    QCOMPARE(statuses.front().first, ChannelStatus::ChannelError);
    QVERIFY2(statuses.front().second.contains(QStringLiteral("filter")), qPrintable(statuses.front().second));
    QVERIFY(!channel->isSubscribed());
}

// Two watches of one thing in one client (a board followed in a room and also opened on its
// own screen): leaving one must not end the other's changes, and a channel opened again after
// its predecessor left (a screen reopened) is back on the shared topic.
void SupabaseEndToEndTest::keepsTwoChannelsOfOneNameApart() {
    const auto watch = signUpLobbyWatch("uma", "vito");
    QVERIFY(watch);
    const QString name = "e2e_twice_" + uniqueSuffix();
    struct Watcher {
        QPointer<RealtimeChannel> channel;
        QStringList received;
        bool subscribed = false;
    };
    // Opens a channel under the shared name and ties it to one Watcher, so what each of them
    // receives can be compared separately. The Watcher is captured by reference and has to outlive
    // its channel's callbacks.
    const auto open = [&](Watcher& watcher) {
        watcher.channel = watch->listenerClient->channel(name);
        watcher.channel->onPostgresChanges({ChangeEvent::Insert, "lobby_messages", {}}, [&](const PostgresChange& change) {
            if (stringOrEmpty(change.record.value("user_id", json())) == watch->writer.id) {
                watcher.received << stringOrEmpty(change.record.value("content", json()));
            }
        });
        watcher.channel->subscribe([&watcher](ChannelStatus status, const QString&) {
            if (status == ChannelStatus::Subscribed) watcher.subscribed = true;
        });
    };
    Watcher first;
    Watcher second;
    open(first);
    open(second);
    // The first channel gets the plain topic and the second one a number: for a name "e2e_twice_x"
    // that is "realtime:e2e_twice_x" and "realtime:e2e_twice_x:2". Different topics let the server
    // treat them as two subscriptions.
    QCOMPARE(first.channel->topic(), "realtime:" + name);
    QCOMPARE(second.channel->topic(), "realtime:" + name + ":2");
    // Both joins have to be complete before the first message, since a channel that joins later
    // would miss it.
    QTRY_VERIFY_WITH_TIMEOUT(first.subscribed && second.subscribed, 15'000);
    AWAIT(toBoth, watch->post("both"));
    Q_UNUSED(toBoth);
    QTRY_COMPARE_WITH_TIMEOUT(first.received, QStringList{"both"}, 10'000);
    QTRY_COMPARE_WITH_TIMEOUT(second.received, QStringList{"both"}, 10'000);

    AWAIT(left, first.channel->unsubscribe());
    Q_UNUSED(left);
    AWAIT(toSecond, watch->post("second"));
    Q_UNUSED(toSecond);
    QTRY_COMPARE_WITH_TIMEOUT(second.received, (QStringList{"both", "second"}), 10'000);
    // The message has arrived already; this also checks that the second channel does not believe
    // itself closed by the first one's leaving.
    QVERIFY(second.channel->isSubscribed());

    Watcher reopened;
    open(reopened);
    // The plain topic is free again because the unsubscribe above was awaited. The second channel
    // keeps its number and is not moved up.
    QCOMPARE(reopened.channel->topic(), "realtime:" + name);
    QTRY_VERIFY_WITH_TIMEOUT(reopened.subscribed, 15'000);
    AWAIT(toBothAgain, watch->post("again"));
    Q_UNUSED(toBothAgain);
    // The new watcher gets "again" and none of the earlier messages, and the second one below gets
    // it once although two channels are open.
    QTRY_COMPARE_WITH_TIMEOUT(reopened.received, QStringList{"again"}, 10'000);
    QTRY_COMPARE_WITH_TIMEOUT(second.received, (QStringList{"both", "second", "again"}), 10'000);
}

// Quiet for longer than the server's 60 s idle limit: heartbeats keep the socket.
void SupabaseEndToEndTest::keepsALongSubscriptionAlive() {
    const auto watch = signUpLobbyWatch("nina", "omar");
    QVERIFY(watch);
    watch->subscribe("e2e_long");
    QTRY_COMPARE_WITH_TIMEOUT(watch->statuses, QList<ChannelStatus>{ChannelStatus::Subscribed}, 15'000);

    // 10 s beyond the idle limit. The heartbeat interval is left at the client's default, since
    // that is what has to keep the connection open.
    QTest::qWait(70'000);
    QCOMPARE(watch->statuses, QList<ChannelStatus>{ChannelStatus::Subscribed});
    AWAIT(sent, watch->post("still there?"));
    Q_UNUSED(sent);
    QTRY_COMPARE_WITH_TIMEOUT(watch->received, QStringList{"still there?"}, 10'000);
    // Compared once more after the message, because a connection lost and rejoined in between
    // could still have delivered it. A single Subscribed shows that the first connection lasted.
    QCOMPARE(watch->statuses, QList<ChannelStatus>{ChannelStatus::Subscribed});
}

// A connection that stays open but carries nothing any more (heartbeats unanswered) is
// dropped by the client, which reconnects and rejoins.
void SupabaseEndToEndTest::replacesASilentConnection() {
    const auto watch = signUpLobbyWatch("nora", "olaf");
    QVERIFY(watch);
    // Set before subscribe(), so the connection runs at this pace from its start and the silence
    // is noticed within the 10 s allowed below.
    watch->listenerClient->realtime().setHeartbeatInterval(std::chrono::milliseconds(500));
    watch->subscribe("e2e_silent");
    QTRY_COMPARE_WITH_TIMEOUT(watch->statuses, QList<ChannelStatus>{ChannelStatus::Subscribed}, 15'000);
    // Lasts three heartbeat intervals. Without this quiet stretch the test could not tell a client
    // that notices silence from one that drops healthy connections too.
    QTest::qWait(1'500);  // answered heartbeats keep the connection
    QCOMPARE(watch->statuses, QList<ChannelStatus>{ChannelStatus::Subscribed});

    const auto silenced = _emulator.control("POST", "realtime/silence");
    QVERIFY(silenced && silenced->status == 204);
    QTRY_VERIFY_WITH_TIMEOUT(watch->statuses.contains(ChannelStatus::ChannelError), 10'000);
    // One join from the start and one on the replacement connection; reaching two shows that the
    // channel came back without being subscribed again by the test.
    QTRY_COMPARE_WITH_TIMEOUT(watch->statuses.count(ChannelStatus::Subscribed), 2, 20'000);

    AWAIT(sent, watch->post("heard again"));
    Q_UNUSED(sent);
    QTRY_COMPARE_WITH_TIMEOUT(watch->received, QStringList{"heard again"}, 10'000);
}

// A join the server leaves unanswered is reported as timed out and retried; the channel joins
// once the silent connection has been replaced. Heartbeats 12 s apart detect the silence only
// after the join's 10 s have run out.
void SupabaseEndToEndTest::retriesAJoinLeftUnanswered() {
    const auto watch = signUpLobbyWatch("rita", "sven");
    QVERIFY(watch);
    watch->listenerClient->realtime().setHeartbeatInterval(std::chrono::seconds(12));
    watch->subscribe("e2e_first");
    // This channel brings the connection up while it still answers. The silence must start after
    // its join, so that the later channel sends its own join into a connection that looks healthy.
    QTRY_COMPARE_WITH_TIMEOUT(watch->statuses, QList<ChannelStatus>{ChannelStatus::Subscribed}, 15'000);

    const auto silenced = _emulator.control("POST", "realtime/silence");
    QVERIFY(silenced && silenced->status == 204);
    QList<ChannelStatus> laterStatuses;
    watch->listenerClient->channel("e2e_later_" + uniqueSuffix())->subscribe([&](ChannelStatus status, const QString&) {
        laterStatuses << status;
    });
    QTRY_VERIFY_WITH_TIMEOUT(!laterStatuses.isEmpty(), 15'000);
    // The first report has to be the timeout. A ChannelError here would mean that the silent
    // connection was noticed before the join had run out of time, which is not the case under
    // test.
    QCOMPARE(laterStatuses.first(), ChannelStatus::TimedOut);
    QTRY_VERIFY_WITH_TIMEOUT(laterStatuses.contains(ChannelStatus::Subscribed), 30'000);
    // The channel that had joined before the silence must be restored as well, not just the one
    // whose join was left waiting.
    QTRY_COMPARE_WITH_TIMEOUT(watch->statuses.count(ChannelStatus::Subscribed), 2, 10'000);
}

// The server ends a channel whose token has run out; a refresh must reach it before that.
void SupabaseEndToEndTest::handsRefreshedTokensToJoinedChannels() {
    SettingOverride shortTokens(_emulator, "access_token_lifetime_seconds", 10);
    QVERIFY(shortTokens.applied());
    const auto watch = signUpLobbyWatch("pia", "quinn");
    QVERIFY(watch);
    // Started after both sign-ups, so the listener's token is at least as old as the timer says. A
    // wait measured by it cannot end before the token has reached that age.
    QElapsedTimer sinceSignIn;
    sinceSignIn.start();
    // Kept to show further down that the request really exchanged the token; without that, the
    // last check would not test the handover.
    const QString firstToken = watch->listenerClient->auth().currentAccessToken();
    watch->subscribe("e2e_token");
    QTRY_COMPARE_WITH_TIMEOUT(watch->statuses, QList<ChannelStatus>{ChannelStatus::Subscribed}, 15'000);

    // Any request refreshes a token this close to its end, and the channel gets the new one.
    QTest::qWait(qMax<qint64>(0, 4000 - sinceSignIn.elapsed()));
    AWAIT(read, watch->listenerClient->execute(
                    PostgrestQuery::table("profiles").select("id").eq("id", watch->listener.id)));
    Q_UNUSED(read);
    // The times fit together like this: the first token ends at about 10 s, the request at about 4
    // s fetches one that lasts until about 14 s, and the message at 12 s falls between the two.
    // Changing the lifetime or either wait means working this out again.
    QVERIFY(watch->listenerClient->auth().currentAccessToken() != firstToken);

    // Past the first token's end (10 s after sign-in), within the second one's.
    QTest::qWait(qMax<qint64>(0, 12'000 - sinceSignIn.elapsed()));
    AWAIT(sent, watch->post("fresh token"));
    Q_UNUSED(sent);
    QTRY_COMPARE_WITH_TIMEOUT(watch->received, QStringList{"fresh token"}, 5'000);
    // Still the one Subscribed from the start, so the server did not end the channel when the
    // first token ran out. A channel that was closed and joined again would show more entries.
    QCOMPARE(watch->statuses, QList<ChannelStatus>{ChannelStatus::Subscribed});
}

// The guiless main provides a QCoreApplication, whose event loop the network, websocket and
// keyring calls need, without requiring a display.
QTEST_GUILESS_MAIN(SupabaseEndToEndTest)
#include "supabase_e2e_test.moc"
