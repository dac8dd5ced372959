#pragma once

#include "presence_state.h"
#include "realtime_protocol.h"

#include <QFuture>
#include <QMap>
#include <QObject>
#include <QPromise>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace kestrin::supabase {

class RealtimeClient;

enum class ChannelStatus {
    // Joined, and (for a channel with change listeners) the database subscription is in place:
    // changes committed from now on arrive. Reported again after every rejoin; anything
    // committed while the channel was away is not replayed, so reload then.
    Subscribed,
    // The server did not answer the join in time; the join is retried.
    TimedOut,
    // The join was refused, the connection was lost, the server-side channel failed, or the
    // database subscription failed; the reason says which. The channel rejoins by itself
    // unless the reason is a refused database subscription.
    ChannelError,
    // The server ended the channel; it is not rejoined.
    Closed,
};

// One realtime channel ("realtime:<name>") with its postgres_changes listeners and presence.
// Made by RealtimeClient::channel; listeners are added before subscribe(). The channel stays
// joined across dropped connections (it rejoins with fresh refs and the current access token)
// until unsubscribe(), which also deletes it.
class RealtimeChannel : public QObject {
    Q_OBJECT

public:
    using ChangeCallback = std::function<void(const PostgresChange&)>;
    using StatusCallback = std::function<void(ChannelStatus, const QString& reason)>;

    const QString& name() const { return _name; }
    // "realtime:<name>", or "realtime:<name>:<n>" for a further live channel of the name in the
    // same client (see RealtimeClient::channel).
    const QString& topic() const { return _topic; }

    RealtimeChannel& onPostgresChanges(const PostgresChangesBinding& binding, ChangeCallback callback);
    // Called after every change of the presence state (full state or diff); enables presence.
    RealtimeChannel& onPresenceSync(std::function<void()> callback);

    void subscribe(StatusCallback onStatus = {});
    // Tracks this client's presence payload (replacing an earlier one). Fails with
    // RealtimeError when the channel is not joined or the server refuses or does not answer.
    QFuture<void> track(const nlohmann::json& payload);
    QFuture<void> untrack();
    // Leaves the channel and deletes it (later, from the event loop); no callback is called
    // any more. Completes when the server confirmed, or at once when the channel is not joined.
    QFuture<void> unsubscribe();

    PresenceMap presenceState() const { return _presence.entries(); }
    bool isSubscribed() const { return _state == State::Joined && _changesReady; }

private:
    friend class RealtimeClient;
    enum class State { Closed, Joining, Joined, Errored, Leaving };

    struct Listener {
        PostgresChangesBinding binding;
        ChangeCallback callback;
        qint64 serverId = -1;
    };

    RealtimeChannel(RealtimeClient* client, QString name, QString fullTopic);
    bool isLeaving() const { return _leaveFuture.has_value(); }

    // Called by the client.
    void handleSocketOpened();
    void handleSocketLost();
    void handleMessage(const PhoenixMessage& message);
    void pushAccessToken(const QString& token);

    void join();
    void sendJoin(const QString& accessToken);
    void handleJoinReply(const PushReply& reply);
    void handleSystemMessage(const nlohmann::json& payload);
    void scheduleRejoin();
    void report(ChannelStatus status, const QString& reason);
    QFuture<void> pushWithReply(PhoenixMessage message);
    void settlePush(const QString& ref, const PushReply& reply);
    void failPendingPushes(const QString& reason);
    void finishLeaving();
    void markReady();

    RealtimeClient* _client;
    QString _name;
    QString _topic;
    QList<Listener> _listeners;
    std::function<void()> _presenceCallback;
    StatusCallback _statusCallback;
    PresenceState _presence;

    State _state = State::Closed;
    bool _wantJoined = false;
    bool _changesReady = false;
    QString _joinRef;
    quint64 _joinAttempt = 0;  // tells apart answers to joins given up since
    int _rejoinFailures = 0;
    QTimer _joinTimer;         // join reply, then the database subscription
    QTimer _rejoinTimer;
    QMap<QString, std::shared_ptr<QPromise<void>>> _pendingPushes;
    std::shared_ptr<QPromise<void>> _leavePromise;
    std::optional<QFuture<void>> _leaveFuture;
    QString _leaveRef;
};

}  // namespace kestrin::supabase
