// UDisks2's GetManagedObjects answer read into volumes and drives, from messages built here with
// sd-bus itself (on a connection that is never opened), including answers of the wrong shape.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <functional>

#include "platform/udisks_snapshot_linux.h"
#include "tests/udisks/bus_message_builder.h"

namespace wl {
namespace {

// A sealed message holding what `append` put in, ready to be read from its start.
class BuiltMessage {
  public:
    // sd-bus makes messages only on a started bus, so one end of a socket pair serves as its
    // connection and nothing is ever sent. Failures are EXPECTs, so a broken setup is reported but
    // the case still runs.
    explicit BuiltMessage(const std::function<void(sd_bus_message*)>& append) {
        // Messages are made only on an open connection: one to a socket pair, never used.
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends_), 0);
        EXPECT_GE(sd_bus_new(&bus_), 0);
        EXPECT_GE(sd_bus_set_fd(bus_, ends_[0], ends_[0]), 0);
        EXPECT_GE(sd_bus_start(bus_), 0);
        EXPECT_GE(sd_bus_message_new_method_call(bus_, &message_, "org.example", "/x",
                                                 "org.example", "X"),
                  0);
        append(message_);
        // Sealing fixes the contents, and rewinding with 1 moves the read position back to the
        // start. ParseManagedObjects can then read the message as if it had been received.
        EXPECT_GE(sd_bus_message_seal(message_, 1, 0), 0);
        EXPECT_GE(sd_bus_message_rewind(message_, 1), 0);
    }
    // The message is released before the bus it was made on, and the end of the pair kept here is
    // closed last.
    ~BuiltMessage() {
        sd_bus_message_unref(message_);
        sd_bus_close_unref(bus_);
        ::close(ends_[1]);
    }
    BuiltMessage(const BuiltMessage&) = delete;
    BuiltMessage& operator=(const BuiltMessage&) = delete;
    sd_bus_message* get() const { return message_; }

  private:
    int ends_[2] = {-1, -1};
    sd_bus* bus_ = nullptr;
    sd_bus_message* message_ = nullptr;
};

using test::ByteString;
using test::Close;
using test::Interface;
using test::Object;
using test::Open;
using test::Property;
constexpr const char* kBlock = test::kBlockInterface;
constexpr const char* kFilesystem = test::kFilesystemInterface;
constexpr const char* kDrive = test::kDriveInterface;

// Appends a Block interface carrying the properties the parser reads, each as a variant of its
// UDisks2 type. Device is a byte string ("ay") and Drive an object path.
void BlockOf(sd_bus_message* m, const std::string& device, const char* label, const char* drive) {
    Interface(m, kBlock, [&] {
        Property(m, "Device", "ay", [&] { ByteString(m, device); });
        Property(m, "IdLabel", "s", [&] { sd_bus_message_append(m, "s", label); });
        Property(m, "Drive", "o", [&] { sd_bus_message_append(m, "o", drive); });
        // A fixed size of 4194304 bytes (4 MiB) for every block built here.
        Property(m, "Size", "t", [&] { sd_bus_message_append(m, "t", uint64_t{4194304}); });
    });
}

// MountPoints is an array of byte strings. An empty vector still adds the Filesystem interface,
// and that interface is what the test below shows turns a block into a volume.
void FilesystemAt(sd_bus_message* m, const std::vector<std::string>& mountPoints) {
    Interface(m, kFilesystem, [&] {
        Property(m, "MountPoints", "aay", [&] { test::ByteStrings(m, mountPoints); });
    });
}

// Answer shape a{oa{sa{sv}}}: object path to interface name to property name to variant.
TEST(UdisksSnapshot, VolumesAreTheBlocksWithAFilesystemAndKeepTheirDrive) {
    BuiltMessage answer([](sd_bus_message* m) {
        Open(m, 'a', "{oa{sa{sv}}}");
        Object(m, "/org/freedesktop/UDisks2/block_devices/sdb1", [&] {
            BlockOf(m, "/dev/sdb1", "TKB_0001", "/org/freedesktop/UDisks2/drives/Stick");
            FilesystemAt(m, {"/media/op/TKB_0001"});
        });
        // The whole disk: a block without a file system is no volume.
        Object(m, "/org/freedesktop/UDisks2/block_devices/sdb",
               [&] { BlockOf(m, "/dev/sdb", "", "/org/freedesktop/UDisks2/drives/Stick"); });
        // A filesystem with no mount points whose Drive is the path "/".
        Object(m, "/org/freedesktop/UDisks2/block_devices/loop0", [&] {
            BlockOf(m, "/dev/loop0", "TKC_7", "/");
            FilesystemAt(m, {});
        });
        Object(m, "/org/freedesktop/UDisks2/drives/Stick", [&] {
            Interface(m, kDrive, [&] {
                Property(m, "CanPowerOff", "b", [&] { sd_bus_message_append(m, "b", 1); });
                Property(m, "Ejectable", "b", [&] { sd_bus_message_append(m, "b", 0); });
            });
        });
        Close(m);
    });
    // The answer is read once, from the position where BuiltMessage's rewind left it.
    const std::optional<UdisksSnapshot> snapshot = ParseManagedObjects(answer.get());
    ASSERT_TRUE(snapshot.has_value());
    // Of the three blocks only the two with a Filesystem interface become volumes, in the order
    // they were appended. The drive object is no volume.
    ASSERT_EQ(snapshot->volumes.size(), 2u);
    const UdisksVolume& stick = snapshot->volumes[0];
    EXPECT_EQ(stick.volume.id, "/org/freedesktop/UDisks2/block_devices/sdb1");
    EXPECT_EQ(stick.volume.device, "/dev/sdb1");
    EXPECT_EQ(stick.volume.label, "TKB_0001");
    EXPECT_EQ(stick.volume.mountPoints, std::vector<std::filesystem::path>{"/media/op/TKB_0001"});
    EXPECT_EQ(stick.drive, "/org/freedesktop/UDisks2/drives/Stick");
    const UdisksVolume& loop = snapshot->volumes[1];
    EXPECT_EQ(loop.volume.label, "TKC_7");
    EXPECT_TRUE(loop.volume.mountPoints.empty());
    EXPECT_EQ(loop.drive, "/");
    ASSERT_EQ(snapshot->drives.count("/org/freedesktop/UDisks2/drives/Stick"), 1u);
    EXPECT_TRUE(snapshot->drives.at("/org/freedesktop/UDisks2/drives/Stick").canPowerOff);
    EXPECT_FALSE(snapshot->drives.at("/org/freedesktop/UDisks2/drives/Stick").ejectable);

    // Lookup by mount point finds the volume despite a trailing slash or a "." component. A parent
    // folder of the mount point finds nothing.
    EXPECT_EQ(FindVolumeByMountPoint(*snapshot, "/media/op/TKB_0001/"), &stick);
    EXPECT_EQ(FindVolumeByMountPoint(*snapshot, "/media/op/./TKB_0001"), &stick);
    EXPECT_EQ(FindVolumeByMountPoint(*snapshot, "/media/op"), nullptr);
    EXPECT_EQ(FindVolumeById(*snapshot, "/org/freedesktop/UDisks2/block_devices/loop0"), &loop);
    // The whole disk has no filesystem, so its id matches no volume.
    EXPECT_EQ(FindVolumeById(*snapshot, "/org/freedesktop/UDisks2/block_devices/sdb"), nullptr);
}

