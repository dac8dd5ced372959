// Reading online rows (outside input) and keeping lists current: what fromRow refuses, what
// the row operations answer, and how reloads and realtime changes combine.
#include "backend/chat_message.h"
#include "backend/coalesced_reload.h"
#include "backend/live_row_list.h"
#include "backend/game_chat_service.h"
#include "backend/lobby_chat_service.h"
#include "backend/online_game_row.h"
#include "backend/online_game_service.h"
#include "backend/presence_service.h"
#include "core/errors.h"
#include "varkande/varkande_engine.h"

#include <QPromise>
#include <QTest>

#include <memory>

using namespace kestrin;
using nlohmann::json;

// Lets a json value travel through QVariant, which the test table needs to hold it as a column and
// QFETCH to read it back. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(json)

namespace {

// The accepted row that the tests alter one step at a time. Optional columns such as is_ranked,
// is_rengo and varkande_state are left out on purpose, so that their defaults can be tested. The
// record holds two moves, B[ee] and W[cc], which a later test counts.
json validGame() {
    return json::parse(R"row({
        "id": "g1", "board_size": 9, "komi": 6.5, "handicap_stones": [],
        "black_user_id": "b", "white_user_id": "w", "black_username": "Ayşe", "white_username": "Bora",
        "inviter_id": "b", "status": "active", "sgf": "(;GM[1]FF[4]SZ[9]KM[6.5];B[ee];W[cc])",
        "current_turn": "black", "result_text": null, "updated_at": "2026-12-15T10:00:00.123456+00:00"
    })row");
}

// Takes the row by value, so calls can be nested and the row passed in stays as it was. A key that
// is not there yet is added.
json with(json row, const char* key, json value) {
    row[key] = std::move(value);
    return row;
}

json without(json row, const char* key) {
    row.erase(key);
    return row;
}

// A realtime change of one row, as the channel hands it over.
supabase::PostgresChange change(supabase::ChangeEvent type, const json& row) {
    // A delete fills only oldRecord and the other kinds fill only record, so a list that looks in
    // the wrong one finds an empty value.
    supabase::PostgresChange result;
    result.type = type;
    (type == supabase::ChangeEvent::Delete ? result.oldRecord : result.record) = row;
    return result;
}

json gameAt(const char* id, const char* updatedAt, const char* status = "active") {
    return with(with(with(validGame(), "id", id), "updated_at", updatedAt), "status", status);
}

QStringList idsOf(const QList<OnlineGameRow>& rows) {
    QStringList ids;
    for (const auto& row : rows) ids << row.id;
    return ids;
}

// Reads whose answers the test gives by hand, in any order.
struct ManualReads {
    // Reads in the order they were started, so index 0 is the first. QPromise can only be moved,
    // while QList needs elements it can copy, hence the shared pointers.
    QList<std::shared_ptr<QPromise<QList<OnlineGameRow>>>> started;

    // Stands in for the load callback. The future stays open until the test answers it or gives it
    // an exception, so a test can act while a read is still running.
    QFuture<QList<OnlineGameRow>> start() {
        auto promise = std::make_shared<QPromise<QList<OnlineGameRow>>>();
        promise->start();
        started.append(promise);
        return promise->future();
    }

    // The result has to be added before finish(), because a finished future takes no more results.
    // Rows pass through fromRow, so a row that it refuses would throw here, in the test itself.
    void answer(int index, const QList<json>& rows) {
        QList<OnlineGameRow> games;
        for (const auto& row : rows) games.append(OnlineGameRow::fromRow(row));
        started[index]->addResult(games);
        started[index]->finish();
    }
};

}  // namespace

// Qt Test runs the private slots in the order of their declaration. A slot ending in _data fills
// the table for the slot of the same name, which then runs once for each table row.
class OnlineRowsTest : public QObject {
    Q_OBJECT

private slots:
    void refusesGameRowsNoScreenCouldShow_data();
    void refusesGameRowsNoScreenCouldShow();
    void readsOptionalColumnsAndTheGame();
    void answersSeatQuestions();
    void readsChatMessages();
    void deliversOnlyTheNewestOfOverlappingReloads();
    void appliesChangesFromTheEventRow();
    void reappliesChangesThatArriveDuringARead();
    void needsABackendClient();
};

