/*
 * Creates, updates, loads and watches online games and open challenges in the backend's tables.
 * Writes go out as JSON rows, and answers come back through the fromRow functions, so a malformed
 * answer fails the returned future. Each watch method opens a channel, gives a LiveRowList a way
 * to load, filter and order its rows, and lets follow() connect the two: changes are applied one
 * by one, and a full read follows every subscription. The rules a query applies on the server have
 * to be matched by the list's own filter, because changed rows reach the list without passing the
 * query.
 */
#include "online_game_service.h"

#include "live_row_list.h"
#include "row_reader.h"
#include "service_support.h"

#include "core/errors.h"
#include "core/sgf_writer.h"
#include "varkande/varkande_engine.h"

#include <random>

namespace kestrin {

using supabase::ChangeEvent;
using supabase::FilterCondition;
using supabase::PostgrestQuery;
using supabase::PostgresChange;
using supabase::PostgresChangesBinding;
using supabase::RealtimeChannel;
using supabase::SortOrder;
using supabase::toJson;
using namespace service_support;
using Json = nlohmann::json;

namespace {

const QString kGames = QStringLiteral("online_games");
const QString kChallenges = QStringLiteral("open_challenges");
constexpr int kPublicGamesLimit = 30;
// Used both for the query and for the channel bindings in watchMyGames(), so the two cover the
// same seats.
const char* const kSeatColumns[] = {"black_user_id", "white_user_id", "black2_user_id", "white2_user_id"};

// A fresh, unseeded draw for every invitation.
bool drawBlack() {
    std::random_device device;
    return std::bernoulli_distribution(0.5)(device);
}

// OnlineGameRow::fromRow requires a readable "sgf", so even a game without moves is stored with a
// written one.
Json emptyGameSgf(int boardSize, double komi) { return SgfWriter::write(GoGame(boardSize, komi)); }

Json colorName(StoneColor color) { return color == StoneColor::black ? "black" : "white"; }

// No text becomes JSON null, which clears the column in an update; leaving the key out would keep
// the old text.
Json optionalText(const std::optional<QString>& text) { return text ? toJson(*text) : Json(); }

// Goes through text to turn the engine's document into the plain Json type used for row values.
Json stateDocument(const VarkandeEngine& engine) { return Json::parse(engine.toJson().dump()); }

bool newestChangeFirst(const OnlineGameRow& a, const OnlineGameRow& b) {
    // The id settles equal times, so the order does not depend on which row arrived first. Ids are
    // compared as text: "10" comes before "9".
    return a.updatedAt != b.updatedAt ? a.updatedAt > b.updatedAt : a.id < b.id;
}

bool holdsSeat(const OnlineGameRow& row, const QString& userId) { return row.myColor(userId).has_value(); }

bool isPublicFor(const OnlineGameRow& row, const std::optional<QString>& myId) {
    // Decides for changed rows what the query in _loadPublicGames() decides on the server. An
    // invitation that becomes active enters the list through this test, and a game turned private
    // leaves it. Signed out, there is no id to exclude.
    return (row.status == QLatin1String("active") || row.status == QLatin1String("finished")) && !row.isPrivate &&
           !(myId && holdsSeat(row, *myId));
}

StateError inviteNeedsSignIn() { return StateError("Davet göndermek için giriş yapmış olman gerekiyor."); }

// The columns of every invitation: an empty game of me and the opponent, black to move.
Json invitationRow(const SignedInUser& me, bool iAmBlack, int boardSize, double komi, const QString& opponentId,
                   const QString& opponentUsername) {
    const Json myId = toJson(me.id);
    const Json myName = toJson(nameOrPlayer(me));
    // The braces form a JSON object because every element is a pair that starts with a string. The
    // ids and names must swap together: with iAmBlack false, black gets the opponent's id and name
    // and white gets mine, while inviter_id stays mine either way. Callers add their optional
    // columns to the result.
    return {
        {"board_size", boardSize},
        {"komi", komi},
        {"handicap_stones", Json::array()},
        {"black_user_id", iAmBlack ? myId : toJson(opponentId)},
        {"white_user_id", iAmBlack ? toJson(opponentId) : myId},
        {"black_username", iAmBlack ? myName : toJson(opponentUsername)},
        {"white_username", iAmBlack ? toJson(opponentUsername) : myName},
        {"inviter_id", myId},
        {"status", "invited"},
        {"sgf", emptyGameSgf(boardSize, komi)},
        {"current_turn", "black"},
    };
}

// Follows `list` on `channel`: every change of the bindings is applied, every (re)subscription
// reads the whole list again.
template <typename Row>
RealtimeChannel* follow(RealtimeChannel* channel, const QList<PostgresChangesBinding>& bindings,
                        LiveRowList<Row>* list) {
    // Bindings are registered before subscribing, because the channel announces them to the server
    // when it joins.
    for (const auto& binding : bindings) {
        channel->onPostgresChanges(binding, [list](const PostgresChange& change) { list->apply(change); });
    }
    channel->subscribe([list](supabase::ChannelStatus status, const QString&) {
        // This status comes again after a reconnect, and the new read picks up changes missed
        // while the channel was down.
        if (status == supabase::ChannelStatus::Subscribed) list->reload();
    });
    return channel;
}

}  // namespace

std::optional<QString> OnlineGameService::myUserId() const {
    const auto user = signedInUser(_client);
    return user ? std::optional<QString>(user->id) : std::nullopt;
}

std::optional<QString> OnlineGameService::myUsername() const {
    const auto user = signedInUser(_client);
    // Can be empty for a signed-in user too, when the account has no user name; invitations use
    // nameOrPlayer() instead.
    return user ? user->username : std::nullopt;
}

QFuture<OnlineGameRow> OnlineGameService::createInvite(int boardSize, const QString& opponentId,
                                                       const QString& opponentUsername,
                                                       const InviteOptions& options) {
    const auto me = signedInUser(_client);
    // The error travels in the future like a failure of the backend, so callers handle both in one
    // place.
    if (!me) return failedFuture<OnlineGameRow>(std::make_exception_ptr(inviteNeedsSignIn()));
    // A forced colour wins over the draw, and the draw then does not take place.
    const bool iAmBlack = options.forceMyColor ? *options.forceMyColor == StoneColor::black : drawBlack();
    Json row = invitationRow(*me, iAmBlack, boardSize, options.komi, opponentId, opponentUsername);
    // Only 19x19 games can be ranked: with isRanked set and a board size of 13, the column is
    // silently left out. The flags here are sent only when true, so the table's own default
    // applies otherwise.
    if (options.isRanked && boardSize == 19) row["is_ranked"] = true;
    if (options.isPrivate) row["is_private"] = true;
    if (options.isMemoryMode) row["is_memory_mode"] = true;
    if (options.simulSessionId) row["simul_session_id"] = toJson(*options.simulSessionId);
    if (options.simulBoardNo) row["simul_board_no"] = *options.simulBoardNo;
    return _insertGame(std::move(row));
}

QFuture<OnlineGameRow> OnlineGameService::createVarkandeInvite(int boardSize, bool isPrivate,
                                                               const QString& opponentId,
                                                               const QString& opponentUsername) {
    const auto me = signedInUser(_client);
    if (!me) return failedFuture<OnlineGameRow>(std::make_exception_ptr(inviteNeedsSignIn()));
    // The same komi goes into the row and into the engine's state document. Both describe one
    // game, so they have to agree.
    constexpr double komi = 6.5;
    Json row = invitationRow(*me, drawBlack(), boardSize, komi, opponentId, opponentUsername);
    row["is_varkande"] = true;
    row["varkande_state"] = stateDocument(VarkandeEngine(GoGame(boardSize, komi)));
    if (isPrivate) row["is_private"] = true;
    return _insertGame(std::move(row));
}

QFuture<OnlineGameRow> OnlineGameService::createRengoGame(
    const QString& black1Id, const QString& black1Name, const QString& black2Id, const QString& black2Name,
    int boardSize, double komi, const QString& hostId, const QString& white1Id, const QString& white1Name,
    const QString& white2Id, const QString& white2Name) {
    // Starts as "active": there is no invitation to accept, and all four seats are filled at once.
    // The host is recorded only as inviter_id and is not given a seat by that. The signed-in user
    // is not consulted, so the caller supplies every id and name.
    return _insertGame({
        {"board_size", boardSize},
        {"komi", komi},
        {"handicap_stones", Json::array()},
        {"black_user_id", toJson(black1Id)},
        {"white_user_id", toJson(white1Id)},
        {"black_username", toJson(black1Name)},
        {"white_username", toJson(white1Name)},
        {"black2_user_id", toJson(black2Id)},
        {"black2_username", toJson(black2Name)},
        {"white2_user_id", toJson(white2Id)},
        {"white2_username", toJson(white2Name)},
        {"is_rengo", true},
        {"inviter_id", toJson(hostId)},
        {"status", "active"},
        {"sgf", emptyGameSgf(boardSize, komi)},
        {"current_turn", "black"},
    });
}

QFuture<OnlineGameRow> OnlineGameService::_insertGame(Json row) {
    // Asking for the inserted row back gives the caller the columns the server filled in, such as
    // the id. A stored row that fromRow refuses fails the future, although the insert itself has
    // happened.
    return _client.execute(PostgrestQuery::table(kGames).insert(std::move(row)).select().single())
        .then(&_client, [](const Json& stored) { return OnlineGameRow::fromRow(stored); });
}

QFuture<Json> OnlineGameService::_updateOne(const QString& table, const QString& id, Json changes,
                                            const QString& columns) {
    return updateOne(_client, table, id, std::move(changes), columns);
}

QFuture<void> OnlineGameService::respondToInvite(const QString& gameId, bool accept) {
    // The empty continuation drops the updated row but lets a failure pass through. The new
    // "updated_at" matters for the lists, which sort by it: the answered game moves to the top.
    return _updateOne(kGames, gameId, {{"status", accept ? "active" : "declined"}, {"updated_at", localNowText()}})
        .then([](const Json&) {});
}

QFuture<void> OnlineGameService::cancelOrLeave(const QString& gameId) {
    // Withdrawing an invitation and leaving a running game write the same status. The moves and
    // the turn stay as they were, and no result is recorded.
    return _updateOne(kGames, gameId, {{"status", "cancelled"}, {"updated_at", localNowText()}})
        .then([](const Json&) {});
}

QFuture<OnlineGameRow> OnlineGameService::loadGame(const QString& gameId) {
    return _client.execute(PostgrestQuery::table(kGames).select().eq("id", gameId).single())
        .then(&_client, [](const Json& row) { return OnlineGameRow::fromRow(row); });
}

QFuture<void> OnlineGameService::pushState(const QString& gameId, bool finished, const GoGame& game,
                                           StoneColor nextTurn, const std::optional<QString>& resultText) {
    // Sends the whole game record, not just the last move. Without a result text the column is set
    // to null, so an earlier result does not survive a push that reopens the game.
    return _updateOne(kGames, gameId,
                      {
                          {"sgf", SgfWriter::write(game)},
                          {"current_turn", colorName(nextTurn)},
                          {"status", finished ? "finished" : "active"},
                          {"result_text", optionalText(resultText)},
                          {"updated_at", localNowText()},
                      })
        .then([](const Json&) {});
}

QFuture<int> OnlineGameService::pushVarkandeState(const QString& gameId, const VarkandeEngine& engine,
                                                  bool finished, const std::optional<QString>& resultText,
                                                  int readVersion) {
    // Names the version the caller last read, so that the backend can detect a write based on an
    // older document. The "sgf" column is not touched; the position travels in the state document,
    // and the turn is taken from the engine's game. The column list asks for the stored version
    // back, which the caller must name in its next push.
    return _updateOne(kGames, gameId,
                      {
                          {"varkande_state", stateDocument(engine)},
                          {"varkande_state_version", readVersion},
                          {"current_turn", colorName(engine.game().currentPlayer())},
                          {"status", finished ? "finished" : "active"},
                          {"result_text", optionalText(resultText)},
                          {"updated_at", localNowText()},
                      },
                      QStringLiteral("id,varkande_state_version"))
        .then(&_client,
              [](const Json& stored) {
                  const auto version = stored.find("varkande_state_version");
                  // Without a version the next push could not be checked, so the answer counts as
                  // a failure even though the state was written.
                  if (version == stored.end() || !version->is_number_integer()) {
                      throw supabase::ResponseFormatError(
                          QStringLiteral("Sunucu kart varyantı durumunun sürümünü bildirmedi."));
                  }
                  return version->get<int>();
              })
        .onFailed(&_client, [](const supabase::DatabaseError& error) -> int {
            // Either sign of a conflict is enough, the database code or the HTTP status. The
            // separate error type lets a caller reload and try again instead of reporting a
            // general failure.
            if (error.code() == QLatin1String("PT409") || error.httpStatus() == 409) {
                throw StaleVarkandeStateError(error.message(), error.httpStatus(), error.code(), error.details(),
                                              error.hint());
            }
            // Has to be thrown again: returning a number from this handler would turn the failure
            // into a successful version.
            throw error;
        });
}

RealtimeChannel* OnlineGameService::watchGame(const QString& gameId,
                                              std::function<void(const OnlineGameRow&)> onRow) {
    auto* channel = _client.channel(QStringLiteral("online_game_") + gameId);
    LiveRowList<OnlineGameRow>::Policy policy;
    // The callback keeps a copy of the service, since it runs again on later subscriptions, when
    // the object watchGame() was called on may be gone.
    policy.load = [service = *this, gameId]() mutable {
        return service.loadGame(gameId).then([](const OnlineGameRow& row) { return QList<OnlineGameRow>{row}; });
    };
    policy.before = newestChangeFirst;
    // The channel is the parent of the list, so the list lives as long as the channel whose
    // callbacks point to it.
    auto* list = new LiveRowList<OnlineGameRow>(
        std::move(policy),
        [onRow = std::move(onRow)](const QList<OnlineGameRow>& rows) {
            // The list is empty after an update that fromRow refuses. The caller is not told then
            // and keeps the last readable row.
            if (!rows.isEmpty()) onRow(rows.front());
        },
        channel);
    // No read is started here: the first one comes with the subscription, so onRow stays silent
    // until the channel is up.
    return follow(channel, {{ChangeEvent::Update, kGames, PostgresChangesBinding::eqFilter("id", gameId)}}, list);
}

RealtimeChannel* OnlineGameService::watchMyGames(std::function<void(const QList<OnlineGameRow>&)> onRows) {
    const auto myId = myUserId();
    auto* channel = _client.channel(QStringLiteral("online_games_for_") + myId.value_or(QString()));
    // Signed out, the caller still gets a subscribed channel to hold and close, but it has no
    // bindings and onRows is never called.
    if (!myId) {
        channel->subscribe();
        return channel;
    }
    LiveRowList<OnlineGameRow>::Policy policy;
    policy.load = [client = &_client, id = *myId] {
        QList<FilterCondition> seats;
        // The conditions are joined with "or": one matching seat is enough.
        for (const char* column : kSeatColumns) seats.append(FilterCondition::eq(column, id));
        return client
            ->execute(PostgrestQuery::table(kGames).select().anyOf(seats).order("updated_at", SortOrder::Descending))
            .then(client, [](const Json& rows) { return readableRows<OnlineGameRow>(rows); });
    };
    // A row whose seats no longer include this user is taken off the list when its change arrives.
    policy.belongs = [id = *myId](const OnlineGameRow& row) { return holdsSeat(row, id); };
    policy.before = newestChangeFirst;
    auto* list = new LiveRowList<OnlineGameRow>(std::move(policy), std::move(onRows), channel);
    // One binding per seat: only changes of my own games reach this client.
    QList<PostgresChangesBinding> bindings;
    // If one change arrives through two bindings, the list still holds the game once, because
    // apply() removes the old entry by id before inserting.
    for (const char* column : kSeatColumns) {
        bindings.append({ChangeEvent::All, kGames, PostgresChangesBinding::eqFilter(column, *myId)});
    }
    // Starts reading without waiting for the subscription, so the list can appear earlier. The
    // read made on subscribing then closes the gap between the two.
    list->reload();
    return follow(channel, bindings, list);
}

QFuture<QList<OnlineGameRow>> OnlineGameService::_loadPublicGames(bool withPrivacyCondition) {
    const auto myId = myUserId();
    auto query = PostgrestQuery::table(kGames).select().in("status", {"active", "finished"});
    if (withPrivacyCondition) query.eq("is_private", false);
    // Signed out, nobody is excluded (an empty id is not a valid value of the id columns).
    if (myId) query.neq("black_user_id", *myId).neq("white_user_id", *myId);
    query.order("updated_at", SortOrder::Descending).limit(kPublicGamesLimit);
    return _client.execute(query).then(&_client, [withPrivacyCondition, myId](const Json& rows) {
        auto games = readableRows<OnlineGameRow>(rows);
        if (withPrivacyCondition && myId) {
            // Removes the games in which this user holds a second seat. This happens after the
            // server applied the limit: if 2 of 30 rows are removed, the caller gets 28.
            games.removeIf([&](const OnlineGameRow& row) { return holdsSeat(row, *myId); });
        }
        return games;
    });
}

QFuture<QList<OnlineGameRow>> OnlineGameService::loadPublicGames() {
    // For backends whose table lacks "is_private": the server's row rules still hide private
    // games from everybody but their players.
    return _loadPublicGames(true)
        .then(&_client,
              [service = *this](QFuture<QList<OnlineGameRow>> first) mutable {
                  try {
                      // The continuation takes the future itself, because one that took the list
                      // would be skipped after a failure. result() throws the stored error again,
                      // which leads to the catch below.
                      return QtFuture::makeReadyFuture(first.result());
                  } catch (...) {
                      // Any failure leads to this second attempt, a lost connection included. Its
                      // outcome is the one the caller sees.
                      return service._loadPublicGames(false);
                  }
              })
        .unwrap();
}

RealtimeChannel* OnlineGameService::watchPublicGames(std::function<void(const QList<OnlineGameRow>&)> onRows) {
    auto* channel = _client.channel(QStringLiteral("online_games_public"));
    LiveRowList<OnlineGameRow>::Policy policy;
    policy.load = [service = *this]() mutable { return service.loadPublicGames(); };
    // The user id is fixed when the watch starts. After signing in or out, a new watch is needed
    // for the right games to be excluded.
    policy.belongs = [myId = myUserId()](const OnlineGameRow& row) { return isPublicFor(row, myId); };
    policy.before = newestChangeFirst;
    // Keeps the live list as short as the query's answer: with 30 games listed, a newly changed
    // one goes in at the front and the oldest drops off.
    policy.limit = kPublicGamesLimit;
    auto* list = new LiveRowList<OnlineGameRow>(std::move(policy), std::move(onRows), channel);
    list->reload();
    return follow(channel, {{ChangeEvent::All, kGames, {}}}, list);
}

QFuture<OpenChallengeRow> OnlineGameService::createOpenChallenge(int boardSize, bool isVarkande,
                                                                 bool isMemoryMode, bool isRanked) {
    const auto me = signedInUser(_client);
    if (!me) {
        return failedFuture<OpenChallengeRow>(
            std::make_exception_ptr(StateError("Açık oyun kurmak için giriş yapmış olman gerekiyor.")));
    }
    // The flags are brought into a permitted combination here, without telling the caller. With
    // all three set on a 19x19 board, the card variant wins and both others are stored as false;
    // without the variant, a ranked 13x13 offer is stored as unranked.
    const Json row = {
        {"host_id", toJson(me->id)},
        {"host_username", toJson(nameOrPlayer(me))},
        {"board_size", boardSize},
        {"komi", 6.5},
        {"is_ranked", isRanked && !isVarkande && boardSize == 19},
        {"is_memory_mode", isMemoryMode && !isVarkande},
        {"is_varkande", isVarkande},
        {"status", "open"},
    };
    return _client.execute(PostgrestQuery::table(kChallenges).insert(row).select().single())
        .then(&_client, [](const Json& stored) { return OpenChallengeRow::fromRow(stored); });
}

QFuture<QList<OpenChallengeRow>> OnlineGameService::loadOpenChallenges() {
    return _client
        .execute(PostgrestQuery::table(kChallenges).select().eq("status", "open").order("created_at", SortOrder::Descending))
        .then(&_client, [](const Json& rows) { return readableRows<OpenChallengeRow>(rows); });
}

RealtimeChannel* OnlineGameService::watchOpenChallenges(std::function<void(const QList<OpenChallengeRow>&)> onRows) {
    auto* channel = _client.channel(QStringLiteral("open_challenges_all"));
    LiveRowList<OpenChallengeRow>::Policy policy;
    policy.load = [service = *this]() mutable { return service.loadOpenChallenges(); };
    // Taking or cancelling a challenge reaches the list as a changed row with another status, and
    // this test removes it.
    policy.belongs = [](const OpenChallengeRow& row) { return row.status == QLatin1String("open"); };
    policy.before = [](const OpenChallengeRow& a, const OpenChallengeRow& b) {
        return a.createdAt != b.createdAt ? a.createdAt > b.createdAt : a.id < b.id;
    };
    auto* list = new LiveRowList<OpenChallengeRow>(std::move(policy), std::move(onRows), channel);
    list->reload();
    return follow(channel, {{ChangeEvent::All, kChallenges, {}}}, list);
}

QFuture<OnlineGameRow> OnlineGameService::joinOpenChallenge(const QString& challengeId) {
    // A card-variant game starts from a state document that only a client can make.
    auto* client = &_client;
    // Reads just the columns needed to decide whether a state document has to be made. The
    // continuations hold the client and not this service, which may be gone when the answer comes.
    return _client
        .execute(PostgrestQuery::table(kChallenges)
                     .select(QStringLiteral("board_size,komi,is_varkande"))
                     .eq("id", challengeId)
                     .maybeSingle())
        .then(client,
              [client, challengeId](const Json& challenge) {
                  Json arguments = {{"p_challenge_id", toJson(challengeId)}};
                  // An unknown challenge is left for the procedure to refuse.
                  if (!challenge.is_null()) {
                      const RowReader reader(challenge, "Açık oyun");
                      const int boardSize = reader.requiredInteger("board_size");
                      // For a size out of range no board is built, and the procedure gets the id
                      // alone. The komi is read only for the card variant, so a bad value there
                      // cannot stop an ordinary game from being joined.
                      if (reader.flag("is_varkande") && boardSize >= 1 && boardSize <= kMaxBoardSize) {
                          const VarkandeEngine engine{GoGame(boardSize, reader.requiredNumber("komi"))};
                          arguments["p_varkande_state"] = stateDocument(engine);
                      }
                  }
                  // The procedure's answer is itself a future; the unwrap below waits for it, so
                  // the last step receives the row of the new game.
                  return client->execute(PostgrestQuery::rpc(QStringLiteral("join_open_challenge"), arguments));
              })
        .unwrap()
        .then(client, [](const Json& row) { return OnlineGameRow::fromRow(row); });
}

QFuture<void> OnlineGameService::cancelOpenChallenge(const QString& challengeId) {
    // The row stays in the table. Lists drop it because its status is no longer "open".
    return _updateOne(kChallenges, challengeId, {{"status", "cancelled"}, {"updated_at", localNowText()}})
        .then([](const Json&) {});
}

}  // namespace kestrin
