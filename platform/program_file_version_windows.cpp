/*
 * Reads the running program's version resource and takes major, minor and third from the fixed
 * file version.
 */
#include <windows.h>

#include <vector>

#include "platform/program_file.h"
#include "platform/program_file_version.h"

namespace wl {

std::optional<FileVersion> ProgramFileVersion() {
    const std::filesystem::path file = ProgramFilePath();
    DWORD handle = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(file.c_str(), &handle);
    // A zero size gives no version at all.
    if (size == 0) {
        return std::nullopt;
    }
    FileVersion version;
    std::vector<unsigned char> block(size);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // If the block or its root fixed-info cannot be read, the default 1.0.0 is returned rather
    // than nothing.
    if (::GetFileVersionInfoW(file.c_str(), 0, size, block.data()) &&
        ::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) &&
        fixed != nullptr && length >= sizeof(VS_FIXEDFILEINFO)) {
        version.major = HIWORD(fixed->dwFileVersionMS);
        version.minor = LOWORD(fixed->dwFileVersionMS);
        version.third = HIWORD(fixed->dwFileVersionLS);
    }
    return version;
}

}  // namespace wl
