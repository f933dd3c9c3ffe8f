#pragma once
// The time of day on the machine's clock, for time stamps that a person reads.

#include <cstdint>

namespace wl {

// A moment on the wall clock with the local time zone's offset from UTC at that moment.
struct WallTime {
    int64_t unixMillis = 0;     // since 1970-01-01 00:00 UTC
    int32_t offsetMinutes = 0;  // local time minus UTC: +60 in Berlin in winter
};

// Now, with the local offset.
WallTime WallClockNow();

struct TimeOfDay {
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

// Now, in the local time zone.
TimeOfDay LocalTimeOfDay();

}  // namespace wl
