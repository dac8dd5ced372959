// Runs the QML test files of the online/ folder against the application's QML module with
// the process-wide backend client connected to the local backend emulator (the local_backend
// CTest fixture), plus a small "MorveloOnlineTest" module: unique names, signing out, and the
// emulator's e-mail confirmation setting.
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QUuid>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

#include <memory>
#include <vector>

#include "backend/auth_service.h"
#include "backend/backend_client.h"
#include "backend/credential_store.h"
#include "backend/e2e_support.h"
#include "backend/emulator.h"
#include "backend/online_game_service.h"
#include "backend/supabase/supabase_client.h"
#include "backend/test_accounts.h"

Q_IMPORT_QML_PLUGIN(MorveloPlugin)

class OnlineTestSupport : public QObject {
    Q_OBJECT

public:
    explicit OnlineTestSupport(Emulator& emulator) : _emulator(emulator) {}

    Q_INVOKABLE QString uniqueName(const QString& prefix) const {
        return prefix + u'_' + QUuid::createUuid().toString(QUuid::Id128).left(8);
    }

    Q_INVOKABLE bool signedIn() const { return kestrin::AuthService().currentUser().has_value(); }

    // Signs out and forgets the remembered login; returns when both are done.
    Q_INVOKABLE void signOut() const {
        settle(kestrin::AuthService().signOut());
        settle(kestrin::CredentialStore().clear());
    }

    // Sign-ups must be confirmed by e-mail while on; restored at the end of the run.
    Q_INVOKABLE bool setConfirmEmail(bool on) {
        if (!_confirmation) {
            _confirmation = std::make_unique<SettingOverride>(_emulator, "confirm_email", on);
            return _confirmation->applied();
        }
        const auto changed = _emulator.control("PATCH", "settings", {{"confirm_email", on}});
        return changed && changed->status == 200;
    }

    // Signs the process-wide client up as a new user named after `prefix`; the name, or empty.
    Q_INVOKABLE QString signUpNewUser(const QString& prefix) {
        const auto account = signUpTestAccount(*kestrin::BackendClient::instance(), prefix);
        return account ? account->username : QString();
    }
    // A new user, with a client of their own, invites the process-wide client's user to a 9×9
    // game; the game's id, or empty.
    Q_INVOKABLE QString inviteMeFromNewUser() {
        auto* me = kestrin::BackendClient::instance();
        const auto myId = kestrin::OnlineGameService(*me).myUserId();
        const auto myName = kestrin::OnlineGameService(*me).myUsername();
        if (!myId || !myName) return {};
        _others.push_back(std::make_unique<kestrin::supabase::SupabaseClient>(
            _emulator.url, _emulator.publishableKey, uniqueName(QStringLiteral("morvelo-qml-online"))));
        if (!signUpTestAccount(*_others.back(), QStringLiteral("inviter"))) return {};
        const auto invited = settle(kestrin::OnlineGameService(*_others.back()).createInvite(9, *myId, *myName));
        return invited.value ? invited.value->id : QString();
    }

private:
    Emulator& _emulator;
    std::unique_ptr<SettingOverride> _confirmation;
    std::vector<std::unique_ptr<kestrin::supabase::SupabaseClient>> _others;
};

class Setup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        QCoreApplication::setOrganizationName(QStringLiteral("MorveloTests"));
        QCoreApplication::setApplicationName(QStringLiteral("qml-online"));
        QString problem;
        if (!_emulator.load(&problem)) qFatal("%s", qPrintable(problem));
        if (!settle(kestrin::BackendClient::initialize(_emulator.url, _emulator.publishableKey)).value)
            qFatal("the backend client did not initialise");
        _support = std::make_unique<OnlineTestSupport>(_emulator);
        qmlRegisterSingletonInstance("MorveloOnlineTest", 1, 0, "OnlineTestSupport", _support.get());
    }

    void qmlEngineAvailable(QQmlEngine* engine) { engine->addImportPath(QStringLiteral("qrc:/qt/qml")); }

    void cleanupTestCase() { _support.reset(); }

private:
    Emulator _emulator;
    std::unique_ptr<OnlineTestSupport> _support;
};

QUICK_TEST_MAIN_WITH_SETUP(app_qml_online_tests, Setup)

#include "qml_online_test_main.moc"
