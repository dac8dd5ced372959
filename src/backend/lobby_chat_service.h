#pragma once

#include "chat_room.h"

namespace kestrin {

// The lobby chat, shared by every signed-in user: table "lobby_messages".
class LobbyChatService {
public:
    explicit LobbyChatService(supabase::SupabaseClient& client)
        : _room(client, {QStringLiteral("lobby_messages"), QStringLiteral("public:lobby_messages"), 100, std::nullopt}) {}

    // The 100 newest messages, oldest first.
    QFuture<QList<LobbyMessage>> loadRecent() { return _room.loadRecent(); }
    supabase::RealtimeChannel* subscribe(std::function<void(const LobbyMessage&)> onMessage) {
        return _room.subscribe(std::move(onMessage));
    }
    QFuture<void> send(const QString& content, const QString& username) { return _room.send(content, username); }

private:
    ChatRoom _room;
};

}  // namespace kestrin
