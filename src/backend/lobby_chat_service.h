#pragma once

#include "chat_room.h"
#include "service_support.h"

namespace kestrin {

// The lobby chat, shared by every signed-in user: table "lobby_messages".
class LobbyChatService {
public:
    // By default the process-wide client; tests give each user a client of their own.
    explicit LobbyChatService(supabase::SupabaseClient& client = service_support::processClient())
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
