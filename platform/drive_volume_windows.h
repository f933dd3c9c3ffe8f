#pragma once
// A drive letter's volume as a safe removal meets it: opened as \\.\E:, its file system flushed,
// and the number of the disk it lies on, which SetupAPI's disks are matched against.

// windows.h before the other headers of the system, which need its types.
#include <windows.h>

#include <optional>

namespace wl {

// The storage driver's name for a disk: its device type (FILE_DEVICE_DISK for a disk) and its
// number among the disks of that type.
struct DiskNumber {
    DWORD deviceType = 0;
    DWORD number = 0;
};

struct DriveVolume {
    // 0 when the volume could be opened; else GetLastError's code of the open.
    DWORD openError = 0;
    // Whether FlushFileBuffers on the volume succeeded (it needs rights a user may lack).
    bool flushed = false;
    // The disk under the volume; empty when the storage driver would not say.
    std::optional<DiskNumber> disk;
    // GetLastError's code of the disk number's query when it failed.
    DWORD diskError = 0;
};

// Opens the volume of a drive letter, flushes it and asks for its disk; every handle is closed
// again on return, so that none of them holds the drive.
DriveVolume OpenDriveVolume(wchar_t letter);

}  // namespace wl
