/*
 * Checks that WallClockNow lies between two readings of the system clock and gives an offset
 * within the range of real zones.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "platform/local_time.h"

namespace wl {
namespace {

// Milliseconds since the epoch on the system clock, read as the test's reference.
int64_t SystemMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

TEST(WallClock, AgreesWithTheSystemClockAndTellsARealOffset) {
    const int64_t before = SystemMillis();
    const WallTime now = WallClockNow();
    const int64_t after = SystemMillis();
    // One millisecond of slack on either side of the two reference readings.
    EXPECT_GE(now.unixMillis, before - 1);
    EXPECT_LE(now.unixMillis, after + 1);
    // The world's zones lie between UTC-12 and UTC+14.
    EXPECT_GE(now.offsetMinutes, -12 * 60);
    EXPECT_LE(now.offsetMinutes, 14 * 60);
}

}  // namespace
}  // namespace wl
