/*
 * Turns the columns of one JSON object into typed values, throwing ResponseFormatError where a
 * column breaks its type's rule. The constructor rejects a row that is not an object, so the
 * lookups can rely on having one. Readings go through value(), which makes a missing column look
 * like a null one; the required variants then fail on null, while the optional ones return none.
 * The reader keeps only a reference to the row, so the row must outlive it.
 */
#include "row_reader.h"

#include "backend/supabase/backend_error.h"
#include "backend/supabase/http_message.h"
#include "storage/local_time.h"

#include <limits>

namespace kestrin {
namespace {

// value() returns a reference, so its answer for a missing column needs an object that outlives
// the call.
const nlohmann::json kNull;

}  // namespace

RowReader::RowReader(const nlohmann::json& row, const char* kind) : _row(row), _kind(kind) {
    if (!row.is_object()) {
        throw supabase::ResponseFormatError(
            QStringLiteral("%1 satırı okunamadı: satır bir JSON nesnesi değil.").arg(QString::fromUtf8(kind)));
    }
}

void RowReader::fail(const char* column, const QString& problem) const {
    throw supabase::ResponseFormatError(QStringLiteral("%1 satırı okunamadı: \"%2\" %3")
                                            .arg(QString::fromUtf8(_kind), QString::fromUtf8(column), problem));
}

const nlohmann::json& RowReader::value(const char* column) const {
    const auto found = _row.find(column);
    return found == _row.end() ? kNull : *found;
}

QString RowReader::requiredText(const char* column) const {
    const auto text = optionalText(column);
    if (!text) fail(column, QStringLiteral("eksik."));
    return *text;
}

std::optional<QString> RowReader::optionalText(const char* column) const {
    const auto& v = value(column);
    if (v.is_null()) return std::nullopt;
    if (!v.is_string()) fail(column, QStringLiteral("metin olmalı."));
    return supabase::toQString(v.get<std::string>());
}

int RowReader::requiredInteger(const char* column) const {
    const auto number = optionalInteger(column);
    if (!number) fail(column, QStringLiteral("eksik."));
    return *number;
}

std::optional<int> RowReader::optionalInteger(const char* column) const {
    const auto& v = value(column);
    if (v.is_null()) return std::nullopt;
    // Unsigned values are compared before any signed conversion, which could wrap the largest
    // ones. For example, 3000000000 exceeds 2147483647 and fails here.
    if (v.is_number_unsigned()) {
        if (v.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
            fail(column, QStringLiteral("çok büyük."));
        }
        return static_cast<int>(v.get<std::uint64_t>());
    }
    // A number stored as floating point, such as 19.0, is refused too, even though it has no
    // fraction.
    if (!v.is_number_integer()) fail(column, QStringLiteral("tam sayı olmalı."));
    const auto number = v.get<std::int64_t>();
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) {
        fail(column, QStringLiteral("çok büyük."));
    }
    return static_cast<int>(number);
}

double RowReader::requiredNumber(const char* column) const {
    const auto& v = value(column);
    if (v.is_null()) fail(column, QStringLiteral("eksik."));
    if (!v.is_number()) fail(column, QStringLiteral("sayı olmalı."));
    return v.get<double>();
}

bool RowReader::flag(const char* column) const {
    const auto& v = value(column);
    if (v.is_null()) return false;
    if (!v.is_boolean()) fail(column, QStringLiteral("true ya da false olmalı."));
    return v.get<bool>();
}

QDateTime RowReader::requiredTimestamp(const char* column) const {
    const QString text = requiredText(column);
    const auto time = parseIsoTimestamp(text.toStdString());
    if (!time) fail(column, QStringLiteral("bir zaman değil."));
    // The count is divided by 1000 for Qt's millisecond clock, so a finer remainder is dropped:
    // 1500999 becomes 1500.
    const auto micros = time->time_since_epoch().count();
    return QDateTime::fromMSecsSinceEpoch(micros / 1000, Qt::UTC);
}

QString RowReader::requiredAsText(const char* column) const {
    const auto& v = value(column);
    if (v.is_null()) fail(column, QStringLiteral("eksik."));
    // dump() would put quotes around a string, so strings are taken directly; a numeric id 42
    // becomes "42".
    return v.is_string() ? supabase::toQString(v.get<std::string>()) : supabase::toQString(v.dump());
}

}  // namespace kestrin
