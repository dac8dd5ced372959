/*
 * Checks the conversion between microsecond timestamps and ISO text. Writing gives local time
 * without a zone mark; parsing takes that form back and also accepts Z or a numeric offset. The
 * zoned cases compare with instants built from UTC dates, so they do not depend on the machine's
 * time zone.
 */
#include <gtest/gtest.h>

#include "storage/local_time.h"

namespace kestrin {
namespace {

using std::chrono::microseconds;
using std::chrono::sys_days;

Timestamp utc(std::chrono::year_month_day date, int h, int m, int s, long long us = 0) {
    return std::chrono::time_point_cast<microseconds>(sys_days(date)) + std::chrono::hours(h) +
           std::chrono::minutes(m) + std::chrono::seconds(s) + microseconds(us);
}

TEST(LocalTimeTest, LocalTextRoundTripsToTheMicrosecond) {
    const Timestamp now = currentTimestamp();
    const std::string text = toLocalIsoString(now);
    // 19 characters of date and time, the point and six digits make 26.
    ASSERT_EQ(text.size(), 26u) << text;
    EXPECT_EQ(text[10], 'T');
    EXPECT_EQ(text[19], '.');
    EXPECT_EQ(parseIsoTimestamp(text), now);

    // A whole second must still print all six zeros, so the text keeps its fixed length.
    const Timestamp exactSecond = std::chrono::floor<std::chrono::seconds>(now);
    EXPECT_EQ(toLocalIsoString(exactSecond).substr(19), ".000000");
    EXPECT_EQ(parseIsoTimestamp(toLocalIsoString(exactSecond)), exactSecond);
}

TEST(LocalTimeTest, ZonedAndShortFractionForms) {
    using namespace std::chrono;
    const auto day = 2026y / March / 1d;
    // The offset is subtracted to reach UTC: 14:05:09 at +03:00 is 11:05:09, and at -0130 it is
    // 15:35:09. Digits after the sixth are cut, not rounded, so .1234567899 gives 123456
    // microseconds.
    const std::pair<const char*, Timestamp> cases[] = {
        {"2026-03-01T14:05:09Z", utc(day, 14, 5, 9)},
        {"2026-03-01T14:05:09.5Z", utc(day, 14, 5, 9, 500000)},
        {"2026-03-01 14:05:09.000123Z", utc(day, 14, 5, 9, 123)},
        {"2026-03-01T14:05:09.1234567899Z", utc(day, 14, 5, 9, 123456)},
        {"2026-03-01T14:05:09+03:00", utc(day, 11, 5, 9)},
        {"2026-03-01T14:05:09-0130", utc(day, 15, 35, 9)},
        {"2026-03-01T14:05:09+03", utc(day, 11, 5, 9)},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(parseIsoTimestamp(text), expected) << text;
    }
}

TEST(LocalTimeTest, MalformedTextsAreRejected) {
    // Includes days and months the calendar lacks, hour 24, second 60, missing padding, an empty
    // fraction and a trailing space.
    const char* cases[] = {
        "", "2026-03-01", "2026-03-01T14:05", "2026-02-30T10:00:00", "2026-13-01T10:00:00",
        "2026-03-01T24:00:00", "2026-03-01T10:60:00", "2026-03-01T10:00:60", "2026-3-1T10:00:00",
        "2026-03-01T10:00:00.", "2026-03-01T10:00:00 ", "2026-03-01T10:00:00+3", "2026-03-01T10:00:00+03:0",
        "2026-03-01X10:00:00", "yesterday",
    };
    for (const char* text : cases) EXPECT_EQ(parseIsoTimestamp(text), std::nullopt) << text;
}

}  // namespace
}  // namespace kestrin
