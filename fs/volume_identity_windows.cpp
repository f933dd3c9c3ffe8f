#include <windows.h>

#include <vector>

#include "fs/volume_identity.h"

namespace wl {

std::optional<VolumeIdentity> VolumeIdentityOf(const std::filesystem::path& path) {
    if (path.empty()) {
        return std::nullopt;
    }
    // The root of the volume the path lies on (a drive root or a mounted folder), then its
    // serial number.
    std::vector<wchar_t> root(path.native().size() + MAX_PATH + 1, L'\0');
    if (!::GetVolumePathNameW(path.c_str(), root.data(), static_cast<DWORD>(root.size()))) {
        return std::nullopt;
    }
    DWORD serial = 0;
    if (!::GetVolumeInformationW(root.data(), nullptr, 0, &serial, nullptr, nullptr, nullptr, 0)) {
        return std::nullopt;
    }
    return VolumeIdentity{serial, 0};
}

}  // namespace wl
