// Windows flushes a whole volume only through a handle of the volume, and only for an
// administrator. The program therefore brings every file it writes onto the device when it closes
// it (ByteFile, the whole-file operations, staged files) and renames with MOVEFILE_WRITE_THROUGH;
// the volume's flush comes on top where the user may ask for it. A device that is gone, or that
// refuses the flush, is reported.

#include <windows.h>

#include <string>
#include <vector>

#include "fs/device_flush.h"
#include "platform/file_error.h"

namespace wl {
namespace {

HANDLE Native(intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

// "\\.\E:" for a path on drive E:; empty for a path on no drive letter (a network share).
std::wstring VolumeDevice(const std::filesystem::path& path) {
    std::filesystem::path at = path.empty() ? std::filesystem::path(L".") : path;
    // What does not exist yet will be made on the volume of its nearest existing parent.
    while (::GetFileAttributesW(at.c_str()) == INVALID_FILE_ATTRIBUTES) {
        const std::filesystem::path parent =
            at.parent_path().empty() ? std::filesystem::path(L".") : at.parent_path();
        if (parent == at) {
            break;
        }
        at = parent;
    }
    std::vector<wchar_t> root(MAX_PATH + 1, L'\0');
    if (!::GetVolumePathNameW(at.c_str(), root.data(), static_cast<DWORD>(root.size()))) {
        return {};
    }
    const std::wstring volume(root.data());
    if (volume.size() != 3 || volume[1] != L':' || volume[2] != L'\\') {
        return {};
    }
    return L"\\\\.\\" + volume.substr(0, 2);
}

// Errors that say only that this volume cannot be flushed as a whole by this user or on this
// kind of device; the files themselves were flushed one by one.
bool MeansNoVolumeFlush(DWORD error) {
    return error == ERROR_ACCESS_DENIED || error == ERROR_INVALID_FUNCTION ||
           error == ERROR_NOT_SUPPORTED;
}

}  // namespace

DeviceFlush::DeviceFlush(const std::filesystem::path& path) {
    const std::wstring device = VolumeDevice(path);
    if (device.empty()) {
        openError_ = ERROR_NOT_SUPPORTED;
        return;
    }
    HANDLE volume =
        ::CreateFileW(device.c_str(), GENERIC_READ | GENERIC_WRITE,
                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (volume == INVALID_HANDLE_VALUE) {
        openError_ = static_cast<int>(::GetLastError());
        return;
    }
    handle_ = reinterpret_cast<intptr_t>(volume);
}

DeviceFlush::~DeviceFlush() {
    if (handle_ != kNone) {
        ::CloseHandle(Native(handle_));
    }
}

bool DeviceFlush::Flush(std::u16string& reason) {
    if (handle_ == kNone) {
        if (MeansNoVolumeFlush(static_cast<DWORD>(openError_))) {
            return true;
        }
        reason = FileErrorReason(openError_);
        return false;
    }
    if (!::FlushFileBuffers(Native(handle_))) {
        const DWORD error = ::GetLastError();
        if (MeansNoVolumeFlush(error)) {
            return true;
        }
        reason = FileErrorReason(static_cast<int>(error));
        return false;
    }
    return true;
}

}  // namespace wl
