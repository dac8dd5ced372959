/*
 * Runs tournaments over the Supabase client: creating, joining, pairing rounds, reporting results
 * and watching for changes. Reads and round steps are free functions over the client, chained with
 * then() and unwrap(), so they go on after a service object is gone. Advancing a round passes
 * through a gate per tournament, which merges overlapping requests. Watches use realtime changes
 * merely as a signal to read everything again, so what reaches the screen comes from a full read
 * and not from the change itself.
 */
#include "tournament_service.h"

#include "ai/ai_rank.h"
#include "backend_client.h"
#include "core/errors.h"
#include "future_results.h"
#include "profile_service.h"
#include "row_reader.h"
#include "service_support.h"
#include "supabase/backend_error.h"
#include "supabase/http_message.h"
#include "supabase/postgrest_query.h"
#include "supabase/realtime_channel.h"
#include "supabase/supabase_client.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace kestrin {

namespace {

using supabase::ChannelStatus;
using supabase::PostgresChangesBinding;
using supabase::PostgrestQuery;
using supabase::RealtimeChannel;
using supabase::SortOrder;
using supabase::SupabaseClient;
using nlohmann::json;

// Also bounds the number of requests: loadOpenTournaments() counts the participants of each listed
// tournament separately, so one call makes at most 31 requests.
constexpr int kOpenTournamentLimit = 30;


// Throws when no process-wide client exists, and so does the default constructor of
// TournamentService, which calls this.
SupabaseClient& processClient() {
    auto* client = BackendClient::instance();
    if (!client) {
        throw StateError("Turnuvalar için sunucu bağlantısı kurulmamış.");
    }
    return *client;
}

// The reads, each a function of the client so that no continuation needs the service object
// (a screen may drop its service while requests run).

QFuture<TournamentRow> loadTournamentOn(SupabaseClient& client, const QString& id) {
    return client.execute(PostgrestQuery::table("tournaments").select().eq("id", id).single())
        .then([](const json& row) { return TournamentRow::fromRow(row); });
}

QFuture<QList<TournamentParticipantRow>> loadParticipantsOn(SupabaseClient& client, const QString& id) {
    return client
        .execute(PostgrestQuery::table("tournament_participants").select().eq("tournament_id", id).order("created_at"))
        .then([](const json& rows) { return service_support::readableRows<TournamentParticipantRow>(rows); });
}

QFuture<QList<TournamentStandingRow>> loadStandingsOn(SupabaseClient& client, const QString& id) {
    return client.execute(PostgrestQuery::table("tournament_standings").select().eq("tournament_id", id))
        .then([](const json& rows) {
            auto standings = service_support::readableRows<TournamentStandingRow>(rows);
            // More wins come first, then the higher seed rating. Entries of 3 wins/1500, 2
            // wins/1900 and 3 wins/1700 end up as 3/1700, 3/1500, 2/1900. The stable sort keeps
            // the order of the answer for rows equal in both.
            std::stable_sort(standings.begin(), standings.end(),
                             [](const TournamentStandingRow& a, const TournamentStandingRow& b) {
                                 return a.wins != b.wins ? a.wins > b.wins : a.seedRating > b.seedRating;
                             });
            return standings;
        });
}

QFuture<QList<TournamentPairingRow>> loadPairingsOn(SupabaseClient& client, const QString& id) {
    // Within a round, in the order the round was submitted.
    return client
        .execute(PostgrestQuery::table("tournament_pairings")
                     .select()
                     .eq("tournament_id", id)
                     .order("round_no")
                     .order("board_no"))
        .then([](const json& rows) { return service_support::readableRows<TournamentPairingRow>(rows); });
}

// Reads tournament, participants, standings and pairings one after the other, gathering them in a
// snapshot shared by the continuations. The first read that fails ends the chain, so a partly
// filled snapshot is not handed out. The client is the context of the steps that need it, so they
// do not run once it is destroyed.
QFuture<TournamentRoomSnapshot> loadRoomOn(SupabaseClient& client, const QString& id) {
    auto snapshot = std::make_shared<TournamentRoomSnapshot>();
    SupabaseClient* c = &client;
    return loadTournamentOn(client, id)
        .then(c,
              [c, id, snapshot](TournamentRow tournament) {
                  snapshot->tournament = std::move(tournament);
                  return loadParticipantsOn(*c, id);
              })
        .unwrap()
        .then(c,
              [c, id, snapshot](QList<TournamentParticipantRow> participants) {
                  snapshot->participants = std::move(participants);
                  return loadStandingsOn(*c, id);
              })
        .unwrap()
        .then(c,
              [c, id, snapshot](QList<TournamentStandingRow> standings) {
                  snapshot->standings = std::move(standings);
                  return loadPairingsOn(*c, id);
              })
        .unwrap()
        .then([snapshot](QList<TournamentPairingRow> pairings) {
            snapshot->pairings = std::move(pairings);
            return *snapshot;
        });
}

QFuture<void> submitPairingsOn(SupabaseClient& client, const QString& tournamentId, int roundNo,
                               const std::vector<Pairing>& pairings) {
    // The round number and all its pairings travel in one call, so the server receives the round
    // as a whole. The answer's content is dropped; what matters to callers is success or failure.
    return client
        .execute(PostgrestQuery::rpc("create_round_pairings",
                                     {{"p_tournament_id", tournamentId.toStdString()},
                                      {"p_round_no", roundNo},
                                      {"p_pairings", TournamentService::_pairingsArgument(pairings)}}))
        .then([](const json&) {});
}

// Collects what SwissPairing needs in three reads: who takes part, their wins and byes so far, and
// the pairings already made. Participants and entrants live in shared pointers because later steps
// of the chain use what earlier ones read. The computed round is then submitted under roundNo.
QFuture<void> generateAndSubmitRoundOn(SupabaseClient& client, const TournamentRow& tournament, int roundNo) {
    SupabaseClient* c = &client;
    const QString id = tournament.id;
    auto participants = std::make_shared<QList<TournamentParticipantRow>>();
    auto entrants = std::make_shared<std::vector<PairingParticipant>>();
    return loadParticipantsOn(client, id)
        .then(c,
              [c, id, participants](QList<TournamentParticipantRow> rows) {
                  *participants = std::move(rows);
                  return loadStandingsOn(*c, id);
              })
        .unwrap()
        .then(c,
              [c, id, participants, entrants](const QList<TournamentStandingRow>& standings) {
                  // Holds pointers into `standings`, which lives as long as this continuation's
                  // call; the hash must not be carried into a later step.
                  QHash<QString, const TournamentStandingRow*> standingOf;
                  for (const auto& standing : standings) standingOf.insert(standing.participantId, &standing);
                  for (const auto& participant : *participants) {
                      // value() gives a null pointer for a participant without a standing row, who
                      // then enters with 0 wins and 0 byes.
                      const auto* standing = standingOf.value(participant.id);
                      entrants->push_back({participant.id.toStdString(), participant.isAi, participant.seedRating,
                                           standing ? standing->wins : 0, standing ? standing->byes : 0});
                  }
                  return loadPairingsOn(*c, id);
              })
        .unwrap()
        .then(c,
              [c, id, roundNo, entrants](const QList<TournamentPairingRow>& earlierRows) {
                  std::vector<Pairing> earlier;
                  earlier.reserve(static_cast<size_t>(earlierRows.size()));
                  for (const auto& row : earlierRows) {
                      // A row without a second participant is passed on as a pairing with no
                      // opponent, so the pairing step sees earlier byes as well as earlier games.
                      earlier.push_back({row.participant1Id.toStdString(),
                                         row.participant2Id ? std::optional(row.participant2Id->toStdString())
                                                            : std::nullopt});
                  }
                  return submitPairingsOn(*c, id, roundNo, SwissPairing::pairRound(*entrants, earlier));
              })
        .unwrap();
}

// One advance step: the next round or the finish once the current round is complete.
QFuture<void> advanceOn(SupabaseClient& client, const TournamentRow& tournament) {
    // Doing nothing counts as success: callers may ask at any time and need not check first
    // whether a step is due.
    if (tournament.status != QStringLiteral("active")) return service_support::readyFuture();
    // An active tournament at round 0 has been started but has no pairings yet, so there is no
    // earlier round to check.
    if (tournament.currentRound == 0) return generateAndSubmitRoundOn(client, tournament, 1);
    SupabaseClient* c = &client;
    return loadPairingsOn(client, tournament.id)
        .then(c,
              [c, tournament](const QList<TournamentPairingRow>& pairings) {
                  // With currentRound 2 and roundCount 3, round 3 is submitted once every pairing
                  // of round 2 is finished; with currentRound 3, the tournament is finished
                  // instead. A single unfinished pairing of the current round ends the step
                  // without a change.
                  bool anyInRound = false;
                  for (const auto& pairing : pairings) {
                      if (pairing.roundNo != tournament.currentRound) continue;
                      if (!pairing.isFinished()) return service_support::readyFuture();
                      anyInRound = true;
                  }
                  // A round without pairing rows must not pass as complete just because no
                  // unfinished one was found.
                  if (!anyInRound) return service_support::readyFuture();
                  // Without a round count the current round is taken as the last, so completing it
                  // finishes the tournament.
                  const int lastRound = tournament.roundCount.value_or(tournament.currentRound);
                  if (tournament.currentRound < lastRound) {
                      return generateAndSubmitRoundOn(*c, tournament, tournament.currentRound + 1);
                  }
                  return c->execute(PostgrestQuery::rpc("finish_tournament",
                                                        {{"p_tournament_id", tournament.id.toStdString()}}))
                      .then([](const json&) {});
              })
        .unwrap();
}

// At most one advance of a tournament at a time in one client. Requests made while one runs
// are folded into a single further run with the newest row; their callers learn its outcome.
// Lives as a child of the client, so every service over that client shares it. Each caller
// gets a future of its own: a QFuture takes one continuation, and callers attach theirs.
class RoundAdvanceGate : public QObject {
    Q_OBJECT

public:
    // Finds or creates the gate by its object name, which holds the tournament id, so different
    // tournaments do not wait for each other. The client is its parent and deletes it. findChild()
    // tells the type by its meta-object, which is why the class needs Q_OBJECT and the moc include
    // at the end.
    static RoundAdvanceGate& of(SupabaseClient& client, const QString& tournamentId) {
        const QString name = QStringLiteral("tournament-advance/") + tournamentId;
        auto* gate = client.findChild<RoundAdvanceGate*>(name, Qt::FindDirectChildrenOnly);
        if (!gate) {
            gate = new RoundAdvanceGate(client);
            gate->setObjectName(name);
        }
        return *gate;
    }

