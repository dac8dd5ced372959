// The account services against the local backend emulator over real HTTP: sign-in by user
// name, registration, password reset, the profile row, and the remembered login kept in a
// throwaway Secret Service keyring.
#include "backend/auth_service.h"
#include "backend/backend_client.h"
#include "backend/credential_store.h"
#include "backend/e2e_support.h"
#include "backend/emulator.h"
#include "backend/profile_service.h"
#include "backend/supabase/supabase_client.h"
#include "core/errors.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QSettings>
#include <QTest>
#include <QUuid>

#include <qt6keychain/keychain.h>

using namespace kestrin;

namespace {

// The Id128 form is 32 hex digits without braces or hyphens, and the first eight are kept. The
// backend's data outlives a single test, so fixed names would collide with accounts left by
// earlier tests or runs.
QString uniqueSuffix() {
    return QUuid::createUuid().toString(QUuid::Id128).left(8);
}

QString uniqueEmail(const QString& prefix) {
    return QStringLiteral("%1-%2@example.org").arg(prefix, uniqueSuffix());
}

// The underscore and suffix add nine characters, so a prefix may have at most 15 before the name
// passes the 24-character limit that these tests expect from registration: "ayse" gives 13.
QString uniqueName(const QString& prefix) {
    return prefix + u'_' + uniqueSuffix();
}

// The number of mails the emulator has recorded, for all addresses or one.
int mailCount(Emulator& emulator, const QString& email = {}) {
    // The address is percent-encoded because it becomes a query value: its @ travels as %40.
    const QByteArray path = email.isEmpty() ? QByteArray("mails")
                                            : "mails?email=" + QUrl::toPercentEncoding(email);
    const auto answer = emulator.control("GET", path);
    // A request that fails or answers with another status gives -1, which keeps "could not ask"
    // apart from "no mails". A caller that only compares two counts has to rule out -1 first, or
    // two failures would look equal.
    return answer && answer->status == 200 ? int(json::parse(answer->body.toStdString()).size()) : -1;
}

// The keychain job is asynchronous, so the event loop runs here until the job reports back or ten
// seconds have passed. The signal is connected before start() so that the result cannot be missed.
bool deleteKeychainEntry(const QString& service, const QString& key) {
    auto* job = new QKeychain::DeletePasswordJob(service);
    job->setKey(key);
    bool done = false;
    QObject::connect(job, &QKeychain::Job::finished, [&done](QKeychain::Job*) { done = true; });
    job->start();
    return QTest::qWaitFor([&done] { return done; }, 10'000);
}

}  // namespace

// Qt Test runs initTestCase() once and init() before each test slot. The tests share the signed-in
// session of the process-wide client and the emulator's accounts and mails, so they sign out
// between tests and make up fresh names instead of relying on an empty database.
class AccountsEndToEndTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void signsInByTrimmedNameWithThePasswordAsTyped();
    void registersWithAndWithoutEmailConfirmation();
    void explainsRefusedRegistrations();
    void resetsPasswordsWithoutRevealingNames();
    void explainsTheProjectMailLimit();
    void namesAUserWithoutMetadataByTheirAddress();
    void ensuresTheProfileRow();
    void remembersTheLoginInProtectedStorage();
    void loadsNothingWhenAnItemIsMissing();
    void keepsWritesInOrder();

private:
    // A registered, signed-out account of the process-wide client.
    struct Account {
        QString username;
        QString email;
        QString password;
    };
    // Gives nullopt when the account could not be made. QVERIFY cannot be used in here because it
    // expands to a plain return, which a function with a result does not allow; callers therefore
    // check the optional themselves.
    std::optional<Account> registerAndSignOut(const QString& prefix, const QString& password = "secret-pw");

    Emulator _emulator;
};

void AccountsEndToEndTest::initTestCase() {
    QString problem;
    // A skip in initTestCase() skips the whole class, so a run without the emulator is reported as
    // skipped, not failed.
    if (!_emulator.load(&problem)) {
        QSKIP(qPrintable(problem + QStringLiteral("; run it through ctest with the local_backend fixture")));
    }
    // The default QSettings constructor picks its storage by these two names. They have to be set
    // before the first QSettings use, and they keep the remembered-login tests out of the real
    // application's settings.
    QCoreApplication::setOrganizationName(QStringLiteral("MorveloTests"));
    QCoreApplication::setApplicationName(QStringLiteral("accounts-e2e"));
    AWAIT(initialized, BackendClient::initialize(_emulator.url, _emulator.publishableKey));
    Q_UNUSED(initialized);
}

