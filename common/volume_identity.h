#pragma once
// Which mounted file system a folder lies on, as the system tells file systems apart: on Linux
// the device number (major and minor) that every file of it reports, on Windows the volume serial
// number (in `major`, `minor` 0). Taken when an analyzer is found, so that a transfer can tell
// that its drive went away and left the bare mount folder behind on the PC's own disk.

#include <cstdint>

namespace wl {

struct VolumeIdentity {
    uint64_t major = 0;
    uint64_t minor = 0;
    bool operator==(const VolumeIdentity&) const = default;
};

}  // namespace wl
