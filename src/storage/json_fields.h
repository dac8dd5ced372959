#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "local_time.h"

// Typed access to the keys of a stored JSON object. Every reader throws
// RecordFormatException naming the key when it is missing or has the wrong type.
namespace kestrin::json_fields {

using Json = nlohmann::ordered_json;

const Json& requireObject(const Json& document);
std::string requireString(const Json& object, std::string_view key);
int requireInt(const Json& object, std::string_view key);
double requireNumber(const Json& object, std::string_view key);
bool requireBool(const Json& object, std::string_view key);
const Json& requireArray(const Json& object, std::string_view key);
Timestamp requireTimestamp(const Json& object, std::string_view key);
// Absent or null read as none.
std::optional<std::string> optionalString(const Json& object, std::string_view key);
// Any number, cut to a whole number; absent or null read as none.
std::optional<int> optionalIntFromNumber(const Json& object, std::string_view key);
// A number cut to a whole number, for lists whose numbers are read as integers.
int intFromNumber(const Json& value, std::string_view key);

[[noreturn]] void failWrongType(std::string_view key, std::string_view expected);
[[noreturn]] void failUnknownValue(std::string_view key);

// Compact JSON text; bytes that are not UTF-8 become U+FFFD instead of failing the save.
std::string compactText(const Json& document);

}  // namespace kestrin::json_fields
