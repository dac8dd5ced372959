/*
 * Keeps one signed-in session in memory and on the device and hands out access tokens with time
 * left on them. Sign-in and a successful refresh go through adoptSession, sign-out and a refused
 * refresh through dropSession; both raise _generation, which answers still on their way compare
 * with the value they started from. Callers needing a new token share one running refresh through
 * _refreshPromise, which attemptRefresh can repeat after brief outages and finishRefresh
 * completes. The continuations are bound to this object, so they change its state on its own
 * thread.
 */
#include "auth_client.h"

#include "backend_error.h"
#include "session_store.h"
#include "supabase_transport.h"

#include <QDateTime>

#include <algorithm>

#include <utility>

namespace kestrin::supabase {

namespace {

constexpr qint64 requestMarginSeconds = 90;
// Wider than the request margin by one ticker interval, so a tick normally refreshes before a
// request has to wait: a tick at 125 s left does nothing, the next at 95 s refreshes.
constexpr qint64 tickerMarginMs = 2 * 60 * 1000;
constexpr int tickerIntervalMs = 30'000;
constexpr qint64 retryWindowMs = 30'000;
constexpr qint64 refusedTokenQuietMs = 60'000;

qint64 nowSeconds() {
    return QDateTime::currentSecsSinceEpoch();
}

qint64 nowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

// The promise is finished before it goes out of scope, because destroying an unfinished QPromise
// cancels its future.
template <typename T>
QFuture<T> readyFuture(T value) {
    QPromise<T> promise;
    promise.start();
    promise.addResult(std::move(value));
    promise.finish();
    return promise.future();
}

QFuture<void> readyFuture() {
    QPromise<void> promise;
    promise.start();
    promise.finish();
    return promise.future();
}

template <typename T>
QFuture<T> failedFuture(std::exception_ptr error) {
    QPromise<T> promise;
    promise.start();
    promise.setException(error);
    promise.finish();
    return promise.future();
}

void checkSuccess(const HttpResponse& response) {
    if (response.status < 200 || response.status > 299) {
        throw decodeAuthError(response);
    }
}

// A failure worth retrying: no answer, or the service is briefly unavailable.
bool isTransient(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const NetworkError&) {
        return true;
    } catch (const AuthError& e) {
        // A 503 is tried again. A 429 is neither transient nor a refusal, so it ends the refresh
        // at once and leaves the session alone.
        return e.httpStatus() >= 500;
    } catch (...) {
        return false;
    }
}

// A refusal of the refresh token itself (not a rate limit or an outage).
bool isRefusal(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const AuthError& e) {
        return e.httpStatus() >= 400 && e.httpStatus() < 500 && e.httpStatus() != 429;
    } catch (...) {
        return false;
    }
}

AuthError sessionMissing() {
    return AuthError(QStringLiteral("Auth session missing!"), 400,
                     QStringLiteral("session_not_found"));
}

}  // namespace

AuthClient::AuthClient(SupabaseTransport* transport, QString apiKey, SessionStore* store,
                       QObject* parent)
    : QObject(parent), _transport(transport), _apiKey(std::move(apiKey)), _store(store) {
    _ticker.setInterval(tickerIntervalMs);
    connect(&_ticker, &QTimer::timeout, this, &AuthClient::refreshIfExpiringSoon);
}

QFuture<HttpResponse> AuthClient::sendAuth(HttpRequest request) {
    request.headers.append(Header("apikey", _apiKey.toUtf8()));
    return _transport->send(request);
}

std::optional<AuthUser> AuthClient::currentUser() const {
    if (!_session) {
        return std::nullopt;
    }
    return _session->user;
}

QString AuthClient::currentAccessToken() const {
    return _session ? _session->accessToken : QString();
}

// Memory and store are updated before the signals, so a handler that asks for the user or token
// already gets the new session.
void AuthClient::adoptSession(const AuthSession& session, bool isNewSignIn) {
    ++_generation;
    _session = session;
    _store->save(session);
    _ticker.start();
    if (isNewSignIn) {
        emit signedIn();
    }
    emit accessTokenChanged();
}