// A failed check returns from its test at once and may leave an account signed in. Signing out
// before each test keeps that session from reaching the next one.
void AccountsEndToEndTest::init() {
    AWAIT(signedOut, AuthService().signOut());
    Q_UNUSED(signedOut);
}

std::optional<AccountsEndToEndTest::Account> AccountsEndToEndTest::registerAndSignOut(const QString& prefix,
                                                                                      const QString& password) {
    // Name and address get separate suffixes, so neither can be derived from the other and signing
    // in by name needs a real lookup.
    Account account{uniqueName(prefix), uniqueEmail(prefix), password};
    AuthService auth;
    const auto registered = settle(auth.registerAccount(account.email, account.password, account.username));
    // Two outcomes count as failure: no value means the call failed, and false means the account
    // was made but no session came, as happens while e-mail confirmation is on. Tests must
    // therefore call this helper before they switch confirmation on.
    if (!registered.value || !*registered.value) {
        qWarning("registration of %s %s", qPrintable(account.username), qPrintable(registered.describe()));
        return std::nullopt;
    }
    // A successful registration leaves the new account signed in, so the session is ended before
    // the account is handed out.
    settle(auth.signOut());
    return account;
}

void AccountsEndToEndTest::signsInByTrimmedNameWithThePasswordAsTyped() {
    const auto ayse = registerAndSignOut("ayse", "  spaced pw  ");
    QVERIFY(ayse);
    AuthService auth;
    QVERIFY(!auth.currentUser());

    // The name is trimmed and its case ignored; the password is sent exactly as typed.
    AWAIT_FAILURE(AppAuthException, trimmedPassword, auth.signIn(ayse->username, "spaced pw"));
    // This text is the translation of the backend's "Invalid login credentials": the name was
    // found and the password refused. An unknown name gets a different text below, which shows
    // that the two attempts failed at different steps.
    QCOMPARE(trimmedPassword.message(), QStringLiteral("E-posta ya da şifre hatalı."));
    AWAIT_FAILURE(AppAuthException, unknown, auth.signIn(uniqueName("nobody"), ayse->password));
    QCOMPARE(unknown.message(), QStringLiteral("Kullanıcı adı ya da şifre hatalı."));
    QVERIFY(!auth.currentUser());

    AWAIT(signedIn, auth.signIn(QStringLiteral(" \t") + ayse->username.toUpper() + QStringLiteral("  "), ayse->password));
    Q_UNUSED(signedIn);
    QVERIFY(auth.currentUser());
    QCOMPARE(auth.currentUser()->email, ayse->email);
    // The name comes back in its registered spelling, not in the upper case typed at sign-in.
    QCOMPARE(*auth.currentUsername(), ayse->username);
    // Another instance sees the same process-wide session.
    QCOMPARE(AuthService().currentUser()->id, auth.currentUser()->id);

    AWAIT(signedOut, auth.signOut());
    Q_UNUSED(signedOut);
    QVERIFY(!auth.currentUser());
}

