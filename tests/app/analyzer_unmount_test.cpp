// A real analyzer drive that goes away: a loop-mounted ext4 image labelled TKB_0001, found by the
// real mount table, unmounted in the middle of a transfer. Its mount folder stays behind, empty, on
// this machine's own disk, and nothing may be written there. Needs root; skips otherwise.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/instrument_detection.h"
#include "app/mounted_drive_lister.h"
#include "common/utf16.h"
#include "container/container_file.h"
#include "platform/file_error.h"
#include "tests/app/fake_mounts.h"
#include "tests/support/temp_folder.h"
#include "tests/transfer/fake_ui.h"
#include "transfer/analyzer_download.h"
#include "transfer/analyzer_upload.h"

namespace wl {
namespace {

namespace fs = std::filesystem;

// True only when the shell exits with status 0, so a missing tool or a refused command both count
// as failure; all output is thrown away.
bool RunQuietly(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// Single quotes keep a path with spaces as one shell argument.
std::string Quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

// Used to prove that the bare mount folder, on the local disk, stayed empty.
std::vector<std::string> NamesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

class AnalyzerUnmountTest : public testing::Test {
  protected:
    // Every missing prerequisite skips the test instead of failing it: not root, no mkfs.ext4 on
    // the PATH or in /sbin, or a loop mount that is refused.
    void SetUp() override {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "loop-mounting needs root";
        }
        // A 4 MiB zero-filled file backs the ext4 file system; its label TKB_0001 is what
        // detection reads as a TKB analyzer.
        test::WriteFile(image, std::string(4 * 1024 * 1024, '\0'));
        if (!RunQuietly("mkfs.ext4 -q -F -L TKB_0001 " + Quoted(image)) &&
            !RunQuietly("/sbin/mkfs.ext4 -q -F -L TKB_0001 " + Quoted(image))) {
            GTEST_SKIP() << "mkfs.ext4 is not available";
        }
        // The mount point must exist before mount; Mount records success in mounted so TearDown
        // unmounts only what is still mounted.
        fs::create_directory(mountPoint);
        if (!Mount("rw")) {
            GTEST_SKIP() << "mounting is not allowed here";
        }
        // Route A already exists on the drive with old content, so uploading A must ask before
        // overwriting, while B is new.
        fs::create_directories(mountPoint / "TKBRoute" / "A");
        test::WriteFile(mountPoint / "TKBRoute" / "A" / "route.dat", "old A");
        // The route file the operator chooses.
        test::WriteFile(folder / "src" / "A" / "route.dat", "new A");
        test::WriteFile(folder / "src" / "B" / "route.dat", "new B");
        // Builds the route file the operator picks, with folders A and B from src added in that
        // order; any failure stops SetUp.
        BDL::ContainerFile container;
        ASSERT_TRUE(container.Create(routeFile));
        std::u16string error;
        for (const char* name : {"A", "B"}) {
            ASSERT_NE(container.AddFolder(Utf8ToUtf16(name), 1, folder / "src" / name, nullptr, 0,
                                          100, error),
                      nullptr);
        }
        int cause = 0;
        ASSERT_TRUE(container.Finish(cause));
        ASSERT_TRUE(container.Close());
    }

    void TearDown() override {
        if (mounted) {
            Unmount();
        }
    }

    bool Mount(const std::string& options) {
        mounted =
            RunQuietly("mount -o loop," + options + " " + Quoted(image) + " " + Quoted(mountPoint));
        return mounted;
    }

    // Called from inside the UI callbacks to pull the drive at a chosen moment of a transfer.
    void Unmount() {
        EXPECT_TRUE(RunQuietly("umount " + Quoted(mountPoint)));
        mounted = false;
    }

    // The analyzer as the window's tick finds it: from the system's own mount table.
    DetectedInstrument Detect() {
        // The real blkid probe and the system mount table are used, so the analyzer is found
        // exactly as the window's tick would find it.
        BlkidLabelProbe probe;
        MountedDriveLister lister(kSystemMountInfo, kSystemByLabelFolder, probe);
        test::FakeSerialProbe serial;
        DetectedInstrument state;
        EXPECT_TRUE(DetectInstrument(serial, lister, state));
        EXPECT_EQ(state.kind, kInstrumentAnalyzerTKB);
        // Compared against DriveRootOf rather than the raw mount point, since that is the form
        // detection reports.
        EXPECT_EQ(state.drivePath, DriveRootOf(mountPoint));
        EXPECT_TRUE(state.volume.has_value());
        return state;
    }

    // The text a transfer shows when the analyzer's drive vanished: the message line, then the
    // drive root.
    std::string GoneText() const {
        return "The analyzer is gone: its drive was removed.\r\n" +
               PathToUtf8(DriveRootOf(mountPoint));
    }

    test::TempFolder folder;
    fs::path image = folder / "tkb.img";
    fs::path mountPoint = folder / "TKB_0001";
    fs::path routeFile = folder / "routes.rdi";
    bool mounted = false;
    test::FakeUi ui;
};

TEST_F(AnalyzerUnmountTest, UnmountedRightAfterDetectionNothingIsWrittenInTheBareFolder) {
    const DetectedInstrument analyzer = Detect();
    ui.files = {routeFile};
    // The drive vanishes as the route file is chosen, so any write would land in the bare folder
    // on the local disk; an empty folder proves none happened.
    ui.onChoose = [&] { Unmount(); };
    EXPECT_EQ(UploadToAnalyzer(ui, analyzer), TransferOutcome::kFailed);
    EXPECT_FALSE(mounted);
    EXPECT_TRUE(NamesIn(mountPoint).empty());
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{GoneText()});
}

TEST_F(AnalyzerUnmountTest, UnmountedWhileTheOverwriteQuestionWaitsNothingIsWritten) {
    const DetectedInstrument analyzer = Detect();
    ui.files = {routeFile};
    ui.answers = {MessageAnswer::kYes};
    // The drive goes while the overwrite question for A is shown, and the yes answer that follows
    // must still write nothing.
    ui.onQuestion = [&] { Unmount(); };
    EXPECT_EQ(UploadToAnalyzer(ui, analyzer), TransferOutcome::kFailed);
    EXPECT_TRUE(NamesIn(mountPoint).empty());
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_EQ(ui.Texts()[0], "Overwrite following route 'A' in instrument?");
    // A carries the reason it failed, and B, never tried, is listed without one.
    EXPECT_EQ(ui.Texts()[1],
              "Following routes were NOT uploaded into instrument : \r\nA : The analyzer is gone: "
              "its drive was removed.\r\nB");
    // The old route is still on the drive.
    ASSERT_TRUE(Mount("rw"));
    EXPECT_EQ(test::ReadFile(mountPoint / "TKBRoute" / "A" / "route.dat"), "old A");
    EXPECT_FALSE(fs::exists(mountPoint / "TKBRoute" / "B"));
}

TEST_F(AnalyzerUnmountTest, ADownloadFromAnUnmountedAnalyzerReadsNothing) {
    const DetectedInstrument analyzer = Detect();
    // Unmounted after detection but before the download starts, so the detected state is stale.
    Unmount();
    ui.files = {folder / "out.rdx"};
    EXPECT_EQ(DownloadFromAnalyzer(ui, analyzer), TransferOutcome::kFailed);
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{GoneText()});
    EXPECT_EQ(ui.selections, 0);
    // The failure comes before any output file is created.
    EXPECT_FALSE(fs::exists(folder / "out.rdx"));
}

