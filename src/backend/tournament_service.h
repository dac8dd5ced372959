#pragma once

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QString>

#include "pairing/swiss_pairing.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <optional>

namespace kestrin {

namespace supabase {
class RealtimeChannel;
class SupabaseClient;
}  // namespace supabase

// Rows of the tournament tables. Rows are outside input: each fromRow throws
// supabase::ResponseFormatError naming the column when one is missing or has another type.

struct TournamentRow {
    QString id;
    QString organizerId;
    QString organizerUsername;
    int boardSize = 19;
    double komi = 6.5;
    QString status;  // "joining", "active" or "finished"
    std::optional<int> roundCount;
    int currentRound = 0;
    QDateTime updatedAt;

    static TournamentRow fromRow(const nlohmann::json& row);
};

struct TournamentParticipantRow {
    QString id;
    std::optional<QString> userId;  // none for a computer participant
    QString username;
    bool isAi = false;
    std::optional<int> aiLevel;
    int seedRating = 1500;

    static TournamentParticipantRow fromRow(const nlohmann::json& row);
};

struct TournamentStandingRow {
    QString participantId;
    QString username;
    int seedRating = 1500;
    int wins = 0;
    int byes = 0;

    static TournamentStandingRow fromRow(const nlohmann::json& row);
};

struct TournamentPairingRow {
    QString id;
    int roundNo = 1;
    QString participant1Id;
    std::optional<QString> participant2Id;  // none for a bye
    std::optional<QString> onlineGameId;
    QString status;
    std::optional<QString> winnerParticipantId;
    QDateTime updatedAt;

    bool isFinished() const { return status == QStringLiteral("finished"); }
    // The other participant of the pairing; none for a bye and for someone not in it.
    std::optional<QString> opponentIdFor(const QString& participantId) const;
    bool involves(const QString& participantId) const;

    static TournamentPairingRow fromRow(const nlohmann::json& row);
};

struct OpenTournament {
    TournamentRow tournament;
    int participantCount = 0;
};

// Everything one tournament room shows.
struct TournamentRoomSnapshot {
    TournamentRow tournament;
    QList<TournamentParticipantRow> participants;  // in join order
    QList<TournamentStandingRow> standings;        // in standings order
    QList<TournamentPairingRow> pairings;          // all rounds, by round

    // When the current round of an active tournament had its last result (the time of its
    // newest pairing change); none while a pairing of it is open or the tournament is not
    // active. For round 0 (started, nothing paired yet) the tournament's last change.
    std::optional<QDateTime> roundCompletedAt() const;
};

// Swiss-system tournaments on the backend: creation, entries, starting, pairing each round with
// SwissPairing, results, finishing, the lists of the tournament screens and their live watches.
// Holds nothing but the backend client it works through; make one per screen. Every operation
// answers on the client's thread, with the backend's failure unchanged unless stated.
//
// Advancing a round: the organizer's room calls tryAdvanceRound on every snapshot. Within one
// client at most one advance of a tournament runs at a time; calls made meanwhile are folded
// into one more run, with the newest tournament row, after it. Across clients (two windows of
// the organizer, or participants standing in) "create_round_pairings" stores a round only once.
//
// Stand-in rule: the server lets any person taking part pair the next round (or finish) once
// the current round has been complete for kStandInDelay and the organizer has not advanced it,
// so a tournament whose organizer has gone does not stall. Rooms of participants may therefore
// call tryAdvanceRound too once roundCompletedAt() + kStandInDelay has passed; earlier calls
// are refused by the server (access error) and change nothing.
class TournamentService {
public:
    static constexpr std::chrono::minutes kStandInDelay{2};

    // Over the process-wide backend client (BackendClient); a state error when there is none.
    TournamentService();
    // Over a client of one's own (several signed-in users in one process, as in tests).
    explicit TournamentService(supabase::SupabaseClient& client);

