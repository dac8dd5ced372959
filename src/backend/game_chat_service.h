#pragma once

#include "chat_room.h"
#include "service_support.h"

namespace kestrin {

// The chat of one online game, shared by its players and spectators: the rows of
// "game_messages" with that "game_id".
class GameChatService {
public:
    explicit GameChatService(const QString& gameId)
        : GameChatService(service_support::processClient(), gameId) {}
    GameChatService(supabase::SupabaseClient& client, const QString& gameId)
        : _room(client, {QStringLiteral("game_messages"), QStringLiteral("game_messages_") + gameId, 200,
                         std::pair{QStringLiteral("game_id"), gameId}}) {}

    // The 200 newest messages of the game, oldest first.
    QFuture<QList<GameMessage>> loadRecent() { return _room.loadRecent(); }
    supabase::RealtimeChannel* subscribe(std::function<void(const GameMessage&)> onMessage) {
        return _room.subscribe(std::move(onMessage));
    }
    QFuture<void> send(const QString& content, const QString& username) { return _room.send(content, username); }

private:
    ChatRoom _room;
};

}  // namespace kestrin
