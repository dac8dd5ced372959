/*
 * Checks the realtime wire format, the pairing of change subscriptions with their ids, presence
 * tracking and the reconnect delay, with no network or event loop. Outgoing messages are encoded,
 * parsed back and compared as JSON. Incoming payloads are literal text that must decode into the
 * expected fields or be refused through an empty result. PresenceState is the one subject with
 * memory, so each test that uses it makes its own instance and calls reset() before applying
 * anything. The tests share no state and do not depend on each other's order.
 */
#include "backend/supabase/presence_state.h"
#include "backend/supabase/realtime_client.h"
#include "backend/supabase/realtime_protocol.h"

#include "backend/json_compare.h"

#include <QTest>

using namespace kestrin::supabase;
using nlohmann::json;

namespace {

// Goes through the encoded text and back, so a comparison covers what would be sent while ignoring
// key order and spacing. json::parse throws on invalid text, so a broken encoder cannot slip
// through as an empty value.
json frameJson(const PhoenixMessage& message) {
    return json::parse(encodePhoenixMessage(message).toStdString());
}

// Gives one item per meta, in their stored order. A key that is not present yields an empty list,
// and a meta without a ref yields an empty string, so a missing ref still shows up in a
// comparison.
QStringList refsOf(const PresenceMap& presences, const QString& key) {
    QStringList refs;
    for (const auto& meta : presences.value(key)) {
        refs << QString::fromStdString(meta.value("presence_ref", ""));
    }
    return refs;
}

}  // namespace

// QtTest runs the private slots in declaration order. A slot ending in _data is not a test: it
// fills the table for the slot of the same name, which then runs once per row.
class RealtimeProtocolTest : public QObject {
    Q_OBJECT

private slots:
    void encodesJoinAsRealtimeJsDoes();
    void encodesChannelPushes();
    void decodesServerFrames();
    void dropsMalformedFrames_data();
    void dropsMalformedFrames();
    void pairsBindingIdsByPosition();
    void refusesMismatchedBindings_data();
    void refusesMismatchedBindings();
    void decodesChanges();
    void decodesReplies();
    void presenceFollowsStateAndDiffs();
    void presenceHoldsDiffsUntilTheFirstState();
    void presenceSkipsMalformedEntries();
    void backsOffOneTwoFiveThenTenSeconds();
};

void RealtimeProtocolTest::encodesJoinAsRealtimeJsDoes() {
    // Covers a binding with a filter and two without. The whole payload is compared, so an empty
    // filter must leave the "filter" key out instead of sending an empty string. eqFilter("id",
    // "42") has to come out as "id=eq.42".
    const QList<PostgresChangesBinding> bindings = {
        {ChangeEvent::Update, "online_games", PostgresChangesBinding::eqFilter("id", "42")},
        {ChangeEvent::Insert, "lobby_messages", {}},
        {ChangeEvent::All, "game_messages", {}},
    };
    // The single ref "3" is expected twice, as ref and as join_ref. Later pushes on a joined
    // channel carry a ref of their own and repeat the join's ref, as the "5", "3" pair does for
    // track below.
    const json frame = frameJson(realtime_messages::join("realtime:online_game_42", bindings, true, "at1", "3"));
    const json expected = json::parse(R"({
        "topic":"realtime:online_game_42","event":"phx_join","ref":"3","join_ref":"3",
        "payload":{
          "config":{
            "broadcast":{"ack":false,"self":false},
            "presence":{"key":"","enabled":true},
            "postgres_changes":[
              {"event":"UPDATE","schema":"public","table":"online_games","filter":"id=eq.42"},
              {"event":"INSERT","schema":"public","table":"lobby_messages"},
              {"event":"*","schema":"public","table":"game_messages"}],
            "private":false},
          "access_token":"at1"}})");
    QCOMPARE_JSON(frame, expected);
}

void RealtimeProtocolTest::encodesChannelPushes() {
    // A heartbeat belongs to no channel, so it uses the fixed topic "phoenix". Its join_ref must
    // be present as null, not left out.
    QCOMPARE_JSON(frameJson(realtime_messages::heartbeat("12")),
             json::parse(R"({"topic":"phoenix","event":"heartbeat","payload":{},"ref":"12","join_ref":null})"));
    // The payload is nested: the outer one names the presence event and the inner one holds the
    // caller's own data untouched, with 1500 staying a number.
    QCOMPARE_JSON(frameJson(realtime_messages::track("realtime:lobby-presence", {{"user_id", "u1"}, {"rating", 1500}}, "5", "3")),
             json::parse(R"({"topic":"realtime:lobby-presence","event":"presence","ref":"5","join_ref":"3",
                 "payload":{"type":"presence","event":"track","payload":{"user_id":"u1","rating":1500}}})"));
    // Untrack has nothing to carry, so the inner payload key must be absent. Only the payload is
    // compared here.
    QCOMPARE_JSON(frameJson(realtime_messages::untrack("realtime:x", "6", "3")).at("payload"),
             json::parse(R"({"type":"presence","event":"untrack"})"));
    QCOMPARE_JSON(frameJson(realtime_messages::accessToken("realtime:x", "at2", "7", "3")),
             json::parse(R"({"topic":"realtime:x","event":"access_token","payload":{"access_token":"at2"},"ref":"7","join_ref":"3"})"));
    QCOMPARE_JSON(frameJson(realtime_messages::leave("realtime:x", "8", "3")),
             json::parse(R"({"topic":"realtime:x","event":"phx_leave","payload":{},"ref":"8","join_ref":"3"})"));
}

