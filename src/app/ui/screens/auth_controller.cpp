/*
 * Checks the login and registration forms and runs the matching account requests as chains of
 * QFuture continuations. A submit passes through _validate(), which marks the form busy, then the
 * service and credential store, and ends in _finish(), which frees the form again. Errors of type
 * AppAuthException go to the form, other exceptions to messageRequested(). Continuations that
 * touch the controller take it as context, so they run in its thread.
 */
#include "ui/screens/auth_controller.h"

#include "backend/auth_service.h"
#include "backend/credential_store.h"

#include <QFuture>

namespace kestrin {

namespace {

int characterCount(const QString& text) {
    // Counts Unicode code points instead of UTF-16 units, so a character outside the basic plane,
    // such as an emoji, counts as 1 and not 2.
    return int(text.toUcs4().size());
}

// Login asks just for some text; the length rules below apply to new accounts.
QString loginUsernameProblem(const QString& username) {
    return username.trimmed().isEmpty() ? QStringLiteral("Kullanıcı adını gir") : QString();
}

QString loginPasswordProblem(const QString& password) {
    // Passwords are not trimmed, here or when sent, because spaces may be part of them.
    return password.isEmpty() ? QStringLiteral("Şifreni gir") : QString();
}

QString newUsernameProblem(const QString& username) {
    // Measured after trimming, since submitRegistration() sends the trimmed name: " ab " counts 2
    // and is refused.
    return characterCount(username.trimmed()) < 3 ? QStringLiteral("En az 3 karakter olmalı") : QString();
}

// Only the at sign is checked; the backend judges the rest of the address.
QString emailProblem(const QString& email) {
    return email.contains(u'@') ? QString() : QStringLiteral("Geçerli bir e-posta gir");
}

QString newPasswordProblem(const QString& password) {
    return characterCount(password) < 6 ? QStringLiteral("En az 6 karakter olmalı") : QString();
}

QString failureText(const char* what, const std::exception& error) {
    return QString::fromUtf8(what) + QStringLiteral(": ") + QString::fromUtf8(error.what());
}

}  // namespace

AuthController::AuthController(QObject* parent) : QObject(parent) {}

void AuthController::setRememberMe(bool remember) {
    if (remember == _rememberMe) return;
    _rememberMe = remember;
    emit rememberMeChanged();
}

// Repeated calls do nothing, so saved credentials are offered to the form at most once per
// controller. With nothing saved, no signal is sent.
void AuthController::start() {
    if (_started) return;
    _started = true;
    CredentialStore().load().then(this, [this](const std::optional<SavedCredentials>& saved) {
        if (saved) emit credentialsLoaded(saved->username, saved->password);
    });
}

// Errors are stored by position, so the list must follow the order of the form's fields. Empty
// entries are stored too, which clears the marks of an earlier attempt. On success the form
// becomes busy before the single change signal, and the caller must see to it that _finish() is
// reached on each outcome.
bool AuthController::_validate(FormState& form, std::initializer_list<QString> fieldErrors,
                               void (AuthController::*changed)()) {
    bool valid = true;
    int field = 0;
    for (const QString& error : fieldErrors) {
        form.fieldErrors[field++] = error;
        valid = valid && error.isEmpty();
    }
    if (valid) {
        form.busy = true;
        form.error.clear();
    }
    emit(this->*changed)();
    return valid;
}

void AuthController::_finish(FormState& form, void (AuthController::*changed)(), const QString& error) {
    form.busy = false;
    form.error = error;
    emit(this->*changed)();
}

void AuthController::submitLogin(const QString& username, const QString& password) {
    // One request per form at a time; a second press while the first is under way is ignored.
    if (_login.busy) return;
    if (!_validate(_login, {loginUsernameProblem(username), loginPasswordProblem(password)},
                   &AuthController::loginChanged)) {
        return;
    }
    const QString name = username.trimmed();
    // Taken at submit time, so changing the box while the request runs does not affect this login.
    const bool remember = _rememberMe;
    AuthService()
        .signIn(name, password)
        .then(this,
              [name, password, remember] {
                  const CredentialStore store;
                  // Logging in without the box ticked removes credentials saved earlier. Either
                  // call returns a future, which unwrap() below flattens so that authenticated()
                  // waits for the store to finish.
                  return remember ? store.save(name, password) : store.clear();
              })
        .unwrap()
        .then(this,
              [this] {
                  _finish(_login, &AuthController::loginChanged);
                  emit authenticated();
              })
        .onFailed(this, [this](const AppAuthException& error) {
            // A failure goes to the first handler whose type fits, so the specific one stands
            // before the general one. This one shows its message in the form, the next through
            // messageRequested().
            _finish(_login, &AuthController::loginChanged, error.message());
        })
        .onFailed(this, [this](const std::exception& error) {
            _finish(_login, &AuthController::loginChanged);
            emit messageRequested(failureText("Giriş yapılamadı", error));
        });
}

void AuthController::submitRegistration(const QString& username, const QString& email, const QString& password) {
    if (_register.busy) return;
    if (!_validate(_register,
                   {newUsernameProblem(username), emailProblem(email), newPasswordProblem(password)},
                   &AuthController::registerChanged)) {
        return;
    }
    const QString name = username.trimmed();
    AuthService()
        .registerAccount(email.trimmed(), password, name)
        .then(this,
              [name, password](bool signedIn) {
                  // Both branches must return the same future type, hence the ready-made false
                  // here and the save turned into true below. Without a sign-in nothing is saved.
                  if (!signedIn) return QtFuture::makeReadyFuture(false);
                  return CredentialStore().save(name, password).then([] { return true; });
              })
        .unwrap()
        .then(this,
              [this, name](bool signedIn) {
                  _finish(_register, &AuthController::registerChanged);
                  if (signedIn) {
                      emit authenticated();
                  } else {
                      // The account exists but is not signed in yet, so the screen gets the name
                      // to show instead of moving on.
                      emit registeredPendingConfirmation(name);
                  }
              })
        .onFailed(this, [this](const AppAuthException& error) {
            _finish(_register, &AuthController::registerChanged, error.message());
        })
        .onFailed(this, [this](const std::exception& error) {
            _finish(_register, &AuthController::registerChanged);
            emit messageRequested(failureText("Hesap oluşturulamadı", error));
        });
}

// False means the name was blank and nothing was sent. True means just that the request has
// started; its outcome arrives later by signal.
bool AuthController::requestPasswordReset(const QString& username) {
    const QString name = username.trimmed();
    if (name.isEmpty()) return false;
    // An old login error would no longer fit what the user is doing, and the signal is sent only
    // if there was one to remove.
    if (!_login.error.isEmpty()) {
        _login.error.clear();
        emit loginChanged();
    }
    AuthService()
        .resetPassword(name)
        .then(this,
              [this, name] {
                  emit passwordResetRequested(
                      u'"' + name +
                      QStringLiteral("\" kullanıcı adına ait bir hesap varsa, e-postasına bir şifre yenileme "
                                     "bağlantısı gönderdik. Bağlantıya tıklayıp yeni şifreni iki kez girdikten "
                                     "sonra buradan yeni şifrenle giriş yapabilirsin."));
              })
        .onFailed(this, [this](const AppAuthException& error) { emit messageRequested(error.message()); })
        .onFailed(this, [this](const std::exception& error) {
            emit messageRequested(failureText("Şifre yenileme bağlantısı gönderilemedi", error));
        });
    return true;
}

}  // namespace kestrin
