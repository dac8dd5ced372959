/*
 * Translates between Phoenix JSON frames and the typed values the client and channels work with.
 * Outgoing messages are built in realtime_messages and turned into text by encodePhoenixMessage.
 * Incoming text goes through decodePhoenixMessage first, and the receiver then picks a payload
 * decoder by event name. The functions keep no state, so refs are supplied by the caller, and
 * input of the wrong shape gives an empty optional or a reply with a reason.
 */
#include "realtime_protocol.h"

#include "http_message.h"

namespace kestrin::supabase {

namespace {

// An empty ref means none and is sent as null; refText turns null back into an empty string.
nlohmann::json refJson(const QString& ref) {
    return ref.isEmpty() ? nlohmann::json(nullptr) : toJson(ref);
}

// Refs are texts; a server sending a number is read the same way.
QString refText(const nlohmann::json& message, const char* key) {
    const auto found = message.find(key);
    if (found == message.end()) {
        return {};
    }
    if (found->is_string()) {
        return toQString(found->get_ref<const std::string&>());
    }
    // The number 12 becomes "12" and so compares equal to the text that makeRef produced.
    if (found->is_number_integer()) {
        return QString::number(found->get<qint64>());
    }
    return {};
}

QString eventName(ChangeEvent event) {
    switch (event) {
    case ChangeEvent::Insert:
        return QStringLiteral("INSERT");
    case ChangeEvent::Update:
        return QStringLiteral("UPDATE");
    case ChangeEvent::Delete:
        return QStringLiteral("DELETE");
    case ChangeEvent::All:
        return QStringLiteral("*");
    }
    return {};
}

// Case is ignored, so "insert" gives Insert. "*" gives nothing, because a change that happened
// must have one definite type; parseBoundEvent is the place where "*" becomes All.
std::optional<ChangeEvent> parseChangeType(const QString& name) {
    const QString upper = name.toUpper();
    if (upper == u"INSERT") {
        return ChangeEvent::Insert;
    }
    if (upper == u"UPDATE") {
        return ChangeEvent::Update;
    }
    if (upper == u"DELETE") {
        return ChangeEvent::Delete;
    }
    return std::nullopt;
}

// The server treats anything but the three change names as "*".
ChangeEvent parseBoundEvent(const QString& name) {
    return parseChangeType(name).value_or(ChangeEvent::All);
}

nlohmann::json bindingJson(const PostgresChangesBinding& binding) {
    nlohmann::json entry = {{"event", toJson(eventName(binding.event))},
                            {"schema", toJson(binding.schema)}};
    // An empty table or filter is left out of the request. decodeBindingIds reads a missing member
    // as empty, so such a binding still compares equal to the server's echo.
    if (!binding.table.isEmpty()) {
        entry["table"] = toJson(binding.table);
    }
    if (!binding.filter.isEmpty()) {
        entry["filter"] = toJson(binding.filter);
    }
    return entry;
}

PhoenixMessage channelPush(const QString& topic, const char* event, nlohmann::json payload,
                           const QString& ref, const QString& joinRef) {
    return PhoenixMessage{topic, QString::fromLatin1(event), std::move(payload), ref, joinRef};
}

}  // namespace

QString encodePhoenixMessage(const PhoenixMessage& message) {
    const nlohmann::json frame = {{"topic", toJson(message.topic)},
                                  {"event", toJson(message.event)},
                                  {"payload", message.payload},
                                  {"ref", refJson(message.ref)},
                                  {"join_ref", refJson(message.joinRef)}};
    return QString::fromUtf8(serializeJson(frame));
}

std::optional<PhoenixMessage> decodePhoenixMessage(const QString& frame) {
    const auto parsed = parseJson(frame.toUtf8());
    if (!parsed || !parsed->is_object()) {
        return std::nullopt;
    }
    const auto topic = stringMember(*parsed, "topic");
    const auto event = stringMember(*parsed, "event");
    // Without a topic or event the message could not be routed, so the frame is rejected. A
    // missing payload or ref is tolerated.
    if (!topic || !event) {
        return std::nullopt;
    }
    PhoenixMessage message{*topic, *event, nlohmann::json::object(), refText(*parsed, "ref"),
                           refText(*parsed, "join_ref")};
    // The payload may be any JSON type here; checking its shape is left to the decoder for the
    // event.
    if (const auto payload = parsed->find("payload"); payload != parsed->end()) {
        message.payload = *payload;
    }
    return message;
}

QString PostgresChangesBinding::eqFilter(const QString& column, const QString& value) {
    // Column "id" and value "42" give "id=eq.42".
    return column + QStringLiteral("=eq.") + value;
}

bool changeMatches(ChangeEvent bound, ChangeEvent type) {
    // All is a wildcard on the bound side only; parseChangeType does not produce it for a change.
    return bound == ChangeEvent::All || bound == type;
}

std::optional<PostgresChange> decodePostgresChange(const nlohmann::json& payload) {
    if (!payload.is_object()) {
        return std::nullopt;
    }
    const auto data = payload.find("data");
    const auto ids = payload.find("ids");
    if (data == payload.end() || !data->is_object() || ids == payload.end() || !ids->is_array()) {
        return std::nullopt;
    }
    // A missing type is read as an empty name, which parses to nothing, so the change is dropped.
    const auto type = parseChangeType(stringMember(*data, "type").value_or(QString()));
    if (!type) {
        return std::nullopt;
    }
    PostgresChange change;
    for (const auto& id : *ids) {
        // An id of another type is skipped and the rest are kept. A change left with no ids
        // reaches no listener.
        if (id.is_number_integer()) {
            change.ids << id.get<qint64>();
        }
    }
    change.type = *type;
    change.schema = stringMember(*data, "schema").value_or(QString());
    change.table = stringMember(*data, "table").value_or(QString());
    change.commitTimestamp = stringMember(*data, "commit_timestamp").value_or(QString());
    if (const auto record = data->find("record"); record != data->end() && record->is_object()) {
        change.record = *record;
    }
    if (const auto old = data->find("old_record"); old != data->end() && old->is_object()) {
        change.oldRecord = *old;
    }
    if (const auto errors = data->find("errors"); errors != data->end()) {
        change.errors = *errors;
    }
    return change;
}

PushReply decodePushReply(const nlohmann::json& payload) {
    PushReply reply;
    const auto status = stringMember(payload, "status");
    if (!status) {
        reply.reason = QStringLiteral("malformed reply");
        return reply;
    }
    if (const auto response = payload.find("response");
        response != payload.end() && response->is_object()) {
        reply.response = *response;
    }
    reply.ok = *status == u"ok";
    if (!reply.ok) {
        // The server's own reason is preferred, with the status as fallback: status "error" with
        // an empty response gives the reason "error". The response must therefore be filled in
        // before this line.
        reply.reason = stringMember(reply.response, "reason").value_or(*status);
    }
    return reply;
}

std::optional<QList<qint64>> decodeBindingIds(const nlohmann::json& response,
                                              const QList<PostgresChangesBinding>& bindings) {
    // end() stands for "not found" when the response is no object, so the tests below cover both
    // cases. Without bindings the result is an empty list, whatever the reply holds.
    const auto entries = response.is_object() ? response.find("postgres_changes") : response.end();
    if (bindings.isEmpty()) {
        return QList<qint64>{};
    }
    // Ids are paired with bindings by position, so a differing count makes every pairing doubtful.
    if (entries == response.end() || !entries->is_array() ||
        entries->size() != static_cast<std::size_t>(bindings.size())) {
        return std::nullopt;
    }
    QList<qint64> ids;
    for (qsizetype i = 0; i < bindings.size(); ++i) {
        const auto& entry = (*entries)[static_cast<std::size_t>(i)];
        const auto& binding = bindings[i];
        const auto id = entry.is_object() ? entry.find("id") : entry.end();
        // Each echoed entry must equal the binding at the same index, and one difference rejects
        // the whole reply. If bindings for tables a and b come back as b and a, the first
        // comparison fails; accepting the ids would send changes to the wrong listeners. A missing
        // event counts as All.
        if (id == entry.end() || !id->is_number_integer() ||
            parseBoundEvent(stringMember(entry, "event").value_or(QString())) != binding.event ||
            stringMember(entry, "schema").value_or(QString()) != binding.schema ||
            stringMember(entry, "table").value_or(QString()) != binding.table ||
            stringMember(entry, "filter").value_or(QString()) != binding.filter) {
            return std::nullopt;
        }
        ids << id->get<qint64>();
    }
    return ids;
}

std::optional<SystemMessage> decodeSystemMessage(const nlohmann::json& payload) {
    const auto status = stringMember(payload, "status");
    if (!status) {
        return std::nullopt;
    }
    // A missing extension becomes empty, so handleSystemMessage treats the message as one about
    // the channel, not the database subscription.
    return SystemMessage{stringMember(payload, "extension").value_or(QString()), *status == u"ok",
                         stringMember(payload, "message").value_or(QString())};
}

namespace realtime_messages {

PhoenixMessage join(const QString& topic, const QList<PostgresChangesBinding>& bindings,
                    bool presenceEnabled, const QString& accessToken, const QString& ref) {
    // Created as an array explicitly: with no bindings the loop adds nothing, and a default json
    // value would be sent as null.
    nlohmann::json changes = nlohmann::json::array();
    for (const auto& binding : bindings) {
        changes.push_back(bindingJson(binding));
    }
    const nlohmann::json payload = {
        {"config",
         {{"broadcast", {{"ack", false}, {"self", false}}},
          // An empty key makes the server give each join its own presence key.
          {"presence", {{"key", ""}, {"enabled", presenceEnabled}}},
          {"postgres_changes", changes},
          {"private", false}}},
        {"access_token", toJson(accessToken)}};
    // The join's own ref doubles as its join_ref. Later pushes on the channel repeat it to show
    // which join they belong to.
    return channelPush(topic, "phx_join", payload, ref, ref);
}

PhoenixMessage leave(const QString& topic, const QString& ref, const QString& joinRef) {
    // The leave has a ref of its own for matching the reply, while joinRef names the join it ends.
    return channelPush(topic, "phx_leave", nlohmann::json::object(), ref, joinRef);
}

PhoenixMessage heartbeat(const QString& ref) {
    // Heartbeats belong to the connection, not to a channel: they use the "phoenix" topic, which
    // handleFrame checks first, and carry no join ref.
    return PhoenixMessage{QStringLiteral("phoenix"), QStringLiteral("heartbeat"),
                          nlohmann::json::object(), ref, {}};
}

PhoenixMessage track(const QString& topic, const nlohmann::json& presence, const QString& ref,
                     const QString& joinRef) {
    // The outer event is "presence" for both track and untrack; the inner one tells them apart.
    // The caller's data stays nested under "payload", so its keys cannot clash with "type" or
    // "event".
    return channelPush(topic, "presence",
                       {{"type", "presence"}, {"event", "track"}, {"payload", presence}}, ref,
                       joinRef);
}

PhoenixMessage untrack(const QString& topic, const QString& ref, const QString& joinRef) {
    return channelPush(topic, "presence", {{"type", "presence"}, {"event", "untrack"}}, ref, joinRef);
}

PhoenixMessage accessToken(const QString& topic, const QString& token, const QString& ref,
                           const QString& joinRef) {
    // The double braces make an object with one member; a single pair would make a two-element
    // array.
    return channelPush(topic, "access_token", {{"access_token", toJson(token)}}, ref, joinRef);
}

}  // namespace realtime_messages

}  // namespace kestrin::supabase
