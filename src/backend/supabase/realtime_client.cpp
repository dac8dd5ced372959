/*
 * Keeps one websocket for a set of channels and routes frames between them. A subscribing channel
 * calls ensureConnected; handleOpened then starts the heartbeat and lets the channels join,
 * handleFrame hands messages out by topic, and handleClosed tells the channels before planning a
 * reconnect. _connection gates sending and opening, and the _wantJoined flags of the channels
 * decide whether a connection is needed at all. Loops run over a copy of _channels, because a
 * callback may unsubscribe and so change the list.
 */
#include "realtime_client.h"

#include "http_message.h"
#include "realtime_channel.h"
#include "supabase_transport.h"

#include <QPromise>

#include <algorithm>
#include <memory>
#include <utility>

namespace kestrin::supabase {

namespace {

constexpr int heartbeatIntervalMs = 25'000;

}  // namespace

int reconnectDelayMs(int failures) {
    static constexpr int delays[] = {1000, 2000, 5000, 10000};
    // Clamping keeps the index in the table: 0 failures give 1000 ms, and 7 use index 3, 10000 ms.
    return delays[std::clamp(failures, 0, 3)];
}

RealtimeClient::RealtimeClient(SupabaseTransport* transport, QString apiKey,
                               TokenProvider tokenProvider, QObject* parent)
    : QObject(parent),
      _transport(transport),
      _apiKey(std::move(apiKey)),
      _tokenProvider(std::move(tokenProvider)) {
    _heartbeatTimer.setInterval(heartbeatIntervalMs);
    _reconnectTimer.setSingleShot(true);
    connect(&_heartbeatTimer, &QTimer::timeout, this, &RealtimeClient::sendHeartbeat);
    connect(&_reconnectTimer, &QTimer::timeout, this, &RealtimeClient::ensureConnected);
    connect(_transport, &SupabaseTransport::socketOpened, this, &RealtimeClient::handleOpened);
    connect(_transport, &SupabaseTransport::socketClosed, this, &RealtimeClient::handleClosed);
    connect(_transport, &SupabaseTransport::frameReceived, this, &RealtimeClient::handleFrame);
}

RealtimeClient::~RealtimeClient() {
    // Signals are cut first so that the transport cannot call into a client being torn down. The
    // channels are deleted here, while the client's members still exist, instead of later as
    // QObject children.
    _transport->disconnect(this);
    qDeleteAll(std::exchange(_channels, {}));
}

RealtimeChannel* RealtimeClient::channel(const QString& name) {
    const auto taken = [this](const QString& topic) {
        return std::any_of(_channels.cbegin(), _channels.cend(), [&topic](const RealtimeChannel* channel) {
            // A leaving channel no longer holds its topic, so a successor can take it at once.
            // With "realtime:room" live, the next channel named "room" gets "realtime:room:2".
            return channel->topic() == topic && !channel->isLeaving();
        });
    };
    QString topic = QStringLiteral("realtime:") + name;
    for (int copy = 2; taken(topic); ++copy) {
        topic = QStringLiteral("realtime:%1:%2").arg(name).arg(copy);
    }
    auto* channel = new RealtimeChannel(this, name, topic);
    _channels << channel;
    return channel;
}

QString RealtimeClient::makeRef() {
    // One counter serves all channels and is not reset on reconnect, so a late reply cannot match
    // a newer request.
    return QString::number(++_refCounter);
}

bool RealtimeClient::send(const PhoenixMessage& message) {
    return _connection == Connection::Open && _transport->sendFrame(encodePhoenixMessage(message));
}

QFuture<QString> RealtimeClient::joinToken() {
    // A failure of the provider skips this step and reaches the onFailed handler in
    // RealtimeChannel::join.
    return _tokenProvider().then(this, [this](const QString& token) {
        // Signed out: the key stands for the anonymous role.
        return token.isEmpty() ? _apiKey : token;
    });
}

void RealtimeClient::ensureConnected() {
    // Also the reconnect timer's slot, so the need is checked again: channels may have left during
    // the wait, or a subscribe may already have opened the socket.
    if (_connection != Connection::Closed || !anyChannelWantsConnection()) {
        return;
    }
    _connection = Connection::Opening;
    _transport->openSocket("/realtime/v1/websocket?apikey=" + percentEncode(_apiKey) + "&vsn=1.0.0");
}

bool RealtimeClient::anyChannelWantsConnection() const {
    return std::any_of(_channels.cbegin(), _channels.cend(),
                       [](const RealtimeChannel* channel) { return channel->_wantJoined; });
}

void RealtimeClient::handleOpened() {
    _connection = Connection::Open;
    _reconnectFailures = 0;
    // A heartbeat left unanswered on the previous socket must not condemn the new one.
    _pendingHeartbeatRef.clear();
    _heartbeatTimer.start();
    for (auto* channel : QList(_channels)) {
        channel->handleSocketOpened();
    }
}

void RealtimeClient::handleClosed() {
    const bool wasOpen = _connection == Connection::Open;
    _connection = Connection::Closed;
    _heartbeatTimer.stop();
    _pendingHeartbeatRef.clear();
    for (auto* channel : QList(_channels)) {
        channel->handleSocketLost();
    }
    // Only an attempt that never opened counts as a failure. Losing an open connection retries
    // after 1000 ms; if that attempt fails too, the count becomes 1 and the next wait is 2000 ms.
    if (!wasOpen) {
        ++_reconnectFailures;
    }
    scheduleReconnect();
}

void RealtimeClient::scheduleReconnect() {
    if (anyChannelWantsConnection() && !_reconnectTimer.isActive()) {
        _reconnectTimer.start(reconnectDelayMs(_reconnectFailures));
    }
}

void RealtimeClient::sendHeartbeat() {
    if (!_pendingHeartbeatRef.isEmpty()) {
        // The last heartbeat went unanswered: the connection is dead even if the socket
        // has not noticed yet.
        _transport->abortSocket();
        return;
    }
    _pendingHeartbeatRef = makeRef();
    send(realtime_messages::heartbeat(_pendingHeartbeatRef));
}

void RealtimeClient::handleFrame(const QString& frame) {
    const auto message = decodePhoenixMessage(frame);
    if (!message) {
        return;
    }
    if (message->topic == u"phoenix") {
        if (message->event == u"phx_reply" && message->ref == _pendingHeartbeatRef) {
            _pendingHeartbeatRef.clear();
        }
        return;
    }
    for (auto* channel : QList(_channels)) {
        // A leaving channel and its successor can share a topic, so several may match. The second
        // test skips one that was forgotten during an earlier callback of this loop.
        if (channel->topic() == message->topic && _channels.contains(channel)) {
            channel->handleMessage(*message);
        }
    }
}

void RealtimeClient::updateAccessToken(const QString& token) {
    if (token.isEmpty()) {
        return;
    }
    for (auto* channel : QList(_channels)) {
        channel->pushAccessToken(token);
    }
}

QFuture<void> RealtimeClient::removeAllChannels() {
    QList<QFuture<void>> leaving;
    for (auto* channel : QList(_channels)) {
        leaving << channel->unsubscribe();
    }
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    // Set to the full count before any handler is attached, so futures that are already finished
    // cannot complete the promise early. With three channels it runs 3, 2, 1, 0.
    auto remaining = std::make_shared<qsizetype>(leaving.size());
    if (*remaining == 0) {
        promise->finish();
    }
    for (auto& future : leaving) {
        // A refused leave still removes the channel here; only completion matters.
        future.then(this, [promise, remaining] {
            if (--*remaining == 0) {
                promise->finish();
            }
        }).onFailed(this, [promise, remaining] {
            if (--*remaining == 0) {
                promise->finish();
            }
        });
    }
    return promise->future();
}

void RealtimeClient::forget(RealtimeChannel* channel) {
    _channels.removeOne(channel);
    channel->deleteLater();
    if (!anyChannelWantsConnection()) {
        _reconnectTimer.stop();
        // A channel that is closed but not unsubscribed still keeps the socket open. When
        // handleClosed leads here the connection is already Closed, so no second close is
        // requested.
        if (_channels.isEmpty() && _connection != Connection::Closed) {
            _transport->closeSocket();
        }
    }
}

}  // namespace kestrin::supabase
