#pragma once

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace kestrin {

// One message of the lobby chat or of a game's chat (the two tables have the same columns).
struct ChatMessage {
    QString id;
    QString username;  // "?" when the row has none
    QString content;   // empty when the row has none
    QDateTime createdAt;
    bool isMine = false;

    // `myUserId`: the signed-in user's id, none when nobody is signed in. Throws
    // supabase::ResponseFormatError for a row without "id" or a readable "created_at".
    static ChatMessage fromRow(const nlohmann::json& row, const std::optional<QString>& myUserId);
};

using LobbyMessage = ChatMessage;
using GameMessage = ChatMessage;

}  // namespace kestrin
