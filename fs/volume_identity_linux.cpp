/*
 * Asks stat for the device a path lies on and splits that number into major and minor parts.
 */
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "fs/volume_identity.h"

namespace wl {

std::optional<VolumeIdentity> VolumeIdentityOf(const std::filesystem::path& path) {
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return VolumeIdentity{major(info.st_dev), minor(info.st_dev)};
}

}  // namespace wl
