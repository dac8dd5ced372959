/*
 * Checks how auth requests are built and how auth responses are read, without sending anything:
 * requests are inspected as plain values, and hand-written bodies go straight into the decoders.
 * The current time is passed to the session decoders as a constant, so expiry results do not
 * depend on the clock. Each slot ending in _data fills a table, and Qt Test runs the slot of the
 * same name once per row. Malformed success bodies and error statuses are expected to raise
 * different exception types. The tests share only constants and small builders, so they can run in
 * any order.
 */
#include "backend/supabase/auth_protocol.h"

#include "backend/json_compare.h"

#include <QTest>

using namespace kestrin::supabase;

namespace {

// Unix time in seconds. An "expires_in" of 3600 gives 1767323045, while the fake token's "exp" is
// 1767320000, so a result taken from the token can be told apart from one taken from the response.
constexpr qint64 now = 1'767'319'445;

// JWT parts use the URL-safe Base64 alphabet, with - and _ in place of + and /, and carry no =
// padding.
QString base64Url(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The claims are passed as raw text so that a test can also wrap something that is not an object.
// The last part is a fixed text, not computed from the others, so these tokens only suit code that
// reads claims without verifying the signature.
QString fakeJwt(const QByteArray& claims) {
    return base64Url(R"({"alg":"HS256","typ":"JWT"})") + u'.' + base64Url(claims) + QStringLiteral(".c2ln");
}

// Used both as the "user" member of a session and, alone, as the whole answer to a sign-up that
// awaits confirmation. Several tests compare against its id, address and user name.
const QByteArray userJson =
    R"({"id":"0b6f0000-0000-4000-8000-000000000001","aud":"authenticated","email":"bob@example.org",)"
    R"("user_metadata":{"username":"bob","email_verified":true},"app_metadata":{"provider":"email"}})";

HttpResponse ok(const QByteArray& body) {
    return HttpResponse{200, {}, body};
}

// Comparing parsed JSON instead of bytes keeps the tests independent of key order and spacing.
nlohmann::json bodyOf(const HttpRequest& request) {
    return nlohmann::json::parse(request.body.toStdString());
}

}  // namespace

class AuthProtocolTest : public QObject {
    Q_OBJECT

private slots:
    void encodesRequests();
    void decodesSessions_data();
    void decodesSessions();
    void refusesIncompleteSessions_data();
    void refusesIncompleteSessions();
    void decodesSignUpWithAndWithoutConfirmation();
    void readsUsersDefensively();
    void decodesErrorsOfEveryBodyShape_data();
    void decodesErrorsOfEveryBodyShape();
    void readsJwtClaims();
};

void AuthProtocolTest::encodesRequests() {
    // The password has a space at each end to show that the encoder sends it untouched.
    const auto signUp = auth_requests::signUp("bob@example.org", " pw ", {{"username", "bob"}});
    QCOMPARE(signUp.method, QByteArray("POST"));
    QCOMPARE(signUp.pathAndQuery, QByteArray("/auth/v1/signup"));
    QCOMPARE_JSON(bodyOf(signUp), nlohmann::json::parse(R"({"email":"bob@example.org","password":" pw ","data":{"username":"bob"}})"));
    QCOMPARE(signUp.header("X-Supabase-Api-Version"), QByteArray("2024-01-01"));
    QCOMPARE(signUp.header("Content-Type"), QByteArray("application/json;charset=UTF-8"));
    QVERIFY(!signUp.header("Authorization"));

    const auto signIn = auth_requests::signInWithPassword("bob@example.org", "secret");
    // Signing in and refreshing post to the same path; only grant_type tells the service which of
    // the two is meant.
    QCOMPARE(signIn.pathAndQuery, QByteArray("/auth/v1/token?grant_type=password"));
    QCOMPARE_JSON(bodyOf(signIn), nlohmann::json::parse(R"({"email":"bob@example.org","password":"secret"})"));

    const auto refresh = auth_requests::refresh("r1");
    QCOMPARE(refresh.pathAndQuery, QByteArray("/auth/v1/token?grant_type=refresh_token"));
    QCOMPARE_JSON(bodyOf(refresh), nlohmann::json::parse(R"({"refresh_token":"r1"})"));

    const auto recover = auth_requests::recover("bob@example.org");
    QCOMPARE(recover.pathAndQuery, QByteArray("/auth/v1/recover"));
    QCOMPARE_JSON(bodyOf(recover), nlohmann::json::parse(R"({"email":"bob@example.org"})"));

    const auto logout = auth_requests::logout("at1");
    QCOMPARE(logout.method, QByteArray("POST"));
    // The local scope ends only the session this token belongs to and leaves the user's other
    // devices signed in. The token travels in the Authorization header, so the body stays empty.
    QCOMPARE(logout.pathAndQuery, QByteArray("/auth/v1/logout?scope=local"));
    QCOMPARE(logout.header("Authorization"), QByteArray("Bearer at1"));
    QVERIFY(logout.body.isEmpty());

    const auto user = auth_requests::user("at1");
    QCOMPARE(user.method, QByteArray("GET"));
    QCOMPARE(user.pathAndQuery, QByteArray("/auth/v1/user"));
    QCOMPARE(user.header("Authorization"), QByteArray("Bearer at1"));
}

void AuthProtocolTest::decodesSessions_data() {
    // This column is a piece of JSON spliced into the body, each with its own trailing comma, so
    // an empty value still leaves a valid object.
    QTest::addColumn<QByteArray>("expiry");
    QTest::addColumn<qint64>("expiresAt");
    QTest::newRow("expires_at given") << QByteArray(R"("expires_at":1767323045,"expires_in":3600,)") << qint64(1767323045);
    QTest::newRow("only expires_in") << QByteArray(R"("expires_in":3600,)") << now + 3600;
    // With both response fields absent, the decoder has to open the access token and take its
    // "exp" claim.
    QTest::newRow("neither: the token's exp") << QByteArray() << qint64(1767320000);
}

void AuthProtocolTest::decodesSessions() {
    QFETCH(QByteArray, expiry);
    QFETCH(qint64, expiresAt);
    // Every row carries this "exp", so the first two rows also prove that an expiry in the
    // response wins over the one in the token.
    const QString token = fakeJwt(R"({"sub":"u","exp":1767320000})");
    const QByteArray body = R"({"access_token":")" + token.toLatin1() + R"(","token_type":"bearer",)" + expiry +
                            R"("refresh_token":"r1","user":)" + userJson + "}";
    const AuthSession session = decodeSessionResponse(ok(body), now);
    QCOMPARE(session.accessToken, token);
    QCOMPARE(session.refreshToken, QStringLiteral("r1"));
    QCOMPARE(session.expiresAt, expiresAt);
    QCOMPARE(session.user.id, QStringLiteral("0b6f0000-0000-4000-8000-000000000001"));
    QCOMPARE(session.user.email, QStringLiteral("bob@example.org"));
    QCOMPARE_JSON(session.user.userMetadata.at("username"), "bob");
}

// Each row spoils one requirement and keeps the others, so a refusal can be traced to that
// requirement.
void AuthProtocolTest::refusesIncompleteSessions_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("no refresh token") << QByteArray(R"({"access_token":"a","expires_in":60,"user":)" + userJson + "}");
    QTest::newRow("empty access token")
        << QByteArray(R"({"access_token":"","refresh_token":"r","expires_in":60,"user":)" + userJson + "}");
    QTest::newRow("no user") << QByteArray(R"({"access_token":"a","refresh_token":"r","expires_in":60})");
    QTest::newRow("user without id")
        << QByteArray(R"({"access_token":"a","refresh_token":"r","expires_in":60,"user":{"email":"x"}})");
    // The token has no claims to fall back on, which leaves no source for the expiry. With a real
    // JWT the same body could be accepted.
    QTest::newRow("no expiry anywhere")
        << QByteArray(R"({"access_token":"not-a-jwt","refresh_token":"r","user":)" + userJson + "}");
    QTest::newRow("not an object") << QByteArray("[]");
}