// A write-protected analyzer is told at once, before a question about replacing route A.
TEST_F(AnalyzerUnmountTest, AReadOnlyAnalyzerIsToldBeforeAnyQuestion) {
    // Remounted read-only before detection, so the analyzer is still found but cannot be written
    // to.
    ASSERT_TRUE(RunQuietly("mount -o remount,ro " + Quoted(mountPoint)));
    const DetectedInstrument analyzer = Detect();
    ui.files = {routeFile};
    ui.answers = {MessageAnswer::kYes};
    EXPECT_EQ(UploadToAnalyzer(ui, analyzer), TransferOutcome::kFailed);
    ASSERT_EQ(ui.shown.size(), 1u);
    // The last line comes from FileErrorReason(EROFS), so the expected text matches whatever words
    // the system gives for that error.
    EXPECT_EQ(ui.Texts()[0], "The analyzer is write-protected: nothing can be stored in it.\r\n" +
                                 PathToUtf8(DriveRootOf(mountPoint)) + "\r\n" +
                                 Utf16ToUtf8(FileErrorReason(EROFS)));
    // The refusal came before any write, so route A keeps its old content.
    EXPECT_EQ(test::ReadFile(mountPoint / "TKBRoute" / "A" / "route.dat"), "old A");
}

}  // namespace
}  // namespace wl
