// What the strip is told while a transfer runs: the stages and their amounts, the bar through the
// instrument's erases, the time left against a paced line, and the report each transfer ends with.
// The serial instrument is simulated on a virtual clock.

#include "transfer/transfer_progress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/utf16.h"
#include "container/container_file.h"
#include "tests/sim/sim_bench.h"
#include "tests/support/temp_folder.h"
#include "tests/transfer/analyzer_test_support.h"
#include "tests/transfer/fake_ui.h"
#include "transfer/analyzer_download.h"
#include "transfer/serial_download.h"
#include "transfer/serial_upload.h"
#include "transfer/time_left.h"

namespace wl {
namespace {

namespace fs = std::filesystem;

// --- The time left on its own ---------------------------------------------------------------

StageStart Bytes(uint64_t total, uint64_t ahead = 0, double lineRate = 0) {
    StageStart stage;
    stage.stage = ProgressStage::kPacking;
    stage.totalBytes = total;
    stage.aheadBytes = ahead;
    stage.bytesPerSecond = lineRate;
    return stage;
}

TEST(TimeLeftTest, NothingBeforeASecondNorWhileTheWorkAheadIsUnknown) {
    TimeLeft left;
    // A line of 25 000 bytes a second, as the PC knows it.
    left.BeginStage(Bytes(1000000, 0, 25000), 0);
    // The first bytes come after a wait; the speed counts from them.
    left.SetStageBytes(10000, 500);
    EXPECT_EQ(left.SecondsLeft(900), std::nullopt);
    // Until the bytes have run a second the line's own speed times them...
    left.SetStageBytes(90000, 1300);
    ASSERT_TRUE(left.SecondsLeft(1300).has_value());
    EXPECT_NEAR(*left.SecondsLeft(1300), 910000 / 25000.0, 0.01);
    // ...then their own: 100 000 bytes a second, 890 000 still to go, taken at once.
    left.SetStageBytes(110000, 1500);
    ASSERT_TRUE(left.SecondsLeft(1500).has_value());
    EXPECT_NEAR(*left.SecondsLeft(1500), 8.9, 0.01);

    StageStart reading;
    reading.stage = ProgressStage::kReadingRoute;
    reading.aheadKnown = false;
    left.BeginStage(reading, 1000);
    EXPECT_EQ(left.SecondsLeft(3000), std::nullopt);
}

TEST(TimeLeftTest, EraseMaximaStillAheadAreTheFloorAndTheFigureRunsDownSmoothly) {
    TimeLeft left;
    StageStart erase;
    erase.stage = ProgressStage::kErasingRoutes;
    erase.longestMs = 50000;
    erase.aheadLongestMs = 80000;
    erase.aheadBytes = 150000;
    erase.aheadBytesPerSecond = 150000;  // one second on the line
    left.BeginStage(erase, 0);
    EXPECT_EQ(left.SecondsLeft(500), std::nullopt);
    ASSERT_TRUE(left.SecondsLeft(1000).has_value());
    EXPECT_NEAR(*left.SecondsLeft(1000), 49 + 80 + 1, 0.01);
    std::optional<double> last;
    for (uint32_t now = 1000; now <= 50000; now += 250) {
        const std::optional<double> seconds = left.SecondsLeft(now);
        ASSERT_TRUE(seconds.has_value());
        // Never below what the two erases may still take.
        EXPECT_GE(*seconds, (50000 - now) / 1000.0 + 80 - 1e-9);
        if (last) {
            EXPECT_LE(*seconds, *last);
        }
        last = seconds;
    }

    // A measured stage that stalls for a moment does not make the figure jump.
    TimeLeft packing;
    packing.BeginStage(Bytes(10000000), 0);
    for (uint32_t now = 100; now <= 5000; now += 100) {
        packing.SetStageBytes(static_cast<uint64_t>(now) * 1000, now);  // 1 MB/s
        packing.SecondsLeft(now);
    }
    const double before = *packing.SecondsLeft(5000);
    const double stalled = *packing.SecondsLeft(5300);  // no bytes for 300 ms
    EXPECT_NEAR(before, 5.0, 0.2);
    EXPECT_LT(std::abs(stalled - (before - 0.3)), 0.5);
}

TEST(TimeLeftTest, AQuestionWaitingBeforeARouteIsNotTheUnpackingsPace) {
    TimeLeft left;
    // The first route: 2 MB at 1 MB a second, then a second of flushing it to the device.
    left.BeginStage(Bytes(2000000, 6000000), 0);
    left.SetStageBytes(0, 0);
    left.SetStageBytes(1000000, 1000);
    left.SetStageBytes(2000000, 2000);
    // The second route's overwrite question waits a minute for its answer.
    left.BeginStage(Bytes(2000000, 4000000), 3000);
    left.SetStageBytes(0, 63000);
    left.SetStageBytes(200000, 63300);
    // 6 MB still to move at the 2 MB each 3 s the first route took.
    ASSERT_TRUE(left.SecondsLeft(63300).has_value());
    EXPECT_NEAR(*left.SecondsLeft(63300), 5800000 / (2000000 / 3.0), 0.1);
}

// --- The strip's line --------------------------------------------------------------------------

TEST(ProgressLineTest, NamesTheStageTheItemAndTheAmounts) {
    struct Case {
        ProgressStage stage;
        std::u16string item;
        uint64_t done;
        uint64_t total;
        uint32_t longestMs;
        std::optional<double> secondsLeft;
        const char* line;
    };
    const Case cases[] = {
        {ProgressStage::kPacking, u"North hall fans", 12400000, 80000000, 0, std::nullopt,
         "North hall fans: 12.4 of 80.0 MB"},
        {ProgressStage::kUnpacking, u"R1", 512, 980, 0, 42.0,
         "R1: 512 of 980 bytes - about 45 s left"},
        {ProgressStage::kConnecting, u"", 0, 0, 0, std::nullopt, "Connecting to the instrument"},
        {ProgressStage::kErasingRoutes, u"", 0, 0, 50000, 131.0,
         "Erasing the routes in the instrument (up to 50 s) - about 2 min left"},
        {ProgressStage::kErasingData, u"", 0, 0, 80000, std::nullopt,
         "Erasing the data in the instrument (up to 80 s)"},
        {ProgressStage::kSendingRoute, u"R1", 1500, 3000000, 0, 3 * 3600.0 + 125 * 60,
         "Sending the route R1: 0.0 of 3.0 MB - about 5 h 5 min left"},
        {ProgressStage::kReadingRoute, u"", 2048, 0, 0, std::nullopt,
         "Reading the route block: 2.0 KB"},
        {ProgressStage::kReadingData, u"", 1500000000, 2000000000, 0, 0.2,
         "Reading the data block: 1.5 of 2.0 GB - about 5 s left"},
    };
    for (const Case& c : cases) {
        ProgressState state;
        state.stage = c.stage;
        state.item = c.item;
        state.bytesDone = c.done;
        state.bytesTotal = c.total;
        state.secondsLeft = c.secondsLeft;
        EXPECT_EQ(Utf16ToUtf8(ProgressLine(state, c.longestMs)), c.line);
    }
}

// --- The serial instrument's stages ---------------------------------------------------------

// Reads at most a small piece at a time and lets the virtual clock run as long as the bytes take
// on a line slower than the converter's set speed (latency and pauses), so that the rate the PC
// knows beforehand is not the one it gets.
class PacedDriver : public SimulatedFtdiDriver {
  public:
    PacedDriver(SimulatedInstrument& instrument, test::VirtualClock& clock, double bytesPerSecond)
        : SimulatedFtdiDriver(instrument, clock), clock_(clock), bytesPerSecond_(bytesPerSecond) {}

