#pragma once
// Removing a drive safely the Windows way: its volume flushed, the disk under it found among the
// Plug and Play manager's devices, and the device that can be removed (the USB stick, the card
// reader) ejected, which dismounts the file system first and is refused while anyone holds it.

#include <filesystem>

#include "platform/clock.h"
#include "platform/drive_service.h"

namespace wl {

// Whether a removal of the drive at `root` can be asked for: a drive letter of a local disk
// (removable or fixed: USB disks often call themselves fixed). Windows' answer to the eject then
// tells where one cannot be removed after all. Quick: the drive itself is not asked.
bool CanAskForRemoval(const std::filesystem::path& root);

// Removes the drive whose root (or any path on it) is given, "E:\"; answers when Windows has.
// Waits on `clock` only for a drive that Windows said it ejected, until its volume is gone.
DriveRequestResult RemoveDriveSafely(const std::filesystem::path& root, Clock& clock);

// An eject's answer held against the drive itself: kDone stands only once the drive at `root`
// ("E:\") no longer answers, within the few seconds Windows takes to take its letter away;
// else the removal failed, whatever Windows said.
DriveRequestResult ConfirmRemoval(DriveRequestResult answer, const std::filesystem::path& root,
                                  Clock& clock);

}  // namespace wl
