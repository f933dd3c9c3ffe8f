/*
 * Checks the journal's time texts: UtcText, OffsetText and LocalText format a WallTime, and
 * ParseJournalTime must read the UTC and offset texts back to the same milliseconds and offset.
 * Malformed fields must be refused. ParseSince turns a user's date or time into a UTC millisecond
 * start; text without a zone is taken at the local offset it is given, +60 minutes in every case
 * here.
 */
#include "journal/journal_time.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace wl {
namespace {

// One moment: its instant and offset, and the three texts they must give.
struct MomentCase {
    int64_t unixMillis;
    int32_t offsetMinutes;
    const char* utc;
    const char* offset;
    const char* local;
};

void PrintTo(const MomentCase& c, std::ostream* out) {
    *out << c.utc << " at " << c.offset;
}

class JournalTimeMoments : public ::testing::TestWithParam<MomentCase> {};

// LocalText without seconds must be the first 16 characters of the full local text: "2026-12-14
// 14:03:05" becomes "2026-12-14 14:03".
TEST_P(JournalTimeMoments, ReadAsUtcOffsetAndLocalTimeAndBack) {
    const MomentCase& c = GetParam();
    const WallTime time{c.unixMillis, c.offsetMinutes};
    EXPECT_EQ(UtcText(time), c.utc);
    EXPECT_EQ(OffsetText(c.offsetMinutes), c.offset);
    EXPECT_EQ(LocalText(time), c.local);
    EXPECT_EQ(LocalText(time, false), std::string(c.local).substr(0, 16));
    // The UTC and offset texts must parse back to the exact millisecond and offset they came from.
    const std::optional<WallTime> parsed = ParseJournalTime(c.utc, c.offset);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->unixMillis, c.unixMillis);
    EXPECT_EQ(parsed->offsetMinutes, c.offsetMinutes);
}

// Local text is UTC moved by the offset: 13:03:05 UTC at +60 minutes reads 14:03:05, and the
// milliseconds appear only in the UTC text.
INSTANTIATE_TEST_SUITE_P(
    Moments, JournalTimeMoments,
    ::testing::Values(
        MomentCase{1797253385123, 60, "2026-12-14T13:03:05.123Z", "+01:00", "2026-12-14 14:03:05"},
        // New York on New Year's Eve: the local day is the year before.
        MomentCase{1767232800000, -300, "2026-01-01T02:00:00.000Z", "-05:00",
                   "2025-12-31 21:00:00"},
        // Half-hour offsets, east and west.
        MomentCase{1797278400000, 330, "2026-12-14T20:00:00.000Z", "+05:30", "2026-12-15 01:30:00"},
        MomentCase{1797278400000, -570, "2026-12-14T20:00:00.000Z", "-09:30",
                   "2026-12-14 10:30:00"},
        // Leap days: 2024 has one, 2000 too (divisible by 400), 2100 none.
        MomentCase{1709251199999, 60, "2024-02-29T23:59:59.999Z", "+01:00", "2024-03-01 00:59:59"},
        MomentCase{1709251199999, -60, "2024-02-29T23:59:59.999Z", "-01:00", "2024-02-29 22:59:59"},
        MomentCase{951825600000, 0, "2000-02-29T12:00:00.000Z", "+00:00", "2000-02-29 12:00:00"},
        MomentCase{4107540600000, 60, "2100-02-28T23:30:00.000Z", "+01:00", "2100-03-01 00:30:00"},
        // Before 1970 the division rounds down, not toward zero.
        MomentCase{-1, 0, "1969-12-31T23:59:59.999Z", "+00:00", "1969-12-31 23:59:59"}));

// Each pair must fail, whether the fault is in the UTC field or in the offset field; the offset
// needs a sign, two-digit hours and nothing after the minutes.
TEST(JournalTime, RefusesFieldsThatAreNoJournalTime) {
    for (const auto& [utc, offset] : std::initializer_list<std::pair<const char*, const char*>>{
             {"2026-12-14T13:03:05.123", "+01:00"},   // no Z
             {"2026-12-14 13:03:05.123Z", "+01:00"},  // no T
             {"2026-13-14T13:03:05.123Z", "+01:00"},
             {"2026-02-29T13:03:05.123Z", "+01:00"},  // no leap day in 2026
             {"2026-12-14T13:03:05.123Z", "01:00"},   // no sign
             {"2026-12-14T13:03:05.123Z", "+1:00"},
             {"2026-12-14T13:03:05.123Z", "+01:00x"},
             {"", ""}}) {
        EXPECT_FALSE(ParseJournalTime(utc, offset)) << utc << " " << offset;
    }
}

