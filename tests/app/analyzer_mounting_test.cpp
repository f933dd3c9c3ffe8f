// Analyzers plugged in but not mounted, as the main window's tick sees them through the desktop's
// drive service: found, mounted at once when the operator chose so, and never waited for.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/main_window_controller.h"
#include "common/format.h"
#include "common/utf16.h"
#include "locale/drive_texts.h"
#include "locale/settings_file.h"
#include "tests/app/fake_mounts.h"
#include "tests/app/fake_window.h"
#include "tests/support/fake_drive_service.h"
#include "tests/support/temp_folder.h"

namespace wl {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::Not;
using Request = test::FakeDriveService::Request;

class RecordingAnalyzerTransfers : public NoTransfers {
  public:
    void DownloadFromAnalyzer(const DetectedInstrument& instrument) override {
        downloads.push_back(instrument);
    }
    std::vector<DetectedInstrument> downloads;
};

class AnalyzerMountingTest : public testing::Test {
  protected:
    AnalyzerMountingTest() {
        drives.drives = {{"/", ""}};
        service.volumes = {test::FakeDriveService::Volume("/udisks/sda1", "DATA", {"/"}),
                           test::FakeDriveService::Volume("/udisks/sdb1", "TKB_0417")};
    }

    MainWindowController& Controller(IDriveService* driveService) {
        controller.emplace(window, serial, drives, transfers,
                           LanguageSetup{folder / "languages", settings, std::nullopt},
                           driveService);
        controller->OnInitDialog();
        window.Take();
        return *controller;
    }

    std::vector<Request::Kind> RequestKinds() const {
        std::vector<Request::Kind> kinds;
        for (const Request& request : service.requests) {
            kinds.push_back(request.kind);
        }
        return kinds;
    }