// The session is gone from memory before the signals go out, so handlers find nobody signed in.
// The store is cleared in any case, but the signals are sent only when there was a session.
QFuture<void> AuthClient::dropSession() {
    ++_generation;
    const bool hadSession = _session.has_value();
    _session.reset();
    _ticker.stop();
    auto cleared = _store->clear();
    if (hadSession) {
        emit signedOut();
        emit accessTokenChanged();
    }
    return cleared;
}

QFuture<void> AuthClient::restoreSession() {
    return _store->load().then(this, [this](std::optional<StoredSession> stored) {
        // A sign-in that finished while the store was loading wins over the stored session.
        if (!stored || _session) {
            return readyFuture();
        }
        ++_generation;
        // Expiry 0 and an empty token make accessToken() and each tick see this session as due, so
        // after a start without network the ticker tries again.
        _session = AuthSession{QString(), stored->refreshToken, 0, stored->user};
        _ticker.start();
        emit signedIn();
        // One attempt only: a start without network must not wait for the retries.
        return refresh(false).onFailed([](const std::exception&) {});
    }).unwrap();
}

QFuture<SignUpResult> AuthClient::signUp(const QString& email, const QString& password,
                                         const nlohmann::json& metadata) {
    return sendAuth(auth_requests::signUp(email, password, metadata))
        .then(this, [this](const HttpResponse& response) {
            SignUpResult result = decodeSignUpResponse(response, nowSeconds());
            if (result.session) {
                adoptSession(*result.session, true);
            }
            return result;
        });
}

QFuture<AuthSession> AuthClient::signInWithPassword(const QString& email, const QString& password) {
    return sendAuth(auth_requests::signInWithPassword(email, password))
        .then(this, [this](const HttpResponse& response) {
            AuthSession session = decodeSessionResponse(response, nowSeconds());
            adoptSession(session, true);
            return session;
        });
}

QFuture<void> AuthClient::resetPasswordForEmail(const QString& email) {
    return sendAuth(auth_requests::recover(email)).then(this, [](const HttpResponse& response) {
        checkSuccess(response);
    });
}

QFuture<void> AuthClient::signOut() {
    // A token that has run out cannot revoke anything; the server is then not asked.
    const QString token = _session && !_session->accessToken.isEmpty() &&
                                  _session->expiresAt > nowSeconds()
                              ? _session->accessToken
                              : QString();
    // The token was copied above because this call empties _session.
    auto cleared = dropSession();
    if (token.isEmpty()) {
        return cleared;
    }
    return cleared
        .then(this,
              [this, token] {
                  return sendAuth(auth_requests::logout(token)).then(this, [](const HttpResponse& response) {
                      // Unauthorized, forbidden or not found: the session is already gone there.
                      if (response.status == 401 || response.status == 403 || response.status == 404) {
                          return;
                      }
                      checkSuccess(response);
                  });
              })
        .unwrap();
}

QFuture<AuthUser> AuthClient::fetchUser() {
    return accessToken()
        .then(this,
              [this](const QString& token) {
                  if (token.isEmpty()) {
                      throw sessionMissing();
                  }
                  // Taken after accessToken(), whose refresh may itself raise the generation. If
                  // the session changes while the user is being read, the caller still gets the
                  // answer, but it is not written into the newer session.
                  const quint64 generation = _generation;
                  return sendAuth(auth_requests::user(token))
                      .then(this, [this, generation](const HttpResponse& response) {
                          AuthUser user = decodeUserResponse(response);
                          if (_session && generation == _generation) {
                              _session->user = user;
                              _store->save(*_session);
                          }
                          return user;
                      });
              })
        .unwrap();
}

QFuture<QString> AuthClient::accessToken() {
    if (!_session) {
        return readyFuture(QString());
    }
    if (!_session->accessToken.isEmpty() && _session->expiresAt - nowSeconds() > requestMarginSeconds) {
        return readyFuture(_session->accessToken);
    }
    return refresh(true).then(this, [this] {
        // A sign-out during the refresh leaves no session here; after a new sign-in, the token
        // returned is the new session's.
        if (!_session) {
            throw sessionMissing();
        }
        return _session->accessToken;
    });
}

