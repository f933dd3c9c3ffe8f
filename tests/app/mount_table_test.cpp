/*
 * Checks how mountinfo-style text becomes mount entries. DecodeMountEscapes turns the kernel's
 * octal escapes back into characters. ParseMountTable splits each line at its lone "-" separator,
 * keeps the mount point, source and major:minor device number of each well-formed line, lets a
 * later mount over the same point replace the earlier one, and returns the entries sorted by mount
 * point. ReadMountInfoText only loads the text from a file and reports whether it could.
 */
#include "app/mount_table.h"

#include <gtest/gtest.h>

#include "tests/app/fake_mounts.h"
#include "tests/support/temp_folder.h"

namespace wl {
namespace {

struct EscapeCase {
    const char* field;
    const char* decoded;
};

TEST(MountEscapes, DecodesTheKernelsOctalEscapes) {
    // Only a backslash followed by three octal digits is decoded, so \040 is a space and \134 a
    // backslash. "\04" at the end has only two digits and "\089" holds non-octal digits, and both
    // stay as written.
    const EscapeCase cases[] = {
        {"/media/plain", "/media/plain"},
        {"/media/TKB\\0400417", "/media/TKB 0417"},
        {"/a\\011b", "/a\tb"},
        {"/a\\012b", "/a\nb"},
        {"/back\\134slash", "/back\\slash"},
        {"/trailing\\04", "/trailing\\04"},
        {"/not\\089octal", "/not\\089octal"},
        {"\\040\\040", "  "},
    };
    for (const EscapeCase& c : cases) {
        EXPECT_EQ(DecodeMountEscapes(c.field), c.decoded) << c.field;
    }
}

TEST(MountTable, ListsMountPointsAndSourcesSorted) {
    // The lines come unsorted and the result is sorted by mount point, with the \040 in
    // "alpha\040one" decoded. The proc mount is kept, so non-device sources are not filtered here.
    const std::string text = test::MountInfoLine(30, "/media/zeta", "/dev/sdc1") +
                             test::MountInfoLine(31, "/", "/dev/vda1") +
                             test::MountInfoLine(32, "/media/alpha\\040one", "/dev/sdb1") +
                             test::MountInfoLine(33, "/proc", "proc", "proc");
    const std::vector<MountEntry> mounts = ParseMountTable(text);
    ASSERT_EQ(mounts.size(), 4u);
    const std::pair<const char*, const char*> expected[] = {
        {"/", "/dev/vda1"},
        {"/media/alpha one", "/dev/sdb1"},
        {"/media/zeta", "/dev/sdc1"},
        {"/proc", "proc"},
    };
    for (size_t i = 0; i < mounts.size(); ++i) {
        EXPECT_EQ(mounts[i].mountPoint, expected[i].first);
        EXPECT_EQ(mounts[i].source, expected[i].second);
    }
}

TEST(MountTable, ReadsTheSourceAfterTheSeparatorWhateverTheOptionalFields) {
    // Zero, two and one optional fields come before the "-". The source is always the field after
    // the filesystem type, and its escapes are decoded too.
    const std::string lines[] = {
        "36 35 98:0 / /mnt/none rw - ext3 /dev/sda1 rw\n",
        "36 35 98:0 /sub /mnt/two rw,noatime master:1 shared:7 - ext3 /dev/sda2 rw\n",
        "36 35 98:0 / /mnt/net\\040share rw shared:2 - nfs4 host:/export\\040x rw,vers=4\n",
    };
    const char* sources[] = {"/dev/sda1", "/dev/sda2", "host:/export x"};
    for (size_t i = 0; i < std::size(lines); ++i) {
        const std::vector<MountEntry> mounts = ParseMountTable(lines[i]);
        ASSERT_EQ(mounts.size(), 1u) << lines[i];
        EXPECT_EQ(mounts[0].source, sources[i]);
    }
}

// The device number of each mount comes from the table alone: a transfer later compares it with
// what the drive's root reports, to tell that the drive is still there.
TEST(MountTable, ReadsEachMountsDeviceNumber) {
    struct Case {
        const char* line;
        std::optional<VolumeIdentity> volume;
    };
    // A major and minor field that lacks the colon, holds a non-digit or has an empty major gives
    // no volume, but the entry itself is still kept.
    const Case cases[] = {
        {"36 35 8:17 / /media/tkb rw - vfat /dev/sdb1 rw\n", VolumeIdentity{8, 17}},
        {"36 35 0:52 / /mnt/sub rw - btrfs /dev/sda2 rw\n", VolumeIdentity{0, 52}},
        {"36 35 259:1048576 / /mnt/big rw - ext4 /dev/nvme0n1p9 rw\n",
         VolumeIdentity{259, 1048576}},
        {"36 35 8-17 / /mnt/odd rw - ext4 /dev/sdc1 rw\n", std::nullopt},
        {"36 35 8:x / /mnt/odd rw - ext4 /dev/sdc1 rw\n", std::nullopt},
        {"36 35 :17 / /mnt/odd rw - ext4 /dev/sdc1 rw\n", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::vector<MountEntry> mounts = ParseMountTable(c.line);
        ASSERT_EQ(mounts.size(), 1u) << c.line;
        EXPECT_EQ(mounts[0].volume, c.volume) << c.line;
    }
}

TEST(MountTable, SkipsMalformedLines) {
    // Any one of these faults drops the whole line: an empty or garbage line, no "-" separator,
    // nothing after the filesystem type, or a mount point that does not start with "/".
    const char* lines[] = {
        "",
        "garbage\n",
        "36 35 98:0 / /mnt/x rw shared:1 ext3 /dev/sda1 rw\n",      // no separator
        "36 35 98:0 / /mnt/x rw shared:1 - ext3\n",                 // no source
        "36 35 98:0 / relative rw shared:1 - ext3 /dev/sda1 rw\n",  // not absolute
    };
    for (const char* line : lines) {
        EXPECT_TRUE(ParseMountTable(line).empty()) << line;
    }
}

TEST(MountTable, AMountOverAnotherHidesIt) {
    // Both lines name /media/stick; the later line wins, and its helper number 41 comes back as
    // device 8:41.
    const std::string text = test::MountInfoLine(40, "/media/stick", "/dev/sdb1") +
                             test::MountInfoLine(41, "/media/stick", "/dev/sdc1");
    const std::vector<MountEntry> mounts = ParseMountTable(text);
    ASSERT_EQ(mounts.size(), 1u);
    EXPECT_EQ(mounts[0].source, "/dev/sdc1");
    EXPECT_EQ(mounts[0].volume, (VolumeIdentity{8, 41}));
}

TEST(MountTable, ReadsAFileAndRefusesAMissingOne) {
    test::TempFolder folder;
    test::WriteFile(folder / "mountinfo", test::MountInfoLine(1, "/x", "/dev/sdx1"));
    std::string text;
    ASSERT_TRUE(ReadMountInfoText(folder / "mountinfo", text));
    EXPECT_EQ(ParseMountTable(text).size(), 1u);
    // A missing file makes ReadMountInfoText report failure.
    EXPECT_FALSE(ReadMountInfoText(folder / "absent", text));
}

}  // namespace
}  // namespace wl
