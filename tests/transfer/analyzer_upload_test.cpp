// The analyzer upload into a drive laid out in a temporary folder, through a scripted user.

#include "transfer/analyzer_upload.h"

#include "transfer/analyzer_download.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/utf16.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/host.h"
#include "tests/transfer/analyzer_test_support.h"
#include "tests/transfer/fake_ui.h"

namespace wl {
namespace {

using testing::ElementsAre;

constexpr const char* kUploaded = "Following routes were uploaded into instrument : \r\n";
constexpr const char* kNotUploaded = "Following routes were NOT uploaded into instrument : \r\n";

// Each test gets a fresh temporary folder with the drive folder inside it, and `tkb` points a TKB
// analyzer at that drive; its routes are expected under TKBRoute.
class AnalyzerUploadTest : public testing::Test {
  protected:
    // Only the drive is created here, not the route folder, so each test decides whether TKBRoute
    // exists and what it already holds.
    AnalyzerUploadTest() { std::filesystem::create_directories(drive); }

    // A route file holding one project per name, each with a file naming it. The names are set
    // after packing, as a route file from elsewhere may carry any.
    std::filesystem::path RouteFile(const std::vector<std::u16string>& names,
                                    const std::filesystem::path& file = {}) {
        // The default target is routes.rdi at the temporary folder's root; passing `file` lets a
        // test put the container somewhere else, such as inside a route folder that will be
        // replaced.
        const std::filesystem::path target = file.empty() ? folder / "routes.rdi" : file;
        BDL::ContainerFile container;
        EXPECT_TRUE(container.Create(target));
        for (const std::u16string& name : names) {
            // The counter gives each project its own source folder (src/0, src/1, ...), so a test
            // can plant extra files in src/0 before the first project is packed.
            const std::filesystem::path source = folder / "src" / std::to_string(counter++);
            // The content "new <name>" tells an uploaded copy apart from the "old ..." content a
            // test writes onto the drive beforehand.
            test::WriteFile(source / "route.dat", "new " + Utf16ToUtf8(name));
            std::u16string error;
            BDL::Project* project =
                container.AddFolder(u"placeholder", 1, source, nullptr, 0, 100, error);
            EXPECT_NE(project, nullptr) << Utf16ToUtf8(error);
            // A null project has already failed the EXPECT_NE above; skipping the rename avoids
            // dereferencing it and lets the remaining names still be packed.
            if (project != nullptr) {
                project->name = name;
            }
        }
        // Finish reports through the out-parameter `cause`, but only its success is checked here.
        int cause = 0;
        EXPECT_TRUE(container.Finish(cause));
        EXPECT_TRUE(container.Close());
        return target;
    }

