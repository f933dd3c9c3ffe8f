// Civil dates are worked out here by hand (days from 1970 and back), so that a journal's times
// read the same whatever time zone the machine is set to.

#include "journal/journal_time.h"

#include <cstdio>

namespace wl {
namespace {

constexpr int64_t kMillisPerMinute = 60 * 1000;
// 86,400,000: every day is counted at the same length, with no leap seconds, as Unix time counts.
constexpr int64_t kMillisPerDay = 24 * 60 * kMillisPerMinute;

struct CivilDate {
    int64_t year = 1970;
    int month = 1;  // 1 to 12
    int day = 1;    // 1 to 31
};

// A date and time of day in whatever zone the caller chose; the conversions below treat it as UTC.
struct CivilTime {
    CivilDate date;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

// Days since 1970-01-01 of a proleptic Gregorian date; eras of 400 years start on March 1st so
// that the leap day comes last.
int64_t DaysFromCivil(const CivilDate& date) {
    // January and February count as months 10 and 11 of the year before. Worked example:
    // 2024-03-01 gives era 5, yearOfEra 24, dayOfYear 0, dayOfEra 24*365+6 = 8766, then
    // 5*146097+8766-719468 = 19783 days.
    const int64_t year = date.year - (date.month <= 2 ? 1 : 0);
    // Rounds down for negative years: year -1 gives (-1-399)/400 = -1, so it falls in era -1
    // rather than era 0.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    // Months count from March as 0; (153*m+2)/5 gives the days before month m, for instance 337
    // for February (m = 11).
    const int64_t dayOfYear =
        (153 * (date.month + (date.month > 2 ? -3 : 9)) + 2) / 5 + date.day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 146097 is the day count of 400 years (400*365 plus 97 leap days); 1970-01-01 works out to
    // exactly 719468 before the subtraction, so it maps to 0.
    return era * 146097 + dayOfEra - 719468;
}

CivilDate CivilFromDays(int64_t days) {
    days += 719468;
    // Floors negative day counts, so that dayOfEra always stays within 0 to 146096.
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    // Removes the era's leap days before dividing by 365; the /146096 term keeps the era's last
    // day (146096) at year 399 rather than 400.
    const int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;  // 0 is March
    CivilDate date;
    date.day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    // shiftedMonth 10 and 11 are January and February, which belong to the next calendar year,
    // hence the +1 on the year below.
    date.month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    date.year = yearOfEra + era * 400 + (date.month <= 2 ? 1 : 0);
    return date;
}

int64_t FloorDiv(int64_t value, int64_t divisor) {
    // Rounds toward minus infinity: FloorDiv(-1, 86400000) is -1, so one millisecond before 1970
    // lands on 1969-12-31 at 23:59:59.999.
    return value / divisor - ((value % divisor != 0 && (value < 0) != (divisor < 0)) ? 1 : 0);
}

CivilTime CivilFromMillis(int64_t millis) {
    const int64_t days = FloorDiv(millis, kMillisPerDay);
    // Because the division is floored, ofDay is 0 to 86,399,999 even for times before 1970.
    int64_t ofDay = millis - days * kMillisPerDay;
    CivilTime time;
    time.date = CivilFromDays(days);
    time.millisecond = static_cast<int>(ofDay % 1000);
    ofDay /= 1000;
    time.second = static_cast<int>(ofDay % 60);
    ofDay /= 60;
    time.minute = static_cast<int>(ofDay % 60);
    time.hour = static_cast<int>(ofDay / 60);
    return time;
}

int64_t MillisFromCivil(const CivilTime& time) {
    return DaysFromCivil(time.date) * kMillisPerDay +
           ((time.hour * 60 + time.minute) * 60 + time.second) * int64_t{1000} + time.millisecond;
}

bool IsLeapYear(int64_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int64_t year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be 1 to 12 to index the table; ReadDate checks that before calling.
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

std::string DateText(const CivilDate& date) {
    char text[32];
    std::snprintf(text, sizeof text, "%04lld-%02d-%02d", static_cast<long long>(date.year),
                  date.month, date.day);
    return text;
}

// Reads what a text holds, left to right, refusing anything out of its place.
class Reader {
  public:
    explicit Reader(std::string_view text) : text_(text) {}

    bool AtEnd() const { return at_ == text_.size(); }
    char Peek() const { return AtEnd() ? '\0' : text_[at_]; }

    bool Take(char expected) {
        // Checking AtEnd keeps Take('\0') from matching past the text, where Peek also answers
        // '\0'.
        if (Peek() != expected || AtEnd()) {
            return false;
        }
        ++at_;
        return true;
    }

    // Exactly `count` decimal digits.
    bool Digits(size_t count, int& value) {
        // At_ advances only when all `count` characters are digits; on failure the reader stays
        // where it was.
        if (text_.size() - at_ < count) {
            return false;
        }
        value = 0;
        for (size_t i = 0; i < count; ++i) {
            const char c = text_[at_ + i];
            if (c < '0' || c > '9') {
                return false;
            }
            value = value * 10 + (c - '0');
        }
        at_ += count;
        return true;
    }

    // One digit or more after a decimal point, kept to milliseconds.
    bool Fraction(int& millisecond) {
        millisecond = 0;
        size_t count = 0;
        // Every digit is consumed but only the first three count, truncated rather than rounded:
        // ".5" gives 500 and ".12345" gives 123.
        for (; !AtEnd() && Peek() >= '0' && Peek() <= '9'; ++at_, ++count) {
            if (count < 3) {
                millisecond = millisecond * 10 + (Peek() - '0');
            }
        }
        for (size_t shown = count; shown < 3; ++shown) {
            millisecond *= 10;
        }
        return count > 0;
    }

  private:
    std::string_view text_;
    size_t at_ = 0;
};

bool ReadDate(Reader& reader, CivilDate& date) {
    int year = 0;
    // The year is read into an int because Digits takes an int, while CivilDate keeps it as
    // int64_t.
    if (!reader.Digits(4, year) || !reader.Take('-') || !reader.Digits(2, date.month) ||
        !reader.Take('-') || !reader.Digits(2, date.day)) {
        return false;
    }
    date.year = year;
    // The day is bounded by its month's length, so 2023-02-29 is refused and 2024-02-29 accepted.
    return date.month >= 1 && date.month <= 12 && date.day >= 1 &&
           date.day <= DaysInMonth(date.year, date.month);
}

// "HH:MM", then ":SS" and ".fff" when there.
bool ReadTimeOfDay(Reader& reader, CivilTime& time) {
    // Ranges are checked after reading, so "24:00" fails; second 60 is refused below as well.
    if (!reader.Digits(2, time.hour) || !reader.Take(':') || !reader.Digits(2, time.minute) ||
        time.hour > 23 || time.minute > 59) {
        return false;
    }
    // Without a second colon the time stops at minutes, and the seconds and milliseconds keep
    // their zero defaults.
    if (!reader.Take(':')) {
        return true;
    }
    if (!reader.Digits(2, time.second) || time.second > 59) {
        return false;
    }
    // A dot must be followed by at least one digit, so "12:00:00." fails.
    return !reader.Take('.') || reader.Fraction(time.millisecond);
}

// "+01:00", "-0530", "+02"; the sign already taken is `sign`.
bool ReadOffsetAfterSign(Reader& reader, int sign, int32_t& offsetMinutes) {
    int hours = 0;
    int minutes = 0;
    if (!reader.Digits(2, hours)) {
        return false;
    }
    // After the hours comes a colon with two digits, two bare digits or nothing: "+02" gives 120
    // minutes and "-0530" gives -330.
    if (reader.Take(':')) {
        if (!reader.Digits(2, minutes)) {
            return false;
        }
    } else if (!reader.AtEnd() && !reader.Digits(2, minutes)) {
        return false;
    }
    if (hours > 23 || minutes > 59) {
        return false;
    }
    offsetMinutes = sign * (hours * 60 + minutes);
    return true;
}

}  // namespace

std::string UtcText(const WallTime& time) {
    // Formats the instant itself in UTC, ignoring the offset: unixMillis 0 gives
    // "1970-01-01T00:00:00.000Z".
    const CivilTime civil = CivilFromMillis(time.unixMillis);
    char text[48];
    std::snprintf(text, sizeof text, "%sT%02d:%02d:%02d.%03dZ", DateText(civil.date).c_str(),
                  civil.hour, civil.minute, civil.second, civil.millisecond);
    return text;
}

std::string OffsetText(int32_t offsetMinutes) {
    // Widened before negating, so that even the most negative int32_t has a magnitude; -330 gives
    // "-05:30".
    const int64_t magnitude = offsetMinutes < 0 ? -int64_t{offsetMinutes} : offsetMinutes;
    char text[24];
    std::snprintf(text, sizeof text, "%c%02lld:%02lld", offsetMinutes < 0 ? '-' : '+',
                  static_cast<long long>(magnitude / 60), static_cast<long long>(magnitude % 60));
    return text;
}

std::string LocalText(const WallTime& time, bool withSeconds) {
    // Shifts the instant by its stored offset and formats the result as if it were UTC: unixMillis
    // 0 with offset 60 gives "1970-01-01 01:00:00".
    const CivilTime civil =
        CivilFromMillis(time.unixMillis + int64_t{time.offsetMinutes} * kMillisPerMinute);
    char text[48];
    if (withSeconds) {
        std::snprintf(text, sizeof text, "%s %02d:%02d:%02d", DateText(civil.date).c_str(),
                      civil.hour, civil.minute, civil.second);
    } else {
        std::snprintf(text, sizeof text, "%s %02d:%02d", DateText(civil.date).c_str(), civil.hour,
                      civil.minute);
    }
    return text;
}

std::optional<WallTime> ParseJournalTime(std::string_view utc, std::string_view offset) {
    Reader reader(utc);
    CivilTime time;
    // The UTC text must end in Z with nothing after it; the seconds and their fraction may be left
    // out.
    if (!ReadDate(reader, time.date) || !reader.Take('T') || !ReadTimeOfDay(reader, time) ||
        !reader.Take('Z') || !reader.AtEnd()) {
        return std::nullopt;
    }
    Reader offsetReader(offset);
    int32_t offsetMinutes = 0;
    // A missing sign is refused, so "05:30" is not read as an offset.
    const int sign = offsetReader.Take('+') ? 1 : offsetReader.Take('-') ? -1 : 0;
    if (sign == 0 || !ReadOffsetAfterSign(offsetReader, sign, offsetMinutes) ||
        !offsetReader.AtEnd()) {
        return std::nullopt;
    }
    // The UTC text alone fixes the instant; the offset is only kept for local display.
    return WallTime{MillisFromCivil(time), offsetMinutes};
}

// A date alone means midnight at `offsetMinutes`. A time ending in Z is read as UTC, one with a
// sign uses that offset, and one with neither keeps `offsetMinutes`.
std::optional<int64_t> ParseSince(std::string_view since, int32_t offsetMinutes) {
    Reader reader(since);
    CivilTime time;
    if (!ReadDate(reader, time.date)) {
        return std::nullopt;
    }
    if (!reader.AtEnd()) {
        if (!reader.Take('T') || !ReadTimeOfDay(reader, time)) {
            return std::nullopt;
        }
        if (reader.Take('Z')) {
            offsetMinutes = 0;
        } else if (reader.Peek() == '+' || reader.Peek() == '-') {
            // Peek has already shown a sign, so when '+' fails the '-' is certain to be taken; the
            // comma discards Take's result.
            const int sign = reader.Take('+') ? 1 : (reader.Take('-'), -1);
            if (!ReadOffsetAfterSign(reader, sign, offsetMinutes)) {
                return std::nullopt;
            }
        }
        if (!reader.AtEnd()) {
            return std::nullopt;
        }
    }
    // Local clock time minus the offset gives UTC: "1970-01-01" with offset 60 gives -3,600,000.
    return MillisFromCivil(time) - int64_t{offsetMinutes} * kMillisPerMinute;
}

}  // namespace wl
