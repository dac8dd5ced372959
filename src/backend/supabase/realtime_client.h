#pragma once

#include "realtime_protocol.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>

namespace kestrin::supabase {

class RealtimeChannel;
class SupabaseTransport;

// The realtime connection: one websocket shared by all channels, opened with the first
// subscription and closed when the last channel is gone. Sends a heartbeat every 25 s and
// treats an unanswered one as a dead connection; after any loss it reconnects (1 s, 2 s, 5 s,
// then every 10 s) and rejoins every channel that was subscribed.
class RealtimeClient : public QObject {
    Q_OBJECT

public:
    // The access token a join should carry; empty when nobody is signed in.
    using TokenProvider = std::function<QFuture<QString>()>;

    RealtimeClient(SupabaseTransport* transport, QString apiKey, TokenProvider tokenProvider,
                   QObject* parent = nullptr);
    ~RealtimeClient() override;

    // A new channel "realtime:<name>", owned by this client until it is unsubscribed. The server
    // keeps one subscription per topic and connection, so a further live channel of the same
    // name gets a topic of its own ("realtime:<name>:2", …): leaving one channel never ends
    // another's changes. Presence is shared by topic, so it is the first channel of a name in
    // each client that meets the other clients there.
    RealtimeChannel* channel(const QString& name);
    QList<RealtimeChannel*> channels() const { return _channels; }
    // Hands a new access token to every joined channel (after a refresh or a sign-in).
    void updateAccessToken(const QString& token);
    // Leaves every channel (before signing out). Completes when all are gone.
    QFuture<void> removeAllChannels();

    bool isConnected() const { return _connection == Connection::Open; }

    // 25 s unless changed; tests shorten it to see a silent connection detected quickly.
    void setHeartbeatInterval(std::chrono::milliseconds interval) { _heartbeatTimer.setInterval(interval); }

private:
    friend class RealtimeChannel;
    enum class Connection { Closed, Opening, Open };

    // For channels.
    QString makeRef();
    bool send(const PhoenixMessage& message);
    void ensureConnected();
    void forget(RealtimeChannel* channel);
    QFuture<QString> joinToken();
    const QString& apiKey() const { return _apiKey; }

    void handleOpened();
    void handleClosed();
    void handleFrame(const QString& frame);
    void sendHeartbeat();
    void scheduleReconnect();
    bool anyChannelWantsConnection() const;

    SupabaseTransport* _transport;
    QString _apiKey;
    TokenProvider _tokenProvider;
    QList<RealtimeChannel*> _channels;
    Connection _connection = Connection::Closed;
    quint64 _refCounter = 0;
    QString _pendingHeartbeatRef;
    QTimer _heartbeatTimer;
    QTimer _reconnectTimer;
    int _reconnectFailures = 0;
};

// The delay before the next attempt after `failures` failed ones: 1 s, 2 s, 5 s, then 10 s.
int reconnectDelayMs(int failures);

}  // namespace kestrin::supabase
