// An analyzer whose drive went away is never written around: the transfers hold on to the file
// system the analyzer was found on. The drive stands here on a RAM file system, reached through
// a link where its mount folder would be; pulling it out puts an empty folder of the PC's own
// disk in the link's place, as an unmount leaves the bare mount folder behind.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/utf16.h"
#include "fs/volume_identity.h"
#include "tests/support/host.h"
#include "tests/transfer/analyzer_test_support.h"
#include "tests/transfer/fake_ui.h"
#include "transfer/analyzer_download.h"
#include "transfer/analyzer_upload.h"

namespace wl {
namespace {

namespace fs = std::filesystem;

constexpr const char* kRamFileSystem = "/dev/shm";
constexpr const char* kGone = "The analyzer is gone: its drive was removed.";

class AnalyzerPresenceTest : public testing::Test {
  protected:
    void SetUp() override {
        if (test::kOnWindows) {
            GTEST_SKIP() << test::kNoLinksOnWindows;
        }
        if (!fs::is_directory(kRamFileSystem) ||
            VolumeIdentityOf(kRamFileSystem) == VolumeIdentityOf(disk.path())) {
            GTEST_SKIP() << "no RAM file system apart from the temporary folder's";
        }
        ram.emplace(kRamFileSystem);
        fs::create_directories(*ram / "drive" / "TKBRoute");
        fs::create_directory_symlink(*ram / "drive", mount);
        const auto identity = VolumeIdentityOf(mount);
        ASSERT_TRUE(identity.has_value());
        analyzer = {kInstrumentAnalyzerTKB, mount, DetectedInstrument::Volume{mount, *identity}};
    }

    void PullOut() {
        fs::remove(mount);
        fs::create_directory(mount);
    }

    fs::path RouteFile(const std::vector<std::u16string>& names) {
        const fs::path file = disk / "routes.rdi";
        BDL::ContainerFile container;
        EXPECT_TRUE(container.Create(file));
        for (const std::u16string& name : names) {
            test::WriteFile(disk / "src" / Utf16ToPath(name).value() / "route.dat", "new");
            std::u16string error;
            EXPECT_NE(container.AddFolder(name, 1, disk / "src" / Utf16ToPath(name).value(),
                                          nullptr, 0, 100, error),
                      nullptr);
        }
        int cause = 0;
        EXPECT_TRUE(container.Finish(cause));
        EXPECT_TRUE(container.Close());
        return file;
    }