    // `folder` is declared first because `drive`, `routes` and `tkb` are initialized from it, and
    // members are built in declaration order.
    test::TempFolder folder;
    std::filesystem::path drive = folder / "drive/";
    std::filesystem::path routes = drive / "TKBRoute";
    DetectedInstrument tkb{kInstrumentAnalyzerTKB, drive};
    test::FakeUi ui;
    // Counts the source folders handed out by RouteFile across every call in one test.
    int counter = 0;
};

// Two new routes on an empty drive are stored as TKBRoute/A and TKBRoute/B, and one information
// box lists them. The progress strip is already closed when that box appears.
TEST_F(AnalyzerUploadTest, StoresEachRouteAsAFolderAndListsThem) {
    ui.files = {RouteFile({u"A", u"B"})};
    EXPECT_EQ(UploadToAnalyzer(ui, tkb), TransferOutcome::kDone);
    EXPECT_EQ(ui.filters.at(0).description, u"Import (*.rdi)");
    EXPECT_EQ(test::ReadFile(routes / "A/route.dat"), "new A");
    EXPECT_EQ(test::ReadFile(routes / "B/route.dat"), "new B");
    EXPECT_EQ(test::NamesIn(routes), (std::vector<std::string>{"A", "B"}));
    // The work folder of the replacement is gone too.
    EXPECT_EQ(test::NamesIn(drive), std::vector<std::string>{"TKBRoute"});
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.Texts()[0], std::string(kUploaded) + "A\r\nB");
    EXPECT_EQ(ui.shown[0].message.caption, u"Tarvek Trailpack");
    EXPECT_EQ(ui.shown[0].message.icon, MessageIcon::kInformation);
    EXPECT_FALSE(ui.shown[0].progressOpen);
}

TEST_F(AnalyzerUploadTest, AsksBeforeReplacingARouteAndReplacesItWhole) {
    struct Case {
        MessageAnswer answer;
        std::string closing;
        std::vector<std::string> filesOfA;
    };
    const Case cases[] = {
        {MessageAnswer::kNo,
         std::string(kUploaded) + "B\r\n\r\n" + kNotUploaded + "A",
         {"old.dat", "route.dat"}},
        {MessageAnswer::kYes, std::string(kUploaded) + "A\r\nB", {"route.dat"}},
    };
    for (const Case& c : cases) {
        // Each case starts again from an A folder holding its two old files; a fresh FakeUi per
        // case keeps the recorded messages and answers from leaking between cases.
        std::filesystem::remove_all(routes);
        test::WriteFile(routes / "A/route.dat", "old A");
        test::WriteFile(routes / "A/old.dat", "stale");
        test::FakeUi user;
        user.files = {RouteFile({u"A", u"B"})};
        // Only A already exists, so exactly one question is asked; B is stored without asking,
        // giving two messages: the question and the closing text.
        user.answers = {c.answer};
        EXPECT_EQ(UploadToAnalyzer(user, tkb), c.answer == MessageAnswer::kYes
                                                   ? TransferOutcome::kDone
                                                   : TransferOutcome::kRefused);
        // Both messages must be present before they are indexed, so this is an ASSERT rather than
        // an EXPECT.
        ASSERT_EQ(user.shown.size(), 2u);
        EXPECT_EQ(user.Texts()[0], "Overwrite following route 'A' in instrument?");
        EXPECT_EQ(user.shown[0].message.buttons, MessageButtons::kYesNo);
        EXPECT_EQ(user.shown[0].message.icon, MessageIcon::kQuestion);
        EXPECT_EQ(user.shown[0].message.caption, u"Tarvek Trailpack");
        EXPECT_EQ(user.Texts()[1], c.closing);
        EXPECT_EQ(test::NamesIn(routes / "A"), c.filesOfA);
        EXPECT_EQ(test::ReadFile(routes / "A/route.dat"),
                  c.answer == MessageAnswer::kYes ? "new A" : "old A");
        EXPECT_EQ(test::NamesIn(routes), (std::vector<std::string>{"A", "B"}));
    }
}

// When both existing routes are refused, the closing text holds only the not-uploaded block, with
// no uploaded header before it.
TEST_F(AnalyzerUploadTest, AllRefusedShowsOnlyTheRefusedBlock) {
    test::WriteFile(routes / "A/route.dat", "old A");
    test::WriteFile(routes / "B/route.dat", "old B");
    ui.files = {RouteFile({u"A", u"B"})};
    ui.answers = {MessageAnswer::kNo, MessageAnswer::kNo};
    UploadToAnalyzer(ui, tkb);
    EXPECT_EQ(ui.Texts().back(), std::string(kNotUploaded) + "A\r\nB");
    // Both projects were announced at their half, whether or not the first was refused.
    EXPECT_THAT(ui.Positions(), testing::IsSupersetOf({0.0, 50.0}));
}

// For a TKA analyzer the routes live in "route" under its own drive path. Only the drive path
// exists beforehand, so the upload must create the route folder itself.
TEST_F(AnalyzerUploadTest, CreatesAMissingRouteFolderFirst) {
    ui.files = {RouteFile({u"A"})};
    const DetectedInstrument tka{kInstrumentAnalyzerTKA, drive / "TKA"};
    std::filesystem::create_directories(tka.drivePath);
    UploadToAnalyzer(ui, tka);
    EXPECT_EQ(test::ReadFile(drive / "TKA/route/A/route.dat"), "new A");
}

TEST_F(AnalyzerUploadTest, OnlyPlainNamesBecomeFolders) {
    // A route file from elsewhere may carry any name; only one plain name becomes a folder.
    ui.files = {RouteFile({u"..", u"x/y", u"", u".", u"Good"})};
    // "..", "x/y", "" and "." are turned away, so the outcome is kRefused even though Good was
    // stored.
    EXPECT_EQ(UploadToAnalyzer(ui, tkb), TransferOutcome::kRefused);
    EXPECT_EQ(test::NamesIn(routes), std::vector<std::string>{"Good"});
    // Nothing was written outside the drive: the temporary folder still holds only what the test
    // itself made.
    EXPECT_EQ(test::NamesIn(folder.path()),
              (std::vector<std::string>{"drive", "routes.rdi", "src"}));
    // The empty name appears as an empty line in the refused list, which is why "x/y" is followed
    // by two line breaks before ".".
    EXPECT_EQ(ui.Texts().back(),
              std::string(kUploaded) + "Good\r\n\r\n" + kNotUploaded + "..\r\nx/y\r\n\r\n.");
}

TEST_F(AnalyzerUploadTest, AFailedUnpackKeepsTheOldRouteAndLeavesNoStagingFolder) {
    // The drive filling up is simulated with a file size limit, which is not available on Windows,
    // so the test is skipped there.
    if (test::kOnWindows) {
        GTEST_SKIP() << test::kNoFileSizeLimitOnWindows;
    }
    test::WriteFile(routes / "A/route.dat", "old A");
    ui.answers = {MessageAnswer::kYes};
    // The drive fills up while the new route is being written.
    test::WriteFile(folder / "src/0/big.bin", test::RandomBytes(256 * 1024, 3));
    ui.files = {RouteFile({u"A"})};
    {
        // The 256 KiB big.bin cannot be written under a 64 KiB limit, so unpacking the new A fails
        // part way. The limit is scoped to the upload call so the checks afterwards can read files
        // normally.
        test::FileSizeLimit fullDrive(64 * 1024);
        EXPECT_EQ(UploadToAnalyzer(ui, tkb), TransferOutcome::kFailed);
    }
    // The old A survives and no staging folder remains in TKBRoute. The closing text names A
    // followed by " : " and a reason, and the strip is closed before it is shown.
    EXPECT_EQ(test::ReadFile(routes / "A/route.dat"), "old A");
    EXPECT_EQ(test::NamesIn(routes), std::vector<std::string>{"A"});
    ASSERT_FALSE(ui.shown.empty());
    EXPECT_THAT(ui.Texts().back(), testing::StartsWith(std::string(kNotUploaded) + "A : "));
    EXPECT_FALSE(ui.shown.back().progressOpen);
}

TEST_F(AnalyzerUploadTest, AnAnalyzerGoneAfterTheChooserIsLeftAlone) {
    DetectedInstrument live = tkb;
    ui.files = {RouteFile({u"A"})};
    // The instrument disappears while the chooser is open; the upload checks again after choosing
    // and stops with an error box. It creates no route folder and opens no progress strip.
    ui.onChoose = [&] { live.kind = kInstrumentNone; };
    EXPECT_EQ(UploadToAnalyzer(ui, live), TransferOutcome::kFailed);
    EXPECT_FALSE(std::filesystem::exists(routes));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.Texts()[0], "Connect instrument...\r\nNo analyzer is connected.");
    EXPECT_EQ(ui.shown[0].message.caption, u"Error");
    EXPECT_EQ(ui.progressOpened, 0);
}

