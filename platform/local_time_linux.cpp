#include <sys/time.h>

#include <ctime>

#include "platform/local_time.h"

namespace wl {

WallTime WallClockNow() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    ::localtime_r(&now.tv_sec, &local);
    // tm_gmtoff is the offset in force at that very moment, daylight saving included.
    return {static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000,
            static_cast<int32_t>(local.tm_gmtoff / 60)};
}

TimeOfDay LocalTimeOfDay() {
    timeval now{};
    ::gettimeofday(&now, nullptr);
    tm local{};
    ::localtime_r(&now.tv_sec, &local);
    return {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(now.tv_usec / 1000)};
}

}  // namespace wl
