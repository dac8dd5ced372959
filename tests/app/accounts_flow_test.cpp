// The online start against the local backend emulator, with the remembered login in a
// throwaway keyring: the startup gate's automatic sign-in and logout, the account screen's
// forms, and the home screen's rating badge.
#include <QSignalSpy>
#include <QSettings>
#include <QUuid>
#include <QtTest>

#include "backend/auth_service.h"
#include "backend/backend_client.h"
#include "backend/credential_store.h"
#include "backend/e2e_support.h"
#include "backend/emulator.h"
#include "backend/supabase/supabase_client.h"
#include "ui/screens/auth_controller.h"
#include "ui/screens/home_controller.h"
#include "ui/screens/startup_gate_controller.h"

using namespace kestrin;
using Screen = StartupGateController::Screen;

namespace {

// Accounts stay in the emulator after a test, so each name needs a part of its own. The Id128 form
// has no braces or dashes, and its first eight hex digits fit both a user name and an e-mail
// address.
QString uniqueSuffix() {
    return QUuid::createUuid().toString(QUuid::Id128).left(8);
}

// The password is kept because the tests sign in again with it and compare it with what was
// remembered.
struct Account {
    QString username;
    QString email;
    QString password;
};

// A new account, signed in on the process-wide client.
std::optional<Account> registerSignedIn(const QString& prefix) {
    const QString suffix = uniqueSuffix();
    Account account{prefix + u'_' + suffix, QStringLiteral("%1-%2@example.org").arg(prefix, suffix), "secret-pw"};
    const auto registered = settle(AuthService().registerAccount(account.email, account.password, account.username));
    // The call has to succeed and its value has to be true; an account that is not signed in is of
    // no use to the callers. Failure is returned as an empty value, and the QVERIFY in the calling
    // test ends that test.
    if (!registered.value || !*registered.value) {
        qWarning("registration %s", qPrintable(registered.describe()));
        return std::nullopt;
    }
    return account;
}

void signOut() {
    // The session belongs to the process-wide client and not to the AuthService object, so a
    // temporary one is enough here and in the tests.
    settle(AuthService().signOut());
}

std::optional<SavedCredentials> remembered() {
    // The outer optional is empty when loading fails, the inner one when nothing is saved. Both
    // are returned as an empty value.
    return settle(CredentialStore().load()).value.value_or(std::nullopt);
}

std::unique_ptr<StartupGateController> startedGate() {
    auto gate = std::make_unique<StartupGateController>();
    gate->start();
    // The decision needs network replies, so the event loop has to run while waiting. After 20
    // seconds the gate is returned still on Splash, and the caller's comparison of the screen
    // fails.
    if (!QTest::qWaitFor([&gate] { return gate->screen() != Screen::Splash; }, 20'000))
        qWarning("the gate made no decision");
    return gate;
}

}  // namespace

class AccountsFlowTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before all tests. Without a usable emulator the skip here skips the whole class
    // instead of failing each test.
    void initTestCase() {
        QString problem;
        if (!_emulator.load(&problem)) QSKIP(qPrintable(problem));
        // Names of its own keep what these tests store under the application's name apart from a
        // real installation.
        QCoreApplication::setOrganizationName(QStringLiteral("MorveloTests"));
        QCoreApplication::setApplicationName(QStringLiteral("accounts-flow"));
        AWAIT(initialized, BackendClient::initialize(_emulator.url, _emulator.publishableKey));
        Q_UNUSED(initialized);
    }

    // Runs before each test. Both the session and the saved login outlive a test, and either would
    // let the next gate go Home by itself.
    void init() {
        signOut();
        settle(CredentialStore().clear());
    }

    void gateSignsInWithTheRememberedLogin() {
        const auto ayse = registerSignedIn("ayse");
        QVERIFY(ayse);
        // Signing out comes after saving and leaves the saved login alone, so only that login can
        // bring the gate Home.
        settle(CredentialStore().save(ayse->username, ayse->password));
        signOut();

        auto gate = startedGate();
        QCOMPARE(gate->screen(), Screen::Home);
        QCOMPARE(gate->displayName(), ayse->username);
        QVERIFY(AuthService().currentUser());
    }

    void gateKeepsASessionOfAnEarlierRun() {
        const auto veli = registerSignedIn("veli");
        QVERIFY(veli);
        // Nothing was saved in the keyring here, so Home can come only from the session that is
        // still open.
        auto gate = startedGate();
        QCOMPARE(gate->screen(), Screen::Home);
        QCOMPARE(gate->displayName(), veli->username);
    }

    // The password changed elsewhere: the automatic sign-in fails without a word, and the
    // account screen opens with the remembered name and password filled in.
    void gateFallsBackSilentlyWhenTheRememberedLoginFails() {
        const auto can = registerSignedIn("can");
        QVERIFY(can);
        settle(CredentialStore().save(can->username, can->password));
        // The token is taken while the session is open, since the request below is authorised with
        // it and signing out would remove it.
        const QByteArray token = BackendClient::instance()->auth().currentAccessToken().toUtf8();
        // The change goes straight to the server, past the application's own services. The keyring
        // therefore still holds the old password.
        const auto changed = _emulator.raw("PUT", "/auth/v1/user", token, R"({"password":"changed-elsewhere"})");
        QVERIFY(changed && changed->status == 200);
        signOut();

        auto gate = startedGate();
        QCOMPARE(gate->screen(), Screen::Account);
        QVERIFY(!AuthService().currentUser());

        AuthController form;
        // The spy is set up before start so that it cannot miss the signal.
        QSignalSpy loaded(&form, &AuthController::credentialsLoaded);
        form.start();
        QVERIFY(loaded.wait(10'000));
        QCOMPARE(loaded.first().at(0).toString(), can->username);
        // The outdated password is filled in as it was saved: a failed automatic sign-in does not
        // delete the remembered login.
        QCOMPARE(loaded.first().at(1).toString(), can->password);
    }

    void logoutForgetsTheLoginAndShowsTheAccountScreen() {
        const auto deniz = registerSignedIn("deniz");
        QVERIFY(deniz);
        settle(CredentialStore().save(deniz->username, deniz->password));
        auto gate = startedGate();
        QCOMPARE(gate->screen(), Screen::Home);

        // Logout works in the background, so the screen is polled. It must clear both ways back
        // in, the session and the saved login.
        gate->logout();
        QTRY_COMPARE_WITH_TIMEOUT(gate->screen(), Screen::Account, 20'000);
        QVERIFY(!AuthService().currentUser());
        QVERIFY(!remembered());
        // The next start is not signed in automatically.
        auto restarted = startedGate();
        QCOMPARE(restarted->screen(), Screen::Account);

        // Signing in on the account screen brings the gate home.
        AuthController form;
        // The form does the signing in and the gate only learns of it through this signal, after
        // which it has to pick up the name and change the screen.
        connect(&form, &AuthController::authenticated, restarted.get(), &StartupGateController::acceptSignIn);
        form.submitLogin(deniz->username, deniz->password);
        QTRY_COMPARE_WITH_TIMEOUT(restarted->screen(), Screen::Home, 20'000);
        QCOMPARE(restarted->displayName(), deniz->username);
    }

    void signInFormRemembersOrForgetsTheLogin() {
        const auto selin = registerSignedIn("selin");
        QVERIFY(selin);
        signOut();
        AuthController form;
        QSignalSpy authenticated(&form, &AuthController::authenticated);

        // A wrong password: the error line, nothing remembered, the form usable again.
        form.submitLogin(selin->username, "wrong-password");
        // The form must be busy as soon as the call returns. Otherwise the wait below could end
        // before the request has even begun.
        QVERIFY(form.loginBusy());
        QTRY_VERIFY_WITH_TIMEOUT(!form.loginBusy(), 20'000);
        // The message says that the e-mail or the password is wrong, without saying which.
        QCOMPARE(form.loginError(), QStringLiteral("E-posta ya da şifre hatalı."));
        QCOMPARE(authenticated.count(), 0);

        // The spaces in front must be trimmed, both for signing in and in the name that is saved.
        form.submitLogin(QStringLiteral("  ") + selin->username, selin->password);
        // The old error disappears when a new attempt starts, not when it succeeds.
        QVERIFY(form.loginError().isEmpty());
        QVERIFY(authenticated.wait(20'000));
        QVERIFY(!form.loginBusy());
        // Remembering is the default, as the form was not told to do so.
        const auto saved = remembered();
        QVERIFY(saved);
        QCOMPARE(saved->username, selin->username);
        QCOMPARE(saved->password, selin->password);

        signOut();
        // The login saved above is still in the keyring, because signing out through AuthService
        // does not touch it. Signing in without remembering must therefore delete the old entry
        // and not just skip saving.
        form.setRememberMe(false);
        form.submitLogin(selin->username, selin->password);
        QVERIFY(authenticated.wait(20'000));
        QVERIFY(!remembered());
    }

    void registrationFormSignsInOrAsksForConfirmation() {
        AuthController form;
        QSignalSpy authenticated(&form, &AuthController::authenticated);
        QSignalSpy pending(&form, &AuthController::registeredPendingConfirmation);
        const QString suffix = uniqueSuffix();

        // Name and e-mail are given with spaces around them, and the checks below expect the
        // trimmed name.
        form.submitRegistration(QStringLiteral(" emre_%1 ").arg(suffix), QStringLiteral(" emre-%1@example.org ").arg(suffix),
                                "secret-pw");
        QVERIFY(authenticated.wait(20'000));
        QCOMPARE(*AuthService().currentUsername(), QStringLiteral("emre_") + suffix);
        const auto saved = remembered();  // registration that signs in always remembers
        QVERIFY(saved);
        QCOMPARE(saved->username, QStringLiteral("emre_") + suffix);
        signOut();
        // Cleared so that the later check for no remembered login tells something about the second
        // registration.
        settle(CredentialStore().clear());

        // Switched on only now, since the first registration had to sign in at once. With
        // confirmation required, signing up creates the account but opens no session.
        SettingOverride confirmation(_emulator, "confirm_email", true);
        QVERIFY(confirmation.applied());
        form.submitRegistration(QStringLiteral("zeki_") + suffix, QStringLiteral("zeki-%1@example.org").arg(suffix), "secret-pw");
        QVERIFY(pending.wait(20'000));
        QCOMPARE(pending.first().at(0).toString(), QStringLiteral("zeki_") + suffix);
        // The one signal is from the first registration; a pending account must not report a
        // sign-in.
        QCOMPARE(authenticated.count(), 1);
        QVERIFY(!AuthService().currentUser());
        QVERIFY(!remembered());

        // The same name again: the service's refusal lands in the form's error line.
        form.submitRegistration(QStringLiteral("ZEKI_") + suffix, QStringLiteral("other-%1@example.org").arg(suffix), "secret-pw");
        QTRY_VERIFY_WITH_TIMEOUT(!form.registerBusy(), 20'000);
        QCOMPARE(form.registerError(), QStringLiteral("Bu kullanıcı adı zaten alınmış, farklı bir kullanıcı adı dene."));
    }

    void passwordResetConfirmsAlikeForKnownAndUnknownNames() {
        const auto kerem = registerSignedIn("kerem");
        QVERIFY(kerem);
        signOut();
        AuthController form;
        QSignalSpy confirmed(&form, &AuthController::passwordResetRequested);
        // The second name belongs to no account. Both must get the same reply, so the form does
        // not reveal which names exist.
        for (const QString& name : {kerem->username, QStringLiteral("nobody_") + uniqueSuffix()}) {
            QVERIFY(form.requestPasswordReset(QStringLiteral(" ") + name + QStringLiteral(" ")));
            QVERIFY(confirmed.wait(20'000));
            // Taking the signal out of the spy leaves it empty for the next name, so each round
            // reads its own reply. The text shows the name without the spaces.
            QCOMPARE(confirmed.takeFirst().at(0).toString(),
                     u'"' + name +
                         QStringLiteral("\" kullanıcı adına ait bir hesap varsa, e-postasına bir şifre yenileme bağlantısı "
                                        "gönderdik. Bağlantıya tıklayıp yeni şifreni iki kez girdikten sonra buradan yeni "
                                        "şifrenle giriş yapabilirsin."));
        }
        // A name of nothing but white space is refused at once, without a request.
        QVERIFY(!form.requestPasswordReset(QStringLiteral("  \t ")));
    }

    void ratingBadgeShowsTheProfileRow() {
        const auto zeynep = registerSignedIn("zeynep");
        QVERIFY(zeynep);
        HomeController home;
        home.setName(zeynep->username);
        home.setBackendConfigured(true);
        home.refreshRating();
        QVERIFY(home.ratingBadge().isEmpty());  // nothing while waiting
        // A new account starts with 1500 points and no rated games.
        QTRY_COMPARE_WITH_TIMEOUT(home.ratingBadge(), QStringLiteral("1500 puan · 0 dereceli oyun"), 20'000);

        // Signed out there is no row and no badge.
        signOut();
        home.refreshRating();
        // The wait is for the end of the request and not for an empty badge, because the badge is
        // also empty while a request is running and the check would pass too early.
        QTRY_VERIFY_WITH_TIMEOUT(!home.ratingPending(), 20'000);
        QVERIFY(home.ratingBadge().isEmpty());
    }

    // An account without a name in its metadata has no profile row: the badge creates it under
    // the greeted name; when that name is someone else's, no row can exist and no badge shows.
    void ratingBadgeCreatesAMissingRow() {
        const auto taken = registerSignedIn("taken");
        QVERIFY(taken);
        signOut();
        const QString email = QStringLiteral("nameless-%1@example.org").arg(uniqueSuffix());
        // Signs up through the client itself with empty metadata, as registerAccount always passes
        // a user name along.
        AWAIT(signedUp, BackendClient::instance()->auth().signUp(email, "secret-pw", json::object()));
        QVERIFY(signedUp.session);

        HomeController home;
        home.setBackendConfigured(true);
        // The occupied name is tried first. Once the account has a row, the case where none can be
        // created would no longer arise.
        home.setName(taken->username);
        home.refreshRating();
        QTRY_VERIFY_WITH_TIMEOUT(!home.ratingPending(), 20'000);
        QVERIFY(home.ratingBadge().isEmpty());

        // The service still reports a name for this account, and nobody else holds it, so now the
        // row can be created with the starting values.
        home.setName(*AuthService().currentUsername());
        home.refreshRating();
        QTRY_COMPARE_WITH_TIMEOUT(home.ratingBadge(), QStringLiteral("1500 puan · 0 dereceli oyun"), 20'000);
    }

private:
    // Loaded in initTestCase and shared by all tests; it supplies the server's address and key,
    // raw requests and changes to the server's settings.
    Emulator _emulator;
};

// Provides the application object, without which no event loop would run and no reply would
// arrive. The moc file is included below because the class with Q_OBJECT is declared in this
// source file and not in a header.
QTEST_MAIN(AccountsFlowTest)
#include "accounts_flow_test.moc"
