// The tournament rows as outside input, the pairings argument of "create_round_pairings", and
// when a room's round counts as complete.
#include "backend/json_compare.h"
#include "backend/supabase/backend_error.h"
#include "backend/tournament_service.h"

#include <QTest>

using namespace kestrin;
using nlohmann::json;

namespace {

// A complete, valid row that each test copies and then alters. In nlohmann::json, a braced list
// whose elements are all pairs starting with a string becomes an object, so every entry must keep
// that shape. The value 2 for current_round also decides which pairings
// completesARoundWithItsLastResult looks at.
json tournamentRow() {
    return {{"id", "t1"},         {"organizer_id", "u1"},  {"organizer_username", "olga"},
            {"board_size", 13},   {"komi", 6.5},           {"status", "active"},
            {"round_count", nullptr}, {"current_round", 2}, {"updated_at", "2026-12-15T13:57:46.123456+00:00"},
            {"created_at", "2026-12-15T13:00:00+00:00"}};
}

// The winner follows from the status: "finished" gives p1, anything else gives null, so the two
// columns agree. The status is wrapped in std::string because comparing a const char* with a
// literal would compare addresses. Both seats are filled here; a bye is made by the caller setting
// participant2_id to null.
json pairingRow(const char* id, int roundNo, const char* status, const char* updatedAt) {
    return {{"id", id},
            {"tournament_id", "t1"},
            {"round_no", roundNo},
            {"participant1_id", "p1"},
            {"participant2_id", "p2"},
            {"online_game_id", nullptr},
            {"status", status},
            {"winner_participant_id", std::string(status) == "finished" ? json("p1") : json(nullptr)},
            {"updated_at", updatedAt}};
}

}  // namespace

class TournamentRowsTest : public QObject {
    Q_OBJECT

private slots:
    void readsATournamentRow();
    void refusesMistypedColumns_data();
    void refusesMistypedColumns();
    void answersForAPairingsParticipants();
    void encodesAByeWithOneKey();
    void completesARoundWithItsLastResult();
};

void TournamentRowsTest::readsATournamentRow() {
    const auto row = TournamentRow::fromRow(tournamentRow());
    QCOMPARE(row.id, QStringLiteral("t1"));
    QCOMPARE(row.boardSize, 13);
    QCOMPARE(row.komi, 6.5);
    QCOMPARE(row.roundCount, std::nullopt);
    QCOMPARE(row.currentRound, 2);
    // The row's time has six fractional digits, but QTime holds milliseconds, so .123456 is
    // expected back as 123.
    QCOMPARE(row.updatedAt.toUTC(), QDateTime(QDate(2026, 12, 15), QTime(13, 57, 46, 123), Qt::UTC));

    // JSON keeps integers and floating-point numbers as different types. A whole komi may arrive
    // as 7 instead of 7.0 and must still be read.
    json integerKomi = tournamentRow();
    integerKomi["komi"] = 7;
    QCOMPARE(TournamentRow::fromRow(integerKomi).komi, 7.0);
}

// Qt Test pairs this slot with refusesMistypedColumns by the _data suffix and runs that test once
// for each row added here. Each row names the kind of record, the one column to damage and the
// JSON text to put there.
void TournamentRowsTest::refusesMistypedColumns_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");  // JSON; empty: the column is missing

    QTest::newRow("tournament without id") << "tournament" << "id" << "";
    QTest::newRow("board size as text") << "tournament" << "board_size" << "\"13\"";
    QTest::newRow("komi as text") << "tournament" << "komi" << "\"6.5\"";
    // Null is accepted for this column, as the unaltered row shows, but a fraction is refused and
    // not rounded to 2 or 3.
    QTest::newRow("round count fractional") << "tournament" << "round_count" << "2.5";
    QTest::newRow("time that is no time") << "tournament" << "updated_at" << "\"yesterday\"";
    QTest::newRow("participant is_ai as text") << "participant" << "is_ai" << "\"false\"";
    // The value is a proper JSON integer but above 2147483647, the largest 32-bit int, so the
    // refusal here concerns range and not type.
    QTest::newRow("participant rating huge") << "participant" << "seed_rating" << "99999999999";
    QTest::newRow("standing wins missing") << "standing" << "wins" << "";
    QTest::newRow("pairing round as text") << "pairing" << "round_no" << "\"1\"";
    QTest::newRow("pairing second participant a number") << "pairing" << "participant2_id" << "7";
}