void AuthProtocolTest::refusesIncompleteSessions() {
    QFETCH(QByteArray, body);
    // The status is 200, so this is a malformed answer and not a refusal by the service, which
    // would be an AuthError.
    QVERIFY_THROWS_EXCEPTION(ResponseFormatError, decodeSessionResponse(ok(body), now));
}

void AuthProtocolTest::decodesSignUpWithAndWithoutConfirmation() {
    // The token "a" is not a JWT, which does no harm here because "expires_in" already gives the
    // expiry.
    const QByteArray withSession = R"({"access_token":"a","refresh_token":"r","expires_in":60,"user":)" + userJson + "}";
    const auto signedIn = decodeSignUpResponse(ok(withSession), now);
    QVERIFY(signedIn.session && signedIn.user);
    QCOMPARE(signedIn.user->email, QStringLiteral("bob@example.org"));

    // While confirmation is pending, the user object itself is the top level of the body and there
    // are no tokens. The decoder has to recognise this form and still return the user.
    const auto pending = decodeSignUpResponse(ok(userJson), now);
    QVERIFY(!pending.session);
    QVERIFY(pending.user);
    QCOMPARE_JSON(pending.user->userMetadata.at("username"), "bob");

    // An empty object is not an error for a sign-up, unlike for a session: both parts simply stay
    // unset.
    const auto noUser = decodeSignUpResponse(ok("{}"), now);
    QVERIFY(!noUser.session && !noUser.user);
}