    FtStatus Read(FtHandle handle, void* buffer, uint32_t size, uint32_t& received) override {
        const FtStatus status =
            SimulatedFtdiDriver::Read(handle, buffer, std::min<uint32_t>(size, 64), received);
        owedMs_ += received * 1000.0 / bytesPerSecond_;
        const auto whole = static_cast<uint32_t>(owedMs_);
        clock_.Advance(whole);
        owedMs_ -= whole;
        return status;
    }

  private:
    test::VirtualClock& clock_;
    double bytesPerSecond_;
    double owedMs_ = 0;
};

struct PacedBench {
    explicit PacedBench(SimulatedInstrumentConfig config, double bytesPerSecond)
        : instrument(std::move(config), clock), driver(instrument, clock, bytesPerSecond) {}
    test::VirtualClock clock;
    SimulatedInstrument instrument;
    PacedDriver driver;
    DiscardingTrace trace;
    CT7300Instrument pc{driver, clock, trace};
};

class SerialProgressTest : public testing::Test {
  protected:
    SerialProgressTest() { fs::create_directories(temp); }

    // An import file holding the route "R1" for a "Pellix S".
    fs::path Import(const std::string& route) {
        const fs::path source = folder / "src";
        test::WriteFile(source / "route.bdl", route);
        const fs::path file = folder / "one.rvi";
        test::PackOneProject(file, source, u"R1", 1);
        return file;
    }

