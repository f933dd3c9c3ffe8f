/*
 * Compares mount points by their lexically normal form without a trailing separator, and finds a
 * file system in a service's snapshot by where it is mounted. CanRemove, the default for every
 * service, builds on these; a service that lists no volumes has to override it.
 */
#include "platform/drive_service.h"

namespace wl {
namespace {

std::filesystem::path WithoutTrailingSeparator(const std::filesystem::path& path) {
    std::filesystem::path normal = path.lexically_normal();
    // "/media/x/" has an empty file name; a bare root ("/", "E:\") keeps its separator.
    if (!normal.has_filename() && normal.has_relative_path()) {
        normal = normal.parent_path();
    }
    return normal;
}

}  // namespace

bool SameMountPoint(const std::filesystem::path& a, const std::filesystem::path& b) {
    return WithoutTrailingSeparator(a) == WithoutTrailingSeparator(b);
}

std::optional<ServiceVolume> VolumeMountedAt(const std::vector<ServiceVolume>& volumes,
                                             const std::filesystem::path& mountPoint) {
    for (const ServiceVolume& volume : volumes) {
        for (const std::filesystem::path& mounted : volume.mountPoints) {
            if (SameMountPoint(mounted, mountPoint)) {
                return volume;
            }
        }
    }
    return std::nullopt;
}

// The state is checked first, so Volumes is not called at all while the service is starting or
// unavailable, and whatever the last list held gives no removal then.
bool IDriveService::CanRemove(const std::filesystem::path& mountPoint) {
    return Status().state == DriveServiceState::kAvailable &&
           VolumeMountedAt(Volumes(), mountPoint).has_value();
}

}  // namespace wl
