/*
 * Sends protocol trace lines to standard error with a local time-of-day stamp when EnableTrace was
 * called or WAYLOAD_TRACE is set to something other than empty or "0"; otherwise they go to a sink
 * that discards them. ProgramTrace checks this on each call, so a reference fetched before
 * EnableTrace keeps discarding.
 */
#include "instrument/trace.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "common/utf16.h"
#include "platform/local_time.h"

namespace wl {
namespace {

bool enabledByCall = false;

bool TraceWanted() {
    if (enabledByCall) {
        return true;
    }
    const char* setting = std::getenv("WAYLOAD_TRACE");
    return setting != nullptr && std::string_view(setting) != "" &&
           std::string_view(setting) != "0";
}

}  // namespace

void StderrTrace::Trace(const std::u16string& line, std::span<const uint8_t> bytes) {
    const TimeOfDay now = LocalTimeOfDay();
    std::string text = Utf16ToUtf8(line);
    if (!bytes.empty()) {
        // Protocol words are ASCII; anything else is shown in hexadecimal.
        text += " [";
        for (uint8_t byte : bytes) {
            if (byte >= 0x20 && byte < 0x7F) {
                text += static_cast<char>(byte);
            } else {
                char hex[8];
                // Each other byte becomes four characters, so a carriage return 0x0D shows as
                // \x0D.
                std::snprintf(hex, sizeof hex, "\\x%02X", byte);
                text += hex;
            }
        }
        text += "]";
    }
    std::fprintf(stderr, "%02d:%02d:%02d.%03d %s\n", now.hour, now.minute, now.second,
                 now.millisecond, text.c_str());
}

ITraceSink& ProgramTrace() {
    static DiscardingTrace discarding;
    static StderrTrace toStderr;
    if (TraceWanted()) {
        return toStderr;
    }
    return discarding;
}

void EnableTrace() {
    enabledByCall = true;
}

}  // namespace wl
