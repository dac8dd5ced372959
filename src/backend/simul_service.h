#pragma once

#include "online_game_row.h"
#include "online_game_service.h"

#include "core/stone.h"
#include "storage/game_record.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace kestrin {

namespace supabase {
class RealtimeChannel;
class SupabaseClient;
}  // namespace supabase

// One row of "simul_sessions": a host playing several boards at once with one colour.
struct SimulSessionRow {
    QString id;
    QString hostId;
    QString hostUsername;
    int boardSize = 13;
    double komi = 6.5;
    // "active" or "finished".
    QString status;
    // White when the row says "white"; black otherwise (also when it says nothing).
    StoneColor hostColor = StoneColor::black;
    QDateTime createdAt;

    bool isActive() const { return status == QLatin1String("active"); }

    // Throws supabase::ResponseFormatError naming the column for a missing required column, a
    // wrong type, or a board size the boards could not have (outside 1–25).
    static SimulSessionRow fromRow(const nlohmann::json& row);
};

// A person invited onto a board of their own.
struct SimulOpponent {
    QString userId;
    QString username;
};

// createSession stored the session, but an invitation failed: the session and the invitations
// made before it stay, and the caller gets the session with the failure's text.
class SimulInviteError : public std::runtime_error {
public:
    SimulInviteError(SimulSessionRow session, const std::string& message)
        : std::runtime_error(message), _session(std::move(session)) {}
    const SimulSessionRow& session() const { return _session; }

private:
    SimulSessionRow _session;
};

// Simul sessions on the backend and their boards: online boards are rows of "online_games"
// tagged with the session and a board number, computer boards are local game records tagged
// the same way. Holds an OnlineGameService (identity and invitations go through it) and,
// when given, the local games folder; make one per screen. Every operation answers on the
// client's thread with the backend's failure unchanged unless stated.
class SimulService {
public:
    // By default the process-wide client; tests give each user a client of their own. Without
    // a games folder the session has no local boards.
    explicit SimulService(supabase::SupabaseClient& client = service_support::processClient(),
                          std::optional<std::filesystem::path> gamesFolder = std::nullopt);

    std::optional<QString> myUserId() const { return _games.myUserId(); }
    std::optional<QString> myUsername() const { return _games.myUsername(); }

    // Inserts the session (komi 6.5, "active") and invites the opponents in order onto boards
    // 1, 2, …, one after the other. A failed invitation stops there and fails with
    // SimulInviteError. Signed out: StateError("Simul başlatmak için giriş yapmış olman gerekiyor.").
    QFuture<SimulSessionRow> createSession(int boardSize, StoneColor hostColor, const QList<SimulOpponent>& opponents);
    // Invites `opponent` onto board `boardNo` of `session`, the host playing the session's colour.
    QFuture<OnlineGameRow> inviteToBoard(const SimulSessionRow& session, const SimulOpponent& opponent, int boardNo);

    QFuture<SimulSessionRow> loadSession(const QString& sessionId);
    // The online boards of the session by board number.
    QFuture<QList<OnlineGameRow>> loadSessionBoards(const QString& sessionId);
    // The local records of the session by board number, read on a worker thread.
    QFuture<std::vector<GameRecord>> loadLocalBoards(const QString& sessionId) const;
    // The signed-in user's sessions, newest first; empty when nobody is signed in.
    QFuture<QList<SimulSessionRow>> loadMySessions();
    // Online boards that were not declined or cancelled, plus local boards.
    QFuture<int> boardCountForSession(const QString& sessionId);
    // Status "finished". Fails with StateError when the server changed no row (the session is
    // gone or not the user's): nothing is reported as finished that the server did not store.
    QFuture<void> markSessionFinished(const QString& sessionId);
    // The finishing rule for a session whose host screen is not open: marks an active session
    // finished when its boards are all over; true when it did.
    QFuture<bool> finishIfAllBoardsOver(const SimulSessionRow& session);

    // Each watch delivers at once and after every change of its table and every
    // (re)subscription of its channel. Reloads are coalesced: one read in flight, one waiting,
    // only the newest read delivered; a failed read delivers nothing. Returns the channel,
    // already subscribing; the caller unsubscribes it when its screen closes.
    supabase::RealtimeChannel* watchSessionBoards(const QString& sessionId,
                                                 std::function<void(const QList<OnlineGameRow>&)> onBoards);
    supabase::RealtimeChannel* watchMySessions(std::function<void(const QList<SimulSessionRow>&)> onSessions);

    // The rules over a session's two kinds of board.
    static int boardCount(const QList<OnlineGameRow>& online, const std::vector<GameRecord>& local);
    // At least one board, every online board "finished", "cancelled" or "declined", and every
    // local board finished.
    static bool allBoardsOver(const QList<OnlineGameRow>& online, const std::vector<GameRecord>& local);
    // One more than the largest board number of either kind (a missing number counts as 0).
    static int nextBoardNo(const QList<OnlineGameRow>& online, const std::vector<GameRecord>& local);

private:
    supabase::SupabaseClient& _client;
    OnlineGameService _games;
    std::optional<std::filesystem::path> _gamesFolder;
};

}  // namespace kestrin
