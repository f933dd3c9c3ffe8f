#pragma once
// The drives an analyzer could be, with their roots and volume labels: the mounted filesystems
// on Linux, the logical drives on Windows.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/volume_identity.h"

namespace wl {

struct DriveInfo {
    // The mount point with a trailing separator ("/" stays "/"); on Windows the drive's root,
    // "E:\".
    std::filesystem::path root;
    // Empty when the filesystem has no label or none could be learnt.
    std::string label;
    // The file system mounted there, as the mount table (or Windows) names it without touching
    // the drive; nothing when unknown.
    std::optional<VolumeIdentity> volume = std::nullopt;
};

// The port detection asks; the real one reads the mount table (or asks Windows), tests may fake
// it.
class IDriveLister {
  public:
    virtual ~IDriveLister() = default;
    // Fills `drives` (cleared first) sorted by mount point, on Windows in the system's order; true,
    // also when there are none.
    virtual bool ListDrives(std::vector<DriveInfo>& drives) = 0;
};

// The mount point as a drive root: with its trailing separator.
std::filesystem::path DriveRootOf(const std::filesystem::path& mountPoint);

}  // namespace wl
