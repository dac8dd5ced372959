#pragma once

#include "online_game_row.h"

#include "backend/supabase/backend_error.h"
#include "backend/service_support.h"
#include "backend/supabase/supabase_client.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace kestrin {

class VarkandeEngine;

// The options of OnlineGameService::createInvite.
struct InviteOptions {
    std::optional<StoneColor> forceMyColor;  // none: drawn at random
    bool isMemoryMode = false;
    bool isPrivate = false;
    bool isRanked = false;  // stored only for 19×19
    double komi = 6.5;
    std::optional<int> simulBoardNo;
    std::optional<QString> simulSessionId;
};

// A card-variant write refused because the row's state document changed since it was read:
// reload the row and show its state.
class StaleVarkandeStateError : public supabase::DatabaseError {
public:
    using supabase::DatabaseError::DatabaseError;
};

// The rows of "online_games" and "open_challenges": creating games and challenges, answering
// invitations, writing moves, and following games and lists through realtime channels. Holds
// nothing but the backend client; every operation answers through a QFuture that fails with
// the backend's error, a StateError when a signed-in user is needed, or a
// supabase::ResponseFormatError for a row that cannot be read. A write that changes no row (the
// game is gone, or is not the user's to change) fails too: nothing is reported as written
// that the server did not store.
class OnlineGameService {
public:
    // By default the process-wide client; tests give each user a client of their own.
    explicit OnlineGameService(supabase::SupabaseClient& client = service_support::processClient())
        : _client(client) {}

    std::optional<QString> myUserId() const;
    std::optional<QString> myUsername() const;

    QFuture<OnlineGameRow> createInvite(int boardSize, const QString& opponentId,
                                        const QString& opponentUsername, const InviteOptions& options = {});
    QFuture<OnlineGameRow> createVarkandeInvite(int boardSize, bool isPrivate, const QString& opponentId,
                                                const QString& opponentUsername);
    QFuture<OnlineGameRow> createRengoGame(const QString& black1Id, const QString& black1Name,
                                           const QString& black2Id, const QString& black2Name, int boardSize,
                                           double komi, const QString& hostId, const QString& white1Id,
                                           const QString& white1Name, const QString& white2Id,
                                           const QString& white2Name);
    QFuture<void> respondToInvite(const QString& gameId, bool accept);
    QFuture<void> cancelOrLeave(const QString& gameId);
    QFuture<OnlineGameRow> loadGame(const QString& gameId);

    // Writes the whole game after a move, pass or resignation by this client's player.
    QFuture<void> pushState(const QString& gameId, bool finished, const GoGame& game, StoneColor nextTurn,
                            const std::optional<QString>& resultText);
    // Writes a card-variant game's state document. `readVersion` is the varkandeStateVersion
    // of the row the engine was built from (or the result of this client's previous write);
    // the answer is the version now stored. Fails with StaleVarkandeStateError when the row
    // has moved on since.
    QFuture<int> pushVarkandeState(const QString& gameId, const VarkandeEngine& engine, bool finished,
                                   const std::optional<QString>& resultText, int readVersion);

    // Each watch returns its channel, already subscribing; the caller unsubscribes it when its
    // screen closes. Deliveries come on the channel's thread. After every (re)subscription the
    // watched rows are read again, so changes missed while the connection was down arrive too.
    //
    // Every change of the game: onRow with the new row (rows that cannot be read are skipped).
    supabase::RealtimeChannel* watchGame(const QString& gameId, std::function<void(const OnlineGameRow&)> onRow);
    // The games in which I hold any seat, newest change first. Without a signed-in user the
    // channel opens but nothing is delivered.
    supabase::RealtimeChannel* watchMyGames(std::function<void(const QList<OnlineGameRow>&)> onRows);
    supabase::RealtimeChannel* watchPublicGames(std::function<void(const QList<OnlineGameRow>&)> onRows);
    // Running and finished games that are not private and in which I hold no seat, newest
    // change first, at most 30.
    QFuture<QList<OnlineGameRow>> loadPublicGames();

    QFuture<OpenChallengeRow> createOpenChallenge(int boardSize, bool isVarkande, bool isMemoryMode, bool isRanked);
    QFuture<QList<OpenChallengeRow>> loadOpenChallenges();
    supabase::RealtimeChannel* watchOpenChallenges(std::function<void(const QList<OpenChallengeRow>&)> onRows);
    // Takes the challenge; the answer is the new game. For a card-variant challenge the new
    // game's state document is made here and handed to the backend with the join.
    QFuture<OnlineGameRow> joinOpenChallenge(const QString& challengeId);
    QFuture<void> cancelOpenChallenge(const QString& challengeId);

private:
    QFuture<OnlineGameRow> _insertGame(nlohmann::json row);
    // One update of the row with that id; fails when no row was changed.
    QFuture<nlohmann::json> _updateOne(const QString& table, const QString& id, nlohmann::json changes,
                                       const QString& columns = QStringLiteral("id"));
    QFuture<QList<OnlineGameRow>> _loadPublicGames(bool withPrivacyCondition);

    supabase::SupabaseClient& _client;
};

}  // namespace kestrin
