// The drives as Windows lists them: the rule on fake calls everywhere, the real calls on Windows.

#include "app/logical_drives.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/instrument_detection.h"
#include "app/system_drive_lister.h"
#include "common/utf16.h"
#include "tests/app/fake_mounts.h"
#include "tests/support/host.h"

namespace wl {
namespace {

using namespace std::string_literals;

// Answers the volume calls from plain fields: LogicalDriveStrings hands back list unchanged, and
// Volume logs every root it is asked for in asked before it looks the root up in labels.
class FakeVolumeCalls : public IVolumeCalls {
  public:
    std::u16string LogicalDriveStrings() override { return list; }
    std::optional<VolumeInfo> Volume(const std::u16string& root) override {
        asked.push_back(root);
        const auto found = labels.find(root);
        // A root absent from labels and a root mapped to nullopt both count as a drive that cannot
        // be read, so the lister gets no VolumeInfo for it.
        if (found == labels.end() || !found->second) {
            return std::nullopt;
        }
        // A serial number of its own for every drive: its letter.
        return VolumeInfo{*found->second, root.front()};
    }

    std::u16string list;
    // Root to label; nullopt stands for a drive that is listed but has no readable volume.
    std::map<std::u16string, std::optional<std::u16string>> labels;
    // Each root Volume was called with, in call order, so a test can prove which drives were never
    // asked.
    std::vector<std::u16string> asked;
};

// The listed drives as "root|label".
std::vector<std::string> Listed(IDriveLister& lister) {
    // The stale entry must be gone afterwards: no expected list holds "stale|stale", so ListDrives
    // replaces the vector's contents instead of appending to them.
    std::vector<DriveInfo> drives = {{"stale", "stale"}};
    EXPECT_TRUE(lister.ListDrives(drives));
    std::vector<std::string> listed;
    for (const DriveInfo& drive : drives) {
        listed.push_back(PathToUtf8(drive.root) + "|" + drive.label);
        EXPECT_EQ(drive.volume,
                  (VolumeIdentity{static_cast<uint64_t>(drive.root.native().front()), 0}));
    }
    return listed;
}

TEST(LogicalDrives, TheListEndsAtItsEmptyRoot) {
    using Roots = std::vector<std::u16string>;
    EXPECT_EQ(SplitDriveStrings(u"C:\\\0D:\\\0\0"s), (Roots{u"C:\\", u"D:\\"}));
    EXPECT_EQ(SplitDriveStrings(u"C:\\\0\0E:\\\0\0"s), Roots{u"C:\\"});
    EXPECT_EQ(SplitDriveStrings(u"C:\\"s), Roots{u"C:\\"});
    EXPECT_EQ(SplitDriveStrings(u"\0"s), Roots{});
    EXPECT_EQ(SplitDriveStrings(u""s), Roots{});
}

TEST(LogicalDrives, DrivesAAndBAreNeverAsked) {
    FakeVolumeCalls calls;
    // Lowercase b is skipped just like A, and all four roots have labels, so only the skipping
    // explains why A and b are absent from both the result and asked.
    calls.list = u"A:\\\0b:\\\0C:\\\0E:\\\0\0"s;
    for (const std::u16string root : {u"A:\\", u"b:\\", u"C:\\", u"E:\\"}) {
        calls.labels[root] = u"TKB_" + root.substr(0, 1);
    }
    LogicalDriveLister lister(calls);
    EXPECT_EQ(Listed(lister), (std::vector<std::string>{"C:\\|TKB_C", "E:\\|TKB_E"}));
    EXPECT_EQ(calls.asked, (std::vector<std::u16string>{u"C:\\", u"E:\\"}));
}

TEST(LogicalDrives, InTheSystemsOrderWithoutTheDrivesThatCannotBeRead) {
    FakeVolumeCalls calls;
    calls.list = u"F:\\\0C:\\\0D:\\\0E:\\\0\0"s;
    // C has an empty label yet is listed with it; only D, which gives no volume, is left out, and
    // the F, C, E order is the system list's own, not sorted.
    calls.labels = {{u"C:\\", u""},
                    {u"D:\\", std::nullopt},  // an optical drive without a disc
                    {u"E:\\", u"TKB_0417"},
                    {u"F:\\", u"Messdaten \u00FC"}};
    LogicalDriveLister lister(calls);
    EXPECT_EQ(Listed(lister),
              (std::vector<std::string>{"F:\\|Messdaten \u00FC", "C:\\|", "E:\\|TKB_0417"}));
    // An empty drive string lists nothing, and Listed still expects ListDrives to report success.
    calls.list.clear();
    EXPECT_TRUE(Listed(lister).empty());
}

// The analyzer's folder is the drive's root with its backslash, or "TKA" below it.
TEST(LogicalDrives, AnAnalyzerIsFoundAtItsDriveRoot) {
    if (!test::kOnWindows) {
        GTEST_SKIP() << "drive letters are Windows'";
    }
    struct Case {
        const char* label;
        int32_t kind;
        std::u16string drivePath;
    } cases[] = {
        {"TKB_0417", kInstrumentAnalyzerTKB, u"E:\\"},
        {"TKA_X", kInstrumentAnalyzerTKA, u"E:\\TKA"},
        {"TKC_", kInstrumentAnalyzerTKC, u"E:\\"},
    };
    for (const Case& c : cases) {
        FakeVolumeCalls calls;
        calls.list = u"A:\\\0C:\\\0E:\\\0\0"s;
        calls.labels = {
            {u"A:\\", u"TKB_FLOPPY"}, {u"C:\\", u"System"}, {u"E:\\", Utf8ToUtf16(c.label)}};
        LogicalDriveLister lister(calls);
        test::FakeSerialProbe serial;
        DetectedInstrument state;
        EXPECT_TRUE(DetectInstrument(serial, lister, state)) << c.label;
        EXPECT_EQ(state.kind, c.kind) << c.label;
        EXPECT_EQ(PathToUtf16(state.drivePath), c.drivePath) << c.label;
    }
}

// This machine's own drives, as GetLogicalDriveStringsW and GetVolumeInformationW answer.
TEST(LogicalDrives, TheMachinesDrivesWithTheirRoots) {
    if (!test::kOnWindows) {
        GTEST_SKIP() << "drive letters are Windows'";
    }
    const std::unique_ptr<IDriveLister> system = MakeSystemDriveLister();
    std::vector<DriveInfo> drives;
    ASSERT_TRUE(system->ListDrives(drives));
    ASSERT_FALSE(drives.empty());
    bool systemDrive = false;
    for (const DriveInfo& drive : drives) {
        const std::u16string root = PathToUtf16(drive.root);
        // Every real root is exactly a letter, a colon and a backslash, and none of them is A or
        // B.
        ASSERT_EQ(root.size(), 3u) << PathToUtf8(drive.root);
        EXPECT_EQ(root.substr(1), u":\\");
        EXPECT_TRUE(root[0] != u'A' && root[0] != u'B');
        // Holds only on a machine that has a C: drive.
        systemDrive = systemDrive || root == u"C:\\";
    }
    EXPECT_TRUE(systemDrive);
}

}  // namespace
}  // namespace wl