TEST(UdisksSnapshot, PropertiesOfAnUnexpectedTypeAreSkipped) {
    BuiltMessage answer([](sd_bus_message* m) {
        Open(m, 'a', "{oa{sa{sv}}}");
        Object(m, "/org/freedesktop/UDisks2/block_devices/sdc1", [&] {
            Interface(m, kBlock, [&] {
                Property(m, "Device", "s", [&] { sd_bus_message_append(m, "s", "/dev/sdc1"); });
                Property(m, "IdLabel", "u", [&] { sd_bus_message_append(m, "u", 7u); });
                Property(m, "Drive", "s", [&] { sd_bus_message_append(m, "s", "not a path"); });
            });
            Interface(m, kFilesystem, [&] {
                Property(m, "MountPoints", "as",
                         [&] { sd_bus_message_append(m, "as", 1, "/media/op/TKB_2"); });
            });
        });
        Object(m, "/org/freedesktop/UDisks2/drives/Odd", [&] {
            Interface(m, kDrive, [&] {
                Property(m, "CanPowerOff", "s", [&] { sd_bus_message_append(m, "s", "yes"); });
            });
        });
        Close(m);
    });
    // Device as "s", IdLabel as "u", Drive as "s" and MountPoints as "as" are each skipped. The
    // block still counts as a volume, with empty device and label, drive "/" and no mount points.
    // The drive still appears, with canPowerOff false.
    const std::optional<UdisksSnapshot> snapshot = ParseManagedObjects(answer.get());
    ASSERT_TRUE(snapshot.has_value());
    ASSERT_EQ(snapshot->volumes.size(), 1u);
    EXPECT_EQ(snapshot->volumes[0].volume.device, "");
    EXPECT_EQ(snapshot->volumes[0].volume.label, "");
    EXPECT_EQ(snapshot->volumes[0].drive, "/");
    EXPECT_TRUE(snapshot->volumes[0].volume.mountPoints.empty());
    EXPECT_FALSE(snapshot->drives.at("/org/freedesktop/UDisks2/drives/Odd").canPowerOff);
}

// Any body not of shape a{oa{sa{sv}}} yields nullopt rather than an empty snapshot.
TEST(UdisksSnapshot, AnAnswerOfAnotherShapeIsNoSnapshot) {
    BuiltMessage strings([](sd_bus_message* m) { sd_bus_message_append(m, "as", 1, "x"); });
    EXPECT_FALSE(ParseManagedObjects(strings.get()).has_value());
    // A message with no body at all counts as the wrong shape too.
    BuiltMessage empty([](sd_bus_message*) {});
    EXPECT_FALSE(ParseManagedObjects(empty.get()).has_value());
}

// A Properties Get answer is a single variant, here holding aay; its byte strings come back as
// paths in order.
TEST(UdisksSnapshot, MountPointsAreReadFromAPropertyAnswer) {
    BuiltMessage answer([](sd_bus_message* m) {
        // Containers are closed innermost first: the array, then the variant.
        Open(m, 'v', "aay");
        Open(m, 'a', "ay");
        ByteString(m, "/media/op/TKB_1");
        ByteString(m, "/mnt/second");
        Close(m);
        Close(m);
    });
    EXPECT_EQ(ReadMountPointsVariant(answer.get()),
              (std::vector<std::filesystem::path>{"/media/op/TKB_1", "/mnt/second"}));
    // A variant holding a string gives no mount points rather than a failure.
    BuiltMessage wrong([](sd_bus_message* m) { sd_bus_message_append(m, "v", "s", "/x"); });
    EXPECT_TRUE(ReadMountPointsVariant(wrong.get()).empty());
}

}  // namespace
}  // namespace wl