// A start of nullopt means the text must be refused.
struct SinceCase {
    const char* since;
    std::optional<int64_t> start;  // at a local offset of +01:00
};

void PrintTo(const SinceCase& c, std::ostream* out) {
    *out << '"' << c.since << '"';
}

class ParseSinceCases : public ::testing::TestWithParam<SinceCase> {};

// ParseSince receives the local offset as 60 minutes, the +01:00 that the expected starts assume.
TEST_P(ParseSinceCases, GiveTheStartInUtcOrNothing) {
    EXPECT_EQ(ParseSince(GetParam().since, 60), GetParam().start) << GetParam().since;
}

// One hour in milliseconds.
constexpr int64_t kHour = 3600 * 1000;
constexpr int64_t kFeb1Utc = 1769904000000;         // 2026-02-01 00:00 UTC
constexpr int64_t kDec14At1403Utc = 1797256980000;  // 2026-12-14 14:03 UTC

// Text without a zone is shifted back one hour: "2026-02-01" at +01:00 starts at 23:00 UTC the day
// before. A zone west of UTC adds, so -05:30 adds 5.5 hours. Fractions keep whole milliseconds
// only, so ".5" is 500 ms and ".123456" is 123 ms, and "+0100" is accepted without a colon.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseSinceCases,
    ::testing::Values(
        // A date starts at local midnight.
        SinceCase{"2026-02-01", kFeb1Utc - kHour}, SinceCase{"2024-02-29", 1709164800000 - kHour},
        // Times: local without a zone, else in the zone they name.
        SinceCase{"2026-12-14T14:03", kDec14At1403Utc - kHour},
        SinceCase{"2026-12-14T14:03Z", kDec14At1403Utc},
        SinceCase{"2026-12-14T14:03:05Z", kDec14At1403Utc + 5000},
        SinceCase{"2026-12-14T14:03:05.5Z", kDec14At1403Utc + 5500},
        SinceCase{"2026-12-14T14:03:05.123456Z", kDec14At1403Utc + 5123},
        SinceCase{"2026-12-14T14:03+02:00", kDec14At1403Utc - 2 * kHour},
        SinceCase{"2026-12-14T14:03-05:30", kDec14At1403Utc + 5 * kHour + 30 * 60000},
        SinceCase{"2026-12-14T14:03:05+0100", kDec14At1403Utc - kHour + 5000},
        // Refused: impossible dates and times, short fields, junk, other forms.
        SinceCase{"2026-13-01", std::nullopt}, SinceCase{"2026-00-10", std::nullopt},
        SinceCase{"2026-02-29", std::nullopt}, SinceCase{"2026-04-31", std::nullopt},
        SinceCase{"2026-2-1", std::nullopt}, SinceCase{"26-02-01", std::nullopt},
        SinceCase{"2026-02-01x", std::nullopt}, SinceCase{"2026-02-01 ", std::nullopt},
        SinceCase{"2026-02-01T", std::nullopt}, SinceCase{"2026-02-01T24:00", std::nullopt},
        SinceCase{"2026-02-01T12:60", std::nullopt}, SinceCase{"2026-02-01T12:00:61", std::nullopt},
        SinceCase{"2026-02-01T12:00:00.", std::nullopt},
        SinceCase{"2026-02-01T12:00Zx", std::nullopt},
        SinceCase{"2026-02-01T12:00+1", std::nullopt},
        SinceCase{"2026-02-01T12:00+01:00:00", std::nullopt},
        SinceCase{"2026-02-01 12:00", std::nullopt}, SinceCase{"yesterday", std::nullopt},
        SinceCase{"", std::nullopt}));

}  // namespace
}  // namespace wl
