// The analyzer's drive around a transfer: mounted first when it was found unmounted, and removed
// safely after the closing message, through a scripted drive service.

#include "transfer/safe_removal.h"

#include <gtest/gtest.h>

#include <deque>

#include "common/format.h"
#include "common/utf16.h"
#include "locale/drive_texts.h"
#include "locale/string_table.h"
#include "tests/support/fake_drive_service.h"
#include "tests/support/temp_folder.h"
#include "tests/transfer/analyzer_test_support.h"
#include "tests/transfer/fake_ui.h"
#include "transfer/analyzer_download.h"
#include "transfer/drive_requests.h"
#include "transfer/transfer_sequences.h"

namespace wl {
namespace {

using Request = test::FakeDriveService::Request;

// Compares and prints text as UTF-8, so a failing expectation shows readable strings.
std::string U8(const std::u16string& text) {
    return Utf16ToUtf8(text);
}

// A drive laid out in a temporary folder, mounted as the service tells, and a scripted user.
struct Scene {
    // Lays out a route folder and an analyzer data folder on the drive; a download from it packs
    // them as projects R1 and D1.
    Scene() {
        test::WriteFile(drive / "TKBRoute/R1/route.dat", "route");
        test::WriteFile(drive / "TKBanalyser/D1/P1.csv", "1;2;3\n");
        // The service names the mount point without the drive root's trailing separator.
        service.volumes = {test::FakeDriveService::Volume("/udisks/sdb1", "TKB_1", {mounted})};
        // The save dialog answers with the export file, and the UI gets the virtual clock, whose
        // slept time the lag and limit tests check.
        ui.files = {exportFile};
        ui.clock = &clock;
    }

    // A download whose closing message goes through the offer.
    TransferOutcome Download(RemovalOffer how, IDriveService* drives) {
        // The offer is passed to DownloadFromAnalyzer in the UI's place, so the closing message
        // goes through it; removed() is copied before the offer goes out of scope.
        SafeRemovalOffer offer(ui, drives, tkb, how);
        const TransferOutcome outcome = DownloadFromAnalyzer(offer, tkb);
        removed = offer.removed();
        return outcome;
    }

    // The closing text of a plain download, naming the export file; with kAsk the offer appends
    // its question to it.
    std::string Saved() const {
        return U8(Format(StringTable().RoutesSavedFmt, {PathToUtf16(exportFile)}));
    }

