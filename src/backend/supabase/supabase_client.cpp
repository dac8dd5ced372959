/*
 * Wires transport, session store, account and realtime objects together, each built from the ones
 * before it, so the order of the members matters. A database request first obtains an access
 * token, then sends the query with its headers and lets the query decode the response. New access
 * tokens are passed on to the realtime side.
 */
#include "supabase_client.h"

#include "session_store.h"
#include "supabase_transport.h"

namespace kestrin::supabase {

SupabaseClient::SupabaseClient(const QUrl& projectUrl, const QString& apiKey,
                               const QString& credentialService, QObject* parent)
    : QObject(parent),
      _apiKey(apiKey),
      _transport(new SupabaseTransport(projectUrl, this)),
      _store(new SessionStore(sessionStorageKey(projectUrl), credentialService, this)),
      _auth(new AuthClient(_transport, apiKey, _store, this)),
      _realtime(new RealtimeClient(
          _transport, apiKey, [auth = _auth] { return auth->accessToken(); }, this)) {
    connect(_auth, &AuthClient::accessTokenChanged, this,
            [this] { _realtime->updateAccessToken(_auth->currentAccessToken()); });
}

SupabaseClient::~SupabaseClient() {
    // Channels first: they talk to the transport while they go.
    delete _realtime;
}

QString SupabaseClient::sessionStorageKey(const QUrl& projectUrl) {
    return QStringLiteral("sb-%1-auth-token").arg(projectUrl.host().section(u'.', 0, 0));
}

QFuture<void> SupabaseClient::initialize() {
    return _auth->restoreSession();
}

QFuture<nlohmann::json> SupabaseClient::execute(const PostgrestQuery& query) {
    // The query is captured by value because the continuations run after the caller's reference
    // may be gone.
    return _auth->accessToken()
        .then(this,
              [this, query](const QString& accessToken) {
                  HttpRequest request = query.toHttpRequest();
                  request.headers.append(Header("apikey", _apiKey.toUtf8()));
                  // Signed out, the key alone stands for the anonymous role.
                  if (!accessToken.isEmpty()) {
                      request.headers.append(Header("Authorization", "Bearer " + accessToken.toUtf8()));
                  }
                  return _transport->send(request);
              })
        .unwrap()
        .then(this, [query](const HttpResponse& response) { return query.decodeResponse(response); });
}

QFuture<void> SupabaseClient::signOut() {
    // Signing out waits for the channels to be removed; if that fails, the failure is passed on
    // and signOut() is not called.
    return _realtime->removeAllChannels().then(this, [this] { return _auth->signOut(); }).unwrap();
}

}  // namespace kestrin::supabase
