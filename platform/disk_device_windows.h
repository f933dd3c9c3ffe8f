#pragma once
// The Plug and Play device of a disk, found among SetupAPI's disks by the storage driver's number
// for it, and the device above it that can be removed: a USB stick's or a card reader's USB
// device, or the disk itself where it is removable on its own.

#include "platform/drive_volume_windows.h"

// cfgmgr32.h after windows.h, which it needs.
#include <cfgmgr32.h>

#include <optional>

namespace wl {

// The disk's device instance; empty when no present disk has that number.
std::optional<DEVINST> DiskDevice(const DiskNumber& disk);

// The disk itself or the nearest device above it that Windows can remove; the disk when none
// says it can (then Windows' own answer to the eject tells why not).
DEVINST RemovableDevice(DEVINST disk);

}  // namespace wl
