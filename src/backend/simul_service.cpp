/*
 * Runs simultaneous exhibitions, where one host plays several boards that are either online games
 * or records in a local folder. Creating a session stores its row first and then sends the
 * invitations one by one, numbering the boards from 1. Counting boards and deciding whether a
 * session is over combine both sources: the online rows come from the backend and the local
 * records from a worker thread. The watches reload whole lists through a coalesced reload owned by
 * their channel. Continuations capture the client, not the service, so a service object may go
 * away while its requests are still running.
 */
#include "simul_service.h"

#include "coalesced_reload.h"
#include "future_results.h"
#include "row_reader.h"
#include "service_support.h"
#include "supabase/backend_error.h"
#include "supabase/postgrest_query.h"
#include "supabase/realtime_channel.h"
#include "supabase/supabase_client.h"

#include "core/go_board.h"
#include "core/errors.h"
#include "storage/game_repository.h"

#include <QObject>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <memory>
#include <utility>

namespace kestrin {

namespace {

using supabase::ChangeEvent;
using supabase::ChannelStatus;
using supabase::PostgrestQuery;
using supabase::PostgresChangesBinding;
using supabase::RealtimeChannel;
using supabase::SortOrder;
using supabase::SupabaseClient;
using supabase::toJson;
using nlohmann::json;

const QString kSessions = QStringLiteral("simul_sessions");
const QString kGames = QStringLiteral("online_games");

// Such a board was never played or no longer will be, so boardCount() leaves it out and
// allBoardsOver() does not wait for it.
bool isClosedInvitation(const OnlineGameRow& board) {
    return board.status == QLatin1String("declined") || board.status == QLatin1String("cancelled");
}

QFuture<SimulSessionRow> loadSessionOn(SupabaseClient& client, const QString& sessionId) {
    return client.execute(PostgrestQuery::table(kSessions).select().eq("id", sessionId).single())
        .then(&client, [](const json& row) { return SimulSessionRow::fromRow(row); });
}

QFuture<QList<OnlineGameRow>> loadBoardsOn(SupabaseClient& client, const QString& sessionId) {
    // Rows that cannot be parsed are left out by readableRows(), so one malformed game shortens
    // the list instead of failing the load.
    return client
        .execute(PostgrestQuery::table(kGames).select().eq("simul_session_id", sessionId).order("simul_board_no"))
        .then(&client, [](const json& rows) { return service_support::readableRows<OnlineGameRow>(rows); });
}

// A coalesced reload that lives as long as the channel it serves.
template <typename T>
class ChannelReload : public QObject {
public:
    // The channel becomes the QObject parent, so deleting the channel deletes the reload with it
    // and nobody else has to free it.
    ChannelReload(std::function<QFuture<T>()> load, std::function<void(const T&)> deliver, RealtimeChannel* channel)
        : QObject(channel), _reload(std::move(load), [deliver = std::move(deliver)](T value) { deliver(value); }) {}

