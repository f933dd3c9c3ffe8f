// Cancel pressed at each stage of each transfer: what must remain, and the one message that says
// so. The serial instrument is simulated on a virtual clock.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/utf16.h"
#include "container/container_file.h"
#include "tests/sim/sim_bench.h"
#include "tests/support/temp_folder.h"
#include "tests/transfer/analyzer_test_support.h"
#include "tests/transfer/fake_ui.h"
#include "transfer/analyzer_download.h"
#include "transfer/analyzer_upload.h"
#include "transfer/serial_download.h"
#include "transfer/serial_upload.h"

namespace wl {
namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

// Presses Cancel once the strip shows `stage` (for `item`, when given) with at least `bytes` done.
std::function<bool(const ProgressState&)> CancelAt(ProgressStage stage, std::u16string item = {},
                                                   uint64_t bytes = 0) {
    // The lambda keeps its own copies of the stage, item and byte count. An empty item matches any
    // item, and a zero byte count fires on the first report of the stage. For example,
    // CancelAt(kPacking, u"D1", 2000) fires on the first packing report for D1 with bytesDone at
    // 2000 or more.
    return [stage, item, bytes](const ProgressState& state) {
        return state.stage == stage && (item.empty() || state.item == item) &&
               state.bytesDone >= bytes;
    };
}

// Each test gets a fresh temporary folder, a virtual clock and a fake UI. The fake UI records what
// it shows, the answers it gives and each Cancel press.
class CancelTest : public testing::Test {
  protected:
    CancelTest() {
        fs::create_directories(temp);
        // Without a clock the fake UI cannot time its progress reports, and every report advances
        // this clock by 60.
        ui.clock = &clock;
        // Time passes as the work goes, so that the strip is shown the bytes done.
        ui.onReport = [this] { clock.Advance(60); };
    }
    // The closing message comes after the strip has closed.
    void TearDown() override {
        // The guard is needed because back() on an empty vector is undefined, and a test may leave
        // nothing shown.
        if (!ui.shown.empty()) {
            EXPECT_FALSE(ui.shown.back().progressOpen);
        }
    }

    // One press of Cancel stopped the transfer, and its report says so.
    static void ExpectCancelledOnce(const test::FakeUi& user) {
        // One press, one ended report, and that report's outcome is kCancelled.
        EXPECT_EQ(user.cancelPresses, 1);
        ASSERT_EQ(user.ended.size(), 1u);
        EXPECT_EQ(user.ended[0].outcome, TransferOutcome::kCancelled);
    }

