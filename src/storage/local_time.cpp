/*
 * Converts between microsecond timestamps and ISO-8601 text. Writing gives local time without a
 * zone; reading takes such text as local time and applies an offset when one is given, so text
 * written here must be read back under the same time zone to mean the same instant. The parsing
 * helpers share the cursor `pos` and move it past what they accept, so their calls have to follow
 * the order of the text.
 */
#include "local_time.h"

#include <cstdio>
#include <ctime>

namespace kestrin {
namespace {

using std::chrono::duration_cast;
using std::chrono::microseconds;
using std::chrono::seconds;

// Both variants fill the caller's struct instead of a shared static one, so threads do not
// overwrite each other's result. Their argument order is opposite.
std::tm localCalendar(std::time_t time) {
    std::tm calendar{};
#ifdef _WIN32
    localtime_s(&calendar, &time);
#else
    localtime_r(&time, &calendar);
#endif
    return calendar;
}

// Reads exactly `count` decimal digits at `pos`.
std::optional<int> digitsAt(std::string_view text, size_t& pos, size_t count) {
    if (pos + count > text.size()) return std::nullopt;
    int value = 0;
    for (size_t i = 0; i < count; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    // Moved only after all digits have passed, so a failed read leaves `pos` where it was.
    pos += count;
    return value;
}

bool consume(std::string_view text, size_t& pos, char expected) {
    if (pos >= text.size() || text[pos] != expected) return false;
    ++pos;
    return true;
}

// The zone offset at `pos` ("Z", "±HH", "±HHMM", "±HH:MM"), or none when malformed.
std::optional<seconds> zoneOffsetAt(std::string_view text, size_t& pos) {
    if (consume(text, pos, 'Z')) return seconds(0);
    // The sign is noted before consume moves past it.
    const bool negative = pos < text.size() && text[pos] == '-';
    if (!consume(text, pos, '+') && !consume(text, pos, '-')) return std::nullopt;
    const auto hours = digitsAt(text, pos, 2);
    if (!hours || *hours > 23) return std::nullopt;
    int minutes = 0;
    // Minutes may be missing only at the end of the text: "+03" skips this block, "+0330" and
    // "+03:30" both read 30, and "+03:" fails.
    if (pos < text.size()) {
        consume(text, pos, ':');
        const auto parsed = digitsAt(text, pos, 2);
        if (!parsed || *parsed > 59) return std::nullopt;
        minutes = *parsed;
    }
    const seconds offset = std::chrono::hours(*hours) + std::chrono::minutes(minutes);
    // The sign covers hours and minutes together: "-03:30" gives -12600 seconds.
    return negative ? -offset : offset;
}

}  // namespace

// Cut to microseconds, the precision of the six written fraction digits, so no part of the time is
// lost in the text.
Timestamp currentTimestamp() {
    return std::chrono::time_point_cast<microseconds>(std::chrono::system_clock::now());
}

std::string toLocalIsoString(Timestamp time) {
    // Rounds down, not toward zero, so the fraction is never negative even before 1970: -0.25 s
    // becomes second -1 plus 750000 microseconds.
    const auto wholeSeconds = std::chrono::floor<seconds>(time);
    const auto fraction = (time - wholeSeconds).count();
    const std::tm calendar = localCalendar(std::chrono::system_clock::to_time_t(wholeSeconds));
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%06lld",
                  calendar.tm_year + 1900, calendar.tm_mon + 1, calendar.tm_mday,
                  calendar.tm_hour, calendar.tm_min, calendar.tm_sec,
                  static_cast<long long>(fraction));
    return buffer;
}

std::optional<Timestamp> parseIsoTimestamp(std::string_view text) {
    size_t pos = 0;
    const auto year = digitsAt(text, pos, 4);
    if (!year || !consume(text, pos, '-')) return std::nullopt;
    const auto month = digitsAt(text, pos, 2);
    if (!month || !consume(text, pos, '-')) return std::nullopt;
    const auto day = digitsAt(text, pos, 2);
    if (!day || !(consume(text, pos, 'T') || consume(text, pos, ' '))) return std::nullopt;
    const auto hour = digitsAt(text, pos, 2);
    if (!hour || !consume(text, pos, ':')) return std::nullopt;
    const auto minute = digitsAt(text, pos, 2);
    if (!minute || !consume(text, pos, ':')) return std::nullopt;
    const auto second = digitsAt(text, pos, 2);
    if (!second) return std::nullopt;

    const std::chrono::year_month_day date{std::chrono::year(*year),
                                           std::chrono::month(static_cast<unsigned>(*month)),
                                           std::chrono::day(static_cast<unsigned>(*day))};
    // Rejects dates such as 2023-02-29, which mktime below would otherwise shift to March 1. A
    // leap second written as 60 is refused as well.
    if (!date.ok() || *hour > 23 || *minute > 59 || *second > 59) return std::nullopt;

    long long micros = 0;
    if (consume(text, pos, '.') || consume(text, pos, ',')) {
        const size_t start = pos;
        // Digits after the sixth are dropped without rounding but still passed over, so the check
        // for leftover text works: ".1234567" gives 123456.
        for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
            if (pos - start < 6) micros = micros * 10 + (text[pos] - '0');
        }
        if (pos == start) return std::nullopt;
        // Pads short fractions to microseconds: ".5" reads as 5 and is multiplied by ten five
        // times, giving 500000.
        for (size_t digits = pos - start; digits < 6; ++digits) micros *= 10;
    }

    std::optional<seconds> zoneOffset;
    if (pos < text.size()) {
        zoneOffset = zoneOffsetAt(text, pos);
        // The zone must be the last thing in the text; anything after it makes the whole timestamp
        // invalid.
        if (!zoneOffset || pos != text.size()) return std::nullopt;
    }

    std::chrono::sys_seconds wholeSeconds;
    if (zoneOffset) {
        // The offset is subtracted to reach UTC: 12:00+03:00 is 09:00 UTC.
        wholeSeconds = std::chrono::sys_days(date) + std::chrono::hours(*hour) +
                       std::chrono::minutes(*minute) + seconds(*second) - *zoneOffset;
    } else {
        std::tm calendar{};
        calendar.tm_year = *year - 1900;
        calendar.tm_mon = *month - 1;
        calendar.tm_mday = *day;
        calendar.tm_hour = *hour;
        calendar.tm_min = *minute;
        calendar.tm_sec = *second;
        calendar.tm_isdst = -1;  // let the time zone rules decide
        const std::time_t time = std::mktime(&calendar);
        if (time == static_cast<std::time_t>(-1)) return std::nullopt;
        wholeSeconds = std::chrono::time_point_cast<seconds>(std::chrono::system_clock::from_time_t(time));
    }
    // The fraction is added last because mktime works in whole seconds.
    return wholeSeconds + microseconds(micros);
}

}  // namespace kestrin