void RealtimeProtocolTest::decodesServerFrames() {
    // This frame has a null ref and no join_ref at all. Both must decode to an empty string, so
    // callers need not tell null from absent.
    const auto push = decodePhoenixMessage(
        R"({"topic":"realtime:lobby","event":"presence_state","payload":{"k":{"metas":[]}},"ref":null})");
    QVERIFY(push);
    QCOMPARE(push->topic, QStringLiteral("realtime:lobby"));
    QCOMPARE(push->event, QStringLiteral("presence_state"));
    QVERIFY(push->ref.isEmpty() && push->joinRef.isEmpty());
    QCOMPARE_JSON(push->payload, json::parse(R"({"k":{"metas":[]}})"));

    // A numeric ref is turned into text, 12 becoming "12", so that it can be compared with the
    // text refs that were sent. The unknown key "extra" must not cause a refusal.
    const auto reply = decodePhoenixMessage(R"({"topic":"phoenix","event":"phx_reply","payload":{"status":"ok","response":{}},"ref":12,"extra":1})");
    QVERIFY(reply);
    QCOMPARE(reply->ref, QStringLiteral("12"));
}

// Each row must give an empty result, not an exception. The array row is valid JSON, which shows
// that parsing alone is not enough: the frame must be an object whose topic and event are present
// and are text.
void RealtimeProtocolTest::dropsMalformedFrames_data() {
    QTest::addColumn<QString>("frame");
    QTest::newRow("not JSON") << "hello";
    QTest::newRow("array framing") << R"(["3","3","realtime:x","phx_reply",{}])";
    QTest::newRow("no topic") << R"({"event":"phx_reply","payload":{}})";
    QTest::newRow("event not text") << R"({"topic":"t","event":5})";
}

void RealtimeProtocolTest::dropsMalformedFrames() {
    // QFETCH finds the column by name, so the variable's name and type must match the addColumn
    // call above.
    QFETCH(QString, frame);
    QVERIFY(!decodePhoenixMessage(frame));
}

void RealtimeProtocolTest::pairsBindingIdsByPosition() {
    const QList<PostgresChangesBinding> bindings = {{ChangeEvent::Insert, "a", {}}, {ChangeEvent::All, "b", "id=eq.1"}};
    // Entry 0 answers binding 0 and entry 1 answers binding 1, giving 11 and 22 in that order. The
    // lower case "insert" must still match Insert, and an entry without a filter matches a binding
    // whose filter is empty.
    const auto ids = decodeBindingIds(json::parse(R"({"postgres_changes":[
        {"event":"insert","schema":"public","table":"a","id":11},
        {"event":"*","schema":"public","table":"b","filter":"id=eq.1","id":22}]})"), bindings);
    QVERIFY(ids);
    QCOMPARE(*ids, (QList<qint64>{11, 22}));
    // No bindings and no entries is a success with an empty list, which is different from the
    // empty result of a refusal.
    QCOMPARE(decodeBindingIds(json::parse(R"({"postgres_changes":[]})"), {}), QList<qint64>{});
}

// Each response is checked against one binding, an unfiltered insert on "a". As ids are paired by
// position, accepting an entry that differs would attach its id to the wrong binding, so the whole
// response is refused.
void RealtimeProtocolTest::refusesMismatchedBindings_data() {
    QTest::addColumn<QByteArray>("response");
    QTest::newRow("other filter")
        << QByteArray(R"({"postgres_changes":[{"event":"INSERT","schema":"public","table":"a","filter":"id=eq.2","id":1}]})");
    QTest::newRow("other event") << QByteArray(R"({"postgres_changes":[{"event":"DELETE","schema":"public","table":"a","id":1}]})");
    QTest::newRow("missing id") << QByteArray(R"({"postgres_changes":[{"event":"INSERT","schema":"public","table":"a"}]})");
    QTest::newRow("fewer entries") << QByteArray(R"({"postgres_changes":[]})");
    // Here the list itself is absent, where the row above has an empty one. Both leave the binding
    // without an id.
    QTest::newRow("no entries at all") << QByteArray("{}");
}

