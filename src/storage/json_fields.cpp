/*
 * Turns the keys of a parsed JSON object into typed C++ values, or throws RecordFormatException
 * with the key quoted in the message. The require readers count null as missing and throw, while
 * the optional ones return none for both; a present value of the wrong type throws in either case.
 * References returned from here point into the caller's document, which must outlive them.
 */
#include "json_fields.h"

#include <cmath>
#include <limits>

#include "record_format_error.h"

namespace kestrin::json_fields {
namespace {

std::string quoted(std::string_view key) { return "\"" + std::string(key) + "\""; }

// Returns null for an absent key but a valid pointer for a JSON null, so callers test for both.
const Json* find(const Json& object, std::string_view key) {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

const Json& require(const Json& object, std::string_view key) {
    const Json* value = find(object, key);
    if (value == nullptr || value->is_null()) {
        throw RecordFormatException(quoted(key) + " anahtarı eksik");
    }
    return *value;
}

// A NaN fails both comparisons and is rejected. This must run before a cast to int, which is
// undefined for a value out of range.
bool fitsInt(double value) {
    return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
}

}  // namespace

void failWrongType(std::string_view key, std::string_view expected) {
    throw RecordFormatException(quoted(key) + " anahtarının türü yanlış (" + std::string(expected) +
                                " bekleniyordu)");
}

void failUnknownValue(std::string_view key) {
    throw RecordFormatException(quoted(key) + " anahtarının değeri tanınmıyor");
}

const Json& requireObject(const Json& document) {
    if (!document.is_object()) throw RecordFormatException("belge bir JSON nesnesi değil");
    return document;
}

std::string requireString(const Json& object, std::string_view key) {
    const Json& value = require(object, key);
    if (!value.is_string()) failWrongType(key, "metin");
    return value.get<std::string>();
}

// Accepts whole JSON integers only: 19.0 is stored as a floating-point number and fails here,
// though intFromNumber takes it.
int requireInt(const Json& object, std::string_view key) {
    const Json& value = require(object, key);
    if (value.is_number_integer()) {
        // The parser stores non-negative integers as unsigned and negative ones as signed, so each
        // is compared in its own type and a huge unsigned value cannot wrap to a negative one.
        // 3000000000 fits neither branch's range and reaches the throw below.
        if (value.is_number_unsigned()) {
            if (value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
                return static_cast<int>(value.get<std::uint64_t>());
            }
        } else if (const auto number = value.get<std::int64_t>();
                   number >= std::numeric_limits<int>::min() &&
                   number <= std::numeric_limits<int>::max()) {
            return static_cast<int>(number);
        }
    }
    failWrongType(key, "tam sayı");
}

// Integers count as numbers too, so both 7 and 6.5 are read.
double requireNumber(const Json& object, std::string_view key) {
    const Json& value = require(object, key);
    if (!value.is_number()) failWrongType(key, "sayı");
    return value.get<double>();
}

bool requireBool(const Json& object, std::string_view key) {
    const Json& value = require(object, key);
    if (!value.is_boolean()) failWrongType(key, "doğru/yanlış değeri");
    return value.get<bool>();
}

const Json& requireArray(const Json& object, std::string_view key) {
    const Json& value = require(object, key);
    if (!value.is_array()) failWrongType(key, "liste");
    return value;
}

Timestamp requireTimestamp(const Json& object, std::string_view key) {
    const std::string text = requireString(object, key);
    const std::optional<Timestamp> time = parseIsoTimestamp(text);
    // Text that is no valid time is reported as a wrong type, although the value is a string.
    if (!time) failWrongType(key, "ISO-8601 tarih");
    return *time;
}

std::optional<std::string> optionalString(const Json& object, std::string_view key) {
    const Json* value = find(object, key);
    if (value == nullptr || value->is_null()) return std::nullopt;
    if (!value->is_string()) failWrongType(key, "metin");
    return value->get<std::string>();
}

std::optional<int> optionalIntFromNumber(const Json& object, std::string_view key) {
    const Json* value = find(object, key);
    if (value == nullptr || value->is_null()) return std::nullopt;
    return intFromNumber(*value, key);
}

int intFromNumber(const Json& value, std::string_view key) {
    if (value.is_number()) {
        // The fraction is cut before the range check, so 2147483647.9 still fits as 2147483647,
        // and -3.7 becomes -3.
        const double number = std::trunc(value.get<double>());
        if (fitsInt(number)) return static_cast<int>(number);
    }
    failWrongType(key, "tam sayı");
}

std::string compactText(const Json& document) {
    return document.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace kestrin::json_fields
