#pragma once

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace kestrin {

// Typed access to the columns of one backend row for the fromRow operations. Rows are outside
// input (other players' clients write them): a required column that is missing, or any column
// of the wrong type, throws supabase::ResponseFormatError with a Turkish message naming it.
// Optional columns read as none when missing or null.
class RowReader {
public:
    // `kind` names the row in messages, e.g. "Oyun" gives "Oyun satırı okunamadı: …".
    RowReader(const nlohmann::json& row, const char* kind);

    QString requiredText(const char* column) const;
    std::optional<QString> optionalText(const char* column) const;
    int requiredInteger(const char* column) const;
    std::optional<int> optionalInteger(const char* column) const;
    double requiredNumber(const char* column) const;
    // None, missing and false all read as false.
    bool flag(const char* column) const;
    // An ISO-8601 text; without a zone designator it is local time.
    QDateTime requiredTimestamp(const char* column) const;
    // The value as text whatever its JSON type (a string as it is, anything else as JSON).
    QString requiredAsText(const char* column) const;
    // The column's value, or null when missing.
    const nlohmann::json& value(const char* column) const;

    [[noreturn]] void fail(const char* column, const QString& problem) const;

private:
    const nlohmann::json& _row;
    const char* _kind;
};

}  // namespace kestrin