// Each row but the last differs from validGame() in one column, so the refusal can only come from
// the column named beside it.
void OnlineRowsTest::refusesGameRowsNoScreenCouldShow_data() {
    QTest::addColumn<json>("row");
    QTest::addColumn<QString>("column");
    QTest::newRow("missing id") << without(validGame(), "id") << "id";
    QTest::newRow("board size 0") << with(validGame(), "board_size", 0) << "board_size";
    QTest::newRow("board size 26") << with(validGame(), "board_size", 26) << "board_size";
    QTest::newRow("board size as text") << with(validGame(), "board_size", "9") << "board_size";
    // The closing parenthesis is missing.
    QTest::newRow("unreadable sgf") << with(validGame(), "sgf", "(;SZ[9];B[ee]") << "sgf";
    // The record itself is well formed and the board_size column still says 9, so the size inside
    // the record has to be checked too.
    QTest::newRow("sgf of a 40x40 board") << with(validGame(), "sgf", "(;SZ[40])") << "sgf";
    QTest::newRow("missing sgf") << without(validGame(), "sgf") << "sgf";
    QTest::newRow("variant state not an object") << with(validGame(), "varkande_state", json::array()) << "varkande_state";
    // This one is an object and passes the check above, but no engine can be built from it.
    // Neither variant row sets is_varkande, so a state that is present is checked whatever the
    // flag says.
    QTest::newRow("variant state not a game") << with(validGame(), "varkande_state", json{{"deck", 3}}) << "varkande_state";
    QTest::newRow("handicap not pairs") << with(validGame(), "handicap_stones", json::parse("[[1,2,3]]")) << "handicap_stones";
    QTest::newRow("flag as text") << with(validGame(), "is_ranked", "yes") << "is_ranked";
    QTest::newRow("unreadable time") << with(validGame(), "updated_at", "yesterday") << "updated_at";
    // The column is empty because no single one is to blame. Every text contains the empty text,
    // so here only the start of the message is really tested.
    QTest::newRow("not an object") << json::array() << "";
}

// Only ResponseFormatError is caught. An exception of another type leaves the function and fails
// the test as well, so a raw JSON error must not escape from fromRow.
void OnlineRowsTest::refusesGameRowsNoScreenCouldShow() {
    QFETCH(json, row);
    QFETCH(QString, column);
    try {
        OnlineGameRow::fromRow(row);
        QFAIL("the row was accepted");
    } catch (const supabase::ResponseFormatError& error) {
        QVERIFY2(error.message().startsWith(QStringLiteral("Oyun satırı okunamadı")), qPrintable(error.message()));
        QVERIFY2(error.message().contains(column), qPrintable(error.message()));
    }
}

void OnlineRowsTest::readsOptionalColumnsAndTheGame() {
    const auto plain = OnlineGameRow::fromRow(validGame());
    QCOMPARE(plain.id, QStringLiteral("g1"));
    // Flags that are missing from the row read as false. A null result_text and an absent
    // varkande_state both become an empty optional.
    QVERIFY(!plain.isRanked && !plain.isPrivate && !plain.isRengo && !plain.isVarkande);
    QVERIFY(!plain.resultText && !plain.varkandeState);
    QCOMPARE(plain.varkandeStateVersion, 0);
    QCOMPARE(plain.currentTurn, StoneColor::black);
    const GoGame game = plain.toGoGame();
    QCOMPARE(game.boardSize(), 9);
    QCOMPARE(game.moves().size(), size_t(2));

    // Any text but "black" is white to move; a numeric id reads as its text.
    const auto odd = OnlineGameRow::fromRow(with(with(validGame(), "current_turn", "Black"), "id", 42));
    QCOMPARE(odd.currentTurn, StoneColor::white);
    QCOMPARE(odd.id, QStringLiteral("42"));

    const VarkandeEngine engine{GoGame(9, 6.5), 7};
    auto variantRow = with(with(validGame(), "is_varkande", true), "varkande_state_version", 3);
    // Goes through text and back, as a state stored in a real row would, before fromRow sees it.
    // The deck sizes compared below show that the state survives the whole trip.
    variantRow["varkande_state"] = json::parse(engine.toJson().dump());
    const auto variant = OnlineGameRow::fromRow(variantRow);
    QVERIFY(variant.isVarkande && variant.varkandeState);
    QCOMPARE(variant.varkandeStateVersion, 3);
    QCOMPARE(VarkandeEngine::fromJson(*variant.varkandeState).deck().size(), engine.deck().size());
}

