/*
 * Translates between the auth service's HTTP messages and the client's own types; it sends nothing
 * and keeps no state, and the caller passes in the current time. The auth_requests functions build
 * their requests from authRequest, jsonPost and withBearer. Successful answers pass through
 * successBody to the fromJson functions, while an error status becomes the AuthError made by
 * decodeAuthError. The fromJson functions return nothing for incomplete data, and the decode
 * functions decide whether that is a ResponseFormatError.
 */
#include "auth_protocol.h"

#include <QByteArray>

namespace kestrin::supabase {

namespace {

HttpRequest authRequest(const QByteArray& method, const QByteArray& pathAndQuery) {
    HttpRequest request;
    request.method = method;
    request.pathAndQuery = "/auth/v1" + pathAndQuery;
    // Selects the current error format (a text "code" and "message").
    request.headers.append(Header("X-Supabase-Api-Version", "2024-01-01"));
    return request;
}

HttpRequest jsonPost(const QByteArray& pathAndQuery, const nlohmann::json& body) {
    HttpRequest request = authRequest("POST", pathAndQuery);
    request.headers.append(Header("Content-Type", "application/json;charset=UTF-8"));
    request.body = serializeJson(body);
    return request;
}

HttpRequest withBearer(HttpRequest request, const QString& accessToken) {
    request.headers.append(Header("Authorization", "Bearer " + accessToken.toUtf8()));
    return request;
}

// A 2xx status is not enough: a body that is not a JSON object, such as a proxy's HTML page,
// throws a ResponseFormatError carrying the status.
nlohmann::json successBody(const HttpResponse& response) {
    if (response.status < 200 || response.status > 299) {
        throw decodeAuthError(response);
    }
    auto parsed = parseJson(response.body);
    if (!parsed || !parsed->is_object()) {
        throw ResponseFormatError(QStringLiteral("The auth service answered with an unexpected body"),
                                  response.status);
    }
    return std::move(*parsed);
}

// Accepts whole and fractional numbers, cutting 3600.7 to 3600; a number written as text counts as
// absent.
std::optional<qint64> integerMember(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number()) {
        return std::nullopt;
    }
    return found->is_number_float() ? static_cast<qint64>(found->get<double>())
                                    : found->get<qint64>();
}

}  // namespace

// Only a non-empty id is required. A missing email becomes an empty string, metadata that is not
// an object is ignored, and the whole object is kept in json for fields not picked out here.
std::optional<AuthUser> AuthUser::fromJson(const nlohmann::json& object) {
    const auto id = stringMember(object, "id");
    if (!id || id->isEmpty()) {
        return std::nullopt;
    }
    AuthUser user;
    user.id = *id;
    user.email = stringMember(object, "email").value_or(QString());
    if (const auto metadata = object.find("user_metadata");
        metadata != object.end() && metadata->is_object()) {
        user.userMetadata = *metadata;
    }
    user.json = object;
    return user;
}

// Both tokens, a user and an expiry are required, because without them the client could not
// refresh the session later or tell when to do so.
std::optional<AuthSession> AuthSession::fromJson(const nlohmann::json& object, qint64 nowSeconds) {
    const auto accessToken = stringMember(object, "access_token");
    const auto refreshToken = stringMember(object, "refresh_token");
    if (!accessToken || accessToken->isEmpty() || !refreshToken || refreshToken->isEmpty()) {
        return std::nullopt;
    }
    const auto userObject = object.find("user");
    if (userObject == object.end()) {
        return std::nullopt;
    }
    auto user = AuthUser::fromJson(*userObject);
    if (!user) {
        return std::nullopt;
    }
    // The first source found wins: the absolute expires_at, then expires_in counted from the
    // caller's clock, then the token's own exp claim. With nowSeconds 1000 and expires_in 3600,
    // the expiry is 4600.
    std::optional<qint64> expiresAt = integerMember(object, "expires_at");
    if (!expiresAt) {
        if (const auto expiresIn = integerMember(object, "expires_in")) {
            expiresAt = nowSeconds + *expiresIn;
        } else if (const auto claims = jwtClaims(*accessToken)) {
            expiresAt = integerMember(*claims, "exp");
        }
    }
    if (!expiresAt) {
        return std::nullopt;
    }
    return AuthSession{*accessToken, *refreshToken, *expiresAt, std::move(*user)};
}

