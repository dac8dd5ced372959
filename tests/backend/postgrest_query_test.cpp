/*
 * Checks both directions of PostgrestQuery without a network: how a query becomes an HTTP request,
 * and how an HTTP answer becomes JSON or an exception. Table rows carry a function that builds the
 * query, and the test calls it and then toHttpRequest() or decodeResponse(). Decoding starts from
 * a query too, because the same body can be right for one kind of query and wrong for another.
 * Failures come in two types: DatabaseError for error statuses and row counts that do not fit,
 * ResponseFormatError for a successful status whose body has the wrong form.
 */
#include "backend/supabase/postgrest_query.h"

#include "backend/json_compare.h"

#include <QTest>

#include <functional>

using namespace kestrin::supabase;
using QueryFactory = std::function<PostgrestQuery()>;
// Makes the factory usable as a table column. Holding a function instead of a finished query means
// that the query is built while its own table row runs, so an exception from building it is
// reported there.
Q_DECLARE_METATYPE(QueryFactory)

namespace {

// The headers stay empty, so decoding has to manage with status and body alone.
HttpResponse response(int status, const QByteArray& body) {
    return HttpResponse{status, {}, body};
}

// Gives a missing header a visible text of its own, so that it cannot be confused with a header
// that is present but empty.
QByteArray headerOrNone(const HttpRequest& request, const QByteArray& name) {
    return request.header(name).value_or("<none>");
}

}  // namespace

class PostgrestQueryTest : public QObject {
    Q_OBJECT

private slots:
    void encodesRequests_data();
    void encodesRequests();
    void encodesMultiRowInsertWithTheUnionOfColumns();
    void quotesListElementsOnlyWhenNeeded_data();
    void quotesListElementsOnlyWhenNeeded();
    void decodesSuccessfulAnswers_data();
    void decodesSuccessfulAnswers();
    void reportsRowCountsThatDoNotFitOneRow_data();
    void reportsRowCountsThatDoNotFitOneRow();
    void decodesServerErrors_data();
    void decodesServerErrors();
    void rejectsBodiesThatBreakTheProtocol_data();
    void rejectsBodiesThatBreakTheProtocol();
};