void AccountsEndToEndTest::registersWithAndWithoutEmailConfirmation() {
    AuthService auth;
    const QString name = uniqueName("veli");
    AWAIT(signedInAtOnce, auth.registerAccount(uniqueEmail("veli"), "secret-pw", QStringLiteral("  ") + name));
    QVERIFY(signedInAtOnce);
    // Registration keeps the two leading spaces in the account's metadata; the trimming seen at
    // sign-in does not happen to this copy of the name.
    QCOMPARE(*auth.currentUsername(), QStringLiteral("  ") + name);
    AWAIT(signedOut, auth.signOut());
    Q_UNUSED(signedOut);

    // Later tests need confirmation to be off again, because registerAndSignOut() treats an
    // account without an immediate session as a failure.
    SettingOverride confirmation(_emulator, "confirm_email", true);
    QVERIFY(confirmation.applied());
    const QString email = uniqueEmail("can");
    const QString pendingName = uniqueName("can");
    AWAIT(signedInNow, auth.registerAccount(email, "secret-pw", pendingName));
    QVERIFY(!signedInNow);
    QVERIFY(!auth.currentUser());
    // Counting by address leaves out mails that other tests caused, so exactly one is expected:
    // the confirmation mail.
    QCOMPARE(mailCount(_emulator, email), 1);
    AWAIT_FAILURE(AppAuthException, unconfirmed, auth.signIn(pendingName, "secret-pw"));
    QCOMPARE(unconfirmed.message(), QStringLiteral("E-postanı onaylaman gerekiyor — gelen kutunu kontrol et."));

    // The control call stands in for following the link in the mail. The override is still in
    // force, so the sign-in below succeeds because this address is confirmed, not because
    // confirmation was switched off.
    const auto confirmed = _emulator.control("POST", "users/confirm", {{"email", email.toStdString()}});
    QVERIFY(confirmed && confirmed->status == 200);
    AWAIT(signedIn, auth.signIn(pendingName, "secret-pw"));
    Q_UNUSED(signedIn);
    QCOMPARE(*auth.currentUsername(), pendingName);
}

void AccountsEndToEndTest::explainsRefusedRegistrations() {
    // QString::toUpper() ignores the locale, so "deniz" becomes "DENIZ" with a plain I. Turkish
    // casing would give a dotted İ, which is a different letter.
    const auto taken = registerAndSignOut("deniz");
    QVERIFY(taken);
    AuthService auth;
    struct Case {
        const char* what;
        QString email;
        QString password;
        QString username;
        QString expected;
    };
    // Each row has one reason to be refused and is otherwise valid, with fresh names and
    // addresses: "12345" is one character short of six, 25 letters are one over 24, and the
    // look-alike puts a Cyrillic е into a Latin name of 13 characters, well within the length
    // limit.
    const Case cases[] = {
        {"taken name in another case", uniqueEmail("x"), "secret-pw", taken->username.toUpper(),
         "Bu kullanıcı adı zaten alınmış, farklı bir kullanıcı adı dene."},
        {"taken address", taken->email, "secret-pw", uniqueName("x"), "Bu e-posta ile zaten bir hesap var."},
        {"short password", uniqueEmail("x"), "12345", uniqueName("x"), "Şifre en az 6 karakter olmalı."},
        {"bad address", "not-an-address@", "secret-pw", uniqueName("x"), "Geçerli bir e-posta adresi gir."},
        {"too long name", uniqueEmail("x"), "secret-pw", QString(25, u'u'),
         "Kullanıcı adı 3 ile 24 karakter arasında olmalı."},
        {"look-alike name", uniqueEmail("x"), "secret-pw", QStringLiteral("d\u0435niz") + uniqueSuffix(),
         "Kullanıcı adı görünmeyen ya da denetim karakterleri içeremez ve tek bir alfabeyle yazılmalı."},
        // A text the application does not know reaches the user as the service wrote it.
        {"unknown text", uniqueEmail("x"), QString(80, u'p'), uniqueName("x"),
         "Password cannot be longer than 72 characters"},
    };
    for (const Case& c : cases) {
        AWAIT_FAILURE(AppAuthException, refused, auth.registerAccount(c.email, c.password, c.username));
        QVERIFY2(refused.message() == c.expected, qPrintable(QStringLiteral("%1: %2").arg(c.what, refused.message())));
        // A refused registration must leave nobody signed in; a session left by one row would also
        // carry over into the next.
        QVERIFY2(!auth.currentUser(), c.what);
    }
}

