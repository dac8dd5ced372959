/*
 * Decides which screen the app shows first and moves between screens on sign-in, profile creation
 * and logout. With a backend the way leads through the current user, then the saved credentials;
 * without one it depends on the stored local profile. Each path ends in one function that stores
 * the screen and name and signals the change.
 */
#include "ui/screens/startup_gate_controller.h"

#include <optional>

#include "app_environment.h"
#include "async_work.h"
#include "backend/auth_service.h"
#include "backend/backend_client.h"
#include "backend/credential_store.h"
#include "storage/profile_repository.h"

namespace kestrin {

StartupGateController::StartupGateController(QObject* parent) : QObject(parent) {}

void StartupGateController::setDocumentsFolder(const QString& folder) {
    if (folder == _documentsFolder) return;
    _documentsFolder = folder;
    emit documentsFolderChanged();
}

void StartupGateController::start() {
    if (_started) return;
    // The decision is made once; later calls are ignored. Offline, the documents folder is read
    // here, so it must be set beforehand.
    _started = true;
    if (BackendClient::instance()) {
        _startOnline();
    } else {
        _startOffline();
    }
}

void StartupGateController::_startOnline() {
    // A user already signed in makes the saved credentials unnecessary, so they are not loaded.
    if (AuthService().currentUser()) {
        _showAccountState();
        return;
    }
    CredentialStore().load().then(this, [this](const std::optional<SavedCredentials>& saved) {
        if (!saved) {
            _show(Screen::Account, {});
            return;
        }
        // A failed automatic sign-in shows the account screen without a word.
        AuthService()
            .signIn(saved->username, saved->password)
            .then(this, [this] { _showAccountState(); })
            .onFailed(this, [this] { _show(Screen::Account, {}); });
    });
}

void StartupGateController::_showAccountState() {
    const AuthService auth;
    // The user is looked up again rather than assumed, so Home appears only with a current user. A
    // user without a name is shown as "Oyuncu".
    if (auth.currentUser()) {
        _show(Screen::Home, auth.currentUsername().value_or(QStringLiteral("Oyuncu")));
    } else {
        _show(Screen::Account, {});
    }
}

void StartupGateController::_startOffline() {
    // Copied into the background job, which therefore does not touch this object's fields.
    const std::filesystem::path folder = filesystemPath(_documentsFolder);
    runInBackground(
        this, [folder] { return ProfileRepository(folder).load(); },
        [this](const std::optional<Profile>& profile) {
            if (profile) {
                _show(Screen::Home, QString::fromStdString(profile->displayName));
            } else {
                _show(Screen::Nickname, {});
            }
        },
        // The repository reports every reading failure as "no profile"; anything else that
        // goes wrong while reading still ends at the nickname screen.
        [this](const QString&) { _show(Screen::Nickname, {}); });
}

void StartupGateController::acceptProfile(const QString& displayName) {
    _show(Screen::Home, displayName);
}

void StartupGateController::acceptSignIn() {
    _showAccountState();
}

void StartupGateController::logout() {
    if (!BackendClient::instance()) {
        // Offline there is no account to leave; the stored profile is not deleted here.
        _show(Screen::Nickname, {});
        return;
    }
    // The saved credentials are cleared after signing out, as the next start would otherwise sign
    // in with them again. A failure in either step still leads to the account screen.
    AuthService()
        .signOut()
        .then(this, [] { return CredentialStore().clear(); })
        .unwrap()
        .then(this, [this] { _show(Screen::Account, {}); })
        .onFailed(this, [this] { _show(Screen::Account, {}); });
}

void StartupGateController::_show(Screen screen, const QString& displayName) {
    // The name counts too: Home under a different name is a change and is signalled.
    if (screen == _screen && displayName == _displayName) return;
    _screen = screen;
    _displayName = displayName;
    emit screenChanged();
}

}  // namespace kestrin
