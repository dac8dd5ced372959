#pragma once

#include "core/go_game.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

namespace kestrin {

// One row of "online_games": every online game, whatever started it. An immutable value;
// fromRow refuses a row that no screen could show, so a row in hand always has a readable game.
struct OnlineGameRow {
    QString id;
    int boardSize = 19;
    double komi = 6.5;
    QString blackUserId;
    QString whiteUserId;
    QString blackUsername;
    QString whiteUsername;
    QString inviterId;
    // "invited", "active", "declined", "cancelled" or "finished".
    QString status;
    QString sgf;
    // Black when the row says "black"; any other text reads as white.
    StoneColor currentTurn = StoneColor::black;
    std::optional<QString> resultText;
    QDateTime updatedAt;
    std::optional<QString> simulSessionId;
    std::optional<int> simulBoardNo;
    bool isRanked = false;
    bool isPrivate = false;
    bool isRengo = false;
    bool isMemoryMode = false;
    std::optional<QString> black2UserId;
    std::optional<QString> black2Username;
    std::optional<QString> white2UserId;
    std::optional<QString> white2Username;
    bool isVarkande = false;
    // The variant state document, already checked to describe a game.
    std::optional<nlohmann::ordered_json> varkandeState;
    // The version of that document the row holds (0 for a row without the column); a write of
    // the document names it, and the backend refuses the write when it has moved on.
    int varkandeStateVersion = 0;

    // Throws supabase::ResponseFormatError (Turkish message naming the column) for a missing
    // required column, a wrong type, a board size outside 1–25, an unreadable SGF, malformed
    // handicap stones, or a variant state document that cannot be a game.
    static OnlineGameRow fromRow(const nlohmann::json& row);

    std::optional<StoneColor> myColor(const QString& userId) const;
    bool isInviter(const QString& userId) const { return inviterId == userId; }
    // For two-player games: white's name for black, black's name for everybody else.
    QString opponentName(const QString& userId) const;
    // Rengo rows only: 0 first black, 1 first white, 2 second black, 3 second white.
    std::optional<int> mySeatIndex(const QString& userId) const;
    // Rengo rows only: the four names in turn order, "?" for an empty second seat.
    QStringList rengoSeatNames() const;
    // The game of "sgf", rebuilt by replaying its main line.
    GoGame toGoGame() const { return *_game; }

private:
    std::shared_ptr<const GoGame> _game;
};

// One row of "open_challenges": a game offered to anybody in the lobby.
struct OpenChallengeRow {
    QString id;
    QString hostId;
    QString hostUsername;
    int boardSize = 19;
    bool isRanked = false;
    bool isMemoryMode = false;
    bool isVarkande = false;
    // "open" while offered; "taken" or "cancelled" afterwards.
    QString status;
    // Newest first in the lobby's list.
    QDateTime createdAt;

    // Throws supabase::ResponseFormatError like OnlineGameRow::fromRow.
    static OpenChallengeRow fromRow(const nlohmann::json& row);
};

}  // namespace kestrin