void AccountsEndToEndTest::resetsPasswordsWithoutRevealingNames() {
    const auto selin = registerAndSignOut("selin");
    QVERIFY(selin);
    AuthService auth;

    // The total over all addresses is used because an unknown name has no address to filter by.
    // The check below rules out -1, which would make two failed counts compare equal.
    const int mailsBefore = mailCount(_emulator);
    QVERIFY(mailsBefore >= 0);
    // The call completes normally, just as it does for a known name, so its outcome does not tell
    // whether the name exists. Only the unchanged mail count shows that nothing was sent.
    AWAIT(unknown, auth.resetPassword(uniqueName("nobody")));
    Q_UNUSED(unknown);
    QCOMPARE(mailCount(_emulator), mailsBefore);

    AWAIT(known, auth.resetPassword(QStringLiteral("  ") + selin->username + QStringLiteral(" ")));
    Q_UNUSED(known);
    QCOMPARE(mailCount(_emulator, selin->email), 1);
    // Together with the count for this address, a total of one more shows that the reset mail went
    // to the account's own address and to no other.
    QCOMPARE(mailCount(_emulator), mailsBefore + 1);
}

void AccountsEndToEndTest::explainsTheProjectMailLimit() {
    // The account is made before the overrides, since registerAndSignOut() needs a registration
    // that signs in at once.
    const auto zeynep = registerAndSignOut("zeynep");
    QVERIFY(zeynep);
    SettingOverride confirmation(_emulator, "confirm_email", true);
    QVERIFY(confirmation.applied());
    // With confirmation on, a sign-up has to send a mail, and a limit of zero makes that first
    // mail fail. Both overrides are needed to reach the quota error through registration.
    SettingOverride noMoreMails(_emulator, "email_rate_limit_per_hour", 0);
    QVERIFY(noMoreMails.applied());

    const QString limitText = QStringLiteral(
        "Çok fazla hesap oluşturma denemesi yapıldı, e-posta gönderim sınırına takıldık. Biraz sonra tekrar dene "
        "ya da zaten kayıtlıysan \"Giriş Yap\" sekmesini kullan.");
    AuthService auth;
    const QString name = uniqueName("limit");
    AWAIT_FAILURE(AppAuthException, registration, auth.registerAccount(uniqueEmail("limit"), "secret-pw", name));
    QCOMPARE(registration.message(), limitText);
    // The refused sign-up left no account behind: the name is still free.
    AWAIT_FAILURE(AppAuthException, noSuchName, auth.signIn(name, "secret-pw"));
    QCOMPARE(noSuchName.message(), QStringLiteral("Kullanıcı adı ya da şifre hatalı."));

    AWAIT_FAILURE(AppAuthException, reset, auth.resetPassword(zeynep->username));
    QCOMPARE(reset.message(), limitText);
}

void AccountsEndToEndTest::namesAUserWithoutMetadataByTheirAddress() {
    const QString email = uniqueEmail("kerem.local");
    // Signing up through the client directly, with empty metadata, makes an account that has no
    // user name; registerAccount() always takes one.
    AWAIT(signedUp, BackendClient::instance()->auth().signUp(email, "secret-pw", json::object()));
    QVERIFY(signedUp.session);
    QCOMPARE(*AuthService().currentUsername(), email.section(u'@', 0, 0));
}

void AccountsEndToEndTest::ensuresTheProfileRow() {
    ProfileService profiles;
    AWAIT_FAILURE(StateError, signedOut, profiles.ensureMyProfile("anyone"));
    QCOMPARE(QString::fromUtf8(signedOut.what()), QStringLiteral("Profil için giriş yapmış olman gerekiyor."));

    // Registration made the row; the name given here does not replace it.
    AuthService auth;
    const QString name = uniqueName("emre");
    AWAIT(registered, auth.registerAccount(uniqueEmail("emre"), "secret-pw", name));
    QVERIFY(registered);
    AWAIT(existing, profiles.ensureMyProfile("someone-else"));
    QCOMPARE(existing.id, auth.currentUser()->id);
    QCOMPARE(existing.username, name);
    QCOMPARE(existing.rating, 1500);
    QCOMPARE(existing.ratedGamesPlayed, 0);

    // An account without a name in its metadata has no row until it is asked for.
    AWAIT(signedUp, BackendClient::instance()->auth().signUp(uniqueEmail("nameless"), "secret-pw", json::object()));
    QVERIFY(signedUp.session);
    const QString given = uniqueName("given");
    AWAIT(created, profiles.ensureMyProfile(given));
    // The second sign-up replaced the first account's session without a sign-out in between, so
    // the new row belongs to the nameless account.
    QCOMPARE(created.id, signedUp.session->user.id);
    QCOMPARE(created.username, given);
    QCOMPARE(created.rating, 1500);
    AWAIT(again, profiles.ensureMyProfile(uniqueName("other")));
    QCOMPARE(again.username, given);
}

