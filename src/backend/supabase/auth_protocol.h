#pragma once

#include "backend_error.h"
#include "http_message.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace kestrin::supabase {

// An account as the auth service describes it. The JSON is outside input: only an object with
// a text "id" is accepted, and "email" and "user_metadata" read as empty when they are missing
// or of another type.
struct AuthUser {
    QString id;
    QString email;
    nlohmann::json userMetadata = nlohmann::json::object();
    nlohmann::json json;  // the object as received, kept to restore the user at the next start

    static std::optional<AuthUser> fromJson(const nlohmann::json& object);
};

struct AuthSession {
    QString accessToken;
    QString refreshToken;
    qint64 expiresAt = 0;  // Unix seconds
    AuthUser user;

    // From a token endpoint answer; `expires_at` when given, else now + `expires_in`, else the
    // access token's own `exp`.
    static std::optional<AuthSession> fromJson(const nlohmann::json& object, qint64 nowSeconds);
};

// A sign-up answer: with e-mail confirmation off a session (and its user), with it on the user
// alone.
struct SignUpResult {
    std::optional<AuthUser> user;
    std::optional<AuthSession> session;
};

// Requests of the auth service (/auth/v1), without the apikey header the client adds.
namespace auth_requests {
HttpRequest signUp(const QString& email, const QString& password, const nlohmann::json& metadata);
HttpRequest signInWithPassword(const QString& email, const QString& password);
HttpRequest refresh(const QString& refreshToken);
HttpRequest recover(const QString& email);
// Ends this device's session only; the account's other devices stay signed in.
HttpRequest logout(const QString& accessToken);
HttpRequest user(const QString& accessToken);
}  // namespace auth_requests

// Decoders of the auth service's answers. Each throws the AuthError an error status stands
// for, or ResponseFormatError when a success body lacks what the protocol promises.
AuthSession decodeSessionResponse(const HttpResponse& response, qint64 nowSeconds);
SignUpResult decodeSignUpResponse(const HttpResponse& response, qint64 nowSeconds);
AuthUser decodeUserResponse(const HttpResponse& response);

// The error for an auth answer with an error status, read from every body shape the service
// has used: message from "msg", "message", "error_description" or "error"; code from
// "error_code", else a text "code", else the x-sb-error-code header.
AuthError decodeAuthError(const HttpResponse& response);

// The claims of a JWT (its payload, base64url-decoded). Nothing is verified: the client only
// reads what the server already vouched for.
std::optional<nlohmann::json> jwtClaims(const QString& token);

}  // namespace kestrin::supabase