void RealtimeProtocolTest::refusesMismatchedBindings() {
    QFETCH(QByteArray, response);
    const QList<PostgresChangesBinding> bindings = {{ChangeEvent::Insert, "a", {}}};
    QVERIFY(!decodeBindingIds(json::parse(response.toStdString()), bindings));
}

void RealtimeProtocolTest::decodesChanges() {
    // One change can name several binding ids, and their order is kept. The old record holds just
    // the key column here, and a null "errors" stays a JSON null.
    const auto update = decodePostgresChange(json::parse(R"({"ids":[31857642,7],"data":{
        "schema":"public","table":"online_games","type":"UPDATE","commit_timestamp":"2026-01-02T03:04:05.123Z",
        "columns":[{"name":"id","type":"int8"}],"record":{"id":42,"status":"active"},"old_record":{"id":42},"errors":null}})"));
    QVERIFY(update);
    QCOMPARE(update->ids, (QList<qint64>{31857642, 7}));
    QCOMPARE(update->type, ChangeEvent::Update);
    QCOMPARE(update->table, QStringLiteral("online_games"));
    QCOMPARE_JSON(update->record.at("status"), "active");
    QCOMPARE_JSON(update->oldRecord, json::parse(R"({"id":42})"));
    QVERIFY(update->errors.is_null());

    // A delete arrives without a new record. It must decode to an empty object, not null, so that
    // callers can look for keys in it. The absent table and schema do not prevent decoding.
    const auto deletion = decodePostgresChange(json::parse(R"({"ids":[1],"data":{"type":"DELETE","old_record":{"id":3}}})"));
    QVERIFY(deletion);
    QCOMPARE_JSON(deletion->record, json::object());

    // An unknown type refuses the change. So do ids that are a bare number or missing, since the
    // change could not then be handed to a binding.
    QVERIFY(!decodePostgresChange(json::parse(R"({"ids":[1],"data":{"type":"TRUNCATE"}})")));
    QVERIFY(!decodePostgresChange(json::parse(R"({"ids":1,"data":{"type":"INSERT"}})")));
    QVERIFY(!decodePostgresChange(json::parse(R"({"data":{"type":"INSERT"}})")));

    // The subscribed event comes first and the event that happened second. All accepts a delete,
    // while Insert accepts an insert but not an update.
    QVERIFY(changeMatches(ChangeEvent::All, ChangeEvent::Delete));
    QVERIFY(changeMatches(ChangeEvent::Insert, ChangeEvent::Insert));
    QVERIFY(!changeMatches(ChangeEvent::Insert, ChangeEvent::Update));
}

void RealtimeProtocolTest::decodesReplies() {
    const auto ok = decodePushReply(json::parse(R"({"status":"ok","response":{"postgres_changes":[]}})"));
    QVERIFY(ok.ok);
    QVERIFY(ok.response.contains("postgres_changes"));
    // The reason is taken from inside "response" and passed on word for word.
    const auto refused = decodePushReply(
        json::parse(R"({"status":"error","response":{"reason":"InvalidJWTToken: Token has expired 12 seconds ago"}})"));
    QVERIFY(!refused.ok);
    QCOMPARE(refused.reason, QStringLiteral("InvalidJWTToken: Token has expired 12 seconds ago"));
    // A payload without a status counts as a failure, so a malformed reply is not mistaken for a
    // successful join.
    QVERIFY(!decodePushReply(json::parse("{}")).ok);

    // The optional tells whether the payload could be read, and ok tells what it reported. An
    // error status is therefore a decoded message with ok false, not an empty result.
    const auto subscribed = decodeSystemMessage(json::parse(
        R"({"extension":"postgres_changes","status":"ok","message":"Subscribed to PostgreSQL","channel":"x"})"));
    QVERIFY(subscribed && subscribed->ok);
    QCOMPARE(subscribed->extension, QStringLiteral("postgres_changes"));
    const auto ended = decodeSystemMessage(json::parse(R"({"extension":"system","status":"error","message":"Token has expired 3 seconds ago"})"));
    QVERIFY(ended && !ended->ok);
}

