#pragma once

#include "chat_message.h"

#include "backend/supabase/supabase_client.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace kestrin {

// One chat table, or the part of it that belongs to one game: the operations that the lobby
// chat and the game chat share.
class ChatRoom {
public:
    struct Setup {
        QString table;
        QString channelName;
        int recentLimit = 100;
        // For a game's chat: "game_id" and the game's id; every read, write and change
        // notification is limited to it.
        std::optional<std::pair<QString, QString>> scope;
    };

    ChatRoom(supabase::SupabaseClient& client, Setup setup) : _client(client), _setup(std::move(setup)) {}

    // The newest messages, oldest first. Rows that cannot be read are left out.
    QFuture<QList<ChatMessage>> loadRecent();
    // Every new message. Whenever the channel joins (the first time too, and again after a
    // dropped connection is back), the recent messages are handed over again (callers skip ids
    // they list already), so none written before the join is lost.
    supabase::RealtimeChannel* subscribe(std::function<void(const ChatMessage&)> onMessage);
    // Writes nothing for blank content; fails with a StateError when nobody is signed in.
    QFuture<void> send(const QString& content, const QString& username);

private:
    supabase::SupabaseClient& _client;
    Setup _setup;
};

}  // namespace kestrin