    // Example: while a run is going on, requests B and then C arrive. Both callers are queued, C's
    // row replaces B's, and one further run with C's row answers both.
    QFuture<void> request(const TournamentRow& tournament) {
        auto caller = std::make_shared<QPromise<void>>();
        caller->start();
        if (_running) {
            _waitingRow = tournament;
            _waiting.append(caller);
        } else {
            _run(tournament, {caller});
        }
        return caller->future();
    }

private:
    using Callers = QList<std::shared_ptr<QPromise<void>>>;

    explicit RoundAdvanceGate(SupabaseClient& client) : QObject(&client), _client(client) {}

    // Starts one advance and arranges for _finished() to be called with its outcome. The callers
    // are passed along by value, so they stay with this run while new ones gather in _waiting.
    void _run(const TournamentRow& tournament, Callers callers) {
        _running = true;
        QFuture<void> run;
        try {
            run = advanceOn(_client, tournament);
        } catch (...) {
            // advanceOn() may throw before it returns a future. Turning that into a failed future
            // sends it through the same handlers; otherwise _running would stay true and later
            // requests would wait forever.
            run = failedFuture<void>(std::current_exception());
        }
        run.then(this, [this, callers] { _finished(callers, nullptr); })
            .onFailed(this, [this, callers] { _finished(callers, std::current_exception()); });
    }

