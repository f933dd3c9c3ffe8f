#pragma once
// What UDisks2 knows, read from its ObjectManager's GetManagedObjects answer: the file systems
// (objects that are both a Block and a Filesystem) and the drives they sit on.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/drive_service.h"

struct sd_bus_message;

namespace wl {

struct UdisksVolume {
    ServiceVolume volume;
    // Block.Drive: the drive's object path, "/" for a device without one (a loop device).
    std::string drive = "/";
};

struct UdisksDrive {
    bool canPowerOff = false;
    bool ejectable = false;
};

struct UdisksSnapshot {
    std::vector<UdisksVolume> volumes;
    std::map<std::string, UdisksDrive> drives;
};

// Reads a{oa{sa{sv}}}; a property of an unexpected type, or a malformed entry, is skipped.
// Nothing when the answer is not of that shape at all.
std::optional<UdisksSnapshot> ParseManagedObjects(sd_bus_message* reply);

// Reads Filesystem.MountPoints (aay) from a variant, or from a Properties.Get answer.
std::vector<std::filesystem::path> ReadMountPointsVariant(sd_bus_message* message);

// The file system by its object path, or by a mount point; a drive root's trailing separator
// and other spellings of the same path match.
const UdisksVolume* FindVolumeById(const UdisksSnapshot& snapshot, const std::string& id);
const UdisksVolume* FindVolumeByMountPoint(const UdisksSnapshot& snapshot,
                                           const std::filesystem::path& mountPoint);

}  // namespace wl