void PostgrestQueryTest::encodesRequests_data() {
    QTest::addColumn<QueryFactory>("query");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("pathAndQuery");
    QTest::addColumn<QByteArray>("prefer");
    QTest::addColumn<QByteArray>("accept");
    QTest::addColumn<QByteArray>("body");

    // A read that names no columns still sends select=*.
    QTest::newRow("plain read")
        << QueryFactory([] { return PostgrestQuery::table("profiles"); }) << QByteArray("GET")
        << QByteArray("/rest/v1/profiles?select=*") << QByteArray("<none>") << QByteArray("<none>")
        << QByteArray();
    // The spaces around the names are dropped and the commas are percent-encoded as %2C.
    QTest::newRow("column list loses white space")
        << QueryFactory([] { return PostgrestQuery::table("profiles").select("id, username ,rating"); })
        << QByteArray("GET") << QByteArray("/rest/v1/profiles?select=id%2Cusername%2Crating")
        << QByteArray("<none>") << QByteArray("<none>") << QByteArray();
    // A plain value is literal to its end: nothing is quoted, everything is percent-encoded.
    QTest::newRow("eq value with delimiters, plus and space")
        << QueryFactory([] { return PostgrestQuery::table("t").eq("name", "a,b(c) +\"x\""); })
        << QByteArray("GET")
        << QByteArray("/rest/v1/t?select=*&name=eq.a%2Cb%28c%29%20%2B%22x%22")
        << QByteArray("<none>") << QByteArray("<none>") << QByteArray();
    // Two filters on one column stay two parameters in the order of the calls; the second does not
    // replace the first.
    QTest::newRow("repeated filters, numbers and booleans")
        << QueryFactory([] {
               return PostgrestQuery::table("t").eq("size", 19).neq("size", qint64(9)).eq("ranked", true);
           })
        << QByteArray("GET") << QByteArray("/rest/v1/t?select=*&size=eq.19&size=neq.9&ranked=eq.true")
        << QByteArray("<none>") << QByteArray("<none>") << QByteArray();
    // "invited" stays bare, while the other values are quoted: for a comma, for inner quotes, for
    // a backslash and for a leading space. Inner quotes and backslashes also get a backslash in
    // front. Percent-encoding comes last, so a quote appears as %22 and a backslash as %5C.
    QTest::newRow("in list quotes what would split it")
        << QueryFactory([] {
               return PostgrestQuery::table("t").in("status", {"invited", "a,b", "say \"hi\"", "back\\slash", " pad"});
           })
        << QByteArray("GET")
        << QByteArray("/rest/v1/t?select=*&status=in.%28invited%2C%22a%2Cb%22%2C%22say%20%5C%22hi%5C%22%22%2C"
                      "%22back%5C%5Cslash%22%2C%22%20pad%22%29")
        << QByteArray("<none>") << QByteArray("<none>") << QByteArray();
    // Inside or=(...) a comma separates conditions, so the value x,y has to be quoted here, unlike
    // in a plain filter. A nested list keeps its own parentheses. The separate status filter stays
    // a parameter of its own.
    QTest::newRow("any of, with in and a quoted value")
        << QueryFactory([] {
               return PostgrestQuery::table("online_games")
                   .anyOf({FilterCondition::eq("black_id", "u1"), FilterCondition::neq("white_id", "x,y"),
                           FilterCondition::in("status", {"active", "invited"})})
                   .in("status", {"invited", "active"});
           })
        << QByteArray("GET")
        << QByteArray("/rest/v1/online_games?select=*&or=%28black_id.eq.u1%2Cwhite_id.neq.%22x%2Cy%22%2C"
                      "status.in.%28active%2Cinvited%29%29&status=in.%28invited%2Cactive%29")
        << QByteArray("<none>") << QByteArray("<none>") << QByteArray();
    // The first term sorts and the second breaks ties, so the order of the calls carries meaning.
    // A term without a direction is sent as ascending.
    QTest::newRow("order terms in call order, limit")
        << QueryFactory([] {
               return PostgrestQuery::table("lobby_messages")
                   .order("created_at", SortOrder::Descending)
                   .order("id")
                   .limit(100);
           })
        << QByteArray("GET")
        << QByteArray("/rest/v1/lobby_messages?select=*&order=created_at.desc%2Cid.asc&limit=100")
        << QByteArray("<none>") << QByteArray("<none>") << QByteArray();
    // The object form leaves it to the server to insist on exactly one row.
    QTest::newRow("single asks for the object form")
        << QueryFactory([] { return PostgrestQuery::table("t").eq("id", "1").single(); })
        << QByteArray("GET") << QByteArray("/rest/v1/t?select=*&id=eq.1") << QByteArray("<none>")
        << QByteArray("application/vnd.pgrst.object+json") << QByteArray();
    // No special header is sent, so the server answers with an array, and the check for more than
    // one row falls to decodeResponse().
    QTest::newRow("maybe single reads the plain array")
        << QueryFactory([] { return PostgrestQuery::table("t").eq("id", "1").maybeSingle(); })
        << QByteArray("GET") << QByteArray("/rest/v1/t?select=*&id=eq.1") << QByteArray("<none>")
        << QByteArray("<none>") << QByteArray();
    // For a write, select() is what asks for the stored row: it adds the select parameter and
    // switches Prefer from minimal to representation.
    QTest::newRow("insert returning the stored row")
        << QueryFactory([] {
               return PostgrestQuery::table("profiles").insert({{"id", "u1"}, {"username", "bob"}}).select().single();
           })
        << QByteArray("POST") << QByteArray("/rest/v1/profiles?select=*")
        << QByteArray("return=representation") << QByteArray("application/vnd.pgrst.object+json")
        << QByteArray(R"({"id":"u1","username":"bob"})");
    // Without select() the URL has no select parameter and the server is told to send no rows
    // back.
    QTest::newRow("insert without result")
        << QueryFactory([] { return PostgrestQuery::table("lobby_messages").insert({{"content", "hi"}}); })
        << QByteArray("POST") << QByteArray("/rest/v1/lobby_messages") << QByteArray("return=minimal")
        << QByteArray("<none>") << QByteArray(R"({"content":"hi"})");
    // The new values go into the body and the filter into the URL.
    QTest::newRow("update by id")
        << QueryFactory([] { return PostgrestQuery::table("online_games").update({{"status", "active"}}).eq("id", "g1"); })
        << QByteArray("PATCH") << QByteArray("/rest/v1/online_games?id=eq.g1") << QByteArray("return=minimal")
        << QByteArray("<none>") << QByteArray(R"({"status":"active"})");
    // The select parameter comes before the filter in the URL, although select() is called last.
    QTest::newRow("delete returning rows")
        << QueryFactory([] { return PostgrestQuery::table("open_challenges").remove().eq("id", "c1").select("id"); })
        << QByteArray("DELETE") << QByteArray("/rest/v1/open_challenges?select=id&id=eq.c1")
        << QByteArray("return=representation") << QByteArray("<none>") << QByteArray();
    // Arguments travel as a JSON object in the body. A procedure call sends no Prefer header,
    // unlike the table writes above.
    QTest::newRow("remote procedure with named arguments")
        << QueryFactory([] { return PostgrestQuery::rpc("email_for_username", {{"p_username", "bob"}}); })
        << QByteArray("POST") << QByteArray("/rest/v1/rpc/email_for_username") << QByteArray("<none>")
        << QByteArray("<none>") << QByteArray(R"({"p_username":"bob"})");
    // Even without arguments the body is an empty JSON object, not an empty text.
    QTest::newRow("remote procedure without arguments")
        << QueryFactory([] { return PostgrestQuery::rpc("finish_all"); }) << QByteArray("POST")
        << QByteArray("/rest/v1/rpc/finish_all") << QByteArray("<none>") << QByteArray("<none>")
        << QByteArray("{}");
}

