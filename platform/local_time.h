#pragma once
// The time of day on the machine's clock, for time stamps that a person reads.

namespace wl {

struct TimeOfDay {
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

// Now, in the local time zone.
TimeOfDay LocalTimeOfDay();

}  // namespace wl
