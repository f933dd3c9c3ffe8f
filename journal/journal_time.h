#pragma once
// The journal's times as text: UTC in ISO 8601 with the local offset beside it, and the local
// time a person reads.

#include <optional>
#include <string>
#include <string_view>

#include "platform/local_time.h"

namespace wl {

// "2026-12-14T13:03:05.123Z"
std::string UtcText(const WallTime& time);
// "+01:00", "-05:30", "+00:00"
std::string OffsetText(int32_t offsetMinutes);
// The local time of the moment, "2026-12-14 14:03:05"; without seconds, "2026-12-14 14:03".
std::string LocalText(const WallTime& time, bool withSeconds = true);

// The moment a journal's "time" and "offset" fields tell; nothing for texts that are not such.
std::optional<WallTime> ParseJournalTime(std::string_view utc, std::string_view offset);

// The start of `since`: "YYYY-MM-DD" (midnight, local time at `offsetMinutes`) or a full
// ISO 8601 time ("2026-12-14T14:03", seconds and fraction optional, "Z" or "+01:00"; without
// one, local time at `offsetMinutes`); in milliseconds since 1970 UTC. Nothing when it is neither.
std::optional<int64_t> ParseSince(std::string_view since, int32_t offsetMinutes);

}  // namespace wl