void OnlineRowsTest::answersSeatQuestions() {
    const auto twoPlayers = OnlineGameRow::fromRow(validGame());
    QCOMPARE(twoPlayers.myColor("b"), std::optional(StoneColor::black));
    QCOMPARE(twoPlayers.myColor("w"), std::optional(StoneColor::white));
    QVERIFY(!twoPlayers.myColor("spectator"));
    QCOMPARE(twoPlayers.opponentName("b"), QStringLiteral("Bora"));
    QCOMPARE(twoPlayers.opponentName("w"), QStringLiteral("Ayşe"));
    // Someone without a seat gets the name of the black player, just as white does. The name alone
    // therefore does not tell whether the user plays; myColor, empty for a spectator, does.
    QCOMPARE(twoPlayers.opponentName("spectator"), QStringLiteral("Ayşe"));
    // Seat numbers exist only in rengo games. Even a seated player has none in a plain game, and
    // the list of seat names is empty.
    QVERIFY(!twoPlayers.mySeatIndex("b"));
    QVERIFY(twoPlayers.rengoSeatNames().isEmpty());

    auto rengoRow = with(with(validGame(), "is_rengo", true), "black2_user_id", "b2");
    rengoRow["white2_user_id"] = "w2";
    const auto rengo = OnlineGameRow::fromRow(rengoRow);
    // Seats run black, white, second black, second white, so b2 has index 2 and w2 has index 3.
    // The row has no names for the second pair, and each missing name shows as a question mark.
    // The extra parentheses keep the commas from splitting the macro's arguments.
    QCOMPARE(rengo.rengoSeatNames(), (QStringList{"Ayşe", "Bora", "?", "?"}));
    QCOMPARE(rengo.mySeatIndex("w2"), std::optional(3));
    QCOMPARE(rengo.mySeatIndex("b2"), std::optional(2));
    QCOMPARE(rengo.myColor("w2"), std::optional(StoneColor::white));
}

void OnlineRowsTest::readsChatMessages() {
    // The row has neither username nor content. Both have a fallback, a question mark and an empty
    // text, and the numeric id is read as text.
    const auto bare = ChatMessage::fromRow(json::parse(R"({"id": 7, "created_at": "2026-12-15T10:00:00Z", "user_id": "me"})"),
                                           QStringLiteral("me"));
    QCOMPARE(bare.id, QStringLiteral("7"));
    QCOMPARE(bare.username, QStringLiteral("?"));
    QCOMPARE(bare.content, QString());
    QVERIFY(bare.isMine);
    // Converted to UTC first, so the hour does not depend on the time zone of the machine.
    QCOMPARE(bare.createdAt.toUTC().time().hour(), 10);
    // With nobody signed in, no user id can match, so the same author's message is not marked as
    // one's own.
    const auto signedOut = ChatMessage::fromRow(json::parse(R"({"id": "m", "created_at": "2026-12-15T10:00:00Z", "user_id": "me"})"),
                                                std::nullopt);
    QVERIFY(!signedOut.isMine);
    QVERIFY_THROWS_EXCEPTION(supabase::ResponseFormatError,
                             ChatMessage::fromRow(json::parse(R"({"id": "m"})"), std::nullopt));
}

void OnlineRowsTest::deliversOnlyTheNewestOfOverlappingReloads() {
    ManualReads reads;
    QList<QStringList> delivered;
    CoalescedReload<QList<OnlineGameRow>> reload(
        [&] { return reads.start(); }, [&](const QList<OnlineGameRow>& rows) { delivered << idsOf(rows); });

    // With nothing running, the first request starts a read at once. The next two arrive during
    // that read and together cause a single follow-up, so three requests lead to two reads.
    reload.request();
    reload.request();  // waits for the first
    reload.request();  // merges with the waiting one
    QCOMPARE(reads.started.size(), 1);
    reads.answer(0, {gameAt("old", "2026-12-15T10:00:00Z")});
    QTRY_COMPARE(reads.started.size(), 2);
    QVERIFY(delivered.isEmpty());  // a newer read was asked for: the old answer is dropped
    reads.answer(1, {gameAt("new", "2026-12-15T10:00:01Z")});
    QTRY_COMPARE(delivered, QList<QStringList>{{"new"}});

    // A failed read hands on nothing and does not block the next one.
    reload.request();
    QCOMPARE(reads.started.size(), 3);
    // The exception is stored in the future, so the reload meets it where it would otherwise take
    // the rows.
    reads.started[2]->setException(std::make_exception_ptr(supabase::NetworkError("down")));
    reads.started[2]->finish();
    // A failed read delivers nothing that could be waited for, so the test gives the event loop a
    // fixed time to handle it before asking again.
    QTest::qWait(50);
    reload.request();
    QTRY_COMPARE(reads.started.size(), 4);
    QCOMPARE(delivered.size(), 1);
}

