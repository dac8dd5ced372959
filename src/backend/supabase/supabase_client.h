#pragma once

#include "auth_client.h"
#include "postgrest_query.h"
#include "realtime_channel.h"
#include "realtime_client.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>

namespace kestrin::supabase {

class SessionStore;
class SupabaseTransport;

// The application's one connection to its Supabase project: database requests, the account
// session and realtime channels. Every operation answers through a QFuture that finishes once,
// with its result or with one of the BackendError types (DatabaseError, AuthError,
// NetworkError, ResponseFormatError, RealtimeError); chain them with then()/onFailed().
// Everything runs on the thread that owns the client.
class SupabaseClient : public QObject {
    Q_OBJECT

public:
    // `projectUrl` "https://<ref>.supabase.co"; `apiKey` the project's publishable key;
    // `credentialService` the name under which the session's refresh token is kept in the
    // operating system's credential storage.
    SupabaseClient(const QUrl& projectUrl, const QString& apiKey, const QString& credentialService,
                   QObject* parent = nullptr);
    ~SupabaseClient() override;

    // Restores the session of an earlier run (see AuthClient::restoreSession).
    QFuture<void> initialize();

    // Runs a database request as the signed-in user (anonymous when nobody is), refreshing
    // the session first when it is about to expire.
    QFuture<nlohmann::json> execute(const PostgrestQuery& query);

    AuthClient& auth() { return *_auth; }
    // Leaves every realtime channel, then signs out (AuthClient::signOut).
    QFuture<void> signOut();

    // A new realtime channel "realtime:<name>"; add listeners, then subscribe().
    RealtimeChannel* channel(const QString& name) { return _realtime->channel(name); }
    RealtimeClient& realtime() { return *_realtime; }

    // "sb-<first label of the host>-auth-token", the name supabase-js gives a project's session.
    static QString sessionStorageKey(const QUrl& projectUrl);

private:
    QString _apiKey;
    SupabaseTransport* _transport;
    SessionStore* _store;
    AuthClient* _auth;
    RealtimeClient* _realtime;
};

}  // namespace kestrin::supabase
