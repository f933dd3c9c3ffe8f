/*
 * Builds the Windows drive lister: a LogicalDriveLister fed by WindowsVolumeCalls, which wraps
 * GetLogicalDriveStringsW and GetVolumeInformationW and returns their UTF-16 text as char16_t,
 * relying on wchar_t being 16 bits on Windows.
 */
#include <windows.h>

#include <iterator>
#include <vector>

#include "app/logical_drives.h"
#include "app/system_drive_lister.h"

namespace wl {
namespace {

class WindowsVolumeCalls : public IVolumeCalls {
  public:
    std::u16string LogicalDriveStrings() override {
        // Asked first for the length the list needs, its final terminator included.
        const DWORD needed = ::GetLogicalDriveStringsW(0, nullptr);
        if (needed == 0) {
            return {};
        }
        std::vector<wchar_t> list(2 * static_cast<size_t>(needed), L'\0');
        const DWORD written = ::GetLogicalDriveStringsW(needed, list.data());
        // On success the count leaves out the final terminator; a list that grew since the first
        // call gets its larger needed size back instead. Both that and a failure give an empty
        // list. Example: roots "C:\" and "D:\" need 9 and write 8, so each root keeps its own
        // terminator.
        if (written == 0 || written > needed) {
            return {};
        }
        return std::u16string(reinterpret_cast<const char16_t*>(list.data()), written);
    }

    std::optional<VolumeInfo> Volume(const std::u16string& root) override {
        wchar_t label[200] = {};
        wchar_t fileSystem[50] = {};
        DWORD serial = 0;
        DWORD longestComponent = 0;
        DWORD flags = 0;
        // A failure gives no volume for that root; the file-system name, longest component and
        // flags are fetched but dropped.
        if (!::GetVolumeInformationW(reinterpret_cast<const wchar_t*>(root.c_str()), label,
                                     static_cast<DWORD>(std::size(label)), &serial,
                                     &longestComponent, &flags, fileSystem,
                                     static_cast<DWORD>(std::size(fileSystem)))) {
            return std::nullopt;
        }
        return VolumeInfo{std::u16string(reinterpret_cast<const char16_t*>(label)), serial};
    }
};

class LogicalDrives : public IDriveLister {
  public:
    LogicalDrives() : drives_(calls_) {}
    bool ListDrives(std::vector<DriveInfo>& drives) override { return drives_.ListDrives(drives); }

  private:
    // Declared before drives_, which keeps a reference to it, so it is constructed first.
    WindowsVolumeCalls calls_;
    LogicalDriveLister drives_;
};

}  // namespace

std::unique_ptr<IDriveLister> MakeSystemDriveLister() {
    return std::make_unique<LogicalDrives>();
}

}  // namespace wl