    test::TempFolder folder;
    // The same folder as drive but without the trailing separator, as the service names mount
    // points; requests and results are expected to name drive.
    std::filesystem::path mounted = folder / "drive";
    std::filesystem::path drive = folder / "drive/";
    std::filesystem::path exportFile = folder / "day.rdx";
    DetectedInstrument tkb{kInstrumentAnalyzerTKB, drive};
    test::VirtualClock clock;
    test::FakeUi ui;
    test::FakeDriveService service;
    // Empty when no removal was tried, true after one that succeeded, false after one that failed,
    // as the tests below expect.
    std::optional<bool> removed;
};

TEST(SafeRemovalTest, TheClosingMessageOffersItAndAYesRemovesTheDrive) {
    Scene t;
    t.ui.answers = {MessageAnswer::kYes};
    EXPECT_EQ(t.Download(RemovalOffer::kAsk, &t.service), TransferOutcome::kDone);

    const DriveTexts& texts = DriveTextTable();
    ASSERT_EQ(t.ui.shown.size(), 2u);
    const Message& closing = t.ui.shown[0].message;
    // With kAsk the closing message gains a blank line and the removal question, and its OK
    // becomes Yes and No.
    EXPECT_EQ(U8(closing.text), t.Saved() + "\r\n\r\n" + U8(texts.RemoveSafelyQuestion));
    EXPECT_EQ(closing.buttons, MessageButtons::kYesNo);
    EXPECT_EQ(closing.caption, StringTable().AppTitle);
    // The second box, shown after the progress strip has closed, tells the operator the drive can
    // be unplugged.
    EXPECT_EQ(U8(t.ui.shown[1].message.text), U8(texts.CanUnplugNow));
    EXPECT_EQ(t.ui.shown[1].message.icon, MessageIcon::kInformation);
    EXPECT_FALSE(t.ui.shown[1].progressOpen);
    ASSERT_EQ(t.service.requests.size(), 1u);
    // The single request is a removal naming the drive root with its separator, although the
    // volume is listed under the mount point without one.
    EXPECT_EQ(t.service.requests[0].kind, Request::kRemoval);
    EXPECT_EQ(t.service.requests[0].mountPoint, t.drive);
    EXPECT_EQ(U8(t.ui.states.back().text), U8(texts.RemovingSafely));
    EXPECT_EQ(t.removed, true);
    // The transfer's own record keeps its closing text without the offer.
    ASSERT_EQ(t.ui.ended.size(), 1u);
    EXPECT_EQ(U8(t.ui.ended[0].closingText), t.Saved());
}

TEST(SafeRemovalTest, NoLeavesTheDriveAsItIs) {
    Scene t;
    t.ui.answers = {MessageAnswer::kNo};
    EXPECT_EQ(t.Download(RemovalOffer::kAsk, &t.service), TransferOutcome::kDone);
    // Only the closing question is shown and nothing reaches the service; removed stays empty
    // rather than false, so a declined offer is not counted as a failed removal.
    EXPECT_EQ(t.ui.shown.size(), 1u);
    EXPECT_TRUE(t.service.requests.empty());
    EXPECT_EQ(t.removed, std::nullopt);
}

TEST(SafeRemovalTest, WithEjectTheRemovalFollowsTheUnchangedClosingMessage) {
    Scene t;
    // kAlways asks nothing: no answer is queued, the closing text is the plain download's with
    // just OK, and the removal runs after it.
    EXPECT_EQ(t.Download(RemovalOffer::kAlways, &t.service), TransferOutcome::kDone);
    ASSERT_EQ(t.ui.shown.size(), 2u);
    EXPECT_EQ(U8(t.ui.shown[0].message.text), t.Saved());
    EXPECT_EQ(t.ui.shown[0].message.buttons, MessageButtons::kOk);
    EXPECT_EQ(U8(t.ui.shown[1].message.text), U8(DriveTextTable().CanUnplugNow));
    EXPECT_EQ(t.service.requests.size(), 1u);
    EXPECT_EQ(t.removed, true);
}

// A drive the transfer mounted a moment ago may not be in the service's snapshot yet: --eject
// waits a little for it, and for no longer than that.
TEST(SafeRemovalTest, WithEjectASnapshotThatLagsBehindIsWaitedForBriefly) {
    // A lag of 5 is waited out and the removal requested; a lag of 1000 is not, and nothing is
    // requested. Either way the virtual clock has slept no more than 2100 ms.
    for (const int lag : {5, 1000}) {
        Scene t;
        t.service.volumesLagBehindCalls = lag;
        t.Download(RemovalOffer::kAlways, &t.service);
        EXPECT_EQ(t.service.requests.size(), lag == 5 ? 1u : 0u) << lag;
        EXPECT_LE(t.clock.slept(), 2100u) << lag;
    }
}

TEST(SafeRemovalTest, NotOfferedWhereTheDriveCannotBeRemovedNowOrTheTransferFailed) {
    struct Case {
        const char* what;
        std::function<void(Scene&)> arrange;
        bool noService;
    };
    // Each case must leave one closing box with OK, no request and removed empty; the queued Yes
    // would only be used if a question appeared.
    const Case cases[] = {
        {"no service", [](Scene&) {}, true},
        {"service unavailable",
         [](Scene& t) {
             t.service.status = {DriveServiceState::kUnavailable, "no system bus"};
         },
         false},
        {"service still starting",
         [](Scene& t) {
             t.service.status = {DriveServiceState::kStarting, {}};
         },
         false},
        {"drive unknown to the service", [](Scene& t) { t.service.volumes.clear(); }, false},
        {"the download failed",
         [](Scene& t) {
             // The export file's folder is a file: nothing can be written there.
             test::WriteFile(t.folder / "pc", "a file");
             t.ui.files = {t.folder / "pc/day.rdx"};
         },
         false},
    };
    for (const Case& c : cases) {
        Scene t;
        c.arrange(t);
        t.ui.answers = {MessageAnswer::kYes};
        // The no-service case passes a null service rather than one reporting a state.
        t.Download(RemovalOffer::kAlways, c.noService ? nullptr : &t.service);
        ASSERT_FALSE(t.ui.shown.empty()) << c.what;
        EXPECT_EQ(t.ui.shown.size(), 1u) << c.what;
        EXPECT_EQ(t.ui.shown[0].message.buttons, MessageButtons::kOk) << c.what;
        EXPECT_TRUE(t.service.requests.empty()) << c.what;
        EXPECT_EQ(t.removed, std::nullopt) << c.what;
    }
}

TEST(SafeRemovalTest, ARemovalThatFailsSaysWhyAndThatTheDriveMustStay) {
    Scene scene;
    const DriveTexts& texts = DriveTextTable();
    const std::u16string root = PathToUtf16(scene.drive);
    // The failed line opens every text except kBusy's, which opens with its own busy line.
    const std::string failed = U8(Format(texts.RemovalFailedFmt, {root}));
    const std::string stay = U8(texts.DoNotUnplugYet);
    struct Case {
        test::FakeDriveService::Scripted answer;
        std::string text;
    };
    // Every text ends with DoNotUnplugYet except kGone's. The service's own detail appears for
    // busy, failed and unavailable answers, but not for gone or not authorized.
    const Case cases[] = {
        {{{DriveRequestOutcome::kBusy, {}, "target is busy; held by less (pid 42)", false}},
         U8(Format(texts.DriveBusyFmt, {root})) + "\r\ntarget is busy; held by less (pid 42)\r\n" +
             U8(texts.CloseWhatUsesIt) + "\r\n" + stay},
        {{{DriveRequestOutcome::kGone, {}, "No such object", false}},
         failed + "\r\n" + U8(texts.DriveGone)},
        {{{DriveRequestOutcome::kNotAuthorized, {}, "Not authorized", false}},
         failed + "\r\n" + U8(texts.NotAllowed) + "\r\n" + U8(texts.NotAllowedRemedy) + "\r\n" +
             stay},
        {{{DriveRequestOutcome::kUnavailable, {}, "no system bus", false}},
         failed + "\r\n" + U8(Format(texts.ServiceUnavailableFmt, {u"no system bus"})) + "\r\n" +
             stay},
        {{{DriveRequestOutcome::kFailed, {}, "Error unmounting: I/O error", false}, 3},
         failed + "\r\nError unmounting: I/O error\r\n" + stay},
        {{{}, 0, true}, failed + "\r\n" + U8(Format(texts.NoAnswerFmt, {600})) + "\r\n" + stay},
    };
    for (const Case& c : cases) {
        Scene t;
        t.service.script = {c.answer};
        t.Download(RemovalOffer::kAlways, &t.service);
        ASSERT_EQ(t.ui.shown.size(), 2u) << c.text;
        const Message& told = t.ui.shown[1].message;
        // Each scene has a drive of its own: the texts are compared with the first one's root.
        std::string text = U8(told.text);
        const std::string ownRoot = U8(PathToUtf16(t.drive));
        if (const size_t at = text.find(ownRoot); at != std::string::npos) {
            // Only the first occurrence of the scene's root is swapped, which is enough while the
            // root appears once in the text.
            text.replace(at, ownRoot.size(), U8(root));
        }
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(told.icon, MessageIcon::kError) << c.text;
        // A script is told the same in one line, under the drive's root.
        EXPECT_EQ(told.line.find(u"\r\n"), std::u16string::npos) << c.text;
        // rfind from position 0 can only match at the start, so this checks that the line begins
        // with the root and a colon.
        EXPECT_EQ(told.line.rfind(PathToUtf16(t.drive) + u": ", 0), 0u) << U8(told.line);
        // Every failed removal leaves removed false, unlike the empty value of an offer that was
        // declined or never made.
        EXPECT_EQ(t.removed, false) << c.text;
    }
}

// The window asks again while the drive is in use; a script is told once (its --yes would retry
// forever).
TEST(SafeRemovalTest, ADriveInUseIsTriedAgainInTheWindowForAsLongAsTheOperatorSaysYes) {
    const test::FakeDriveService::Scripted busy{
        {DriveRequestOutcome::kBusy, {}, "target is busy; held by less (pid 42)", false}};
    const DriveTexts& texts = DriveTextTable();
    struct Case {
        std::deque<MessageAnswer> answers;  // the offer's, then the retries'
        std::deque<test::FakeDriveService::Scripted> script;
        size_t removals;
        bool removed;
    };
    const Case cases[] = {
        {{MessageAnswer::kYes, MessageAnswer::kYes}, {busy}, 2, true},
        {{MessageAnswer::kYes, MessageAnswer::kYes, MessageAnswer::kNo}, {busy, busy}, 2, false},
    };
    for (const Case& c : cases) {
        Scene t;
        t.ui.answers = c.answers;
        t.service.script = c.script;
        t.Download(RemovalOffer::kAsk, &t.service);
        EXPECT_EQ(t.service.requests.size(), c.removals);
        EXPECT_EQ(t.removed, c.removed);
        // shown[0] is the offer's question and shown[1] the first retry question, which names the
        // drive, repeats the service's detail and asks again with Yes and No.
        const Message& retry = t.ui.shown[1].message;
        EXPECT_EQ(retry.buttons, MessageButtons::kYesNo);
        EXPECT_EQ(U8(retry.text), U8(Format(texts.DriveBusyFmt, {PathToUtf16(t.drive)})) +
                                      "\r\ntarget is busy; held by less (pid 42)\r\n" +
                                      U8(texts.TryAgainQuestion));
        // Done at last, or left as it is after a No: no error box follows the question.
        EXPECT_EQ(t.ui.shown.back().message.icon,
                  c.removed ? MessageIcon::kInformation : MessageIcon::kQuestion);
    }
}

TEST(SafeRemovalTest, ADriveThatNeverAnswersIsGivenUpAfterItsLimit) {
    Scene t;
    // A scripted answer that never comes; the wait ends within one second past kRemovalLimitMs on
    // the virtual clock.
    t.service.script = {{{}, 0, true}};
    t.Download(RemovalOffer::kAlways, &t.service);
    EXPECT_GE(t.clock.slept(), kRemovalLimitMs);
    EXPECT_LT(t.clock.slept(), kRemovalLimitMs + 1000);
}

// An analyzer found unmounted, which the service mounts on that same drive.
struct UnmountedScene : Scene {
    // The recorded drive path differs from where the service mounts the volume; only the volume id
    // and label tie the instrument to the listed volume.
    UnmountedScene() {
        unmounted.kind = kInstrumentAnalyzerTKB;
        unmounted.drivePath = folder / "old drive/";
        unmounted.unmountedVolumeId = "/udisks/sdb1";
        unmounted.unmountedLabel = "TKB_1";
    }
    DetectedInstrument unmounted;
};

TEST(AnalyzerMountTest, AnAnalyzerFoundUnmountedIsMountedAndWorkedOnWhereItWasMounted) {
    UnmountedScene t;
    // The mount answers with the mount point without a separator; the ready instrument is expected
    // at drive, separator included, with the same volume root and the unmounted id cleared.
    t.service.script = {{{DriveRequestOutcome::kDone, t.mounted, {}, false}}};
    const std::optional<DetectedInstrument> ready = ReadyAnalyzer(t.ui, &t.service, t.unmounted);
    ASSERT_TRUE(ready.has_value());
    EXPECT_EQ(ready->drivePath, t.drive);
    ASSERT_TRUE(ready->volume.has_value());
    EXPECT_EQ(ready->volume->root, t.drive);
    EXPECT_TRUE(ready->unmountedVolumeId.empty());
    ASSERT_EQ(t.service.requests.size(), 1u);
    EXPECT_EQ(t.service.requests[0].kind, Request::kMount);
    EXPECT_EQ(t.service.requests[0].volumeId, "/udisks/sdb1");
    // While mounting, the UI state shows MountingFmt filled with the volume label.
    EXPECT_EQ(U8(t.ui.states.back().text), U8(Format(DriveTextTable().MountingFmt, {u"TKB_1"})));

    // The download takes the plain UI and the ready instrument, and finds the route and data
    // folders the scene laid out.
    EXPECT_EQ(DownloadFromAnalyzer(t.ui, *ready), TransferOutcome::kDone);
    EXPECT_EQ(test::ProjectsOf(t.exportFile),
              (std::vector<std::pair<int32_t, std::string>>{{1, "R1"}, {2, "D1"}}));

    // The TKA analyzer keeps its folders one level down on the mounted drive.
    DetectedInstrument tka = t.unmounted;
    tka.kind = kInstrumentAnalyzerTKA;
    // The first mount used up the script, so its answer is queued again for the TKA case.
    t.service.script = {{{DriveRequestOutcome::kDone, t.mounted, {}, false}}};
    EXPECT_EQ(ReadyAnalyzer(t.ui, &t.service, tka)->drivePath, t.drive / "TKA");
}

TEST(AnalyzerMountTest, AMountThatFailsIsToldAndNothingIsTransferred) {
    UnmountedScene scene;
    const DriveTexts& texts = DriveTextTable();
    // Every text starts with MountFailedFmt filled with the label; unlike the removal texts, none
    // ends with a line telling the operator to leave the drive in.
    const std::string failed = U8(Format(texts.MountFailedFmt, {u"TKB_1"}));
    struct Case {
        test::FakeDriveService::Scripted answer;
        std::string text;
    };
    const Case cases[] = {
        {{{DriveRequestOutcome::kNotAuthorized, {}, "Not authorized", false}},
         failed + "\r\n" + U8(texts.NotAllowed) + "\r\n" + U8(texts.NotAllowedRemedy)},
        {{{DriveRequestOutcome::kFailed, {}, "wrong fs type", false}},
         failed + "\r\nwrong fs type"},
        {{{}, 0, true},
         failed + "\r\n" + U8(Format(texts.NoAnswerFmt, {static_cast<int>(kMountLimitMs / 1000)}))},
    };
    for (const Case& c : cases) {
        UnmountedScene t;
        t.service.script = {c.answer};
        // A failed mount yields no instrument and one error box, shown after the progress strip
        // has closed.
        EXPECT_EQ(ReadyAnalyzer(t.ui, &t.service, t.unmounted), std::nullopt) << c.text;
        ASSERT_EQ(t.ui.shown.size(), 1u) << c.text;
        EXPECT_EQ(U8(t.ui.shown[0].message.text), c.text);
        EXPECT_EQ(t.ui.shown[0].message.icon, MessageIcon::kError);
        EXPECT_FALSE(t.ui.shown[0].progressOpen);
    }
    // Without a service nothing can mount it: no box, nothing found.
    EXPECT_EQ(ReadyAnalyzer(scene.ui, nullptr, scene.unmounted), std::nullopt);
}

}  // namespace
}  // namespace wl