TEST_F(AnalyzerUploadTest, CancelAndARouteFileWithoutRoutesEndWithoutAWord) {
    // Cancelling the chooser (nullopt) and choosing a container with no projects both end with no
    // message and no silent failure.
    const std::optional<std::filesystem::path> choices[] = {std::nullopt, RouteFile({})};
    for (const auto& choice : choices) {
        test::FakeUi user;
        user.files = {choice};
        UploadToAnalyzer(user, tkb);
        EXPECT_TRUE(user.shown.empty());
        EXPECT_TRUE(user.silentFailures.empty());
        // The work folder that proved the analyzer writable is gone again.
        EXPECT_FALSE(std::filesystem::exists(drive / ".wayload-upload"));
    }
}

// The operator is told, as for any other failure, in one error box naming the file and why.
TEST_F(AnalyzerUploadTest, ARouteFileThatCannotBeReadIsToldInOneErrorBox) {
    // The bytes of a valid two-route container serve as the base for the broken variants: cut in
    // half, and with its last four bytes overwritten at the same length.
    const std::string whole = test::ReadFile(RouteFile({u"A", u"B"}));
    test::WriteFile(folder / "garbage.rdi", "garbage");
    test::WriteFile(folder / "truncated.rdi", whole.substr(0, whole.size() / 2));
    std::string badTrailer = whole;
    badTrailer.replace(badTrailer.size() - 4, 4, "\xff\xff\xff\x7f");
    test::WriteFile(folder / "damaged.rdi", badTrailer);
    // missing.rdi is never written, so it covers a file that is not there.
    for (const char* name : {"garbage.rdi", "truncated.rdi", "damaged.rdi", "missing.rdi"}) {
        const std::filesystem::path file = folder / name;
        BDL::ContainerFile reader;
        // Each file must first fail to open directly with a non-empty LastError, so the expected
        // text can quote that exact error.
        ASSERT_FALSE(reader.Open(file)) << name;
        ASSERT_FALSE(reader.LastError().empty()) << name;
        test::FakeUi user;
        user.files = {file};
        EXPECT_EQ(UploadToAnalyzer(user, tkb), TransferOutcome::kFailed) << name;
        ASSERT_EQ(user.shown.size(), 1u) << name;
        // The box has three lines: a header, the path, and the reader's own error, passed through
        // unchanged.
        EXPECT_EQ(user.shown[0].message.text,
                  u"Can't read route file\r\n" + PathToUtf16(file) + u"\r\n" + reader.LastError())
            << name;
        EXPECT_EQ(user.shown[0].message.caption, u"Error") << name;
        EXPECT_EQ(user.shown[0].message.icon, MessageIcon::kError) << name;
        // What a script prints in its one line.
        EXPECT_EQ(user.shown[0].message.line, PathToUtf16(file) + u": " + reader.LastError())
            << name;
        // The failure comes before any progress is shown or any route is stored, and the work
        // folder is removed again.
        EXPECT_EQ(user.progressOpened, 0) << name;
        EXPECT_EQ(test::NamesIn(routes), std::vector<std::string>{}) << name;
        EXPECT_FALSE(std::filesystem::exists(drive / ".wayload-upload")) << name;
    }
}

