#include <windows.h>

#include <cstdint>

#include "platform/local_time.h"

namespace wl {
namespace {

// 100-nanosecond ticks since 1601-01-01 UTC.
int64_t Ticks(const FILETIME& time) {
    return static_cast<int64_t>((static_cast<uint64_t>(time.dwHighDateTime) << 32) |
                                time.dwLowDateTime);
}

constexpr int64_t kTicksPerMilli = 10000;
constexpr int64_t kUnixEpochTicks = 116444736000000000;  // 1970-01-01 in ticks since 1601

}  // namespace

WallTime WallClockNow() {
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    WallTime result{(Ticks(now) - kUnixEpochTicks) / kTicksPerMilli, 0};
    // The local time of that very moment, by the zone's rules for its year: daylight saving
    // applies as it did then, not as it does today.
    // Both sides go through SYSTEMTIME, which keeps whole milliseconds, so that the difference
    // is whole minutes.
    SYSTEMTIME utc{};
    SYSTEMTIME local{};
    FILETIME utcTime{};
    FILETIME localTime{};
    if (::FileTimeToSystemTime(&now, &utc) &&
        ::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local) &&
        ::SystemTimeToFileTime(&utc, &utcTime) && ::SystemTimeToFileTime(&local, &localTime)) {
        result.offsetMinutes =
            static_cast<int32_t>((Ticks(localTime) - Ticks(utcTime)) / (kTicksPerMilli * 60000));
    }
    return result;
}

TimeOfDay LocalTimeOfDay() {
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    return {now.wHour, now.wMinute, now.wSecond, now.wMilliseconds};
}

}  // namespace wl
