// The offset follows the zone of the process: TZ set, in POSIX form so that no zone database is
// needed, and read again with tzset.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "platform/local_time.h"

namespace wl {
namespace {

class ZoneScope {
  public:
    explicit ZoneScope(const char* zone) {
        if (const char* previous = std::getenv("TZ")) {
            previous_ = previous;
        }
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ZoneScope() {
        if (previous_) {
            ::setenv("TZ", previous_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }
    ZoneScope(const ZoneScope&) = delete;
    ZoneScope& operator=(const ZoneScope&) = delete;

  private:
    std::optional<std::string> previous_;
};

TEST(WallClock, TellsTheOffsetOfTheProcesssZone) {
    // POSIX counts west of Greenwich as positive: "IST-5:30" is UTC+05:30.
    for (const auto& [zone, minutes] : {std::pair{"UTC0", 0}, std::pair{"IST-5:30", 330},
                                        std::pair{"NST+3:30", -210}, std::pair{"XYZ-14", 840}}) {
        const ZoneScope scope(zone);
        EXPECT_EQ(WallClockNow().offsetMinutes, minutes) << zone;
    }
}

}  // namespace
}  // namespace wl
