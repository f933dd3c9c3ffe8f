#include "platform/drive_volume_windows.h"

#include <winioctl.h>

#include <string>

namespace wl {
namespace {

class VolumeHandle {
  public:
    explicit VolumeHandle(HANDLE handle) : handle_(handle) {}
    VolumeHandle(const VolumeHandle&) = delete;
    VolumeHandle& operator=(const VolumeHandle&) = delete;
    ~VolumeHandle() {
        if (ok()) {
            ::CloseHandle(handle_);
        }
    }
    bool ok() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }

  private:
    HANDLE handle_;
};

HANDLE OpenVolume(const std::wstring& device, DWORD access) {
    // Shared both ways: the volume is in use by its file system and whoever has files open on it.
    return ::CreateFileW(device.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
}

}  // namespace

DriveVolume OpenDriveVolume(wchar_t letter) {
    const std::wstring device = std::wstring(L"\\\\.\\") + letter + L':';
    DriveVolume volume;
    {
        // Writing access is what flushing a whole volume takes.
        VolumeHandle writable(OpenVolume(device, GENERIC_READ | GENERIC_WRITE));
        if (writable.ok()) {
            // Flushing a volume is allowed to administrators only. A user who may not goes on
            // without it: the eject itself has the file system write everything out before it
            // lets the volume go, and refuses while that fails.
            volume.flushed = ::FlushFileBuffers(writable.get()) != FALSE;
        }
    }
    // The disk's number is asked of a handle without any access, which every user may open.
    VolumeHandle queried(OpenVolume(device, 0));
    if (!queried.ok()) {
        volume.openError = ::GetLastError();
        return volume;
    }
    STORAGE_DEVICE_NUMBER number{};
    DWORD returned = 0;
    if (::DeviceIoControl(queried.get(), IOCTL_STORAGE_GET_DEVICE_NUMBER, nullptr, 0, &number,
                          sizeof number, &returned, nullptr)) {
        volume.disk = DiskNumber{number.DeviceType, number.DeviceNumber};
    } else {
        volume.diskError = ::GetLastError();
    }
    return volume;
}

}  // namespace wl
