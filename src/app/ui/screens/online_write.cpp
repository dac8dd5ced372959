/*
 * Separates online-game writes the server has finally refused from failures worth retrying, and
 * supplies the texts for closed games and waiting moves.
 */
#include "ui/screens/online_write.h"

#include "backend/online_game_row.h"
#include "backend/supabase/backend_error.h"

namespace kestrin {

// Only a DatabaseError can count as a refusal. 408 and 429 are temporary although they are 4xx, so
// 409 gives true while 429 and 503 give false.
bool isOnlineWriteRefusal(const std::exception& error) {
    const auto* database = dynamic_cast<const supabase::DatabaseError*>(&error);
    if (!database) return false;
    const int status = database->httpStatus();
    return status >= 400 && status < 500 && status != 408 && status != 429;
}

QString closedGameText(const OnlineGameRow& row) {
    if (row.status == QLatin1String("declined")) return QStringLiteral("Davet reddedildi.");
    if (row.status == QLatin1String("cancelled")) return QStringLiteral("Davet iptal edildi.");
    return {};
}

QString pendingWriteStatus() {
    return QStringLiteral("Hamlen gönderilmeyi bekliyor…");
}

QString pendingWriteNotice() {
    return QStringLiteral("Son hamlen sunucuya yazılamadı; bağlantı gelince yeniden dene.");
}

QString pendingWriteDroppedNotice() {
    return QStringLiteral("Oyun sunucuda değişti; gönderilemeyen hamlen geri alındı.");
}

}  // namespace kestrin
