#pragma once

#include <exception>

#include <QString>

namespace kestrin {

struct OnlineGameRow;

// What the screens that play an online game share about writing it back and showing its row.

// The server refused a write for what it holds (the turn rule, a finished game, a row that is
// gone or not mine): sending the same write again cannot succeed. Anything else (no
// connection, a server fault, an expired session) may go through later.
bool isOnlineWriteRefusal(const std::exception& error);
// "Davet reddedildi." / "Davet iptal edildi." for a declined or cancelled row, else empty.
QString closedGameText(const OnlineGameRow& row);
// The status line while the player's last action waits to be written.
QString pendingWriteStatus();
// The notice beside the retry button of an action the server has not got.
QString pendingWriteNotice();
// The notice when the server's row replaced an action that could not be written.
QString pendingWriteDroppedNotice();

}  // namespace kestrin