    void _finished(const Callers& callers, const std::exception_ptr& failure) {
        _running = false;
        for (const auto& caller : callers) {
            // Every caller receives the same exception, and finish() is needed after
            // setException() as well as on success.
            if (failure) caller->setException(failure);
            caller->finish();
        }
        if (_waiting.isEmpty()) return;
        // request() sets the row and adds the caller together, so a row is present whenever
        // callers wait. Both are emptied before the run starts, so that requests made during it
        // form a new batch. The row taken out lives until _run() returns; the continuations of
        // advanceOn() hold copies.
        _run(*std::exchange(_waitingRow, std::nullopt), std::exchange(_waiting, {}));
    }

    SupabaseClient& _client;
    bool _running = false;
    // Row of the latest queued request; has a value exactly while _waiting has callers.
    std::optional<TournamentRow> _waitingRow;
    Callers _waiting;
};

// A watched list or room: reloads coalesced (one read in flight, one waiting, only the newest
// read delivered), a failed reload reported as "not up to date" and retried with a growing
// pause until one succeeds. Owned by the watch's first channel. A channel is deleted only some
// time after the caller unsubscribes it, but unsubscribing drops its callbacks at once: each
// callback holds a token, and once any token is gone nothing more is read or delivered (the
// screen that asked may be gone).
template <typename T>
class CoalescedWatch : public QObject {
public:
    CoalescedWatch(std::function<QFuture<T>()> load, std::function<void(const T&)> deliver,
                   TournamentService::SyncCallback onSync, QObject* owner)
        : QObject(owner), _load(std::move(load)), _deliver(std::move(deliver)), _onSync(std::move(onSync)) {
        // Single shot because each failed read arms the timer anew with its own, longer pause.
        _retry.setSingleShot(true);
        connect(&_retry, &QTimer::timeout, this, [this] { request(); });
    }

    // A token to keep in the callbacks of one of the watch's channels.
    std::shared_ptr<bool> channelToken() {
        // The watch keeps a weak reference, while the strong ones are held by the channel's
        // callbacks. When the last callback holding the token is destroyed, the token expires and
        // _watched() turns false.
        auto token = std::make_shared<bool>(true);
        _channelTokens.push_back(token);
        return token;
    }

    // Entry point for change signals, channel joins, the retry timer and the first load. Five
    // calls during one read set the same flag and lead to one further read, not five.
    void request() {
        if (!_watched()) return;
        if (_inFlight) {
            _waiting = true;
            return;
        }
        _start();
    }

private:
    static constexpr int kFirstRetryMs = 1000;
    // With doubling from the first pause, failures in a row wait 1, 2, 4, 8, 16 and then 30
    // seconds each time.
    static constexpr int kLongestRetryMs = 30'000;

