#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kestrin {

// The account screen of a configured installation: the sign-in form, the registration form
// and the password-reset request. Validates the fields, runs the account operations and keeps
// the remembered login up to date; the page lays the forms out and forwards input.
//
// Outcomes: `authenticated` after a sign-in, or a registration that signed in at once, once
// the remembered login is updated; `registeredPendingConfirmation` when the new account must
// be confirmed by e-mail first. Account refusals go to the form's error line; any other
// failure goes to `messageRequested` as "<what failed>: <reason>". Answers arriving after the
// controller is gone are dropped.
class AuthController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool rememberMe READ rememberMe WRITE setRememberMe NOTIFY rememberMeChanged)
    Q_PROPERTY(bool loginBusy READ loginBusy NOTIFY loginChanged)
    Q_PROPERTY(QString loginError READ loginError NOTIFY loginChanged)
    Q_PROPERTY(QString loginUsernameError READ loginUsernameError NOTIFY loginChanged)
    Q_PROPERTY(QString loginPasswordError READ loginPasswordError NOTIFY loginChanged)
    Q_PROPERTY(bool registerBusy READ registerBusy NOTIFY registerChanged)
    Q_PROPERTY(QString registerError READ registerError NOTIFY registerChanged)
    Q_PROPERTY(QString registerUsernameError READ registerUsernameError NOTIFY registerChanged)
    Q_PROPERTY(QString registerEmailError READ registerEmailError NOTIFY registerChanged)
    Q_PROPERTY(QString registerPasswordError READ registerPasswordError NOTIFY registerChanged)

public:
    explicit AuthController(QObject* parent = nullptr);

    bool rememberMe() const { return _rememberMe; }
    void setRememberMe(bool remember);
    bool loginBusy() const { return _login.busy; }
    QString loginError() const { return _login.error; }
    QString loginUsernameError() const { return _login.fieldErrors[0]; }
    QString loginPasswordError() const { return _login.fieldErrors[1]; }
    bool registerBusy() const { return _register.busy; }
    QString registerError() const { return _register.error; }
    QString registerUsernameError() const { return _register.fieldErrors[0]; }
    QString registerEmailError() const { return _register.fieldErrors[1]; }
    QString registerPasswordError() const { return _register.fieldErrors[2]; }

    // Reads the remembered login once and hands it to `credentialsLoaded` (the fields are
    // filled; nobody is signed in automatically here).
    Q_INVOKABLE void start();
    // Validates; then signs in with the trimmed name and the password as typed, and remembers
    // or forgets the login as `rememberMe` says.
    Q_INVOKABLE void submitLogin(const QString& username, const QString& password);
    // Validates; then registers with the trimmed e-mail and name and the password as typed.
    // A registration that signs in at once always remembers the login.
    Q_INVOKABLE void submitRegistration(const QString& username, const QString& email, const QString& password);
    // Asks for a reset mail for the trimmed name. False, and nothing asked, when it is blank.
    // `passwordResetRequested` follows with the same confirmation whether or not the name exists.
    Q_INVOKABLE bool requestPasswordReset(const QString& username);

signals:
    void rememberMeChanged();
    void loginChanged();
    void registerChanged();
    void credentialsLoaded(const QString& username, const QString& password);
    void authenticated();
    void registeredPendingConfirmation(const QString& username);
    void passwordResetRequested(const QString& confirmation);
    void messageRequested(const QString& text);

private:
    struct FormState {
        bool busy = false;
        QString error;
        QString fieldErrors[3];
    };
    // Sets the field errors of `form`; true when there are none.
    bool _validate(FormState& form, std::initializer_list<QString> fieldErrors, void (AuthController::*changed)());
    void _finish(FormState& form, void (AuthController::*changed)(), const QString& error = {});

    bool _rememberMe = true;
    bool _started = false;
    FormState _login;
    FormState _register;
};

}  // namespace kestrin
