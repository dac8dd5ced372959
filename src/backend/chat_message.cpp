/*
 * Converts a database row into a ChatMessage, with defaults for optional columns.
 */
#include "chat_message.h"

#include "row_reader.h"

namespace kestrin {

ChatMessage ChatMessage::fromRow(const nlohmann::json& row, const std::optional<QString>& myUserId) {
    const RowReader reader(row, "Mesaj");
    ChatMessage message;
    message.id = reader.requiredAsText("id");
    message.username = reader.optionalText("username").value_or(QStringLiteral("?"));
    message.content = reader.optionalText("content").value_or(QString());
    message.createdAt = reader.requiredTimestamp("created_at");
    const auto author = reader.optionalText("user_id");
    // Both ids must be present: comparing the two optionals directly would make an authorless row
    // count as mine when nobody is signed in.
    message.isMine = myUserId && author && *author == *myUserId;
    return message;
}

}  // namespace kestrin