void OnlineRowsTest::appliesChangesFromTheEventRow() {
    ManualReads reads;
    QList<QStringList> delivered;
    QObject context;  // owns the list; destroyed before the reads it waits for
    LiveRowList<OnlineGameRow>::Policy policy;
    policy.load = [&] { return reads.start(); };
    policy.belongs = [](const OnlineGameRow& row) { return row.status != QLatin1String("invited"); };
    policy.before = [](const OnlineGameRow& a, const OnlineGameRow& b) { return a.updatedAt > b.updatedAt; };
    // Small enough that the third game already pushes one out.
    policy.limit = 2;
    auto* list = new LiveRowList<OnlineGameRow>(policy, [&](const QList<OnlineGameRow>& rows) { delivered << idsOf(rows); }, &context);
    list->reload();
    reads.answer(0, {gameAt("a", "2026-12-15T10:00:02Z"), gameAt("b", "2026-12-15T10:00:01Z")});
    QTRY_COMPARE(delivered.size(), 1);

    using supabase::ChangeEvent;
    // The steps build on each other, starting from a, b, so their order matters. When c leaves in
    // the third step, a does not come back, because the list no longer holds it and does not read
    // again. The delete carries nothing but the id, which must be enough to find the row.
    const struct {
        ChangeEvent type;
        json row;
        QStringList expected;
    } steps[] = {
        {ChangeEvent::Update, gameAt("b", "2026-12-15T10:00:03Z"), {"b", "a"}},            // moves to the top
        {ChangeEvent::Insert, gameAt("c", "2026-12-15T10:00:04Z"), {"c", "b"}},            // the limit drops the oldest
        {ChangeEvent::Update, gameAt("c", "2026-12-15T10:00:05Z", "invited"), {"b"}},      // no longer belongs
        {ChangeEvent::Update, with(gameAt("b", "2026-12-15T10:00:06Z"), "board_size", 99), {}},  // unreadable: left out
        {ChangeEvent::Insert, gameAt("d", "2026-12-15T10:00:07Z"), {"d"}},
        {ChangeEvent::Delete, json{{"id", "d"}}, {}},
    };
    for (const auto& step : steps) {
        list->apply(change(step.type, step.row));
        // Compared without waiting: a change has to be delivered before apply() returns.
        QCOMPARE(delivered.last(), step.expected);
    }
    const int deliveries = delivered.size();
    list->apply(change(ChangeEvent::Update, gameAt("x", "2026-12-15T10:00:08Z", "invited")));
    QCOMPARE(delivered.size(), deliveries);  // a change outside the list delivers nothing
}

void OnlineRowsTest::reappliesChangesThatArriveDuringARead() {
    ManualReads reads;
    QList<QStringList> delivered;
    QObject context;  // owns the list; destroyed before the reads it waits for
    LiveRowList<OnlineGameRow>::Policy policy;
    policy.load = [&] { return reads.start(); };
    policy.before = [](const OnlineGameRow& a, const OnlineGameRow& b) { return a.updatedAt > b.updatedAt; };
    // The ids alone could not show which version of game "a" won, so the full rows of the last
    // delivery are kept.
    QList<OnlineGameRow> latest;
    auto* list = new LiveRowList<OnlineGameRow>(policy, [&](const QList<OnlineGameRow>& rows) {
        delivered << idsOf(rows);
        latest = rows;
    }, &context);

    list->reload();
    // While the read runs, game "a" finishes; the read had started before and still sees it running.
    list->apply(change(supabase::ChangeEvent::Update, gameAt("a", "2026-12-15T10:00:05Z", "finished")));
    reads.answer(0, {gameAt("a", "2026-12-15T10:00:01Z", "active")});
    // One delivery for the change and one for the answer of the read. The second must still
    // contain the change; taking the answer as it came would turn the finished game back into an
    // active one.
    QTRY_COMPARE(delivered.size(), 2);
    QCOMPARE(latest.size(), 1);
    QCOMPARE(latest.front().status, QStringLiteral("finished"));
}

// Without the process-wide client (no backend configured) no online service can be made.
void OnlineRowsTest::needsABackendClient() {
    QVERIFY_THROWS_EXCEPTION(StateError, OnlineGameService());
    QVERIFY_THROWS_EXCEPTION(StateError, PresenceService());
    QVERIFY_THROWS_EXCEPTION(StateError, LobbyChatService());
    QVERIFY_THROWS_EXCEPTION(StateError, GameChatService(QStringLiteral("g")));
}

// Creates a QCoreApplication without a GUI; the waiting macros need it to process events. The moc
// file is included below because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(OnlineRowsTest)
#include "online_rows_test.moc"