void RealtimeProtocolTest::presenceFollowsStateAndDiffs() {
    PresenceState presence;
    presence.reset();
    QVERIFY(presence.applyState(json::parse(R"({
        "k1":{"metas":[{"phx_ref":"A","user_id":"u1","username":"ayse"}]},
        "k2":{"metas":[{"phx_ref":"B","user_id":"u2"}]}})")));
    auto entries = presence.entries();
    QCOMPARE(entries.keys(), (QStringList{"k1", "k2"}));
    // Callers see realtime-js's shape: the ref as "presence_ref".
    QCOMPARE_JSON(entries.value("k1").front(), json::parse(R"({"presence_ref":"A","user_id":"u1","username":"ayse"})"));

    // A re-track: the new meta joins (with the previous ref) and the old one leaves.
    QVERIFY(presence.applyDiff(json::parse(R"({
        "joins":{"k1":{"metas":[{"phx_ref":"C","phx_ref_prev":"A","user_id":"u1","username":"ayse2"}]},
                 "k3":{"metas":[{"phx_ref":"D","user_id":"u3"}]}},
        "leaves":{"k1":{"metas":[{"phx_ref":"A"}]}, "k2":{"metas":[{"phx_ref":"B"}]}}})")));
    // Traced by key: k1 held A, gains C and loses A, so C is left. k2 loses B, its last meta, and
    // the key goes with it. k3 is new with D.
    entries = presence.entries();
    QCOMPARE(entries.keys(), (QStringList{"k1", "k3"}));
    QCOMPARE(refsOf(entries, "k1"), QStringList{"C"});
    QVERIFY(!entries.value("k1").front().contains("phx_ref_prev"));
    QCOMPARE_JSON(entries.value("k1").front().at("username"), "ayse2");

    // A full state replaces everything known.
    QVERIFY(presence.applyState(json::parse(R"({"k9":{"metas":[{"phx_ref":"Z"}]}})")));
    QCOMPARE(presence.entries().keys(), QStringList{"k9"});
}

void RealtimeProtocolTest::presenceHoldsDiffsUntilTheFirstState() {
    PresenceState presence;
    presence.reset();
    // A false return means the diff was held, not applied. Once the state brings k1 with ref A,
    // the held diffs are replayed over it: the join adds k2 and the leave removes k1. Dropping
    // them would keep k1 as a member who has already left.
    QVERIFY(!presence.applyDiff(json::parse(R"({"joins":{"k2":{"metas":[{"phx_ref":"B"}]}},"leaves":{}})")));
    QVERIFY(!presence.applyDiff(json::parse(R"({"joins":{},"leaves":{"k1":{"metas":[{"phx_ref":"A"}]}}})")));
    QVERIFY(presence.entries().isEmpty());
    QVERIFY(presence.applyState(json::parse(R"({"k1":{"metas":[{"phx_ref":"A"}]}})")));
    QCOMPARE(presence.entries().keys(), QStringList{"k2"});

    // A rejoin starts over: earlier members are forgotten until the new state arrives.
    presence.reset();
    QVERIFY(presence.entries().isEmpty());
    QVERIFY(!presence.applyDiff(json::parse(R"({"joins":{"k5":{"metas":[{"phx_ref":"E"}]}}})")));
}

void RealtimeProtocolTest::presenceSkipsMalformedEntries() {
    PresenceState presence;
    presence.reset();
    // One bad entry must not spoil the others. The first three keys end up with no usable meta and
    // disappear, while "mixed" drops the 7 and keeps M. A meta without a ref is unusable, because
    // leaves name the metas they remove by ref.
    presence.applyState(json::parse(R"({
        "no_metas":{},
        "metas_not_list":{"metas":5},
        "bad_metas":{"metas":[1,"x",{"user_id":"no ref"}]},
        "mixed":{"metas":[7,{"phx_ref":"M","user_id":"u"}]}})"));
    QCOMPARE(presence.entries().keys(), QStringList{"mixed"});
    QCOMPARE(refsOf(presence.entries(), "mixed"), QStringList{"M"});
    // A diff of the wrong shape still counts as applied after the first state, and it changes
    // nothing.
    QVERIFY(presence.applyDiff(json::parse(R"({"joins":[1,2],"leaves":"x"})")));
    QVERIFY(presence.applyDiff(json::parse("null")));
    QCOMPARE(presence.entries().keys(), QStringList{"mixed"});
}

void RealtimeProtocolTest::backsOffOneTwoFiveThenTenSeconds() {
    // The argument counts from zero, so the first delay is 1000 ms. The value 40 lies far past the
    // last step and must repeat 10000 instead of growing or reading beyond the steps.
    QCOMPARE((QList<int>{reconnectDelayMs(0), reconnectDelayMs(1), reconnectDelayMs(2), reconnectDelayMs(3),
                         reconnectDelayMs(40)}),
             (QList<int>{1000, 2000, 5000, 10000, 10000}));
}

// APPLESS creates no application object, which is enough because nothing here needs an event loop.
// The .moc include has to follow the class, since a Q_OBJECT class declared in a .cpp file needs
// its generated code in the same unit.
QTEST_APPLESS_MAIN(RealtimeProtocolTest)
#include "realtime_protocol_test.moc"