    test::TempFolder folder;
    std::filesystem::path settings = folder / "wayload.ini";
    test::FakeWindow window;
    test::FakeSerialProbe serial;
    test::FakeDriveLister drives;
    test::FakeDriveService service;
    RecordingAnalyzerTransfers transfers;
    std::optional<MainWindowController> controller;
};

TEST_F(AnalyzerMountingTest, AnAnalyzerNobodyMountedIsFoundAndItsTransferMountsIt) {
    MainWindowController& c = Controller(&service);
    c.OnTimer();
    EXPECT_THAT(window.Take(), Contains("enable"));
    EXPECT_EQ(c.instrument().kind, kInstrumentAnalyzerTKB);
    EXPECT_EQ(c.instrument().unmountedVolumeId, "/udisks/sdb1");
    // The option is off until chosen: the tick itself mounts nothing.
    EXPECT_TRUE(service.requests.empty());
    // Of two, the first device is taken, whatever order the service lists them in.
    service.volumes[1].device = "/dev/sdb1";
    service.volumes.push_back(test::FakeDriveService::Volume("/udisks/sda1", "TKB_0001"));
    service.volumes.back().device = "/dev/sda1";
    c.OnTimer();
    EXPECT_EQ(c.instrument().unmountedLabel, "TKB_0001");
    service.volumes.pop_back();
    c.OnTimer();
    c.OnI2PC();
    ASSERT_EQ(transfers.downloads.size(), 1u);
    EXPECT_EQ(transfers.downloads[0].unmountedLabel, "TKB_0417");

    // A mounted analyzer is found in the mount table first, as it always was.
    drives.drives = {{"/", ""}, {"/media/op/TKC_1/", "TKC_1"}};
    c.OnTimer();
    EXPECT_EQ(c.instrument().kind, kInstrumentAnalyzerTKC);
    EXPECT_EQ(c.instrument().drivePath, "/media/op/TKC_1/");
    EXPECT_TRUE(c.instrument().unmountedVolumeId.empty());

    // Without a service (or one that does not mount), an unmounted drive is not there.
    test::FakeWindow plainWindow;
    test::FakeDriveLister onlyRoot;
    onlyRoot.drives = {{"/", ""}};
    for (test::FakeDriveService* drivesService :
         {static_cast<test::FakeDriveService*>(nullptr), &service}) {
        service.canMount = false;
        MainWindowController plain(plainWindow, serial, onlyRoot, transfers,
                                   LanguageSetup{folder / "languages", settings, std::nullopt},
                                   drivesService);
        plain.OnInitDialog();
        plain.OnTimer();
        EXPECT_EQ(plain.instrument().kind, kInstrumentNone);
        EXPECT_THAT(plainWindow.Take(), Not(Contains(testing::StartsWith("options menu"))));
    }
}

TEST_F(AnalyzerMountingTest, TheOptionMountsEachAnalyzerOnceWhenPluggedInAndIsKept) {
    MainWindowController& c = Controller(&service);
    EXPECT_FALSE(c.OnOptionCommand(kMountOptionCommand + 1));
    ASSERT_TRUE(c.OnOptionCommand(kMountOptionCommand));
    EXPECT_THAT(window.Take(), ElementsAre("check option 10100 on"));
    EXPECT_TRUE(GetMountAnalyzers(settings));

    c.OnTimer();
    c.OnTimer();
    ASSERT_EQ(service.requests.size(), 1u);
    EXPECT_EQ(service.requests[0].kind, Request::kMount);
    EXPECT_EQ(service.requests[0].volumeId, "/udisks/sdb1");

    // Mounted by the service: it is in the mount table from now on.
    service.volumes[1].mountPoints = {"/media/op/TKB_0417"};
    drives.drives = {{"/", ""}, {"/media/op/TKB_0417/", "TKB_0417"}};
    c.OnTimer();
    EXPECT_EQ(c.instrument().drivePath, "/media/op/TKB_0417/");
    // The operator unmounts it by hand: it stays unmounted until it is plugged in again.
    service.volumes[1].mountPoints.clear();
    drives.drives = {{"/", ""}};
    c.OnTimer();
    EXPECT_EQ(service.requests.size(), 1u);
    service.volumes.pop_back();
    c.OnTimer();
    service.volumes.push_back(test::FakeDriveService::Volume("/udisks/sdb1", "TKB_0417"));
    c.OnTimer();
    EXPECT_EQ(service.requests.size(), 2u);

    // The next start keeps the choice, and the window shows it ticked.
    test::FakeWindow next;
    MainWindowController again(next, serial, drives, transfers,
                               LanguageSetup{folder / "languages", settings, std::nullopt},
                               &service);
    again.OnInitDialog();
    EXPECT_THAT(next.calls,
                Contains("options menu Options: Mount analyzers when plugged in=10100*"));
    ASSERT_TRUE(c.OnOptionCommand(kMountOptionCommand));
    EXPECT_FALSE(GetMountAnalyzers(settings));
}

TEST_F(AnalyzerMountingTest, AMountThatFailsIsToldOnceAndTheTickNeverWaits) {
    MainWindowController& c = Controller(&service);
    const DriveTexts& texts = DriveTextTable();
    // The service answers slowly: three ticks go by before the refusal comes.
    service.script = {{{DriveRequestOutcome::kNotAuthorized, {}, "Not authorized", false}, 3}};
    c.OnOptionCommand(kMountOptionCommand);
    window.Take();
    for (int tick = 0; tick < 6; ++tick) {
        const int volumeCalls = service.volumeCalls;
        c.OnTimer();
        // One look at the snapshot for the mounts and one for detection: nothing else is asked.
        EXPECT_LE(service.volumeCalls - volumeCalls, 2);
    }
    EXPECT_EQ(service.requests.size(), 1u);
    EXPECT_EQ(
        window.problems,
        std::vector<std::string>{Utf16ToUtf8(Format(texts.MountFailedFmt, {u"TKB_0417"}) + u"\r\n" +
                                             texts.NotAllowed + u"\r\n" + texts.NotAllowedRemedy)});
}

TEST_F(AnalyzerMountingTest, ChoosingTheOptionWithoutTheServiceSaysWhy) {
    service.status = {DriveServiceState::kUnavailable, "Could not connect: No such file"};
    service.volumes.clear();
    MainWindowController& c = Controller(&service);
    c.OnOptionCommand(kMountOptionCommand);
    c.OnTimer();
    EXPECT_EQ(window.problems,
              std::vector<std::string>{Utf16ToUtf8(Format(DriveTextTable().ServiceUnavailableFmt,
                                                          {u"Could not connect: No such file"}))});
    EXPECT_TRUE(service.requests.empty());
    EXPECT_EQ(c.instrument().kind, kInstrumentNone);
}

}  // namespace
}  // namespace wl