    void _start() {
        // This read takes the place of a pending retry; left running, the timer would ask for one
        // more read without need.
        _retry.stop();
        _inFlight = true;
        QFuture<T> read;
        try {
            read = _load();
        } catch (...) {
            // An exception thrown by the loader itself must also end in _finish(), or _inFlight
            // would stay true and the watch would stop reading.
            read = failedFuture<T>(std::current_exception());
        }
        // Success and failure are folded into one optional, where empty means failed, so that a
        // single _finish() handles both. The reason for a failure is dropped here; the screen
        // learns merely that its data is not up to date.
        read.then(this, [](T value) { return std::optional<T>(std::move(value)); })
            .onFailed(this, [] { return std::optional<T>(); })
            .then(this, [this](std::optional<T> value) { _finish(std::move(value)); });
    }

    void _finish(std::optional<T> value) {
        // Cleared before any return, because request() would otherwise just set _waiting and start
        // nothing.
        _inFlight = false;
        // The watch may have been given up while the read ran; its callbacks must then not be
        // called.
        if (!_watched()) return;
        if (_waiting) {
            // A newer read was asked for while this one ran: its answer is the one to show.
            _waiting = false;
            // The older answer is dropped even if it failed: nothing is delivered or reported, and
            // the new read starts without a retry pause.
            _start();
            return;
        }
        if (value) {
            // A success ends the series of failures, so the next one starts again with the
            // shortest pause.
            _retryMs = kFirstRetryMs;
            // Data goes out before the status, so a screen told that it is up to date already has
            // the new rows.
            _deliver(*value);
            _report(true);
        } else {
            _report(false);
            // Uses the current pause and doubles it afterwards, so the first failure waits 1
            // second and the second 2.
            _retry.start(_retryMs);
            _retryMs = std::min(_retryMs * 2, kLongestRetryMs);
        }
    }

    void _report(bool upToDate) {
        // Reports changes of state, not each read: three failures in a row give one false, and the
        // next success gives one true.
        if (upToDate == _upToDate) return;
        _upToDate = upToDate;
        if (_onSync) _onSync(upToDate);
    }

    bool _watched() const {
        // One expired token is enough to stop the watch. With no tokens handed out yet, none_of()
        // over the empty list is true and reading is allowed.
        return std::none_of(_channelTokens.begin(), _channelTokens.end(),
                            [](const std::weak_ptr<bool>& token) { return token.expired(); });
    }

