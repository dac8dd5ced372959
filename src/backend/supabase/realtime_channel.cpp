/*
 * Drives one channel through joining, live messages, rejoining and leaving, as a state machine on
 * the socket its client shares. subscribe records the wish to be joined; join fetches a token,
 * sendJoin sends the request, and handleMessage passes the answer to handleJoinReply, which
 * reaches markReady directly or through a later system message. Failures are reported and then go
 * to scheduleRejoin, while a lost socket waits for handleSocketOpened. _wantJoined, _joinRef and
 * _joinAttempt let these steps drop late answers. unsubscribe ends in finishLeaving, which
 * schedules the object's deletion.
 */
#include "realtime_channel.h"

#include "backend_error.h"
#include "realtime_client.h"

#include <utility>

namespace kestrin::supabase {

namespace {

constexpr int pushTimeoutMs = 10'000;

QFuture<void> failed(const QString& reason) {
    QPromise<void> promise;
    promise.start();
    promise.setException(std::make_exception_ptr(RealtimeError(reason)));
    promise.finish();
    return promise.future();
}

}  // namespace

RealtimeChannel::RealtimeChannel(RealtimeClient* client, QString name, QString fullTopic)
    : QObject(client), _client(client), _name(std::move(name)), _topic(std::move(fullTopic)) {
    _joinTimer.setSingleShot(true);
    _rejoinTimer.setSingleShot(true);
    connect(&_joinTimer, &QTimer::timeout, this, [this] {
        // Unanswered join, or joined without the database subscription ever confirmed.
        if (_state == State::Joining || _state == State::Joined) {
            ++_joinAttempt;
            // The leave names the join being given up, in case the server did accept it, before a
            // later join takes a new ref.
            _client->send(realtime_messages::leave(topic(), _client->makeRef(), _joinRef));
            _state = State::Errored;
            report(ChannelStatus::TimedOut, QStringLiteral("no answer from the server"));
            scheduleRejoin();
        }
    });
    connect(&_rejoinTimer, &QTimer::timeout, this, &RealtimeChannel::join);
}

RealtimeChannel& RealtimeChannel::onPostgresChanges(const PostgresChangesBinding& binding,
                                                    ChangeCallback callback) {
    // serverId stays -1 until a join reply assigns one. The list must not change between sendJoin
    // and that reply, because handleJoinReply matches ids to listeners by position.
    _listeners.append(Listener{binding, std::move(callback)});
    return *this;
}

RealtimeChannel& RealtimeChannel::onPresenceSync(std::function<void()> callback) {
    _presenceCallback = std::move(callback);
    return *this;
}

void RealtimeChannel::subscribe(StatusCallback onStatus) {
    _statusCallback = std::move(onStatus);
    // A second call while subscribed only swaps the status callback. After phx_close or a binding
    // mismatch _wantJoined is false again, so a new call starts over.
    if (_wantJoined) {
        return;
    }
    _wantJoined = true;
    _rejoinFailures = 0;
    if (_client->isConnected()) {
        join();
    } else {
        _client->ensureConnected();
    }
}

void RealtimeChannel::report(ChannelStatus status, const QString& reason) {
    // A copy: the callback may unsubscribe, which drops the stored one.
    if (const auto callback = _statusCallback) {
        callback(status, reason);
    }
}

void RealtimeChannel::join() {
    // subscribe, the rejoin timer and the opening socket all lead here. Refusing the active states
    // keeps the channel to one join at a time.
    if (!_wantJoined || !_client->isConnected() || _state == State::Joining ||
        _state == State::Joined || _state == State::Leaving) {
        return;
    }
    _state = State::Joining;
    _changesReady = false;
    // The token arrives asynchronously, and the number shows both continuations whether something
    // ended this attempt meanwhile. If attempt 3 is waiting and the socket drops, handleSocketLost
    // raises the counter to 4 and the token for 3 is ignored.
    const quint64 attempt = ++_joinAttempt;
    // The token is fetched for each join, so a rejoin after a long break carries a fresh one.
    _client->joinToken()
        .then(this,
              [this, attempt](const QString& token) {
                  if (attempt == _joinAttempt && _state == State::Joining) {
                      sendJoin(token);
                  }
              })
        .onFailed(this, [this, attempt](const std::exception& error) {
            if (attempt == _joinAttempt && _state == State::Joining) {
                _state = State::Errored;
                report(ChannelStatus::ChannelError, QString::fromUtf8(error.what()));
                scheduleRejoin();
            }
        });
}

void RealtimeChannel::sendJoin(const QString& accessToken) {
    QList<PostgresChangesBinding> bindings;
    for (const auto& listener : _listeners) {
        bindings << listener.binding;
    }
    // A fresh ref for each join tells its replies and close messages from those of earlier joins.
    // Presence is reset before sending, so diffs that arrive ahead of the new full state are held.
    _joinRef = _client->makeRef();
    _presence.reset();
    if (!_client->send(realtime_messages::join(topic(), bindings, bool(_presenceCallback),
                                               accessToken, _joinRef))) {
        // The socket went away meanwhile; its reopening joins again.
        _state = State::Errored;
        return;
    }
    _joinTimer.start(pushTimeoutMs);
}

void RealtimeChannel::scheduleRejoin() {
    // Callers report first, and that callback may have unsubscribed, hence the check. The count is
    // raised after use, so successive refused joins wait 1000, 2000, 5000 and then 10000 ms; a
    // successful join reply resets it.
    if (_wantJoined) {
        _rejoinTimer.start(reconnectDelayMs(_rejoinFailures++));
    }
}

void RealtimeChannel::handleSocketOpened() {
    if (_wantJoined && !_rejoinTimer.isActive()) {
        join();
    }
}

void RealtimeChannel::handleSocketLost() {
    _joinTimer.stop();
    _rejoinTimer.stop();
    failPendingPushes(QStringLiteral("connection lost"));
    // A leave can no longer be answered on a lost socket, so it counts as done.
    if (_state == State::Leaving) {
        finishLeaving();
        return;
    }
    const bool wasActive = _state == State::Joining || _state == State::Joined;
    _state = _wantJoined ? State::Errored : State::Closed;
    _changesReady = false;
    ++_joinAttempt;
    if (wasActive) {
        report(ChannelStatus::ChannelError, QStringLiteral("connection lost"));
    }
}

void RealtimeChannel::handleMessage(const PhoenixMessage& message) {
    const QString& event = message.event;
    if (_state == State::Closed) {
        return;
    }
    // While leaving, only the end of the leave matters: its own reply, or a close that is not
    // about an earlier join. Other traffic is dropped, including replies to pushes; finishLeaving
    // fails those still pending.
    if (_state == State::Leaving) {
        if ((event == u"phx_reply" && message.ref == _leaveRef) ||
            (event == u"phx_close" && (message.ref.isEmpty() || message.ref == _joinRef))) {
            finishLeaving();
        }
        return;
    }
    if (event == u"phx_reply") {
        // Only a reply to the current join ref while Joining answers the join. Other replies go to
        // settlePush, which ignores refs nobody waits for.
        if (message.ref == _joinRef && _state == State::Joining) {
            handleJoinReply(decodePushReply(message.payload));
        } else {
            settlePush(message.ref, decodePushReply(message.payload));
        }
        return;
    }
    if (event == u"phx_close" || event == u"phx_error") {
        // Messages about an earlier join of this topic are stale.
        if (!message.ref.isEmpty() && message.ref != _joinRef) {
            return;
        }
        _joinTimer.stop();
        _changesReady = false;
        ++_joinAttempt;
        failPendingPushes(QStringLiteral("channel closed"));
        // A close is final until subscribe is called again, whereas an error keeps _wantJoined and
        // retries.
        if (event == u"phx_close") {
            _state = State::Closed;
            _wantJoined = false;
            report(ChannelStatus::Closed, QStringLiteral("closed by the server"));
        } else {
            _state = State::Errored;
            report(ChannelStatus::ChannelError, QStringLiteral("the server-side channel failed"));
            scheduleRejoin();
        }
        return;
    }
    if (_state != State::Joined) {
        return;
    }
    if (event == u"postgres_changes") {
        const auto change = decodePostgresChange(message.payload);
        if (!change) {
            return;
        }
        // Copies: a callback may unsubscribe the channel.
        const auto listeners = _listeners;
        for (const auto& listener : listeners) {
            // One change can name several subscriptions: with ids 7 and 9, the listeners holding 7
            // and 9 both get it if their events fit. _wantJoined is tested again for each
            // listener, so an unsubscribe inside one callback silences the rest.
            if (change->ids.contains(listener.serverId) &&
                changeMatches(listener.binding.event, change->type) && _wantJoined) {
                listener.callback(*change);
            }
        }
    } else if (event == u"presence_state" || event == u"presence_diff") {
        const bool synced = event == u"presence_state" ? _presence.applyState(message.payload)
                                                       : _presence.applyDiff(message.payload);
        if (synced && _presenceCallback) {
            // Copied because unsubscribe, called from inside the callback, clears the stored
            // function.
            const auto callback = _presenceCallback;
            callback();
        }
    } else if (event == u"system") {
        handleSystemMessage(message.payload);
    }
}

void RealtimeChannel::handleJoinReply(const PushReply& reply) {
    _joinTimer.stop();
    if (!reply.ok) {
        _state = State::Errored;
        report(ChannelStatus::ChannelError, reply.reason);
        scheduleRejoin();
        return;
    }
    QList<PostgresChangesBinding> bindings;
    for (const auto& listener : _listeners) {
        bindings << listener.binding;
    }
    const auto ids = decodeBindingIds(reply.response, bindings);
    if (!ids) {
        // Listeners would receive the wrong changes; give the channel up.
        _client->send(realtime_messages::leave(topic(), _client->makeRef(), _joinRef));
        _state = State::Closed;
        // Cleared before reporting, so a callback that calls subscribe again is not taken for a
        // repeated call.
        _wantJoined = false;
        report(ChannelStatus::ChannelError,
               QStringLiteral("mismatch between server and client bindings for postgres changes"));
        return;
    }
    for (qsizetype i = 0; i < _listeners.size(); ++i) {
        _listeners[i].serverId = ids->at(i);
    }
    _state = State::Joined;
    _rejoinFailures = 0;
    if (_listeners.isEmpty()) {
        markReady();
    } else {
        // Changes flow once the server confirms the database subscription.
        _joinTimer.start(pushTimeoutMs);
    }
}

void RealtimeChannel::handleSystemMessage(const nlohmann::json& payload) {
    const auto system = decodeSystemMessage(payload);
    if (!system) {
        return;
    }
    if (system->extension == u"postgres_changes") {
        // Either answer ends the wait. Left running, the timer would treat the joined channel as
        // timed out and leave it.
        _joinTimer.stop();
        if (system->ok) {
            markReady();
        } else {
            // A refused subscription (e.g. a filter the server cannot parse) will not heal by
            // rejoining; the channel stays joined for presence.
            report(ChannelStatus::ChannelError, system->message);
        }
    } else if (!system->ok) {
        // The server is ending the channel; phx_close follows.
        report(ChannelStatus::ChannelError, system->message);
    }
}

void RealtimeChannel::markReady() {
    _changesReady = true;
    report(ChannelStatus::Subscribed, {});
}

void RealtimeChannel::pushAccessToken(const QString& token) {
    if (_state == State::Joined) {
        _client->send(realtime_messages::accessToken(topic(), token, _client->makeRef(), _joinRef));
    }
}

QFuture<void> RealtimeChannel::pushWithReply(PhoenixMessage message) {
    if (_state != State::Joined) {
        return failed(QStringLiteral("the channel %1 is not joined").arg(_name));
    }
    if (!_client->send(message)) {
        return failed(QStringLiteral("connection lost"));
    }
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    // Stored under the ref that the reply carries. Refs come from one counter in the client, so
    // the timer below settles only this push, and finds nothing if the reply came first.
    _pendingPushes.insert(message.ref, promise);
    QTimer::singleShot(pushTimeoutMs, this, [this, ref = message.ref] {
        settlePush(ref, PushReply{false, {}, QStringLiteral("no answer from the server")});
    });
    return promise->future();
}

void RealtimeChannel::settlePush(const QString& ref, const PushReply& reply) {
    // Taking the entry out means a promise is finished only once; an unknown ref yields a null
    // pointer.
    const auto promise = _pendingPushes.take(ref);
    if (!promise) {
        return;
    }
    if (!reply.ok) {
        promise->setException(std::make_exception_ptr(RealtimeError(reply.reason)));
    }
    promise->finish();
}

void RealtimeChannel::failPendingPushes(const QString& reason) {
    // The map is emptied before any promise finishes, so a continuation that calls back into the
    // channel cannot disturb the loop.
    const auto pending = std::exchange(_pendingPushes, {});
    for (const auto& promise : pending) {
        promise->setException(std::make_exception_ptr(RealtimeError(reason)));
        promise->finish();
    }
}

QFuture<void> RealtimeChannel::track(const nlohmann::json& payload) {
    return pushWithReply(realtime_messages::track(topic(), payload, _client->makeRef(), _joinRef));
}

QFuture<void> RealtimeChannel::untrack() {
    return pushWithReply(realtime_messages::untrack(topic(), _client->makeRef(), _joinRef));
}

QFuture<void> RealtimeChannel::unsubscribe() {
    if (_leaveFuture) {
        return *_leaveFuture;
    }
    _leavePromise = std::make_shared<QPromise<void>>();
    _leavePromise->start();
    _leaveFuture = _leavePromise->future();
    // From here on no callback is left to report to, and raising _joinAttempt below voids a token
    // still being fetched.
    _wantJoined = false;
    _statusCallback = {};
    _presenceCallback = {};
    _listeners.clear();
    _joinTimer.stop();
    _rejoinTimer.stop();
    ++_joinAttempt;
    const bool joined = _state == State::Joined || _state == State::Joining;
    _leaveRef = _client->makeRef();
    // A leave is sent while Joining too, since the request may already be with the server. If it
    // cannot be sent, the channel ends here and the returned future is already finished.
    if (joined && _client->send(realtime_messages::leave(topic(), _leaveRef, _joinRef))) {
        // Done at the server's reply or phx_close; without either, after the timeout.
        _state = State::Leaving;
        QTimer::singleShot(pushTimeoutMs, this, &RealtimeChannel::finishLeaving);
    } else {
        finishLeaving();
    }
    return *_leaveFuture;
}

void RealtimeChannel::finishLeaving() {
    // A reply, phx_close, a lost socket and the timer can each lead here. Taking the promise lets
    // the first through and turns later calls into no-ops.
    const auto promise = std::exchange(_leavePromise, nullptr);
    if (!promise) {
        return;
    }
    _state = State::Closed;
    failPendingPushes(QStringLiteral("channel left"));
    // forget only schedules the deletion, so members stay valid for the rest of this call and for
    // the return in unsubscribe. It runs before finish, so waiters find the channel already gone
    // from the client's list.
    _client->forget(this);
    promise->finish();
}

}  // namespace kestrin::supabase
