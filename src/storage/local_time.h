#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace kestrin {

// A point in time to the microsecond, as records keep it.
using Timestamp = std::chrono::sys_time<std::chrono::microseconds>;

Timestamp currentTimestamp();

// ISO-8601 local date-time without a zone designator, always with six fraction digits:
// "2026-03-01T14:05:09.000123".
std::string toLocalIsoString(Timestamp time);

// Reads "YYYY-MM-DDTHH:MM:SS" (a blank instead of "T" allowed) with an optional fraction of
// a second and an optional zone ("Z", "+HH:MM", "+HHMM", "+HH"); without a zone the time is
// local. Fraction digits beyond the microsecond are cut off. None for anything else.
std::optional<Timestamp> parseIsoTimestamp(std::string_view text);

}  // namespace kestrin