namespace auth_requests {

HttpRequest signUp(const QString& email, const QString& password, const nlohmann::json& metadata) {
    // The service gets an object under "data" even when the caller passes null or a list.
    return jsonPost("/signup", {{"email", toJson(email)},
                                {"password", toJson(password)},
                                {"data", metadata.is_object() ? metadata : nlohmann::json::object()}});
}

HttpRequest signInWithPassword(const QString& email, const QString& password) {
    return jsonPost("/token?grant_type=password",
                    {{"email", toJson(email)}, {"password", toJson(password)}});
}

HttpRequest refresh(const QString& refreshToken) {
    return jsonPost("/token?grant_type=refresh_token", {{"refresh_token", toJson(refreshToken)}});
}

HttpRequest recover(const QString& email) {
    return jsonPost("/recover", {{"email", toJson(email)}});
}

// The local scope ends this session alone; the user's sessions on other devices go on.
HttpRequest logout(const QString& accessToken) {
    return withBearer(authRequest("POST", "/logout?scope=local"), accessToken);
}

HttpRequest user(const QString& accessToken) {
    return withBearer(authRequest("GET", "/user"), accessToken);
}

}  // namespace auth_requests

// Password sign-in and refresh answers have the same shape, so both are decoded here.
AuthSession decodeSessionResponse(const HttpResponse& response, qint64 nowSeconds) {
    auto session = AuthSession::fromJson(successBody(response), nowSeconds);
    if (!session) {
        throw ResponseFormatError(QStringLiteral("The auth service answered without a valid session"),
                                  response.status);
    }
    return std::move(*session);
}

SignUpResult decodeSignUpResponse(const HttpResponse& response, qint64 nowSeconds) {
    const nlohmann::json body = successBody(response);
    SignUpResult result;
    // The key's presence decides, not its value: an answer with an unusable token is an error, not
    // a sign-up awaiting confirmation.
    if (body.contains("access_token")) {
        result.session = AuthSession::fromJson(body, nowSeconds);
        if (!result.session) {
            throw ResponseFormatError(
                QStringLiteral("The auth service answered without a valid session"), response.status);
        }
        result.user = result.session->user;
        return result;
    }
    // Confirmation pending: the user alone, at top level (older servers wrapped it in "user").
    const auto wrapped = body.find("user");
    // A user object without an id leaves result.user empty instead of throwing.
    result.user = AuthUser::fromJson(wrapped != body.end() ? *wrapped : body);
    return result;
}

AuthUser decodeUserResponse(const HttpResponse& response) {
    auto user = AuthUser::fromJson(successBody(response));
    if (!user) {
        throw ResponseFormatError(QStringLiteral("The auth service answered without a valid user"),
                                  response.status);
    }
    return std::move(*user);
}

// Falls back step by step so that the error has a message even for an empty body, where the text
// names the HTTP status.
AuthError decodeAuthError(const HttpResponse& response) {
    const auto parsed = parseJson(response.body);
    QString message;
    QString code;
    if (parsed && parsed->is_object()) {
        // The order matters: for {"error": "invalid_grant", "error_description": "Bad login"} the
        // message is "Bad login".
        for (const char* key : {"msg", "message", "error_description", "error"}) {
            if (const auto text = stringMember(*parsed, key)) {
                message = *text;
                break;
            }
        }
        // error_code is preferred to code; the response header is consulted only when these give
        // nothing.
        code = stringMember(*parsed, "error_code").value_or(stringMember(*parsed, "code").value_or(QString()));
    } else {
        message = QString::fromUtf8(response.body).trimmed();
    }
    if (code.isEmpty()) {
        code = QString::fromUtf8(response.header("x-sb-error-code").value_or(QByteArray()));
    }
    if (message.isEmpty()) {
        message = QStringLiteral("The auth service answered with HTTP status %1").arg(response.status);
    }
    return AuthError(message, response.status, code);
}

// Reads the middle of the token's three dot-separated parts; AuthSession::fromJson needs it for
// exp when the answer itself gives no expiry.
std::optional<nlohmann::json> jwtClaims(const QString& token) {
    const auto parts = token.split(u'.');
    if (parts.size() != 3) {
        return std::nullopt;
    }
    // JWT parts are base64url without padding. Aborting on errors makes a stray character yield
    // nothing, where the decoder would otherwise skip it and return altered bytes.
    const auto decoded = QByteArray::fromBase64Encoding(
        parts[1].toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals |
                                 QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        return std::nullopt;
    }
    auto claims = parseJson(*decoded);
    if (!claims || !claims->is_object()) {
        return std::nullopt;
    }
    return claims;
}

}  // namespace kestrin::supabase
