/*
 * Turns the reply of UDisks2's GetManagedObjects into a snapshot by walking its nested D-Bus
 * containers with sd-bus's cursor-based reader. ParseManagedObjects enters each object entry,
 * ReadInterfaces walks that object's interfaces, ReadProperties walks each interface's properties,
 * and ReadProperty copies the few kept values into an ObjectProperties and skips the rest. Each
 * reader must leave the cursor just past what it consumed, because its caller exits the enclosing
 * container next. Objects that carry both Block and Filesystem become volumes, and objects that
 * carry Drive become drive entries keyed by object path.
 */
#include "platform/udisks_snapshot_linux.h"

#include <systemd/sd-bus.h>

#include <algorithm>
#include <string_view>

namespace wl {
namespace {

constexpr std::string_view kBlock = "org.freedesktop.UDisks2.Block";
constexpr std::string_view kFilesystem = "org.freedesktop.UDisks2.Filesystem";
constexpr std::string_view kDrive = "org.freedesktop.UDisks2.Drive";

// The properties of one object that matter here, whichever interfaces carry them.
struct ObjectProperties {
    bool isBlock = false;
    bool isFilesystem = false;
    bool isDrive = false;
    std::string device;
    std::string label;
    // Stays "/" when the object has no Block.Drive property, the same default as UdisksVolume.
    std::string drive = "/";
    // Only non-empty entries are added here; see ReadMountPoints.
    std::vector<std::filesystem::path> mountPoints;
    bool canPowerOff = false;
    bool ejectable = false;
};

// A NUL-terminated byte string (ay), as UDisks2 gives device files and mount points.
bool ReadByteString(sd_bus_message* message, std::string& text) {
    const void* bytes = nullptr;
    size_t size = 0;
    if (sd_bus_message_read_array(message, 'y', &bytes, &size) < 0) {
        return false;
    }
    text.assign(static_cast<const char*>(bytes), size);
    // Cuts at the first NUL, so a 10-byte array "/dev/sdb1\0" becomes "/dev/sdb1"; anything after
    // an embedded NUL is dropped too.
    text.erase(std::find(text.begin(), text.end(), '\0'), text.end());
    return true;
}

bool ReadString(sd_bus_message* message, char type, std::string& text) {
    const char* value = nullptr;
    // A null string is treated as a failed read, so `text` is left unchanged.
    if (sd_bus_message_read_basic(message, type, &value) < 0 || value == nullptr) {
        return false;
    }
    text = value;
    return true;
}

bool ReadBool(sd_bus_message* message, bool& value) {
    int raw = 0;
    if (sd_bus_message_read_basic(message, 'b', &raw) < 0) {
        return false;
    }
    value = raw != 0;
    return true;
}

bool ReadMountPoints(sd_bus_message* message, std::vector<std::filesystem::path>& mountPoints) {
    // A return of 0 means the next item is not an aay array, and that counts as failure just as an
    // error does.
    if (sd_bus_message_enter_container(message, 'a', "ay") <= 0) {
        return false;
    }
    // With complete=false this tests only the end of the current array, so 0 means another element
    // follows.
    while (sd_bus_message_at_end(message, false) == 0) {
        std::string point;
        if (!ReadByteString(message, point)) {
            return false;
        }
        // An entry that held only a NUL would give an empty path, so it is left out.
        if (!point.empty()) {
            mountPoints.emplace_back(point);
        }
    }
    return sd_bus_message_exit_container(message) >= 0;
}

// One property's variant: read when it has the type expected, skipped otherwise.
bool ReadProperty(sd_bus_message* message, std::string_view interface, std::string_view name,
                  ObjectProperties& object) {
    char type = 0;
    const char* contents = nullptr;
    // The variant's inner signature comes back in `contents`, and the cursor does not move.
    if (sd_bus_message_peek_type(message, &type, &contents) <= 0 || type != 'v' ||
        contents == nullptr) {
        return false;
    }
    const std::string_view signature = contents;
    // Reads the variant only when its signature is exactly `expected`, so a property of another
    // type leaves the field at its default.
    auto read = [&](std::string_view expected, auto&& reader) {
        if (signature != expected) {
            // Skipping the whole variant puts the cursor at the end of the dict entry, so the
            // caller's exit_container still matches.
            return sd_bus_message_skip(message, "v") >= 0;
        }
        if (sd_bus_message_enter_container(message, 'v', contents) <= 0) {
            return false;
        }
        const bool good = reader();
        // The variant is exited even when the reader failed, and the call reports success only if
        // both steps worked.
        return sd_bus_message_exit_container(message) >= 0 && good;
    };
    if (interface == kBlock && name == "Device") {
        return read("ay", [&] { return ReadByteString(message, object.device); });
    }
    if (interface == kBlock && name == "IdLabel") {
        return read("s", [&] { return ReadString(message, 's', object.label); });
    }
    if (interface == kBlock && name == "Drive") {
        return read("o", [&] { return ReadString(message, 'o', object.drive); });
    }
    if (interface == kFilesystem && name == "MountPoints") {
        return read("aay", [&] { return ReadMountPoints(message, object.mountPoints); });
    }
    if (interface == kDrive && name == "CanPowerOff") {
        return read("b", [&] { return ReadBool(message, object.canPowerOff); });
    }
    if (interface == kDrive && name == "Ejectable") {
        return read("b", [&] { return ReadBool(message, object.ejectable); });
    }
    // Every property not listed above is skipped whole, so any interface with any properties can
    // be parsed.
    return sd_bus_message_skip(message, "v") >= 0;
}

// a{sv} of one interface.
bool ReadProperties(sd_bus_message* message, std::string_view interface, ObjectProperties& object) {
    if (sd_bus_message_enter_container(message, 'a', "{sv}") <= 0) {
        return false;
    }
    // Entering returns 0 once the array has no more entries, and that ends the loop.
    while (sd_bus_message_enter_container(message, 'e', "sv") > 0) {
        std::string name;
        if (!ReadString(message, 's', name) || !ReadProperty(message, interface, name, object)) {
            return false;
        }
        if (sd_bus_message_exit_container(message) < 0) {
            return false;
        }
    }
    return sd_bus_message_exit_container(message) >= 0;
}

// a{sa{sv}} of one object.
bool ReadInterfaces(sd_bus_message* message, ObjectProperties& object) {
    if (sd_bus_message_enter_container(message, 'a', "{sa{sv}}") <= 0) {
        return false;
    }
    while (sd_bus_message_enter_container(message, 'e', "sa{sv}") > 0) {
        std::string interface;
        if (!ReadString(message, 's', interface) || !ReadProperties(message, interface, object)) {
            return false;
        }
        // The flags are ORed, so the order in which interfaces appear does not matter, and an
        // interface with an empty property dict still sets its flag.
        object.isBlock = object.isBlock || interface == kBlock;
        object.isFilesystem = object.isFilesystem || interface == kFilesystem;
        object.isDrive = object.isDrive || interface == kDrive;
        if (sd_bus_message_exit_container(message) < 0) {
            return false;
        }
    }
    return sd_bus_message_exit_container(message) >= 0;
}

}  // namespace

std::optional<UdisksSnapshot> ParseManagedObjects(sd_bus_message* reply) {
    // The answer is rejected only when its outermost container is not the expected array.
    if (sd_bus_message_enter_container(reply, 'a', "{oa{sa{sv}}}") <= 0) {
        return std::nullopt;
    }
    UdisksSnapshot snapshot;
    while (sd_bus_message_enter_container(reply, 'e', "oa{sa{sv}}") > 0) {
        std::string path;
        ObjectProperties object;
        if (!ReadString(reply, 'o', path) || !ReadInterfaces(reply, object)) {
            // Where in the answer a malformed entry left off is not known: keep what was read.
            return snapshot;
        }
        // A Block without a Filesystem is not listed, and neither is a Filesystem without a Block.
        if (object.isBlock && object.isFilesystem) {
            snapshot.volumes.push_back(
                {ServiceVolume{path, object.device, object.label, object.mountPoints},
                 object.drive});
        }
        if (object.isDrive) {
            // If the same path appears twice, the later entry replaces the earlier one.
            snapshot.drives[path] = UdisksDrive{object.canPowerOff, object.ejectable};
        }
        if (sd_bus_message_exit_container(reply) < 0) {
            return snapshot;
        }
    }
    // The result is not checked: every entry has been read by this point.
    sd_bus_message_exit_container(reply);
    return snapshot;
}

std::vector<std::filesystem::path> ReadMountPointsVariant(sd_bus_message* message) {
    std::vector<std::filesystem::path> mountPoints;
    // If the variant does not hold aay, nothing is read and the list stays empty.
    if (sd_bus_message_enter_container(message, 'v', "aay") > 0) {
        // If reading stops partway, the mount points read so far are still returned.
        ReadMountPoints(message, mountPoints);
        sd_bus_message_exit_container(message);
    }
    return mountPoints;
}

// Linear scan that returns the first match; the pointer refers into snapshot.volumes and stays
// valid only while that vector is unchanged.
const UdisksVolume* FindVolumeById(const UdisksSnapshot& snapshot, const std::string& id) {
    for (const UdisksVolume& volume : snapshot.volumes) {
        if (volume.volume.id == id) {
            return &volume;
        }
    }
    return nullptr;
}

// Returns the first volume that has any mount point SameMountPoint accepts, checking volumes in
// snapshot order.
const UdisksVolume* FindVolumeByMountPoint(const UdisksSnapshot& snapshot,
                                           const std::filesystem::path& mountPoint) {
    for (const UdisksVolume& volume : snapshot.volumes) {
        for (const std::filesystem::path& point : volume.volume.mountPoints) {
            if (SameMountPoint(point, mountPoint)) {
                return &volume;
            }
        }
    }
    return nullptr;
}

}  // namespace wl
