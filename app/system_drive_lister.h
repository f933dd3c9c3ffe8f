#pragma once
// The drives of this machine, as its operating system lists them.

#include <memory>

#include "app/drive_list.h"

namespace wl {

// On Linux the mounted filesystems (the mount table, with udev's or libblkid's labels); on
// Windows the logical drives with their volume labels.
std::unique_ptr<IDriveLister> MakeSystemDriveLister();

}  // namespace wl