void AuthClient::refreshIfExpiringSoon() {
    if (_session && _session->expiresAt * 1000 - nowMs() < tickerMarginMs) {
        // Failures are already handled by the refresh itself.
        refresh(true).onFailed([](const std::exception&) {});
    }
}

QFuture<void> AuthClient::refresh(bool retryTransientFailures) {
    // Refresh tokens are meant for one use, so two requests must not present the same one side by
    // side. Later callers join the running refresh and with it the first caller's choice about
    // retries.
    if (_refreshPromise) {
        return _refreshPromise->future();
    }
    if (!_session) {
        return failedFuture<void>(std::make_exception_ptr(sessionMissing()));
    }
    // A token just refused is not presented again for a minute.
    if (_session->refreshToken == _refusedRefreshToken && nowMs() - _refusedAtMs < refusedTokenQuietMs) {
        // The remembered refusal is handed out again without asking the server; a different
        // refresh token, from a new sign-in, is not held back.
        return failedFuture<void>(_refusal);
    }
    _refreshPromise = std::make_shared<QPromise<void>>();
    _refreshPromise->start();
    auto future = _refreshPromise->future();
    attemptRefresh(0, nowMs(), retryTransientFailures);
    return future;
}

// Needs a session, which refresh() and the retry timer check before calling. An answer that cannot
// be decoded lands in onFailed just like a failed request.
void AuthClient::attemptRefresh(int attempt, qint64 startedMs, bool retryTransientFailures) {
    const quint64 generation = _generation;
    const QString refreshToken = _session->refreshToken;
    sendAuth(auth_requests::refresh(refreshToken))
        .then(this,
              [this, generation](const HttpResponse& response) {
                  AuthSession session = decodeSessionResponse(response, nowSeconds());
                  // If the user signed in or out meanwhile, the new tokens are discarded, but the
                  // waiting callers are still released.
                  if (generation == _generation) {
                      adoptSession(session, false);
                  }
                  finishRefresh(nullptr);
              })
        .onFailed(this, [=, this](const std::exception&) {
            std::exception_ptr error = std::current_exception();
            // This failure belongs to a session already replaced or dropped, so it is neither
            // retried nor remembered as a refusal.
            if (generation != _generation || !_session) {
                finishRefresh(error);
                return;
            }
            // Waits double from 200 ms. If each attempt fails instantly, seven waits (200 up to
            // 12800) end at 25400 ms; an eighth of 25600 would pass the 30000 ms window, so the
            // eighth failure is final.
            const qint64 delayMs = 200LL << std::min(attempt, 10);
            if (retryTransientFailures && isTransient(error) &&
                nowMs() + delayMs - startedMs < retryWindowMs) {
                QTimer::singleShot(delayMs, this, [=, this] {
                    if (generation == _generation && _session) {
                        attemptRefresh(attempt + 1, startedMs, retryTransientFailures);
                    } else {
                        finishRefresh(std::make_exception_ptr(sessionMissing()));
                    }
                });
                return;
            }
            if (isRefusal(error)) {
                _refusedRefreshToken = refreshToken;
                _refusedAtMs = nowMs();
                _refusal = error;
                // Keep a session whose access token still works; it may serve until it expires.
                if (_session->accessToken.isEmpty() || _session->expiresAt <= nowSeconds()) {
                    // Done before finishRefresh, so callers who receive the error already find
                    // nobody signed in.
                    dropSession();
                }
            }
            finishRefresh(error);
        });
}

void AuthClient::finishRefresh(std::exception_ptr failure) {
    // The member is emptied before the promise finishes, so a continuation that asks for a token
    // right away can start a new refresh instead of joining the finished one.
    const auto promise = std::exchange(_refreshPromise, nullptr);
    if (!promise) {
        return;
    }
    if (failure) {
        promise->setException(failure);
    }
    promise->finish();
}

}  // namespace kestrin::supabase