    // Weak on purpose: a strong reference here would keep the tokens alive and hide that a channel
    // was unsubscribed.
    std::vector<std::weak_ptr<bool>> _channelTokens;
    std::function<QFuture<T>()> _load;
    std::function<void(const T&)> _deliver;
    TournamentService::SyncCallback _onSync;
    QTimer _retry;
    int _retryMs = kFirstRetryMs;
    bool _inFlight = false;
    bool _waiting = false;
    // Starts as true, so a first successful read makes no status call while a first failure does.
    bool _upToDate = true;
};

// Reloads `watch` on every change of `binding` and whenever the channel (re)joins: changes
// made while it was away are not replayed. Then subscribes the channel.
template <typename T>
void reloadOnChanges(RealtimeChannel* channel, const QList<PostgresChangesBinding>& bindings,
                     CoalescedWatch<T>* watch) {
    // The watch belongs to the first channel and can be deleted while callbacks of the other
    // channels still exist; the QPointer then reads as null.
    QPointer<CoalescedWatch<T>> guard(watch);
    const auto token = watch->channelToken();
    for (const auto& binding : bindings) {
        // The content of the change is ignored. The captured token looks unused, but holding it is
        // what tells the watch that this channel is still subscribed.
        channel->onPostgresChanges(binding, [guard, token](const supabase::PostgresChange&) {
            if (guard) guard->request();
        });
    }
    channel->subscribe([guard, token](ChannelStatus status, const QString&) {
        if (status == ChannelStatus::Subscribed && guard) guard->request();
    });
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Rows

TournamentRow TournamentRow::fromRow(const json& row) {
    const RowReader columns(row, "Turnuva");
    // The values are matched to the members by position, not by name, so a new column must be
    // added at the matching place in both. Braced lists are evaluated from left to right, so
    // columns are read in the order written here.
    return TournamentRow{columns.requiredText("id"),
                         columns.requiredText("organizer_id"),
                         columns.requiredText("organizer_username"),
                         columns.requiredInteger("board_size"),
                         columns.requiredNumber("komi"),
                         columns.requiredText("status"),
                         columns.optionalInteger("round_count"),
                         columns.requiredInteger("current_round"),
                         columns.requiredTimestamp("updated_at")};
}

TournamentParticipantRow TournamentParticipantRow::fromRow(const json& row) {
    const RowReader columns(row, "Katılımcı");
    // user_id is optional because AI entries are inserted with a null user; ai_level is optional
    // because entries of people are inserted without one.
    return TournamentParticipantRow{columns.requiredText("id"),           columns.optionalText("user_id"),
                                    columns.requiredText("username"),     columns.flag("is_ai"),
                                    columns.optionalInteger("ai_level"), columns.requiredInteger("seed_rating")};
}

TournamentStandingRow TournamentStandingRow::fromRow(const json& row) {
    const RowReader columns(row, "Sıralama");
    return TournamentStandingRow{columns.requiredText("participant_id"), columns.requiredText("username"),
                                 columns.requiredInteger("seed_rating"), columns.requiredInteger("wins"),
                                 columns.requiredInteger("byes")};
}

TournamentPairingRow TournamentPairingRow::fromRow(const json& row) {
    const RowReader columns(row, "Eşleşme");
    // A missing participant2_id means that the first participant has no opponent in this round.
    // The winner and the online game may be absent too.
    return TournamentPairingRow{columns.requiredText("id"),
                                columns.requiredInteger("round_no"),
                                columns.requiredText("participant1_id"),
                                columns.optionalText("participant2_id"),
                                columns.optionalText("online_game_id"),
                                columns.requiredText("status"),
                                columns.optionalText("winner_participant_id"),
                                columns.requiredTimestamp("updated_at")};
}

std::optional<QString> TournamentPairingRow::opponentIdFor(const QString& participantId) const {
    // For a pairing of A and B, A gives B, B gives A and C gives none. Without a second
    // participant the answer is none even for A, so none alone does not tell a bye from a
    // stranger; involves() does.
    if (!participant2Id) return std::nullopt;
    if (participantId == participant1Id) return participant2Id;
    if (participantId == *participant2Id) return participant1Id;
    return std::nullopt;
}

bool TournamentPairingRow::involves(const QString& participantId) const {
    // The second id is tested for presence before it is dereferenced, so a pairing without an
    // opponent involves its first participant alone.
    return participantId == participant1Id || (participant2Id && participantId == *participant2Id);
}

// Tells since when the next advance step has been due, or none if none is due. It follows the
// conditions of advanceOn(), so a change to what completes a round has to be made in both.
std::optional<QDateTime> TournamentRoomSnapshot::roundCompletedAt() const {
    if (tournament.status != QStringLiteral("active")) return std::nullopt;
    // Before round 1 there are no pairings to take a time from, so the last change of the
    // tournament row stands in.
    if (tournament.currentRound == 0) return tournament.updatedAt;
    // Pairings finished at 10:00 and 10:25 give 10:25, as the round ended with its last game. It
    // stays empty if the current round has no pairings.
    std::optional<QDateTime> latest;
    for (const auto& pairing : pairings) {
        if (pairing.roundNo != tournament.currentRound) continue;
        if (!pairing.isFinished()) return std::nullopt;
        if (!latest || pairing.updatedAt > *latest) latest = pairing.updatedAt;
    }
    return latest;
}

// ---------------------------------------------------------------------------------------
// Service

TournamentService::TournamentService() : _client(processClient()) {}

// Keeps a reference, so the client must outlive the service and the requests it starts. A service
// holds no other state of its own in the code here, which makes short-lived ones like
// TournamentService(*c) cheap.
TournamentService::TournamentService(SupabaseClient& client) : _client(client) {}

std::optional<QString> TournamentService::myUserId() const {
    const auto user = service_support::signedInUser(_client);
    return user ? std::optional(user->id) : std::nullopt;
}

std::optional<QString> TournamentService::myUsername() const {
    const auto user = service_support::signedInUser(_client);
    // Can be none for a signed-in user too, because the user's name is itself optional; myUserId()
    // is the one that tells whether somebody is signed in.
    return user ? user->username : std::nullopt;
}

QFuture<TournamentRow> TournamentService::createTournament(int boardSize) {
    // Checked before any request is sent; being signed out comes back as a failed future, not as a
    // thrown exception.
    const auto userId = myUserId();
    if (!userId) {
        return failedFuture<TournamentRow>(StateError("Turnuva kurmak için giriş yapmış olman gerekiyor."));
    }
    const QString username = service_support::nameOrPlayer(service_support::signedInUser(_client));
    SupabaseClient* c = &_client;
    return _client
        .execute(PostgrestQuery::table("tournaments")
                     .insert({{"organizer_id", userId->toStdString()},
                              {"organizer_username", username.toStdString()},
                              {"board_size", boardSize},
                              {"komi", 6.5}})
                     .select()
                     .single())
        .then(c,
              [c, username](const json& inserted) {
                  const TournamentRow tournament = TournamentRow::fromRow(inserted);
                  // The temporary service is gone when this statement ends, while the join is
                  // still running. That works because the continuations in _joinAsSelf() capture
                  // the client pointer and copied strings, not the service. The inner then() swaps
                  // the empty result of the join for the created tournament.
                  return TournamentService(*c)._joinAsSelf(tournament.id, username).then([tournament] {
                      return tournament;
                  });
              })
        .unwrap();
}

// Enters the signed-in user as a participant, with the rating taken from the profile where
// possible. When nobody is signed in it finishes successfully without inserting anything.
QFuture<void> TournamentService::_joinAsSelf(const QString& tournamentId, const QString& username) {
    const auto userId = myUserId();
    if (!userId) return service_support::readyFuture();
    SupabaseClient* c = &_client;
    const QString me = *userId;
    // The profile service speaks for the process-wide client's user; a service over a client
    // of its own (tests with several users) leaves the rating to the server's default.
    QFuture<int> seedRating = failedFuture<int>(StateError("Profil okunamadı."));
    if (&_client == BackendClient::instance()) {
        seedRating = ProfileService().ensureMyProfile(username).then([](const ProfileRow& profile) {
            return profile.rating;
        });
    }
    // Covers both the preset failure and a profile read that failed: a missing rating must not
    // keep somebody from joining, so 1500 is sent instead.
    return seedRating.onFailed([] { return 1500; })
        .then(c,
              [c, tournamentId, me, username](int rating) {
                  return c->execute(PostgrestQuery::table("tournament_participants")
                                        .insert({{"tournament_id", tournamentId.toStdString()},
                                                 {"user_id", me.toStdString()},
                                                 {"username", username.toStdString()},
                                                 {"is_ai", false},
                                                 {"seed_rating", rating}}));
              })
        .unwrap()
        .then([](const json&) {});
}

QFuture<void> TournamentService::joinTournament(const QString& tournamentId) {
    return _joinAsSelf(tournamentId, service_support::nameOrPlayer(service_support::signedInUser(_client)));
}

QFuture<void> TournamentService::addAiParticipant(const QString& tournamentId, int aiLevel) {
    // The level appears both in the visible name and in ai_level, and the seed rating is derived
    // from it as well, so all three agree.
    const std::string name = "Yapay Zeka (" + aiRankLabel(aiLevel) + ")";
    return _client
        .execute(PostgrestQuery::table("tournament_participants")
                     .insert({{"tournament_id", tournamentId.toStdString()},
                              {"user_id", nullptr},
                              {"username", name},
                              {"is_ai", true},
                              {"ai_level", aiLevel},
                              {"seed_rating", aiApproxRating(aiLevel)}}))
        .then([](const json&) {});
}

QFuture<void> TournamentService::removeParticipant(const QString& participantId) {
    // Row security hides entries the caller may not delete: the delete then removes nothing
    // without an error, which must not reach the screen as a success.
    return _client
        .execute(PostgrestQuery::table("tournament_participants").remove().eq("id", participantId).select("id"))
        .then([](const json& removed) {
            // select("id") asks for the deleted rows back, so an empty list means that no row
            // matched. Throwing inside the continuation makes the returned future fail.
            if (!removed.is_array() || removed.empty()) {
                throw StateError("Katılımcı çıkarılamadı: turnuva başlamış ya da bu kaydı çıkarma yetkin yok.");
            }
        });
}

// Starts the tournament on the server, reads its row again and asks for an advance. The fresh read
// is needed because the advance step decides by the row's status and current round: active at
// round 0 leads to the pairings of round 1.
QFuture<void> TournamentService::startTournament(const QString& tournamentId) {
    SupabaseClient* c = &_client;
    return _client.execute(PostgrestQuery::rpc("start_tournament", {{"p_tournament_id", tournamentId.toStdString()}}))
        .then(c, [c, tournamentId](const json&) { return loadTournamentOn(*c, tournamentId); })
        .unwrap()
        .then(c, [c](const TournamentRow& tournament) { return TournamentService(*c).tryAdvanceRound(tournament); })
        .unwrap();
}

// Finishes successfully without a change when the tournament is not active or its current round is
// still being played. The decision rests on the status, current round and round count in the row
// passed in, so callers should pass the latest one they have.
QFuture<void> TournamentService::tryAdvanceRound(const TournamentRow& tournament) {
    return RoundAdvanceGate::of(_client, tournament.id).request(tournament);
}

// Goes straight to the server without passing through RoundAdvanceGate, so it is not merged with a
// tryAdvanceRound() going on at the same time.
QFuture<void> TournamentService::_generateAndSubmitRound(const TournamentRow& tournament, int roundNo) {
    return generateAndSubmitRoundOn(_client, tournament, roundNo);
}

QFuture<void> TournamentService::_submitPairings(const QString& tournamentId, int roundNo,
                                                 const std::vector<Pairing>& pairings) {
    return submitPairingsOn(_client, tournamentId, roundNo, pairings);
}

// Pairings of a with b and of c alone become a list of two objects: the first has participant1_id
// "a" and participant2_id "b", the second just participant1_id "c". The missing opponent is left
// out, not written as null.
json TournamentService::_pairingsArgument(const std::vector<Pairing>& pairings) {
    // Created as an array explicitly, because a default json value is null and an empty round
    // would then not be sent as a list.
    json argument = json::array();
    for (const auto& pairing : pairings) {
        json entry = {{"participant1_id", pairing.participant1Id}};
        if (pairing.participant2Id) entry["participant2_id"] = *pairing.participant2Id;
        argument.push_back(std::move(entry));
    }
    return argument;
}

QFuture<void> TournamentService::reportResult(const QString& pairingId, const QString& winnerParticipantId) {
    // Records the winner and nothing more on this side; moving on to the next round takes a
    // separate tryAdvanceRound().
    return _client
        .execute(PostgrestQuery::rpc("report_pairing_result", {{"p_pairing_id", pairingId.toStdString()},
                                                               {"p_winner_participant_id",
                                                                winnerParticipantId.toStdString()}}))
        .then([](const json&) {});
}

QFuture<TournamentRow> TournamentService::loadTournament(const QString& tournamentId) {
    return loadTournamentOn(_client, tournamentId);
}

QFuture<QList<TournamentParticipantRow>> TournamentService::loadParticipants(const QString& tournamentId) {
    return loadParticipantsOn(_client, tournamentId);
}

QFuture<QList<TournamentStandingRow>> TournamentService::loadStandings(const QString& tournamentId) {
    return loadStandingsOn(_client, tournamentId);
}

QFuture<QList<TournamentPairingRow>> TournamentService::loadPairings(const QString& tournamentId) {
    return loadPairingsOn(_client, tournamentId);
}

QFuture<TournamentRoomSnapshot> TournamentService::loadRoom(const QString& tournamentId) {
    return loadRoomOn(_client, tournamentId);
}

QFuture<QList<OpenTournament>> TournamentService::loadOpenTournaments() {
    SupabaseClient* c = &_client;
    // Filled with the tournaments first and then with one count after another, so it is shared by
    // all steps of the chain.
    auto result = std::make_shared<QList<OpenTournament>>();
    // One count after the other, as each answer arrives.
    auto countFrom = std::make_shared<std::function<QFuture<QList<OpenTournament>>(qsizetype)>>();
    *countFrom = [c, result, weakCountFrom = std::weak_ptr(countFrom)](qsizetype index) {
        // Ends the recursion with the complete list. With no open tournaments this is reached at
        // index 0, and no count request is sent.
        if (index >= result->size()) return QtFuture::makeReadyFuture(*result);
        // The function refers to itself weakly, since a strong reference would be a cycle that is
        // never freed. The strong one taken here is held by the pending continuation and keeps the
        // function alive until the next step has been started.
        const auto next = weakCountFrom.lock();
        return c
            ->execute(PostgrestQuery::table("tournament_participants")
                          .select("id")
                          .eq("tournament_id", (*result)[index].tournament.id))
            .then(c,
                  [result, index, next](const json& ids) {
                      // size() of a JSON object would give the number of its members, so another
                      // kind of answer could pass for a participant count.
                      if (!ids.is_array()) {
                          throw supabase::ResponseFormatError(QStringLiteral("Sunucunun yanıtı bir satır listesi değil."));
                      }
                      (*result)[index].participantCount = static_cast<int>(ids.size());
                      return (*next)(index + 1);
                  })
            .unwrap();
    };
    return _client
        .execute(PostgrestQuery::table("tournaments")
                     .select()
                     .eq("status", "joining")
                     .order("created_at", SortOrder::Descending)
                     .limit(kOpenTournamentLimit))
        .then(c,
              [result, countFrom](const json& rows) {
                  // The count of 0 is a placeholder until the matching count request has answered.
                  for (const auto& tournament : service_support::readableRows<TournamentRow>(rows)) result->append({tournament, 0});
                  return (*countFrom)(0);
              })
        .unwrap();
}

// Combines the tournaments the user organizes with those the user takes part in. Organized ones
// are loaded whole, participations merely as ids, and a last request fetches the tournaments not
// yet known.
QFuture<QList<TournamentRow>> TournamentService::loadMyTournaments() {
    const auto userId = myUserId();
    if (!userId) return QtFuture::makeReadyFuture(QList<TournamentRow>());
    SupabaseClient* c = &_client;
    const QString me = *userId;
    // Keyed by tournament id, so an organizer who also plays sees the tournament once.
    auto byId = std::make_shared<QHash<QString, TournamentRow>>();
    return _client.execute(PostgrestQuery::table("tournaments").select().eq("organizer_id", me))
        .then(c,
              [c, me, byId](const json& organized) {
                  for (const auto& tournament : service_support::readableRows<TournamentRow>(organized)) byId->insert(tournament.id, tournament);
                  return c->execute(
                      PostgrestQuery::table("tournament_participants").select("tournament_id").eq("user_id", me));
              })
        .unwrap()
        .then(c,
              [c, byId](const json& entries) {
                  if (!entries.is_array()) {
                      throw supabase::ResponseFormatError(QStringLiteral("Sunucunun yanıtı bir satır listesi değil."));
                  }
                  QList<supabase::FilterValue> missing;
                  QSet<QString> seen;
                  for (const auto& entry : entries) {
                      const QString id = RowReader(entry, "Katılımcı").requiredText("tournament_id");
                      // With A and B organized and entries for B, C and C, just C is requested: B
                      // is already loaded and the second C has been seen.
                      if (!byId->contains(id) && !seen.contains(id)) {
                          seen.insert(id);
                          missing.append(id);
                      }
                  }
                  // With nothing left to fetch, an empty list takes the place of the request, and
                  // the final step runs the same way.
                  if (missing.isEmpty()) return QtFuture::makeReadyFuture(json::array());
                  return c->execute(PostgrestQuery::table("tournaments").select().in("id", missing));
              })
        .unwrap()
        .then([byId](const json& joined) {
            for (const auto& tournament : service_support::readableRows<TournamentRow>(joined)) byId->insert(tournament.id, tournament);
            QList<TournamentRow> rows = byId->values();
            std::sort(rows.begin(), rows.end(), [](const TournamentRow& a, const TournamentRow& b) {
                // Most recently updated first. QHash returns its values in arbitrary order, so the
                // id settles equal times and keeps the list from changing its order between
                // reloads.
                return a.updatedAt != b.updatedAt ? a.updatedAt > b.updatedAt : a.id < b.id;
            });
            return rows;
        });
}

// Opens three channels that feed one shared watch, so a change seen by any of them reloads the
// whole room once. Unsubscribing any single channel stops the watch, so the returned channels
// belong together.
QList<RealtimeChannel*> TournamentService::watchRoom(const QString& tournamentId,
                                                     std::function<void(const TournamentRoomSnapshot&)> onSnapshot,
                                                     SyncCallback onSync) {
    const QString prefix = QStringLiteral("tournament_") + tournamentId;
    struct Source {
        const char* suffix;
        const char* table;
        const char* column;
    };
    // Names, tables and filter columns of the channels; for tournament 42 the names are
    // "tournament_42_t", "tournament_42_p" and "tournament_42_pr". Standings have no entry, but
    // each reload reads them along with the rest.
    static constexpr Source kSources[] = {{"_t", "tournaments", "id"},
                                          {"_p", "tournament_participants", "tournament_id"},
                                          {"_pr", "tournament_pairings", "tournament_id"}};
    QList<RealtimeChannel*> channels;
    for (const auto& source : kSources) channels.append(_client.channel(prefix + QLatin1String(source.suffix)));

    SupabaseClient* c = &_client;
    // Owned by the first channel and deleted with it, which is why the channels are created before
    // the watch.
    auto* watch = new CoalescedWatch<TournamentRoomSnapshot>(
        [c, tournamentId] { return loadRoomOn(*c, tournamentId); }, std::move(onSnapshot), std::move(onSync),
        channels.first());
    for (qsizetype i = 0; i < channels.size(); ++i) {
        PostgresChangesBinding binding;
        binding.table = QLatin1String(kSources[i].table);
        // Channels were appended in the order of kSources, so the same index gives the channel and
        // its source. The event keeps its default All, so deletions, such as a removed
        // participant, also trigger a reload.
        binding.filter = PostgresChangesBinding::eqFilter(QLatin1String(kSources[i].column), tournamentId);
        reloadOnChanges(channels[i], {binding}, watch);
    }
    // The first load does not wait for the channels to join. A join that succeeds while it runs is
    // folded into one further read.
    watch->request();
    return channels;
}

RealtimeChannel* TournamentService::watchMyTournaments(std::function<void(const QList<TournamentRow>&)> onList,
                                                       SyncCallback onSync) {
    const auto userId = myUserId();
    // Signed out, the channel is named "tournaments_for_anon", and the list it delivers is empty
    // because loadMyTournaments() finds no user.
    auto* channel = _client.channel(QStringLiteral("tournaments_for_") + userId.value_or(QStringLiteral("anon")));
    SupabaseClient* c = &_client;
    auto* watch = new CoalescedWatch<QList<TournamentRow>>(
        [c] { return TournamentService(*c).loadMyTournaments(); }, std::move(onList), std::move(onSync), channel);
    // The first binding has no filter, so a change to any tournament row the channel receives
    // reloads the list, even when the row is not one of the user's.
    QList<PostgresChangesBinding> bindings(1);
    bindings[0].table = QStringLiteral("tournaments");
    if (userId) {
        // Joining or leaving changes no tournament row, but it changes the list.
        PostgresChangesBinding entries;
        entries.table = QStringLiteral("tournament_participants");
        entries.filter = PostgresChangesBinding::eqFilter(QStringLiteral("user_id"), *userId);
        bindings.append(entries);
    }
    reloadOnChanges(channel, bindings, watch);
    watch->request();
    return channel;
}

}  // namespace kestrin

#include "tournament_service.moc"