void PostgrestQueryTest::encodesRequests() {
    QFETCH(QueryFactory, query);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, pathAndQuery);
    QFETCH(QByteArray, prefer);
    QFETCH(QByteArray, accept);
    QFETCH(QByteArray, body);

    const HttpRequest request = query().toHttpRequest();
    QCOMPARE(request.method, method);
    QCOMPARE(request.pathAndQuery, pathAndQuery);
    QCOMPARE(headerOrNone(request, "Prefer"), prefer);
    QCOMPARE(headerOrNone(request, "Accept"), accept);
    QCOMPARE(request.body, body);
    // PostgREST wants a JSON content type on every request but reads.
    QCOMPARE(headerOrNone(request, "Content-Type"),
             method == "GET" ? QByteArray("<none>") : QByteArray("application/json"));
    // The query itself never adds credentials, so they have to be put on the request elsewhere.
    QVERIFY(!request.header("apikey") && !request.header("Authorization"));
}

// The first row has only a, the second has a and b. The columns parameter names both, each in
// quotes (%22), while the rows in the body are not padded: the first still has no b. The second
// row is written with b first but comes out with a first, because nlohmann::json keeps its keys
// sorted.
void PostgrestQueryTest::encodesMultiRowInsertWithTheUnionOfColumns() {
    const auto request = PostgrestQuery::table("t")
                             .insert(nlohmann::json::array({{{"a", 1}}, {{"b", 2}, {"a", 3}}}))
                             .toHttpRequest();
    QCOMPARE(request.pathAndQuery, QByteArray("/rest/v1/t?columns=%22a%22%2C%22b%22"));
    QCOMPARE(request.body, QByteArray(R"([{"a":1},{"a":3,"b":2}])"));
}

// Only characters that would break up the list, or white space at either end, call for quotes.
// Space, dot and colon inside a value do not.
void PostgrestQueryTest::quotesListElementsOnlyWhenNeeded_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("quoted");
    QTest::newRow("plain") << "active" << "active";
    QTest::newRow("inner space, dots, colon") << "a b.c:d" << "a b.c:d";
    // An empty value stays empty and does not become a pair of quotes.
    QTest::newRow("empty") << "" << "";
    QTest::newRow("comma") << "a,b" << "\"a,b\"";
    QTest::newRow("parentheses") << "f(x)" << "\"f(x)\"";
    // Escaping and quoting work together: each inner quote gets a backslash, then the whole value
    // is wrapped.
    QTest::newRow("quote") << "say \"hi\"" << "\"say \\\"hi\\\"\"";
    QTest::newRow("backslash") << "a\\b" << "\"a\\\\b\"";
    QTest::newRow("leading space") << " a" << "\" a\"";
    // The tab is kept as it is inside the quotes, not trimmed or escaped.
    QTest::newRow("trailing tab") << "a\t" << "\"a\t\"";
}

void PostgrestQueryTest::quotesListElementsOnlyWhenNeeded() {
    QFETCH(QString, value);
    QFETCH(QString, quoted);
    QCOMPARE(quoteListElement(value), quoted);
}

