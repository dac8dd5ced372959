/*
 * Header lookup and conversions between Qt text, JSON values and raw bytes, shared by the protocol
 * encoders and decoders. Reading is tolerant: bad syntax or a value of another type comes back as
 * an empty text or optional, not as an exception, so decoders can probe server input directly.
 */
#include "http_message.h"

namespace kestrin::supabase {

namespace {

std::optional<QByteArray> findHeader(const QList<Header>& headers, const QByteArray& name) {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<QByteArray> HttpRequest::header(const QByteArray& name) const {
    return findHeader(headers, name);
}

std::optional<QByteArray> HttpResponse::header(const QByteArray& name) const {
    return findHeader(headers, name);
}

QByteArray percentEncode(const QString& text) {
    // The text becomes UTF-8 first, so "é" is sent as %C3%A9.
    return text.toUtf8().toPercentEncoding("*", {});
}

nlohmann::json toJson(const QString& text) {
    return text.toStdString();
}

QString toQString(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

QString stringOrEmpty(const nlohmann::json& value) {
    return value.is_string() ? toQString(value.get_ref<const std::string&>()) : QString();
}

std::optional<QString> stringMember(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) {
        return std::nullopt;
    }
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) {
        return std::nullopt;
    }
    return toQString(found->get_ref<const std::string&>());
}

std::optional<nlohmann::json> parseJson(const QByteArray& body) {
    // The last argument turns exceptions off; a syntax error then yields a discarded value, tested
    // below.
    auto parsed = nlohmann::json::parse(body.cbegin(), body.cend(), nullptr, false);
    if (parsed.is_discarded()) {
        return std::nullopt;
    }
    return parsed;
}

QByteArray serializeJson(const nlohmann::json& value) {
    // Invalid UTF-8 inside a string is replaced by U+FFFD; the default handler would throw.
    return QByteArray::fromStdString(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // namespace kestrin::supabase