void AccountsEndToEndTest::remembersTheLoginInProtectedStorage() {
    const CredentialStore store(QStringLiteral("morvelo-e2e-remember-") + uniqueSuffix());
    // Spaces at both the start and inside, plus a non-ASCII letter, show that the password
    // survives storage without trimming or loss of encoding.
    const QString password = QStringLiteral("  geheim şifre ") + uniqueSuffix();
    AWAIT(saved, store.save("ayse", password));
    Q_UNUSED(saved);
    AWAIT(loaded, store.load());
    QVERIFY(loaded);
    QCOMPARE(loaded->username, QStringLiteral("ayse"));
    QCOMPARE(loaded->password, password);
    QCOMPARE(QSettings().value("remember_enabled").toBool(), true);
    QCOMPARE(QSettings().value("remember_username").toString(), QStringLiteral("ayse"));

    // The password is in no settings file.
    QSettings().sync();
    QDirIterator files(qEnvironmentVariable("XDG_CONFIG_HOME"), QDir::Files, QDirIterator::Subdirectories);
    int filesRead = 0;
    while (files.hasNext()) {
        QFile file(files.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY2(!file.readAll().contains(password.trimmed().toUtf8()), qPrintable(file.fileName()));
        ++filesRead;
    }
    // An empty directory would pass the loop without checking anything, so at least one file must
    // have been read.
    QVERIFY(filesRead > 0);

    AWAIT(cleared, store.clear());
    Q_UNUSED(cleared);
    AWAIT(afterClear, store.load());
    QVERIFY(!afterClear);
    // A missing key also reads as false, so this holds whether clear() stores false or removes the
    // flag.
    QCOMPARE(QSettings().value("remember_enabled").toBool(), false);
    QVERIFY(!QSettings().contains("remember_username"));
}

void AccountsEndToEndTest::loadsNothingWhenAnItemIsMissing() {
    const QString service = QStringLiteral("morvelo-e2e-missing-") + uniqueSuffix();
    const CredentialStore store(service);
    // Each entry takes away one part of a saved login, in the settings or in the keyring. A flag
    // set to false and a missing flag are separate cases.
    const std::function<void()> removals[] = {
        [] { QSettings().setValue("remember_enabled", false); },
        [] { QSettings().remove("remember_enabled"); },
        [] { QSettings().remove("remember_username"); },
        [service] { QVERIFY(deleteKeychainEntry(service, "remember_password")); },
    };
    for (const auto& remove : removals) {
        // Saving again in each round restores what the previous removal took away, so every case
        // starts from a complete login.
        AWAIT(saved, store.save("veli", "secret-pw"));
        Q_UNUSED(saved);
        remove();
        AWAIT(loaded, store.load());
        QVERIFY(!loaded);
    }
}

void AccountsEndToEndTest::keepsWritesInOrder() {
    const CredentialStore store(QStringLiteral("morvelo-e2e-order-") + uniqueSuffix());
    // Started back to back without waiting: each completes before the next begins.
    store.save("first", "first-pw");
    store.clear();
    store.save("second", "second-pw");
    // The load is also queued behind the earlier calls. If the clear could finish last, nothing
    // would be found; if the load could overtake the second save, it would find nothing or
    // "first".
    AWAIT(loaded, store.load());
    QVERIFY(loaded);
    QCOMPARE(loaded->username, QStringLiteral("second"));
    QCOMPARE(loaded->password, QStringLiteral("second-pw"));

    // This sequence ends with a clear, so neither "third" nor the "second" saved above may come
    // back.
    store.save("third", "third-pw");
    store.clear();
    AWAIT(afterClear, store.load());
    QVERIFY(!afterClear);
}

// The guiless main provides a QCoreApplication, whose event loop the network replies and keychain
// jobs need, without requiring a display.
QTEST_GUILESS_MAIN(AccountsEndToEndTest)
#include "accounts_e2e_test.moc"