void PostgrestQueryTest::decodesSuccessfulAnswers_data() {
    QTest::addColumn<QueryFactory>("query");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("expected");

    // The same body means different things to these four: an empty array is a valid result for the
    // first, null for the optional one and an error for the single one.
    const QueryFactory read = [] { return PostgrestQuery::table("t"); };
    const QueryFactory one = [] { return PostgrestQuery::table("t").single(); };
    const QueryFactory optional = [] { return PostgrestQuery::table("t").maybeSingle(); };
    const QueryFactory rpc = [] { return PostgrestQuery::rpc("f"); };
    QTest::newRow("rows") << read << 200 << QByteArray(R"([{"id":1},{"id":2}])") << QByteArray(R"([{"id":1},{"id":2}])");
    QTest::newRow("no rows") << read << 200 << QByteArray("[]") << QByteArray("[]");
    // This is 2^53 + 1, which a double cannot hold; read as one it would turn into
    // 9007199254740992.
    QTest::newRow("big integers stay exact") << read << 200 << QByteArray(R"([{"id":9007199254740993}])")
                                             << QByteArray(R"([{"id":9007199254740993}])");
    QTest::newRow("single object") << one << 200 << QByteArray(R"({"id":1})") << QByteArray(R"({"id":1})");
    // No match is a normal outcome here and gives null. With one match, as in the next row, the
    // array is unwrapped and the bare object is returned.
    QTest::newRow("maybe single, none") << optional << 200 << QByteArray("[]") << QByteArray("null");
    QTest::newRow("maybe single, one") << optional << 200 << QByteArray(R"([{"id":1}])") << QByteArray(R"({"id":1})");
    // An empty body is fine because no rows were asked for.
    QTest::newRow("insert without result")
        << QueryFactory([] { return PostgrestQuery::table("t").insert({{"a", 1}}); }) << 201 << QByteArray()
        << QByteArray("null");
    // An update that matches nothing is not an error. A caller who needs to know has to check
    // whether the returned array is empty.
    QTest::newRow("update returning nothing matched")
        << QueryFactory([] { return PostgrestQuery::table("t").update({{"a", 1}}).eq("id", 1).select(); })
        << 200 << QByteArray("[]") << QByteArray("[]");
    QTest::newRow("delete without result")
        << QueryFactory([] { return PostgrestQuery::table("t").remove().eq("id", 1); }) << 204 << QByteArray()
        << QByteArray("null");
    QTest::newRow("rpc scalar") << rpc << 200 << QByteArray(R"("bob@example.org")") << QByteArray(R"("bob@example.org")");
    QTest::newRow("rpc null") << rpc << 200 << QByteArray("null") << QByteArray("null");
    // A procedure without a result and one that returns null, as in the row before, both decode to
    // null, so the caller cannot tell them apart.
    QTest::newRow("rpc void") << rpc << 204 << QByteArray() << QByteArray("null");
    // An object whose fields are all null is passed on as it is and not reduced to null.
    QTest::newRow("rpc composite of nulls") << rpc << 200 << QByteArray(R"({"id":null})") << QByteArray(R"({"id":null})");
    QTest::newRow("rpc set") << rpc << 200 << QByteArray("[1,2]") << QByteArray("[1,2]");
}

void PostgrestQueryTest::decodesSuccessfulAnswers() {
    QFETCH(QueryFactory, query);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, expected);
    // Both sides are compared as parsed JSON, so white space and the order of keys play no part.
    QCOMPARE_JSON(query().decodeResponse(response(status, body)), nlohmann::json::parse(expected.toStdString()));
}

void PostgrestQueryTest::reportsRowCountsThatDoNotFitOneRow_data() {
    QTest::addColumn<QueryFactory>("query");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("details");
    // The server sends these rows with status 200, so the count has to be checked during decoding.
    QTest::newRow("maybe single, two rows")
        << QueryFactory([] { return PostgrestQuery::table("t").maybeSingle(); }) << QByteArray(R"([{"id":1},{"id":2}])")
        << "Results contain 2 rows, application/vnd.pgrst.object+json requires 1 row";
    // One object was asked for and an array came back. An empty array is reported as a wrong row
    // count, not as a malformed body.
    QTest::newRow("single answered with an empty array")
        << QueryFactory([] { return PostgrestQuery::table("t").single(); }) << QByteArray("[]")
        << "Results contain 0 rows, application/vnd.pgrst.object+json requires 1 row";
}

void PostgrestQueryTest::reportsRowCountsThatDoNotFitOneRow() {
    QFETCH(QueryFactory, query);
    QFETCH(QByteArray, body);
    QFETCH(QString, details);
    try {
        query().decodeResponse(response(200, body));
        QFAIL("a row count that does not fit must fail");
    } catch (const DatabaseError& error) {
        // The answer had status 200, yet the error carries code PGRST116 and status 406. The
        // server's own refusal of a single read uses the same pair, so callers can treat both
        // cases alike.
        QCOMPARE(error.code(), QStringLiteral("PGRST116"));
        QCOMPARE(error.httpStatus(), 406);
        QCOMPARE(error.details(), details);
    }
}