void AuthProtocolTest::readsUsersDefensively() {
    // Optional fields of the wrong type fall back to defaults: the number 5 becomes an empty
    // address and the text "x" an empty metadata object. The id has no such fallback and must be a
    // non-empty string.
    const auto odd = AuthUser::fromJson(nlohmann::json::parse(R"({"id":"u","email":5,"user_metadata":"x"})"));
    QVERIFY(odd);
    QCOMPARE(odd->email, QString());
    QCOMPARE_JSON(odd->userMetadata, nlohmann::json::object());
    QVERIFY(!AuthUser::fromJson(nlohmann::json::parse(R"({"id":7})")));
    QVERIFY(!AuthUser::fromJson(nlohmann::json::parse(R"({"id":""})")));
    QVERIFY(!AuthUser::fromJson(nlohmann::json::parse("null")));
    // fromJson() reports a missing id with an empty optional; decodeUserResponse() turns that into
    // an exception.
    QVERIFY_THROWS_EXCEPTION(ResponseFormatError, decodeUserResponse(ok(R"({"email":"x"})")));
}

void AuthProtocolTest::decodesErrorsOfEveryBodyShape_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("errorCodeHeader");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");

    QTest::newRow("current format") << 400 << QByteArray(R"({"code":"invalid_credentials","message":"Invalid login credentials"})")
                                    << QByteArray() << "invalid_credentials" << "Invalid login credentials";
    // The numeric "code" only repeats the HTTP status, so the code has to come from "error_code"
    // and the message from "msg".
    QTest::newRow("legacy format")
        << 422 << QByteArray(R"({"code":422,"error_code":"user_already_exists","msg":"User already registered"})")
        << QByteArray() << "user_already_exists" << "User already registered";
    QTest::newRow("legacy database error")
        << 500
        << QByteArray(R"({"code":"23505","message":"duplicate key value violates unique constraint \"profiles_username_lower_key\"",)"
                      R"("detail":"Key (lower(username))=(bob) already exists."})")
        << QByteArray() << "23505" << "duplicate key value violates unique constraint \"profiles_username_lower_key\"";
    // Only the description is used. "invalid_grant" is not taken as the code, which stays empty.
    QTest::newRow("OAuth style") << 400 << QByteArray(R"({"error":"invalid_grant","error_description":"Email not confirmed"})")
                                 << QByteArray() << "" << "Email not confirmed";
    // A server failure still carries the text the account screens translate.
    QTest::newRow("server failure with a body")
        << 500 << QByteArray(R"({"code":"unexpected_failure","message":"Database error saving new user"})") << QByteArray()
        << "unexpected_failure" << "Database error saving new user";
    QTest::newRow("weak password") << 422
                                   << QByteArray(R"({"code":"weak_password","message":"Password should be at least 6 characters.",)"
                                                 R"("weak_password":{"reasons":["length"]}})")
                                   << QByteArray() << "weak_password" << "Password should be at least 6 characters.";
    // A body that is not JSON, such as a proxy's error page, becomes the message as it is.
    QTest::newRow("plain text") << 502 << QByteArray("upstream timed out") << QByteArray() << ""
                                << "upstream timed out";
    // With no body, the code comes from the response header and the message is made up from the
    // status.
    QTest::newRow("empty body, code in header") << 429 << QByteArray() << QByteArray("over_request_rate_limit")
                                                << "over_request_rate_limit"
                                                << "The auth service answered with HTTP status 429";
}

void AuthProtocolTest::decodesErrorsOfEveryBodyShape() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, errorCodeHeader);
    QFETCH(QString, code);
    QFETCH(QString, message);
    HttpResponse response{status, {}, body};
    if (!errorCodeHeader.isEmpty()) {
        response.headers.append(Header("x-sb-error-code", errorCodeHeader));
    }
    // The exception is caught by hand, not with QVERIFY_THROWS_EXCEPTION, because its status, code
    // and message are compared afterwards.
    try {
        decodeSessionResponse(response, now);
        QFAIL("an error status must fail");
    } catch (const AuthError& error) {
        QCOMPARE(error.httpStatus(), status);
        QCOMPARE(error.code(), code);
        QCOMPARE(error.message(), message);
    }
}

void AuthProtocolTest::readsJwtClaims() {
    const auto claims = jwtClaims(fakeJwt(R"({"sub":"u1","exp":42,"role":"authenticated"})"));
    QVERIFY(claims);
    QCOMPARE_JSON(claims->at("sub"), "u1");
    QCOMPARE_JSON(claims->at("exp"), 42);
    // The three refusals fail at successive steps: no dot-separated parts, a middle part that is
    // not Base64, and a readable payload that is an array instead of an object.
    QVERIFY(!jwtClaims("sb_publishable_abc"));
    QVERIFY(!jwtClaims("a.!!!.c"));
    QVERIFY(!jwtClaims(fakeJwt("[1,2]")));
}

// Nothing here needs an event loop, so no application object is created.
QTEST_APPLESS_MAIN(AuthProtocolTest)
#include "auth_protocol_test.moc"