    std::optional<QString> myUserId() const;
    // The "username" metadata of the signed-in user, else the part of the e-mail address before
    // its first at sign; none when nobody is signed in.
    std::optional<QString> myUsername() const;

    // Inserts the tournament (komi 6.5) and joins the organizer as its first participant.
    // Fails with StateError("Turnuva kurmak için giriş yapmış olman gerekiyor.") when signed out.
    QFuture<TournamentRow> createTournament(int boardSize);
    // Joins the signed-in user; does nothing when nobody is signed in.
    QFuture<void> joinTournament(const QString& tournamentId);
    QFuture<void> addAiParticipant(const QString& tournamentId, int aiLevel);
    // Deletes the entry. An entry that the server keeps (the tournament has started, or it is
    // not the caller's to remove) fails with StateError instead of passing silently.
    QFuture<void> removeParticipant(const QString& participantId);
    // "start_tournament", then round 1 through the same path as tryAdvanceRound.
    QFuture<void> startTournament(const QString& tournamentId);
    // Pairs and submits the next round, or finishes the tournament after its last round, when
    // the current round is complete; otherwise does nothing. A tournament started without a
    // stored round 1 gets it here (a failed submission right after the start does not leave
    // the tournament stuck). Pairing errors (fewer than 2 participants) pass on.
    QFuture<void> tryAdvanceRound(const TournamentRow& tournament);
    QFuture<void> reportResult(const QString& pairingId, const QString& winnerParticipantId);

    QFuture<TournamentRow> loadTournament(const QString& tournamentId);
    QFuture<QList<TournamentParticipantRow>> loadParticipants(const QString& tournamentId);
    QFuture<QList<TournamentStandingRow>> loadStandings(const QString& tournamentId);
    QFuture<QList<TournamentPairingRow>> loadPairings(const QString& tournamentId);
    QFuture<TournamentRoomSnapshot> loadRoom(const QString& tournamentId);
    // Up to 30 tournaments taking entries, newest first, with their participant counts.
    QFuture<QList<OpenTournament>> loadOpenTournaments();
    // The tournaments the user organizes or plays in, most recently changed first; empty when
    // nobody is signed in.
    QFuture<QList<TournamentRow>> loadMyTournaments();

    // Told whether the list or room on screen is the backend's current state: false after a
    // reload failed (the previous delivery stays valid and reloads are retried), true again
    // once one succeeds.
    using SyncCallback = std::function<void(bool upToDate)>;

    // Delivers the room at once and after every change of the tournament, its participants or
    // its pairings, and after every (re)subscription of a channel. Reloads are coalesced: at
    // most one read in flight and one waiting, and only the newest read is delivered. Returns
    // the three channels, already subscribing; the caller unsubscribes them when it closes.
    QList<supabase::RealtimeChannel*> watchRoom(const QString& tournamentId,
                                               std::function<void(const TournamentRoomSnapshot&)> onSnapshot,
                                               SyncCallback onSync = {});
    // loadMyTournaments at once and after every change of a tournament or of the user's entries,
    // coalesced like watchRoom. Returns the one channel, already subscribing.
    supabase::RealtimeChannel* watchMyTournaments(std::function<void(const QList<TournamentRow>&)> onList,
                                                 SyncCallback onSync = {});

    // Private steps, public for the tests that drive them.
    QFuture<void> _joinAsSelf(const QString& tournamentId, const QString& username);
    QFuture<void> _generateAndSubmitRound(const TournamentRow& tournament, int roundNo);
    QFuture<void> _submitPairings(const QString& tournamentId, int roundNo, const std::vector<Pairing>& pairings);
    // "p_pairings" as "create_round_pairings" takes it: one object per pairing, in order, with
    // "participant1_id" and, except for a bye, "participant2_id" (a bye has no such key).
    static nlohmann::json _pairingsArgument(const std::vector<Pairing>& pairings);

private:
    supabase::SupabaseClient& _client;
};

}  // namespace kestrin
