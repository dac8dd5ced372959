#include "ui/screens/startup_gate_controller.h"

#include <optional>

#include "app_environment.h"
#include "async_work.h"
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
    _started = true;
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

void StartupGateController::logout() {
    _show(Screen::Nickname, {});
}

void StartupGateController::_show(Screen screen, const QString& displayName) {
    if (screen == _screen && displayName == _displayName) return;
    _screen = screen;
    _displayName = displayName;
    emit screenChanged();
}

}  // namespace kestrin