TEST_F(AnalyzerUploadTest, ARouteFolderThatCannotBeListedIsToldInOneErrorBox) {
    // A plain file stands where the route folder belongs, so listing it fails.
    test::WriteFile(routes, "a file where the route folder belongs");
    ui.files = {RouteFile({u"A"})};
    EXPECT_EQ(UploadToAnalyzer(ui, tkb), TransferOutcome::kFailed);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_THAT(ui.Texts()[0], testing::StartsWith("Can't read the analyzer's route folder\r\n" +
                                                   PathToUtf8(routes) + "\r\n"));
    // The text must run past the header and path, so a reason follows them.
    EXPECT_GT(ui.Texts()[0].size(),
              ("Can't read the analyzer's route folder\r\n" + PathToUtf8(routes) + "\r\n").size());
    EXPECT_EQ(ui.shown[0].message.icon, MessageIcon::kError);
    // Nothing else, such as a work folder, is left on the drive.
    EXPECT_EQ(test::NamesIn(drive), std::vector<std::string>{"TKBRoute"});
}

// The work folder of a replacement lies beside the route folder, so it never meets a folder of
// the analyzer, whatever the routes are called, and its copies keep the routes' own names.
TEST_F(AnalyzerUploadTest, AnyNameThatFitsAsAFolderIsStoredBesideAnyOtherFolder) {
    // Route names of 255 and 254 characters are stored like any other.
    const std::string longest(255, 'L');
    // These are folders the analyzer already has, named like work entries; one of them,
    // .wayload-new-RA, is also uploaded as a route.
    const std::vector<std::string> others = {".wayload-new-RA", ".wayload-old-RB",
                                             ".wayload-upload"};
    for (const std::string& other : others) {
        test::WriteFile(routes / other / "theirs.dat", "the analyzer's own");
    }
    test::WriteFile(routes / "RB" / "route.dat", "old RB");
    test::WriteFile(routes / longest / "route.dat", "old L");
    ui.files = {RouteFile({u"RA", u"RB", u".wayload-new-RA", Utf8ToUtf16(longest),
                           Utf8ToUtf16(std::string(254, 'M'))})};
    // RB, the 255-character name and .wayload-new-RA already exist, so exactly three questions are
    // asked, each answered Yes; RA and the 254-character name are new.
    ui.answers = {MessageAnswer::kYes, MessageAnswer::kYes, MessageAnswer::kYes};
    EXPECT_EQ(UploadToAnalyzer(ui, tkb), TransferOutcome::kDone) << ui.Texts().back();
    for (const std::string& name : {std::string("RA"), std::string("RB"), longest,
                                    std::string(254, 'M'), std::string(".wayload-new-RA")}) {
        EXPECT_EQ(test::ReadFile(routes / name / "route.dat"), "new " + name);
    }
    // others[0] was replaced by the uploaded route of the same name, so only the other two still
    // hold the analyzer's file.
    for (const std::string& other : {others[1], others[2]}) {
        EXPECT_EQ(test::ReadFile(routes / other / "theirs.dat"), "the analyzer's own");
    }
    // The replaced .wayload-new-RA holds only the new route file: theirs.dat went with the old
    // folder.
    EXPECT_EQ(test::NamesIn(routes / ".wayload-new-RA"), std::vector<std::string>{"route.dat"});
    EXPECT_EQ(test::NamesIn(drive), std::vector<std::string>{"TKBRoute"});
}

