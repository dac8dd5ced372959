#pragma once

#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace kestrin::supabase {

// One Phoenix message of the realtime protocol (JSON-object framing, vsn 1.0.0). An empty ref
// or join ref stands for JSON null.
struct PhoenixMessage {
    QString topic;
    QString event;
    nlohmann::json payload = nlohmann::json::object();
    QString ref;
    QString joinRef;
};

QString encodePhoenixMessage(const PhoenixMessage& message);
// None for a frame that is not a message object with a text topic and event.
std::optional<PhoenixMessage> decodePhoenixMessage(const QString& frame);

enum class ChangeEvent { Insert, Update, Delete, All };

// What one postgres_changes listener follows: an event of one table, optionally filtered by
// "<column>=<op>.<value>" (eq is the one operator every server supports).
struct PostgresChangesBinding {
    ChangeEvent event = ChangeEvent::All;
    QString table;
    QString filter;  // empty: every row
    QString schema = QStringLiteral("public");

    static QString eqFilter(const QString& column, const QString& value);
};

// One change delivered to a channel.
struct PostgresChange {
    QList<qint64> ids;  // the server ids of the channel's bindings the change matches
    QString schema;
    QString table;
    ChangeEvent type = ChangeEvent::Insert;
    QString commitTimestamp;
    nlohmann::json record = nlohmann::json::object();     // the new row (INSERT, UPDATE)
    nlohmann::json oldRecord = nlohmann::json::object();  // key columns of the old row (UPDATE, DELETE)
    nlohmann::json errors;                                // null, or the server's complaints
};

// A postgres_changes push; none when it is malformed.
std::optional<PostgresChange> decodePostgresChange(const nlohmann::json& payload);

// True when a listener bound to `event` is to receive a change of type `type`.
bool changeMatches(ChangeEvent bound, ChangeEvent type);

// The answer to a push: status "ok" with a response object, or "error" with a reason.
struct PushReply {
    bool ok = false;
    nlohmann::json response = nlohmann::json::object();
    QString reason;  // on error: response.reason, or a description of the malformed reply
};

PushReply decodePushReply(const nlohmann::json& payload);

// The server ids of the bindings from a join reply, in binding order; none when the server's
// entries do not match the bindings one for one (same event, schema, table and filter).
std::optional<QList<qint64>> decodeBindingIds(const nlohmann::json& response,
                                              const QList<PostgresChangesBinding>& bindings);

// A "system" push: the state of the channel's database subscription, or the server ending the
// channel.
struct SystemMessage {
    QString extension;
    bool ok = false;
    QString message;
};

std::optional<SystemMessage> decodeSystemMessage(const nlohmann::json& payload);

// Builders of the client's pushes. `ref` is the push's own ref; `joinRef` the channel's.
namespace realtime_messages {
PhoenixMessage join(const QString& topic, const QList<PostgresChangesBinding>& bindings,
                    bool presenceEnabled, const QString& accessToken, const QString& ref);
PhoenixMessage leave(const QString& topic, const QString& ref, const QString& joinRef);
PhoenixMessage heartbeat(const QString& ref);
PhoenixMessage track(const QString& topic, const nlohmann::json& presence, const QString& ref,
                     const QString& joinRef);
PhoenixMessage untrack(const QString& topic, const QString& ref, const QString& joinRef);
PhoenixMessage accessToken(const QString& topic, const QString& token, const QString& ref,
                           const QString& joinRef);
}  // namespace realtime_messages

}  // namespace kestrin::supabase