    test::TempFolder folder;
    fs::path temp = folder / "tmp";
    test::VirtualClock clock;
    test::FakeUi ui;
};

// --- Downloads: nothing written, an earlier export kept --------------------------------------

TEST_F(CancelTest, AnAnalyzerDownloadWritesNothingAndKeepsTheEarlierExport) {
    const fs::path drive = folder / "drive";
    // The drive holds one 1000-byte route and five 2000-byte data files under D1, so packing D1
    // reports up to 10000 bytes.
    test::WriteFile(drive / "TKBRoute" / "R1" / "a.dat", std::string(1000, 'a'));
    for (int i = 0; i < 5; ++i) {
        test::WriteFile(drive / "TKBanalyser" / "D1" / (std::to_string(i) + ".dat"),
                        std::string(2000, 'd'));
    }
    const fs::path pc = folder / "pc";
    const fs::path exportFile = pc / "day.rdx";
    test::WriteFile(exportFile, "an earlier export");
    // There are two cancel points: at the first packing report for D1, and once 2000 bytes of it
    // are done, which is one file's worth, partway through.
    for (const uint64_t bytes : {uint64_t{0}, uint64_t{2000}}) {
        SCOPED_TRACE(bytes);
        // The fake UI keeps messages and presses from the previous pass, so it is replaced.
        // Replacing it drops the constructor's clock and onReport, so both are set again.
        ui = test::FakeUi();
        ui.clock = &clock;
        ui.onReport = [this] { clock.Advance(60); };
        ui.files = {exportFile};
        ui.cancelWhen = CancelAt(ProgressStage::kPacking, u"D1", bytes);
        EXPECT_EQ(DownloadFromAnalyzer(ui, {kInstrumentAnalyzerTKB, drive}),
                  TransferOutcome::kCancelled);
        EXPECT_EQ(ui.Texts(), Texts{"The download was cancelled. Nothing was written to '" +
                                    Utf16ToUtf8(PathToUtf16(exportFile)) + "'."});
        EXPECT_EQ(test::ReadFile(exportFile), "an earlier export");
        // Only the earlier export is in the folder, with no partial or temporary file beside it.
        EXPECT_EQ(test::NamesIn(pc), Texts{"day.rdx"});
        ExpectCancelledOnce(ui);
        ASSERT_EQ(ui.ended.size(), 1u);
        // Every item in the single ended report counts as cancelled, not only the one being
        // packed.
        for (const ItemReport& item : ui.ended[0].items) {
            EXPECT_EQ(item.outcome, TransferOutcome::kCancelled);
        }
    }
}

TEST_F(CancelTest, ASerialDownloadTellsTheInstrumentToStopAndWritesNothing) {
    struct Case {
        const char* name;
        ProgressStage stage;
        uint64_t bytes;
    };
    // The byte thresholds fall inside each block: 100 of the 5000-byte route block and 1000 of the
    // 50000-byte data block.
    const Case cases[] = {
        {"while connecting", ProgressStage::kConnecting, 0},
        {"while the route block comes", ProgressStage::kReadingRoute, 100},
        {"while the data block comes", ProgressStage::kReadingData, 1000},
        {"while packing", ProgressStage::kPacking, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedInstrumentConfig config;
        config.routeBlock = test::PatternBytes(5000);
        config.dataBlock = test::PatternBytes(50000, 1);
        // Each case gets its own simulated instrument and clock, so erase, mode and received-word
        // state never carry into the next case.
        test::SimBench bench(config);
        test::FakeUi user;
        user.clock = &bench.clock;
        // The reports advance the bench's clock, not the fixture's, because the serial transfer
        // runs on the bench's time.
        user.onReport = [&] { bench.clock.Advance(60); };
        const fs::path exportFile = folder / "pc" / "day.rvx";
        // All cases use the same export path, so the earlier content is written again before each
        // one.
        test::WriteFile(exportFile, "an earlier export");
        user.files = {exportFile};
        user.cancelWhen = CancelAt(c.stage, {}, c.bytes);
        EXPECT_EQ(DownloadFromSerialInstrument(user, bench.pc, temp), TransferOutcome::kCancelled);
        EXPECT_EQ(user.Texts(), Texts{"The download was cancelled. Nothing was written to '" +
                                      Utf16ToUtf8(PathToUtf16(exportFile)) + "'."});
        EXPECT_EQ(test::ReadFile(exportFile), "an earlier export");
        EXPECT_EQ(test::NamesIn(folder / "pc"), Texts{"day.rvx"});
        // Released: out of communication mode, the converter closed.
        EXPECT_FALSE(bench.instrument.inCommunicationMode());
        EXPECT_FALSE(bench.pc.transport().HasHandle());
        // Connecting cases are not checked for "STP;". Every later stage must end with "STP;" as
        // the last word the instrument received.
        if (c.stage != ProgressStage::kConnecting) {
            EXPECT_EQ(bench.instrument.receivedWords().back(), "STP;");
        }
        ExpectCancelledOnce(user);
    }
}

// --- The analyzer upload: the routes stored stay, the one being unpacked keeps its old copy ----

TEST_F(CancelTest, AnAnalyzerUploadKeepsWhatWasStoredAndTheOldCopyOfTheRouteItWasUnpacking) {
    const fs::path drive = folder / "drive";
    const fs::path routes = drive / "TKBRoute";
    // B already exists on the drive with content that a cancelled replacement must leave
    // untouched.
    test::WriteFile(routes / "B" / "route.dat", "old B");
    // Route file: A and C new, B replacing the old B; B has several files, so that the unpacking
    // can be stopped between two of them.
    const fs::path routeFile = folder / "routes.rdi";
    {
        BDL::ContainerFile container;
        ASSERT_TRUE(container.Create(routeFile));
        // Each of A, B and C is packed from four 3000-byte files, so each route is 12000 bytes.
        for (const char* name : {"A", "B", "C"}) {
            const fs::path source = folder / "src" / name;
            for (int i = 0; i < 4; ++i) {
                test::WriteFile(source / ("f" + std::to_string(i) + ".dat"),
                                std::string(3000, name[0]));
            }
            std::u16string error;
            ASSERT_NE(container.AddFolder(Utf8ToUtf16(name), 1, source, nullptr, 0, 100, error),
                      nullptr);
        }
        int cause = 0;
        // Finish reports a failure cause through its out-parameter, and here it must succeed.
        ASSERT_TRUE(container.Finish(cause));
        ASSERT_TRUE(container.Close());
    }
    ui.files = {routeFile};
    ui.answers = {MessageAnswer::kYes};  // replace B
    // Cancel fires once at least 3000 bytes of B are unpacked, which is one file's worth, so B is
    // partly unpacked when the transfer stops.
    ui.cancelWhen = CancelAt(ProgressStage::kUnpacking, u"B", 3000);
    EXPECT_EQ(UploadToAnalyzer(ui, {kInstrumentAnalyzerTKB, drive}), TransferOutcome::kCancelled);

    // A is fully stored, B is still present, and C was never created.
    EXPECT_EQ(test::NamesIn(routes), (Texts{"A", "B"}));
    EXPECT_EQ(test::NamesIn(routes / "A").size(), 4u);
    EXPECT_EQ(test::NamesIn(routes / "B"), Texts{"route.dat"});
    // B still holds only its old single file, with the old content.
    EXPECT_EQ(test::ReadFile(routes / "B" / "route.dat"), "old B");
    // Nothing of the stopped work is left beside the routes.
    EXPECT_EQ(test::NamesIn(drive), Texts{"TKBRoute"});
    // The fake UI shows two texts: the question about replacing B, then the closing summary.
    ASSERT_EQ(ui.Texts().size(), 2u);
    EXPECT_EQ(ui.Texts()[1],
              "The upload was cancelled.\r\n\r\n"
              "Following routes were uploaded into instrument : \r\nA\r\n\r\n"
              "Following routes were NOT uploaded into instrument : \r\n"
              "B : cancelled, the route in the instrument is kept as it was\r\n"
              "C : cancelled, not stored");
    ExpectCancelledOnce(ui);
    ASSERT_EQ(ui.ended.size(), 1u);
    // The items are in the order the routes were added to the container: A, B, C.
    const std::vector<ItemReport>& items = ui.ended[0].items;
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].outcome, TransferOutcome::kDone);
    EXPECT_EQ(items[1].outcome, TransferOutcome::kCancelled);
    EXPECT_EQ(items[2].outcome, TransferOutcome::kCancelled);
}