// What an upload that was killed or lost its drive left in the work folder: the next upload (and
// the next download) puts it right before anything else.
class InterruptedUploadTest : public AnalyzerUploadTest {
  protected:
    // Inside the work folder, old/<name> is a route moved aside and new/<name> is a route being
    // unpacked. RA has only its old copy, so it must be moved back. RB's new copy is in place, so
    // its old copy is dropped. RC's half-written new copy is dropped and the old RC kept.
    InterruptedUploadTest() {
        // RA was moved aside, but the new RA never took its place.
        test::WriteFile(work / "old" / "RA" / "route.dat", "old RA");
        // RB's new content stands; its old copy was not yet deleted.
        test::WriteFile(routes / "RB" / "route.dat", "new RB");
        test::WriteFile(work / "old" / "RB" / "route.dat", "old RB");
        // RC was being unpacked.
        test::WriteFile(work / "new" / "RC" / "route.dat", "half of RC");
        test::WriteFile(routes / "RC" / "route.dat", "old RC");
    }

    // After the repair each route holds the content expected above, and the whole work folder is
    // gone.
    void ExpectPutRight() {
        EXPECT_EQ(test::ReadFile(routes / "RA" / "route.dat"), "old RA");
        EXPECT_EQ(test::ReadFile(routes / "RB" / "route.dat"), "new RB");
        EXPECT_EQ(test::ReadFile(routes / "RC" / "route.dat"), "old RC");
        EXPECT_FALSE(std::filesystem::exists(work));
    }

    // The work folder lies at the drive root, beside TKBRoute, not inside it.
    std::filesystem::path work = drive / ".wayload-upload";
};

TEST_F(InterruptedUploadTest, TheNextUploadPutsItRight) {
    ui.files = {RouteFile({u"RD"})};
    // RD is new, so no question is asked; the repair happens before it is stored.
    EXPECT_EQ(UploadToAnalyzer(ui, tkb), TransferOutcome::kDone);
    ExpectPutRight();
    EXPECT_EQ(test::NamesIn(routes), (std::vector<std::string>{"RA", "RB", "RC", "RD"}));
}

TEST_F(InterruptedUploadTest, TheNextDownloadPutsItRightAndOffersNoLeftOver) {
    // The export goes to day.rdx in the temporary folder; `select` is null, so every offered entry
    // is kept.
    ui.files = {folder / "day.rdx"};
    EXPECT_EQ(DownloadFromAnalyzer(ui, tkb), TransferOutcome::kDone);
    ExpectPutRight();
    std::vector<std::string> offered;
    for (const RouteEntry& entry : ui.offered) {
        offered.push_back(Utf16ToUtf8(entry.name));
    }
    // Only the three repaired routes are offered; nothing from the work folder appears among them.
    EXPECT_EQ(offered, (std::vector<std::string>{"RA", "RB", "RC"}));
}

// Replacing a route's folder would take the route file being read along with the old route.
TEST_F(AnalyzerUploadTest, TheRouteFileBeingReadIsNeverReplaced) {
    test::WriteFile(routes / "RA" / "route.dat", "old RA");
    // The route file is written into RA's own folder, which already holds an old route.
    const std::filesystem::path inside = routes / "RA" / "routes.rdi";
    ui.files = {RouteFile({u"RA", u"RB"}, inside)};
    const std::string before = test::ReadFile(inside);
    // One Yes, for RA, the only route that exists already; the upload still refuses to replace
    // RA's folder.
    ui.answers = {MessageAnswer::kYes};
    // RB is stored, yet the outcome is kFailed because of RA.
    EXPECT_EQ(UploadToAnalyzer(ui, tkb), TransferOutcome::kFailed);
    // The route file's bytes are unchanged after the upload.
    EXPECT_EQ(test::ReadFile(inside), before);
    EXPECT_EQ(test::ReadFile(routes / "RA" / "route.dat"), "old RA");
    EXPECT_EQ(test::ReadFile(routes / "RB" / "route.dat"), "new RB");
    // The refused block gives RA's reason, naming the route file's path, and the box carries the
    // error icon.
    EXPECT_EQ(ui.Texts().back(), std::string(kUploaded) + "RB\r\n\r\n" + kNotUploaded +
                                     "RA : the route file " + inside.string() +
                                     " lies in this route's folder");
    EXPECT_EQ(ui.shown.back().message.icon, MessageIcon::kError);
}

}  // namespace
}  // namespace wl
