#pragma once

#include "auth_protocol.h"

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QString>
#include <QTimer>

#include <exception>
#include <memory>
#include <optional>

namespace kestrin::supabase {

class SessionStore;
class SupabaseTransport;

// Password accounts of the auth service and the signed-in session: kept on the device,
// restored at start, refreshed before it expires (by a 30 s timer when less than two minutes
// remain, and before any request when less than 90 s remain), one refresh at a time.
class AuthClient : public QObject {
    Q_OBJECT

public:
    AuthClient(SupabaseTransport* transport, QString apiKey, SessionStore* store,
               QObject* parent = nullptr);

    // Restores the session kept by an earlier run and refreshes it. Completes once that is
    // decided; a refused refresh token leaves no session, a network failure keeps it for a
    // later attempt. Never fails.
    QFuture<void> restoreSession();

    // Creates an account with user metadata (e.g. {"username": "bob"}). With e-mail
    // confirmation off the result carries a session and the user is signed in.
    QFuture<SignUpResult> signUp(const QString& email, const QString& password,
                                 const nlohmann::json& metadata);
    QFuture<AuthSession> signInWithPassword(const QString& email, const QString& password);
    // Asks the service to mail a password-reset link; succeeds for unknown addresses too.
    QFuture<void> resetPasswordForEmail(const QString& email);
    // Ends the session on this device at once (it is no longer stored when this finishes) and
    // revokes it on the server. Fails, with the local session already gone, only when the
    // server could not be told.
    QFuture<void> signOut();
    // Reads the signed-in user from the server and keeps it as the current user.
    QFuture<AuthUser> fetchUser();

    std::optional<AuthUser> currentUser() const;
    // The access token for a request: the current one, after a refresh when less than 90 s
    // remain; empty when nobody is signed in. Fails with the refresh's error.
    QFuture<QString> accessToken();
    // The access token as it stands, without refreshing; empty when there is none.
    QString currentAccessToken() const;

signals:
    void signedIn();
    void signedOut();
    // A new access token (sign-in, refresh) or none (sign-out).
    void accessTokenChanged();

private:
    QFuture<HttpResponse> sendAuth(HttpRequest request);
    void adoptSession(const AuthSession& session, bool isNewSignIn);
    // Forgets the session here and on the device; finishes when the device forgot it.
    QFuture<void> dropSession();
    QFuture<void> refresh(bool retryTransientFailures);
    void attemptRefresh(int attempt, qint64 startedMs, bool retryTransientFailures);
    void finishRefresh(std::exception_ptr failure);
    void refreshIfExpiringSoon();

    SupabaseTransport* _transport;
    QString _apiKey;
    SessionStore* _store;
    // The session; a restored one has no access token until its first refresh.
    std::optional<AuthSession> _session;
    // Bumped whenever the session is replaced or dropped, so that a refresh answer arriving
    // afterwards cannot bring an old session back.
    quint64 _generation = 0;
    std::shared_ptr<QPromise<void>> _refreshPromise;
    QString _refusedRefreshToken;
    qint64 _refusedAtMs = 0;
    std::exception_ptr _refusal;
    QTimer _ticker;
};

}  // namespace kestrin::supabase