// Starts from a row that is valid for its kind, damages one column and expects an error that names
// this column.
void TournamentRowsTest::refusesMistypedColumns() {
    QFETCH(QString, kind);
    QFETCH(QString, column);
    QFETCH(QString, value);
    json row;
    if (kind == "tournament") {
        row = tournamentRow();
    } else if (kind == "participant") {
        row = {{"id", "p1"}, {"user_id", nullptr}, {"username", "Yapay Zeka (1 dan)"},
               {"is_ai", true}, {"ai_level", 8}, {"seed_rating", 2100}};
        // Reading the intact row first shows that a later refusal comes from the damaged column
        // and not from a mistake in the sample. The standing and pairing branches do the same; the
        // tournament sample is checked in readsATournamentRow.
        QCOMPARE(TournamentParticipantRow::fromRow(row).aiLevel, std::optional(8));
    } else if (kind == "standing") {
        row = {{"participant_id", "p1"}, {"username", "olga"}, {"seed_rating", 1500}, {"wins", 2}, {"byes", 1}};
        QCOMPARE(TournamentStandingRow::fromRow(row).byes, 1);
    } else {
        row = pairingRow("x", 1, "pending", "2026-12-15T13:57:46+00:00");
        QCOMPARE(TournamentPairingRow::fromRow(row).participant2Id, std::optional(QStringLiteral("p2")));
    }
    // A missing key and a wrongly typed one are separate cases. Parsing the text keeps its JSON
    // type: "\"13\"" becomes a string, while "7" becomes a number.
    if (value.isEmpty()) {
        row.erase(column.toStdString());
    } else {
        row[column.toStdString()] = json::parse(value.toStdString());
    }
    const auto read = [&] {
        if (kind == "tournament") TournamentRow::fromRow(row);
        else if (kind == "participant") TournamentParticipantRow::fromRow(row);
        else if (kind == "standing") TournamentStandingRow::fromRow(row);
        else TournamentPairingRow::fromRow(row);
    };
    try {
        read();
        QFAIL("the row was accepted");
    } catch (const supabase::ResponseFormatError& error) {
        // The column is looked for with its quotes, so for wins the message must contain "wins" in
        // quotation marks.
        QVERIFY2(error.message().contains(QStringLiteral("\"%1\"").arg(column)), qPrintable(error.message()));
    }
}

// The opponent lookup must work from either seat, and an id in neither seat gets no opponent.
void TournamentRowsTest::answersForAPairingsParticipants() {
    auto game = TournamentPairingRow::fromRow(pairingRow("g", 1, "pending", "2026-12-15T13:57:46+00:00"));
    QVERIFY(!game.isFinished());
    QCOMPARE(game.opponentIdFor("p1"), std::optional(QStringLiteral("p2")));
    QCOMPARE(game.opponentIdFor("p2"), std::optional(QStringLiteral("p1")));
    QCOMPARE(game.opponentIdFor("p3"), std::nullopt);
    QVERIFY(game.involves("p2") && !game.involves("p3"));

    // A bye is a finished pairing with an empty second seat. Both p1 and the stranger p9 get no
    // opponent from it, so that answer alone does not tell a bye from a pairing the player is not
    // in; involves() does.
    json byeRow = pairingRow("b", 1, "finished", "2026-12-15T13:57:46+00:00");
    byeRow["participant2_id"] = nullptr;
    const auto bye = TournamentPairingRow::fromRow(byeRow);
    QVERIFY(bye.isFinished());
    QCOMPARE(bye.opponentIdFor("p1"), std::nullopt);
    QCOMPARE(bye.opponentIdFor("p9"), std::nullopt);
    QVERIFY(bye.involves("p1"));
}

void TournamentRowsTest::encodesAByeWithOneKey() {
    // For the bye the participant2_id key is left out altogether and not sent as null, and the
    // pairs keep their order.
    const json argument = TournamentService::_pairingsArgument({{"bye", std::nullopt}, {"a", "b"}});
    QCOMPARE_JSON(argument, json::parse(R"([{"participant1_id":"bye"},{"participant1_id":"a","participant2_id":"b"}])"));
}

void TournamentRowsTest::completesARoundWithItsLastResult() {
    TournamentRoomSnapshot room;
    room.tournament = TournamentRow::fromRow(tournamentRow());
    // The round 1 result at 14:30 is the latest time in the room. It must not count, because the
    // tournament is in round 2.
    room.pairings = {TournamentPairingRow::fromRow(pairingRow("r1", 1, "finished", "2026-12-15T14:30:00+00:00")),
                     TournamentPairingRow::fromRow(pairingRow("a", 2, "finished", "2026-12-15T14:00:00+00:00")),
                     TournamentPairingRow::fromRow(pairingRow("b", 2, "pending", "2026-12-15T13:00:00+00:00"))};
    QCOMPARE(room.roundCompletedAt(), std::nullopt);  // a pairing of round 2 is open

    // With its offset, 14:10+02:00 is 12:10 UTC, so the last result of round 2 is the other
    // pairing's 14:00 UTC. Comparing the clock times as written would pick the wrong one.
    room.pairings[2] = TournamentPairingRow::fromRow(pairingRow("b", 2, "finished", "2026-12-15T14:10:00+02:00"));
    QCOMPARE(room.roundCompletedAt()->toUTC(), QDateTime(QDate(2026, 12, 15), QTime(14, 0), Qt::UTC));

    room.tournament.currentRound = 0;  // started, nothing paired: waiting since the start
    QCOMPARE(room.roundCompletedAt(), std::optional(room.tournament.updatedAt));
    // The status takes precedence: with the round still 0, a finished tournament reports no
    // completion time.
    room.tournament.status = "finished";
    QCOMPARE(room.roundCompletedAt(), std::nullopt);
}

// No application object is created, since these tests need no event loop. The .moc include below
// is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_APPLESS_MAIN(TournamentRowsTest)
#include "tournament_rows_test.moc"