    void request() { _reload.request(); }

private:
    CoalescedReload<T> _reload;
};

// Loads at once, then again on every change of `binding` and every (re)subscription: changes
// made while the channel was away are not replayed.
template <typename T>
RealtimeChannel* reloadOnChanges(RealtimeChannel* channel, const PostgresChangesBinding& binding,
                                 std::function<QFuture<T>()> load, std::function<void(const T&)> deliver) {
    auto* reload = new ChannelReload<T>(std::move(load), std::move(deliver), channel);
    // The channel's callbacks hold this guard instead of a bare pointer: it turns null when the
    // reload is deleted, so a late callback does nothing.
    QPointer<ChannelReload<T>> guard(reload);
    channel->onPostgresChanges(binding, [guard](const supabase::PostgresChange&) {
        if (guard) guard->request();
    });
    channel->subscribe([guard](ChannelStatus status, const QString&) {
        if (status == ChannelStatus::Subscribed && guard) guard->request();
    });
    // The first load does not wait for the subscription. A change that falls between this load and
    // the moment the channel is live is picked up by the reload on Subscribed.
    reload->request();
    return channel;
}

}  // namespace

SimulSessionRow SimulSessionRow::fromRow(const json& row) {
    const RowReader reader(row, "UBŞ oturumu");
    SimulSessionRow session;
    session.id = reader.requiredAsText("id");
    session.hostId = reader.requiredAsText("host_id");
    session.hostUsername = reader.requiredText("host_username");
    session.boardSize = reader.requiredInteger("board_size");
    // Checked here so that code using a session can rely on a size from 1 to kMaxBoardSize. A size
    // of 0 throws, which fails a single load but only drops the row from loadMySessions().
    if (session.boardSize < 1 || session.boardSize > kMaxBoardSize) {
        reader.fail("board_size", QStringLiteral("1 ile %1 arasında olmalı (%2).").arg(kMaxBoardSize).arg(session.boardSize));
    }
    session.komi = reader.requiredNumber("komi");
    session.status = reader.requiredText("status");
    // Only the exact text "white" gives white. A missing or null column, or any other text, gives
    // black, while a value that is not text throws.
    session.hostColor = reader.optionalText("host_color") == QStringLiteral("white") ? StoneColor::white
                                                                                     : StoneColor::black;
    session.createdAt = reader.requiredTimestamp("created_at");
    return session;
}

SimulService::SimulService(SupabaseClient& client, std::optional<std::filesystem::path> gamesFolder)
    : _client(client), _games(client), _gamesFolder(std::move(gamesFolder)) {}

QFuture<SimulSessionRow> SimulService::createSession(int boardSize, StoneColor hostColor,
                                                     const QList<SimulOpponent>& opponents) {
    const auto me = service_support::signedInUser(_client);
    if (!me) {
        return failedFuture<SimulSessionRow>(StateError("Simul başlatmak için giriş yapmış olman gerekiyor."));
    }
    SupabaseClient* c = &_client;
    const json row = {
        {"host_id", toJson(me->id)},
        {"host_username", toJson(service_support::nameOrPlayer(me))},
        {"board_size", boardSize},
        {"komi", 6.5},
        {"status", "active"},
        {"host_color", hostColor == StoneColor::white ? "white" : "black"},
    };
    // One invitation after the other, each as the one before it has been stored.
    auto inviteFrom = std::make_shared<std::function<QFuture<SimulSessionRow>(SimulSessionRow, qsizetype)>>();
    *inviteFrom = [c, opponents, weakInviteFrom = std::weak_ptr(inviteFrom)](SimulSessionRow session,
                                                                              qsizetype index) {
        // Ends the chain: once the index has passed the last opponent, the session is the result.
        // With no opponents this happens on the first call, leaving a session without boards.
        if (index >= opponents.size()) return QtFuture::makeReadyFuture(session);
        // The function refers to itself weakly, since a strong reference stored inside itself
        // would form a cycle and never be freed. The lock succeeds because whoever calls it holds
        // a strong reference, and the continuation below keeps `next` alive until the invitation
        // is answered.
        const auto next = weakInviteFrom.lock();
        return SimulService(*c)
            .inviteToBoard(session, opponents[index], static_cast<int>(index) + 1)
            .then(c, [next, session, index](const OnlineGameRow&) { return (*next)(session, index + 1); })
            .unwrap()
            .onFailed(c, [session](const std::exception& error) -> SimulSessionRow {
                // The session row is already stored at this point, so the error carries it along
                // with the message. If the second of three invitations fails, the first stays sent
                // and the third is never tried.
                throw SimulInviteError(session, error.what());
            });
    };
    // A failure to store or parse the session itself passes through unchanged; only the invitation
    // steps produce SimulInviteError.
    return _client.execute(PostgrestQuery::table(kSessions).insert(row).select().single())
        .then(c, [inviteFrom](const json& stored) { return (*inviteFrom)(SimulSessionRow::fromRow(stored), 0); })
        .unwrap();
}

QFuture<OnlineGameRow> SimulService::inviteToBoard(const SimulSessionRow& session, const SimulOpponent& opponent,
                                                   int boardNo) {
    // Colour and komi come from the session rather than from the caller, so the host has the same
    // colour on each board invited this way.
    InviteOptions options;
    options.forceMyColor = session.hostColor;
    options.komi = session.komi;
    options.simulSessionId = session.id;
    options.simulBoardNo = boardNo;
    return _games.createInvite(session.boardSize, opponent.userId, opponent.username, options);
}

QFuture<SimulSessionRow> SimulService::loadSession(const QString& sessionId) {
    return loadSessionOn(_client, sessionId);
}

QFuture<QList<OnlineGameRow>> SimulService::loadSessionBoards(const QString& sessionId) {
    return loadBoardsOn(_client, sessionId);
}

QFuture<std::vector<GameRecord>> SimulService::loadLocalBoards(const QString& sessionId) const {
    if (!_gamesFolder) return QtFuture::makeReadyFuture(std::vector<GameRecord>());
    // The folder and id are copied into the task because it runs on a pool thread and may outlast
    // both this service and the caller's string.
    return QtConcurrent::run([folder = *_gamesFolder, id = sessionId.toStdString()] {
        return GameRepository(folder).loadForSimulSession(id);
    });
}

QFuture<QList<SimulSessionRow>> SimulService::loadMySessions() {
    const auto me = myUserId();
    // Being signed out is not an error here; the list is just empty.
    if (!me) return QtFuture::makeReadyFuture(QList<SimulSessionRow>());
    return _client
        .execute(PostgrestQuery::table(kSessions).select().eq("host_id", *me).order("created_at", SortOrder::Descending))
        .then(&_client, [](const json& rows) { return service_support::readableRows<SimulSessionRow>(rows); });
}

QFuture<int> SimulService::boardCountForSession(const QString& sessionId) {
    SupabaseClient* c = &_client;
    // The local read starts before the online request, so the two overlap and the wait is about
    // the longer of them, not their sum. If either fails, the count fails.
    auto local = loadLocalBoards(sessionId);
    return loadBoardsOn(_client, sessionId)
        .then(c,
              [local](const QList<OnlineGameRow>& online) mutable {
                  return local.then([online](const std::vector<GameRecord>& records) {
                      return boardCount(online, records);
                  });
              })
        .unwrap();
}

QFuture<void> SimulService::markSessionFinished(const QString& sessionId) {
    // The row is matched by id alone, whatever its status, so marking a finished session again
    // simply writes a new updated_at.
    return _client
        .execute(PostgrestQuery::table(kSessions)
                     .update({{"status", "finished"}, {"updated_at", service_support::localNowText()}})
                     .eq("id", sessionId)
                     .select("id"))
        .then(&_client, [](const json& rows) {
            // Row rules hide sessions that are not the user's: the update then changes nothing
            // and answers with an empty list rather than an error.
            if (!rows.is_array() || rows.empty()) {
                throw StateError("UBŞ oturumu bulunamadı ya da bu oturumu değiştirme iznin yok; hiçbir şey değişmedi.");
            }
        });
}

QFuture<bool> SimulService::finishIfAllBoardsOver(const SimulSessionRow& session) {
    // Judged from the row the caller passed in, without reading the session again. False therefore
    // means either that this row was not active or that a board is still open.
    if (!session.isActive()) return QtFuture::makeReadyFuture(false);
    SupabaseClient* c = &_client;
    auto local = loadLocalBoards(session.id);
    const QString id = session.id;
    return loadBoardsOn(_client, id)
        .then(c,
              [c, id, local](const QList<OnlineGameRow>& online) mutable {
                  return local
                      .then(c,
                            [c, id, online](const std::vector<GameRecord>& records) {
                                // True is answered only after the update has been stored. When the
                                // update fails, the step that yields true is skipped and the
                                // caller gets the failure.
                                if (!allBoardsOver(online, records)) return QtFuture::makeReadyFuture(false);
                                return SimulService(*c).markSessionFinished(id).then([] { return true; });
                            })
                      .unwrap();
              })
        .unwrap();
}

RealtimeChannel* SimulService::watchSessionBoards(const QString& sessionId,
                                                  std::function<void(const QList<OnlineGameRow>&)> onBoards) {
    SupabaseClient* c = &_client;
    // The filter limits the events to games of this session, and each event reloads the full board
    // list instead of patching the changed row in.
    return reloadOnChanges<QList<OnlineGameRow>>(
        _client.channel(QStringLiteral("simul_boards_") + sessionId),
        {ChangeEvent::All, kGames, PostgresChangesBinding::eqFilter(QStringLiteral("simul_session_id"), sessionId)},
        [c, sessionId] { return loadBoardsOn(*c, sessionId); }, std::move(onBoards));
}

RealtimeChannel* SimulService::watchMySessions(std::function<void(const QList<SimulSessionRow>&)> onSessions) {
    SupabaseClient* c = &_client;
    // This binding has no filter, so a change to another host's session can also trigger a reload;
    // loadMySessions() does the narrowing by host id. When signed out, the channel takes the
    // "anon" name and an empty list is delivered.
    return reloadOnChanges<QList<SimulSessionRow>>(
        _client.channel(QStringLiteral("simul_sessions_for_") + myUserId().value_or(QStringLiteral("anon"))),
        {ChangeEvent::All, kSessions, {}}, [c] { return SimulService(*c).loadMySessions(); },
        std::move(onSessions));
}

int SimulService::boardCount(const QList<OnlineGameRow>& online, const std::vector<GameRecord>& local) {
    // With five online boards, one declined and one cancelled, plus two local records, the count
    // is 3 + 2 = 5.
    const auto open = std::count_if(online.begin(), online.end(), [](const OnlineGameRow& board) {
        return !isClosedInvitation(board);
    });
    return static_cast<int>(open) + static_cast<int>(local.size());
}

bool SimulService::allBoardsOver(const QList<OnlineGameRow>& online, const std::vector<GameRecord>& local) {
    // all_of is true for an empty list, so without this check a session with no boards yet would
    // count as over and could be marked finished. One empty list is fine as long as the other has
    // boards.
    if (online.isEmpty() && local.empty()) return false;
    const bool onlineOver = std::all_of(online.begin(), online.end(), [](const OnlineGameRow& board) {
        return board.status == QLatin1String("finished") || isClosedInvitation(board);
    });
    const bool localOver = std::all_of(local.begin(), local.end(), [](const GameRecord& record) {
        return record.finished();
    });
    return onlineOver && localOver;
}

int SimulService::nextBoardNo(const QList<OnlineGameRow>& online, const std::vector<GameRecord>& local) {
    // Numbers continue from the largest in use, not from the count, so a gap is never filled:
    // boards 1, 2 and 4 give 5. Declined and cancelled boards keep their numbers, a board without
    // a number counts as 0, and no boards at all gives 1.
    int largest = 0;
    for (const auto& board : online) largest = std::max(largest, board.simulBoardNo.value_or(0));
    for (const auto& record : local) largest = std::max(largest, record.simulBoardNo().value_or(0));
    return largest + 1;
}

}  // namespace kestrin
