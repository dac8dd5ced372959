/*
 * Reads, follows and writes the messages of one chat table, limited to a single scope value when
 * the setup has one. New messages arrive as insert notifications, while every join of the channel
 * triggers another loadRecent to fill gaps. Both paths feed the same callback, so a message can be
 * delivered twice and the receiver has to tell them apart by id.
 */
#include "chat_room.h"

#include "service_support.h"

#include "core/errors.h"

#include <algorithm>
#include <memory>

namespace kestrin {

using supabase::PostgrestQuery;
using supabase::toJson;
using namespace service_support;
using Json = nlohmann::json;

QFuture<QList<ChatMessage>> ChatRoom::loadRecent() {
    const auto me = signedInUser(_client);
    const std::optional<QString> myId = me ? std::optional<QString>(me->id) : std::nullopt;
    auto query = PostgrestQuery::table(_setup.table).select(QStringLiteral("id,username,content,created_at,user_id"));
    if (_setup.scope) query.eq(_setup.scope->first, _setup.scope->second);
    // Descending order makes the limit keep the newest rows; the loop below walks them backwards,
    // so rows 5, 4, 3 come out as 3, 4, 5.
    query.order("created_at", supabase::SortOrder::Descending).limit(_setup.recentLimit);
    return _client.execute(query).then(&_client, [myId](const Json& rows) {
        if (!rows.is_array()) {
            throw supabase::ResponseFormatError(QStringLiteral("Sunucunun yanıtı bir satır listesi değil."));
        }
        QList<ChatMessage> messages;
        for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
            try {
                // One unreadable row is skipped so that it doesn't cost the caller the whole list.
                messages.append(ChatMessage::fromRow(*row, myId));
            } catch (const supabase::ResponseFormatError&) {
            }
        }
        return messages;
    });
}

supabase::RealtimeChannel* ChatRoom::subscribe(std::function<void(const ChatMessage&)> onMessage) {
    // The user id is fixed here, so live messages keep being compared with whoever was signed in
    // at this moment.
    const auto me = signedInUser(_client);
    const std::optional<QString> myId = me ? std::optional<QString>(me->id) : std::nullopt;
    auto* channel = _client.channel(_setup.channelName);
    const QString filter = _setup.scope ? supabase::PostgresChangesBinding::eqFilter(_setup.scope->first, _setup.scope->second)
                                        : QString();
    // The binding is registered before subscribe(), so that it is in place when the channel joins.
    channel->onPostgresChanges({supabase::ChangeEvent::Insert, _setup.table, filter},
                               [onMessage, myId](const supabase::PostgresChange& change) {
                                   try {
                                       onMessage(ChatMessage::fromRow(change.record, myId));
                                   } catch (const supabase::ResponseFormatError&) {
                                   }
                               });
    // Also on the first join: a message written between the caller's first read and a join
    // that came late (a slow or failing connection) would otherwise never arrive.
    channel->subscribe([room = *this, channel, onMessage](supabase::ChannelStatus status, const QString&) mutable {
        if (status != supabase::ChannelStatus::Subscribed) return;
        // The handler works on its own copy of the room, which may outlive this object, but the
        // copy still refers to the same client. If the load fails, nothing is handed over.
        room.loadRecent().then(channel, [onMessage](const QList<ChatMessage>& messages) {
            for (const auto& message : messages) onMessage(message);
        });
    });
    return channel;
}

QFuture<void> ChatRoom::send(const QString& content, const QString& username) {
    const auto me = signedInUser(_client);
    if (!me) {
        return failedFuture<void>(std::make_exception_ptr(StateError("Mesaj göndermek için giriş yapmış olman gerekiyor.")));
    }
    const QString text = content.trimmed();
    if (text.isEmpty()) return readyFuture();
    Json row = {{"user_id", toJson(me->id)}, {"username", toJson(username)}, {"content", toJson(text)}};
    // The scope column is added to the row itself, since the filtered reads and notifications
    // would otherwise miss the message.
    if (_setup.scope) row[_setup.scope->first.toStdString()] = toJson(_setup.scope->second);
    return _client.execute(PostgrestQuery::table(_setup.table).insert(std::move(row))).then([](const Json&) {});
}

}  // namespace kestrin