    std::vector<ProgressStage> Stages() const {
        std::vector<ProgressStage> stages;
        for (const ProgressState& state : ui.states) {
            if (stages.empty() || stages.back() != state.stage) {
                stages.push_back(state.stage);
            }
        }
        return stages;
    }

    test::TempFolder folder;
    fs::path temp = folder / "tmp";
    test::FakeUi ui;
};

TEST_F(SerialProgressTest, AnUploadErasesWithTheBarMovingAndSendsTheRouteByBytes) {
    SimulatedInstrumentConfig config;
    config.clrBusyMs = 20000;
    config.cldBusyMs = 30000;
    test::SimBench bench(config);
    ui.clock = &bench.clock;
    const std::string route = test::PatternBytes(20000);
    ui.files = {Import(route)};
    ui.answers = {MessageAnswer::kYes};
    EXPECT_EQ(UploadToSerialInstrument(ui, bench.pc, temp), TransferOutcome::kDone);

    EXPECT_EQ(Stages(), (std::vector<ProgressStage>{
                            ProgressStage::kConnecting, ProgressStage::kErasingRoutes,
                            ProgressStage::kErasingData, ProgressStage::kSendingRoute}));
    std::vector<double> erasing;
    for (const ProgressState& state : ui.states) {
        if (state.stage == ProgressStage::kErasingRoutes ||
            state.stage == ProgressStage::kErasingData) {
            EXPECT_EQ(state.cancel, CancelMeaning::kLeavesInstrumentEmpty);
            erasing.push_back(state.percent);
        }
        if (state.stage == ProgressStage::kSendingRoute) {
            EXPECT_EQ(state.item, u"R1");
            EXPECT_EQ(state.bytesTotal, route.size());
        }
        if (state.stage == ProgressStage::kConnecting) {
            EXPECT_EQ(state.cancel, CancelMeaning::kStops);
        }
    }
    // The bar moves through the 50 s of erasing instead of standing still.
    ASSERT_GT(erasing.size(), 100u);
    EXPECT_TRUE(std::is_sorted(erasing.begin(), erasing.end()));
    EXPECT_GT(erasing.back() - erasing.front(), 20);
    EXPECT_EQ(ui.states.back().bytesDone, route.size());
    // While the routes are erased, the time left holds both erases' maxima still ahead.
    for (const ProgressState& state : ui.states) {
        if (state.stage == ProgressStage::kErasingRoutes && state.secondsLeft) {
            EXPECT_GE(*state.secondsLeft, 80);
        }
    }
    ASSERT_EQ(ui.ended.size(), 1u);
    EXPECT_EQ(ui.ended[0].outcome, TransferOutcome::kDone);
    EXPECT_EQ(ui.ended[0].bytes, route.size());
}

TEST_F(SerialProgressTest, TheTimeLeftOfADownloadFollowsAPacedLineWithinATenth) {
    SimulatedInstrumentConfig config;
    config.usbDescription = "T7300-EX";
    config.baud = 250000;  // the PC expects 25 000 bytes a second
    config.routeBlock = test::PatternBytes(2000);
    config.dataBlock = test::PatternBytes(400000, 5);
    // The line delivers 20 000 bytes a second.
    PacedBench bench(config, 20000);
    ui.clock = &bench.clock;
    const fs::path exportFile = folder / "day.rvx";
    ui.files = {exportFile};
    EXPECT_EQ(DownloadFromSerialInstrument(ui, bench.pc, temp), TransferOutcome::kDone);

    // When the data block's last byte arrived: the time left is measured against it.
    uint32_t endMs = 0;
    uint32_t dataStartMs = 0;
    for (size_t i = 0; i < ui.states.size(); ++i) {
        if (ui.states[i].stage == ProgressStage::kReadingData &&
            ui.states[i].bytesDone == config.dataBlock.size()) {
            endMs = ui.stateTimes[i];
            break;
        }
    }
    ASSERT_NE(endMs, 0u);
    int checked = 0;
    for (size_t i = 0; i < ui.states.size(); ++i) {
        const ProgressState& state = ui.states[i];
        if (state.stage != ProgressStage::kReadingData) {
            continue;
        }
        if (dataStartMs == 0 && state.bytesDone > 0) {
            dataStartMs = ui.stateTimes[i];
        }
        // In the block's first second it is timed at the line's set speed, which this line does
        // not reach: only the bytes' own speed can tell that. The last second is too short to
        // hold a tenth.
        if (dataStartMs == 0 || ui.stateTimes[i] < dataStartMs + 1000 ||
            ui.stateTimes[i] >= endMs - 1000) {
            continue;
        }
        ASSERT_TRUE(state.secondsLeft.has_value()) << "at " << ui.stateTimes[i];
        const double actual = (endMs - ui.stateTimes[i]) / 1000.0;
        EXPECT_NEAR(*state.secondsLeft, actual, actual * 0.1) << "at " << ui.stateTimes[i];
        ++checked;
    }
    EXPECT_GT(checked, 100);
    // Nothing is claimed before the block was announced and the data had a second to tell its
    // speed.
    for (size_t i = 0; i < ui.states.size(); ++i) {
        if (ui.states[i].stage == ProgressStage::kReadingRoute ||
            ui.states[i].stage == ProgressStage::kConnecting) {
            EXPECT_FALSE(ui.states[i].secondsLeft.has_value());
        }
    }
    EXPECT_TRUE(fs::exists(exportFile));
}

// --- The report a transfer ends with ------------------------------------------------------------

TEST(TransferReportTest, AnAnalyzerDownloadReportsEachFolderWithItsBytes) {
    test::TempFolder folder;
    const fs::path drive = folder / "drive";
    test::WriteFile(drive / "TKBRoute" / "R1" / "a.dat", std::string(1000, 'a'));
    test::WriteFile(drive / "TKBanalyser" / "D1" / "b.dat", std::string(3000, 'b'));
    test::WriteFile(drive / "TKBanalyser" / "D1" / "sub" / "c.dat", std::string(500, 'c'));
    test::FakeUi ui;
    ui.select = [](std::vector<RouteEntry>&) { return true; };
    ui.files = {folder / "day.rdx"};
    EXPECT_EQ(DownloadFromAnalyzer(ui, {kInstrumentAnalyzerTKB, drive}), TransferOutcome::kDone);

    ASSERT_EQ(ui.ended.size(), 1u);
    const TransferReport& report = ui.ended[0];
    EXPECT_EQ(report.direction, TransferDirection::kDownload);
    EXPECT_EQ(report.file, folder / "day.rdx");
    ASSERT_EQ(report.items.size(), 2u);
    EXPECT_EQ(report.items[0].name, u"R1");
    EXPECT_EQ(report.items[0].bytes, 1000u);
    EXPECT_EQ(report.items[1].name, u"D1");
    EXPECT_EQ(report.items[1].kind, 2);
    EXPECT_EQ(report.items[1].bytes, 3500u);
    EXPECT_EQ(report.bytes, 4500u);
    EXPECT_EQ(Utf16ToUtf8(report.closingText),
              "Routes saved into '" + Utf16ToUtf8(PathToUtf16(folder / "day.rdx")) + "'");
    // Packing names each folder with its amount.
    bool packedD1 = false;
    for (const ProgressState& state : ui.states) {
        packedD1 = packedD1 || (state.stage == ProgressStage::kPacking && state.item == u"D1" &&
                                state.bytesTotal == 3500 && state.bytesDone == 3500);
    }
    EXPECT_TRUE(packedD1);
    // The strip is shown its last state before it closes, however soon that came.
    EXPECT_EQ(ui.states.back().percent, 100);
}

}  // namespace
}  // namespace wl