void PostgrestQueryTest::decodesServerErrors_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("details");
    QTest::addColumn<QString>("hint");

    // The null hint becomes an empty text, and the escaped quotes in the message are decoded.
    QTest::newRow("unique violation")
        << 409
        << QByteArray(R"({"code":"23505","details":"Key (lower(username))=(bob) already exists.","hint":null,)"
                      R"("message":"duplicate key value violates unique constraint \"profiles_username_lower_key\""})")
        << "23505" << "duplicate key value violates unique constraint \"profiles_username_lower_key\""
        << "Key (lower(username))=(bob) already exists." << "";
    QTest::newRow("single with no row")
        << 406
        << QByteArray(R"({"code":"PGRST116","details":"The result contains 0 rows","hint":null,)"
                      R"("message":"Cannot coerce the result to a single JSON object"})")
        << "PGRST116" << "Cannot coerce the result to a single JSON object" << "The result contains 0 rows" << "";
    QTest::newRow("raised by a procedure")
        << 400 << QByteArray(R"({"code":"P0001","details":null,"hint":"try later","message":"Challenge is no longer open"})")
        << "P0001" << "Challenge is no longer open" << "" << "try later";
    // A body without a code still counts as a structured error: the code stays empty while message
    // and hint are taken over.
    QTest::newRow("gateway without code") << 401 << QByteArray(R"({"message":"Invalid API key","hint":"Double check"})")
                                          << "" << "Invalid API key" << "" << "Double check";
    // An object in details is not dropped but turned into compact JSON text.
    QTest::newRow("details that are not text")
        << 400 << QByteArray(R"({"code":"PGRST100","message":"failed to parse","details":{"at":3}})") << "PGRST100"
        << "failed to parse" << R"({"at":3})" << "";
    // A body that is not JSON becomes the message itself, without the line break at its end.
    QTest::newRow("plain text body") << 502 << QByteArray("Bad gateway\n") << "" << "Bad gateway" << "" << "";
    // With nothing to quote, the message is built from the status, so it is never empty.
    QTest::newRow("empty body") << 503 << QByteArray() << "" << "The database answered with HTTP status 503" << ""
                                << "";
}

void PostgrestQueryTest::decodesServerErrors() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, code);
    QFETCH(QString, message);
    QFETCH(QString, details);
    QFETCH(QString, hint);
    try {
        // A plain read will do for every row, since an error status is handled as an error
        // whatever was asked.
        PostgrestQuery::table("t").decodeResponse(response(status, body));
        QFAIL("an error status must fail");
    } catch (const DatabaseError& error) {
        QCOMPARE(error.httpStatus(), status);
        QCOMPARE(error.code(), code);
        QCOMPARE(error.message(), message);
        QCOMPARE(error.details(), details);
        QCOMPARE(error.hint(), hint);
        // what() has to carry the same message as UTF-8, for code that catches only
        // std::exception.
        QCOMPARE(QString::fromUtf8(error.what()), message);
    }
}

// These bodies come with status 200, so only their form can give them away.
void PostgrestQueryTest::rejectsBodiesThatBreakTheProtocol_data() {
    QTest::addColumn<QueryFactory>("query");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("rows that are not JSON")
        << QueryFactory([] { return PostgrestQuery::table("t"); }) << QByteArray("<html>");
    QTest::newRow("an object where rows were due")
        << QueryFactory([] { return PostgrestQuery::table("t"); }) << QByteArray(R"({"id":1})");
    // Valid JSON, but neither an object nor an array whose rows could be counted.
    QTest::newRow("a scalar for one row")
        << QueryFactory([] { return PostgrestQuery::table("t").single(); }) << QByteArray("42");
    // The same empty body is accepted for a write without a result; here rows were asked for, so
    // it is an error.
    QTest::newRow("an empty body for rows") << QueryFactory([] { return PostgrestQuery::table("t"); }) << QByteArray();
}

void PostgrestQueryTest::rejectsBodiesThatBreakTheProtocol() {
    QFETCH(QueryFactory, query);
    QFETCH(QByteArray, body);
    // The type matters: the server reported no error, so this must not appear as a DatabaseError.
    QVERIFY_THROWS_EXCEPTION(ResponseFormatError, query().decodeResponse(response(200, body)));
}

// No application object is created, because nothing here waits for events. A test that needs an
// event loop would have to use another main macro.
QTEST_APPLESS_MAIN(PostgrestQueryTest)
#include "postgrest_query_test.moc"
