#pragma once

#include "supabase/auth_protocol.h"

#include <QFuture>
#include <QString>

#include <exception>
#include <optional>
#include <string>

namespace kestrin {

// An account operation that failed for a reason the user can act on; `message` is the
// complete Turkish text the account screens show unchanged.
class AppAuthException : public std::exception {
public:
    explicit AppAuthException(QString message);

    const QString& message() const { return _message; }
    const char* what() const noexcept override { return _utf8.c_str(); }

private:
    QString _message;
    std::string _utf8;
};

// Accounts on the backend: sign-in by user name, registration, password reset, sign-out and
// the signed-in user, all through the process-wide BackendClient. Holds no state: create
// instances freely. Without a backend client every operation except signOut() and the
// current-user queries fails with the "not set up" AppAuthException.
//
// Failures: an auth service refusal becomes AppAuthException(_friendlyMessage(text)); a
// database refusal becomes the fixed AppAuthException of the operation where one is named
// below; anything else (a network failure) passes through unchanged.
class AuthService {
public:
    // Creates the process-wide client for the project of this build and restores its session,
    // when the build is configured for one (SupabaseConfig::isConfigured); otherwise nothing.
    // Only the first call does anything. Failures propagate.
    static QFuture<void> ensureInitialized();

    // The signed-in user; none without a backend client or a session.
    std::optional<supabase::AuthUser> currentUser() const;
    // The user's "username" metadata when it is a non-blank text, else the part of the e-mail
    // address before its first at sign (the whole address without one); none when there is
    // no user or neither value exists.
    std::optional<QString> currentUsername() const;
    // The same rule for any account (the online services name the user of their own client).
    static std::optional<QString> usernameOf(const supabase::AuthUser& user);

    // Looks up the e-mail of the trimmed user name ("email_for_username") and signs in with it
    // and the password as typed. An unknown name fails with "Kullanıcı adı ya da şifre
    // hatalı."; a database refusal (a throttled look-up too) with "Giriş şu anda yapılamıyor.
    // Lütfen tekrar dene.".
    QFuture<void> signIn(const QString& username, const QString& password);

    // Creates an account with the metadata {"username": username}. True when it is signed in at
    // once, false when the backend first wants the e-mail address confirmed. A user name that
    // breaks the server's naming rules is refused here first, with the same texts.
    // (The operation is "register"; that word is reserved in C++.)
    QFuture<bool> registerAccount(const QString& email, const QString& password, const QString& username);

    // Asks for a password-reset mail to the account of the trimmed user name. An unknown name
    // completes the same way and sends nothing, so that names cannot be probed. A database
    // refusal fails with "Şu anda işlem yapılamıyor. Lütfen tekrar dene.".
    QFuture<void> resetPassword(const QString& username);

    // Ends the session on this device; nothing without a backend client. Completes once the
    // session is forgotten here, also when the server could not be told.
    QFuture<void> signOut();

    // The Turkish text for an auth service message: the first known fragment contained in the
    // lower-cased text decides; an unknown text is returned as received.
    static QString _friendlyMessage(const QString& text);

    // Why the server would refuse `username` as a new user name (after trimming and NFC
    // normalisation: 3–24 characters; no control, zero-width or format characters; letters of
    // one script only), as the Turkish text shown; none when it is acceptable.
    static std::optional<QString> usernameProblem(const QString& username);

private:
    static void _requireConfigured();
};

}  // namespace kestrin