// --- The serial upload: free to stop until the erase, then only on a deliberate Yes ----------

class SerialUploadCancelTest : public CancelTest {
  protected:
    // Import builds a one-route import file, R1, from a single 20000-byte route.bdl under the
    // fixture's folder.
    fs::path Import() {
        const fs::path source = folder / "src";
        test::WriteFile(source / "route.bdl", test::PatternBytes(20000));
        const fs::path file = folder / "one.rvi";
        test::PackOneProject(file, source, u"R1", 1);
        return file;
    }
};

TEST_F(SerialUploadCancelTest, StoppingWhileConnectingChangesNothing) {
    test::SimBench bench;
    ui.clock = &bench.clock;
    ui.files = {Import()};
    // The only answer is the Yes to the erase warning, so the upload goes on to connecting, where
    // Cancel fires before anything is erased.
    ui.answers = {MessageAnswer::kYes};
    ui.cancelWhen = CancelAt(ProgressStage::kConnecting);
    EXPECT_EQ(UploadToSerialInstrument(ui, bench.pc, temp), TransferOutcome::kCancelled);
    EXPECT_EQ(ui.Texts(), (Texts{"Instrument memory will be erased !\r\nContinue?",
                                 "The upload was cancelled. Nothing in the instrument was "
                                 "changed."}));
    // Nothing was erased and the instrument was left out of communication mode.
    EXPECT_FALSE(bench.instrument.routesErased());
    EXPECT_FALSE(bench.instrument.inCommunicationMode());
    ExpectCancelledOnce(ui);
}

TEST_F(SerialUploadCancelTest, StoppingDuringTheEraseAsksAndStopsOnlyOnYes) {
    for (const MessageAnswer answer : {MessageAnswer::kNo, MessageAnswer::kYes}) {
        SCOPED_TRACE(answer == MessageAnswer::kYes ? "yes" : "no");
        SimulatedInstrumentConfig config;
        // The long busy times keep the erase stage reported over many clock steps, so Cancel lands
        // while the instrument is erasing.
        config.clrBusyMs = 20000;
        config.cldBusyMs = 30000;
        test::SimBench bench(config);
        test::FakeUi user;
        user.clock = &bench.clock;
        user.files = {Import()};
        // The first answer confirms the erase warning. The second answers the stop question that
        // Cancel raises during the erase.
        user.answers = {MessageAnswer::kYes, answer};
        user.cancelWhen = CancelAt(ProgressStage::kErasingData);
        const TransferOutcome outcome = UploadToSerialInstrument(user, bench.pc, temp);
        // The three texts are the erase warning, the stop question, and the closing message.
        ASSERT_EQ(user.Texts().size(), 3u);
        EXPECT_EQ(user.Texts()[1],
                  "The instrument is being written. Stopping now leaves it empty: its routes and "
                  "data are erased and the new route is not stored.\r\nStop anyway?");
        // The stop question offers Yes and No, so stopping takes a deliberate Yes.
        EXPECT_EQ(user.shown[1].message.buttons, MessageButtons::kYesNo);
        // In both branches, "STP;" is the last word the instrument received.
        EXPECT_EQ(bench.instrument.receivedWords().back(), "STP;");
        if (answer == MessageAnswer::kNo) {
            // With No, the one press does not stop the upload, which runs to the end and stores
            // R1.
            EXPECT_EQ(outcome, TransferOutcome::kDone);
            EXPECT_TRUE(bench.instrument.uploadComplete());
            EXPECT_EQ(user.Texts()[2], "Route 'R1' was uploaded into instrument");
        } else {
            // With Yes, the upload ends cancelled and the instrument is left erased without the
            // new route.
            EXPECT_EQ(outcome, TransferOutcome::kCancelled);
            ExpectCancelledOnce(user);
            EXPECT_FALSE(bench.instrument.uploadComplete());
            EXPECT_EQ(user.Texts()[2],
                      "The upload was stopped. The instrument's routes and data are erased, and "
                      "the route was not stored.");
        }
    }
}

}  // namespace
}  // namespace wl