    test::TempFolder disk;
    std::optional<test::TempFolder> ram;
    fs::path mount = disk / "mnt";
    DetectedInstrument analyzer;
    test::FakeUi ui;
};

TEST_F(AnalyzerPresenceTest, AnAnalyzerStillThereTakesItsRoutes) {
    ui.files = {RouteFile({u"A"})};
    EXPECT_EQ(UploadToAnalyzer(ui, analyzer), TransferOutcome::kDone);
    EXPECT_EQ(test::NamesIn(*ram / "drive" / "TKBRoute"), std::vector<std::string>{"A"});
}

// Gone once the chooser has closed: nothing is created in the bare folder.
TEST_F(AnalyzerPresenceTest, AnUploadToAnAnalyzerGoneBeforeItBeganWritesNothing) {
    ui.files = {RouteFile({u"A"})};
    ui.onChoose = [&] { PullOut(); };
    EXPECT_EQ(UploadToAnalyzer(ui, analyzer), TransferOutcome::kFailed);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.Texts()[0], std::string(kGone) + "\r\n" + PathToUtf8(mount));
    EXPECT_EQ(ui.shown[0].message.line, PathToUtf16(mount) + u": " + Utf8ToUtf16(kGone));
    EXPECT_EQ(ui.shown[0].message.icon, MessageIcon::kError);
    EXPECT_TRUE(test::NamesIn(mount).empty());
    EXPECT_EQ(ui.progressOpened, 0);
}

// Gone while the overwrite question waited: Yes stores nothing in the bare folder, and the routes
// after it are not tried.
TEST_F(AnalyzerPresenceTest, AnUploadToAnAnalyzerGoneDuringTheQuestionWritesNothing) {
    fs::create_directories(*ram / "drive" / "TKBRoute" / "A");
    ui.files = {RouteFile({u"A", u"B"})};
    ui.answers = {MessageAnswer::kYes};
    ui.onQuestion = [&] { PullOut(); };
    EXPECT_EQ(UploadToAnalyzer(ui, analyzer), TransferOutcome::kFailed);
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_EQ(ui.Texts()[1], "Following routes were NOT uploaded into instrument : \r\nA : " +
                                 std::string(kGone) + "\r\nB");
    EXPECT_EQ(ui.shown[1].message.icon, MessageIcon::kError);
    EXPECT_TRUE(test::NamesIn(mount).empty());
}

TEST_F(AnalyzerPresenceTest, ADownloadFromAnAnalyzerGoneIsRefused) {
    fs::create_directories(*ram / "drive" / "TKBRoute" / "R1");
    fs::create_directories(*ram / "drive" / "TKBRoute" / "R2");
    struct Case {
        const char* when;
        bool beforeListing;
        std::string told;
    };
    const Case cases[] = {
        {"before listing", true, std::string(kGone) + "\r\n" + PathToUtf8(mount)},
        {"after the selection", false,
         "Error saving route(s) into " + PathToUtf8(disk / "out.rdx") + "\r\nR1 : " + kGone},
    };
    for (const Case& c : cases) {
        fs::remove(mount);
        fs::create_directory_symlink(*ram / "drive", mount);
        test::FakeUi user;
        user.files = {disk / "out.rdx"};
        if (c.beforeListing) {
            PullOut();
        } else {
            user.select = [&](std::vector<RouteEntry>&) {
                PullOut();
                return true;
            };
        }
        EXPECT_EQ(DownloadFromAnalyzer(user, analyzer), TransferOutcome::kFailed) << c.when;
        ASSERT_FALSE(user.shown.empty()) << c.when;
        EXPECT_EQ(user.Texts().back(), c.told) << c.when;
        EXPECT_EQ(user.selections, c.beforeListing ? 0 : 1) << c.when;
        EXPECT_FALSE(fs::exists(disk / "out.rdx")) << c.when;
        EXPECT_TRUE(test::NamesIn(mount).empty()) << c.when;
    }
}

// The window's tick may find another analyzer while the selection is open: the download still
// holds on to the one whose folders it offered.
TEST_F(AnalyzerPresenceTest, ADownloadHoldsOnToTheAnalyzerItListed) {
    fs::create_directories(*ram / "drive" / "TKBRoute" / "R1");
    fs::create_directories(disk / "other" / "TKBRoute" / "R9");
    DetectedInstrument live = analyzer;
    ui.files = {disk / "out.rdx"};
    ui.select = [&](std::vector<RouteEntry>&) {
        PullOut();
        live = {kInstrumentAnalyzerTKB, disk / "other",
                DetectedInstrument::Volume{disk / "other", *VolumeIdentityOf(disk / "other")}};
        return true;
    };
    EXPECT_EQ(DownloadFromAnalyzer(ui, live), TransferOutcome::kFailed);
    EXPECT_EQ(ui.Texts().back(),
              "Error saving route(s) into " + PathToUtf8(disk / "out.rdx") + "\r\nR1 : " + kGone);
    EXPECT_FALSE(fs::exists(disk / "out.rdx"));
}

// A drive the program cannot write is told before any question is asked about replacing a route.
TEST_F(AnalyzerPresenceTest, AnAnalyzerThatCannotBeWrittenIsToldBeforeAnyQuestion) {
    if (test::RunningAsRoot()) {
        GTEST_SKIP() << "root writes into any folder";
    }
    fs::create_directories(*ram / "drive" / "TKBRoute" / "A");
    fs::permissions(*ram / "drive", fs::perms::owner_read | fs::perms::owner_exec);
    ui.files = {RouteFile({u"A"})};
    ui.answers = {MessageAnswer::kYes};
    EXPECT_EQ(UploadToAnalyzer(ui, analyzer), TransferOutcome::kFailed);
    fs::permissions(*ram / "drive", fs::perms::owner_all);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_THAT(ui.Texts()[0],
                testing::StartsWith("The analyzer is write-protected: nothing can be stored in "
                                    "it.\r\n" +
                                    PathToUtf8(mount) + "\r\n"));
    EXPECT_EQ(ui.shown[0].message.icon, MessageIcon::kError);
    EXPECT_EQ(test::NamesIn(*ram / "drive"), std::vector<std::string>{"TKBRoute"});
}

}  // namespace
}  // namespace wl
