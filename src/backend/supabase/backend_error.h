#pragma once

#include <QString>

#include <exception>
#include <string>

namespace kestrin::supabase {

// Base of every failure the Supabase client reports. Futures returned by the client fail with
// one of the derived types below, so callers can tell them apart with QFuture::onFailed.
class BackendError : public std::exception {
public:
    BackendError(QString message, int httpStatus = 0, QString code = {});

    // The server's own text where there is one, else a description of what went wrong.
    const QString& message() const { return _message; }
    // 0 when no HTTP answer was received.
    int httpStatus() const { return _httpStatus; }
    // The server's error code: a SQLSTATE or PGRSTnnn for the database, a GoTrue code such as
    // "invalid_credentials" for auth; empty when the server gave none.
    const QString& code() const { return _code; }

    const char* what() const noexcept override { return _utf8.c_str(); }

private:
    QString _message;
    int _httpStatus;
    QString _code;
    std::string _utf8;
};

// A refusal by the database API (PostgREST): constraint violations, row-level security,
// unknown tables or functions, exceptions raised by remote procedures, single-row mismatches.
class DatabaseError : public BackendError {
public:
    DatabaseError(QString message, int httpStatus, QString code, QString details = {},
                  QString hint = {});

    const QString& details() const { return _details; }
    const QString& hint() const { return _hint; }

private:
    QString _details;
    QString _hint;
};

// A refusal by the auth service (GoTrue): wrong credentials, taken address, weak password,
// rate limits, a refresh token that is no longer valid.
class AuthError : public BackendError {
public:
    using BackendError::BackendError;
};

// No usable HTTP answer: connection refused, DNS or TLS failure, timeout, dropped connection.
class NetworkError : public BackendError {
public:
    using BackendError::BackendError;
};

// An answer with a success status whose body is not what the protocol promises.
class ResponseFormatError : public BackendError {
public:
    using BackendError::BackendError;
};

// A realtime push (presence track or untrack, leave) refused, unanswered, or sent on a channel
// that is not joined.
class RealtimeError : public BackendError {
public:
    using BackendError::BackendError;
};

}  // namespace kestrin::supabase
