#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace kestrin::supabase {

using Header = QPair<QByteArray, QByteArray>;

// One HTTP request as a value: what the protocol encoders produce and the transport sends.
struct HttpRequest {
    QByteArray method;
    // Path below the project URL with its query, already percent-encoded ("/rest/v1/t?a=eq.1").
    QByteArray pathAndQuery;
    QList<Header> headers;
    QByteArray body;

    // The value of the first header of that name (case-insensitive), if any.
    std::optional<QByteArray> header(const QByteArray& name) const;
};

// One HTTP answer as a value: what the transport delivers and the protocol decoders read.
struct HttpResponse {
    int status = 0;
    QList<Header> headers;
    QByteArray body;

    std::optional<QByteArray> header(const QByteArray& name) const;
};

// Percent-encodes every byte of the UTF-8 text outside A-Z a-z 0-9 - . _ ~ *, so that the
// servers' form decoding gives the text back exactly (a literal '+' becomes %2B).
QByteArray percentEncode(const QString& text);

// Conversions between Qt text and the JSON library's UTF-8 strings.
nlohmann::json toJson(const QString& text);
QString toQString(const std::string& utf8);
// The value when it is a JSON string, else an empty text.
QString stringOrEmpty(const nlohmann::json& value);
// The member `key` of an object when it is a string, else none.
std::optional<QString> stringMember(const nlohmann::json& object, const char* key);

// Parses a body as JSON; none when it is not valid JSON.
std::optional<nlohmann::json> parseJson(const QByteArray& body);
QByteArray serializeJson(const nlohmann::json& value);

}  // namespace kestrin::supabase
