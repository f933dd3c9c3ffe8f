#pragma once
// The file system a path lies on, asked of the system at the moment of asking.

#include <filesystem>
#include <optional>

#include "common/volume_identity.h"

namespace wl {

// The identity of the file system holding `path` (stat's st_dev on Linux, the volume serial
// number of the path's volume on Windows); nothing when the path cannot be asked.
std::optional<VolumeIdentity> VolumeIdentityOf(const std::filesystem::path& path);

}  // namespace wl
