/*
 * Trims the nickname, rejects a blank one, then hands the profile save to a background task whose
 * two callbacks end the busy state and either emit `ready` or set the error text.
 */
#include "ui/screens/login_controller.h"

#include "app_environment.h"
#include "async_work.h"
#include "storage/profile_repository.h"

namespace kestrin {

LoginController::LoginController(QObject* parent) : QObject(parent) {}

void LoginController::setDocumentsFolder(const QString& folder) {
    if (folder == _documentsFolder) return;
    _documentsFolder = folder;
    emit documentsFolderChanged();
}

void LoginController::submit(const QString& nickname) {
    // A second submit during a running save is dropped, so one save leads to at most one `ready`.
    if (_busy) return;
    const QString name = nickname.trimmed();
    if (name.isEmpty()) {
        _setErrorText(QStringLiteral("Bir takma ad gir"));
        return;
    }
    _setErrorText({});
    _setBusy(true);
    const Profile profile{name.toStdString(), currentTimestamp()};
    // The task gets its own copies of folder and profile, so it reads no member of the controller
    // from another thread.
    const std::filesystem::path folder = filesystemPath(_documentsFolder);
    runInBackground(
        this, [folder, profile] { ProfileRepository(folder).save(profile); },
        [this, name] {
            _setBusy(false);
            emit ready(name);
        },
        [this](const QString& message) {
            _setBusy(false);
            _setErrorText(QStringLiteral("Takma ad kaydedilemedi: ") + message);
        });
}

void LoginController::_setErrorText(const QString& text) {
    if (text == _errorText) return;
    _errorText = text;
    emit errorTextChanged();
}

void LoginController::_setBusy(bool busy) {
    if (busy == _busy) return;
    _busy = busy;
    emit busyChanged();
}

}  // namespace kestrin
