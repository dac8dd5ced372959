#pragma once

#include <QString>

#include "backend/rengo_service.h"

namespace kestrin {

// "19×19 Rengo": the room's name on its card and its screen.
inline QString rengoRoomTitle(const RengoRoomRow& room) {
    return QStringLiteral("%1×%1 Rengo").arg(room.boardSize);
}

// "Oynanıyor · host" for a started room, else "n/4 koltuk dolu · host kurdu".
inline QString rengoRoomSubtitle(const RengoRoomRow& room) {
    if (room.isActive()) return QStringLiteral("Oynanıyor · ") + room.hostUsername;
    return QStringLiteral("%1/4 koltuk dolu · %2 kurdu").arg(room.filledSeatCount()).arg(room.hostUsername);
}

}  // namespace kestrin
