/*
 * Tests the T7300 instrument class against a simulated instrument on a SimBench, which joins the
 * PC side to the simulator through a converter handle, a serial driver and a clock the tests can
 * advance. Parameter tables cover the hand-shake rows, downloads of the route and data blocks,
 * uploads sent in acknowledged pieces after the erase commands, and converters pulled out or
 * instruments gone silent mid-operation. Each test builds a fresh bench from a
 * SimulatedInstrumentConfig and connects before any transfer. Results are read back from the
 * instrument's record of the words it heard, from the bytes it holds, and from the time passed on
 * the bench clock.
 */
#include "instrument/t7300_instrument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/info_wnd.h"
#include "tests/sim/sim_bench.h"
#include "tests/support/recording_progress.h"

namespace wl {
namespace {

using test::AsVector;
using test::BytesOf;
using test::PatternBytes;
using test::SimBench;
using test::UpperHex;
using test::Widened;
using Words = std::vector<std::string>;

// The ";" and "COM;" waits, the "STP;" wait and the unsent-command pause, for each row.
constexpr uint32_t kConnectBoundMs = 6 * (5000 + 1000 + 2000) + 1000;

// Only the USB description, line baud and version text are set; faults, blocks and busy times stay
// at their defaults.
SimulatedInstrumentConfig Model(std::string description, uint32_t baud, std::string version) {
    SimulatedInstrumentConfig config;
    config.usbDescription = std::move(description);
    config.baud = baud;
    config.versionText = std::move(version);
    return config;
}

// Sends the whole string as the route block; the returned bool is the upload's success.
bool Upload(SimBench& bench, const std::string& block) {
    return bench.pc.UploadRoutes(BytesOf(block), static_cast<uint32_t>(block.size()), nullptr, 0,
                                 100);
}

// True when the word reached the instrument at any point of the bench's session, whatever its
// position.
bool Heard(const SimBench& bench, const std::string& word) {
    const Words& words = bench.instrument.receivedWords();
    return std::find(words.begin(), words.end(), word) != words.end();
}

// --- Hand-shake ----------------------------------------------------------------------------

struct HandshakeCase {
    const char* name;
    SimulatedInstrumentConfig config;
    // The code ModelCode reports once the row answers; it outlives Disconnect.
    int32_t modelCode;
    // 10 for every row that opens, then 20 and 30 at the row that answers.
    std::vector<double> progress;
};

class InstrumentHandshakeTest : public ::testing::TestWithParam<HandshakeCase> {};

TEST_P(InstrumentHandshakeTest, ConnectsAtTheFirstRowThatAnswers) {
    SimBench bench(GetParam().config);
    test::RecordingProgress progress;
    ASSERT_TRUE(bench.pc.Connect(&progress));
    EXPECT_EQ(bench.pc.ModelCode(), GetParam().modelCode);
    // The version text comes back widened, with a ';' after the configured text.
    EXPECT_EQ(bench.pc.VersionText(), Widened(GetParam().config.versionText + ";"));
    EXPECT_EQ(progress.positions, GetParam().progress);
    EXPECT_TRUE(bench.ftdi.HasHandle());
    EXPECT_EQ(bench.driver.lineBaud(), GetParam().config.baud);
    EXPECT_TRUE(bench.instrument.inCommunicationMode());
    // Only one hand-shake is on record even where several rows opened before the answering one.
    EXPECT_EQ(bench.instrument.receivedWords(), (Words{";", "COM;", "VER;"}));

    EXPECT_TRUE(bench.pc.Disconnect());
    EXPECT_FALSE(bench.instrument.inCommunicationMode());
    EXPECT_FALSE(bench.ftdi.HasHandle());
    EXPECT_EQ(bench.pc.ModelCode(), GetParam().modelCode) << "kept after Disconnect";
}

// Reading the table: upper-case ML moves a III or IV to code 5 while lower-case ml leaves 1, an
// EX's code follows its baud (250000 gives 2, 500000 gives 3, 750000 gives 4) and ML does not
// change it, and each extra row opened before the answer adds one more 10, as in Ex500k's {10, 10,
// 20, 30}.
INSTANTIATE_TEST_SUITE_P(
    Rows, InstrumentHandshakeTest,
    ::testing::Values(
        HandshakeCase{"Iii", Model("T7300-III", 1500000, "V1.00"), 1, {10, 20, 30}},
        HandshakeCase{"IiiWithMl", Model("T7300-III", 1500000, "ML V1.00"), 5, {10, 20, 30}},
        HandshakeCase{"Iv", Model("T7300-IV", 1500000, "V2.10"), 1, {10, 20, 30}},
        HandshakeCase{"IvWithMl", Model("T7300-IV", 1500000, "V2.10 ML"), 5, {10, 20, 30}},
        HandshakeCase{"IvWithLowerMl", Model("T7300-IV", 1500000, "V2.10 ml"), 1, {10, 20, 30}},
        HandshakeCase{"Ex250k", Model("T7300-EX", 250000, "V1.00"), 2, {10, 20, 30}},
        HandshakeCase{"Ex500k", Model("T7300-EX", 500000, "V1.00"), 3, {10, 10, 20, 30}},
        HandshakeCase{
            "Ex750kWithMl", Model("T7300-EX", 750000, "V1.00 ML"), 4, {10, 10, 10, 20, 30}},
        HandshakeCase{"Gresa", Model("T7310", 1500000, "G3.01"), 5, {10, 20, 30}}),
    [](const auto& info) { return std::string(info.param.name); });

struct FailedHandshakeCase {
    const char* name;
    SimulatedInstrumentConfig config;
    // Every word the instrument received, in order, before Connect gave up.
    Words heard;
    // The code of the last row that opened.
    int32_t modelCode;
};

// With this fault the hand-shake stops after ';' and ends with 'STP;', as the Faults table shows.
SimulatedFaults NoAnswer() {
    SimulatedFaults faults;
    faults.noAnswer = true;
    return faults;
}

// Garbage lets the hand-shake reach 'COM;' before it fails.
SimulatedFaults Garbage() {
    SimulatedFaults faults;
    faults.garbage = true;
    return faults;
}

SimulatedFaults CutReplyShort() {
    SimulatedFaults faults;
    faults.cutReplyShort = true;
    return faults;
}

// Counted as in the BrokenDownload cases: 2999 of a 3000-byte route block leaves out only its last
// byte.
SimulatedFaults SilenceAfter(size_t bytes) {
    SimulatedFaults faults;
    faults.silenceAfterBytes = bytes;
    return faults;
}

// All else is the default config, whose row opens with model code 1 in the fault cases below.
SimulatedInstrumentConfig WithFaults(SimulatedFaults faults) {
    SimulatedInstrumentConfig config;
    config.faults = faults;
    return config;
}

class FailedHandshakeTest : public ::testing::TestWithParam<FailedHandshakeCase> {};

TEST_P(FailedHandshakeTest, GivesUpInBoundedTimeWithTheConverterClosed) {
    SimBench bench(GetParam().config);
    const uint32_t start = bench.clock.TickCount();
    EXPECT_FALSE(bench.pc.Connect(nullptr));
    // The bound is six rows' worth of waits plus the final pause, measured on the bench clock.
    EXPECT_LT(bench.clock.TickCount() - start, kConnectBoundMs);
    // Even a failed hand-shake leaves neither the converter handle nor the driver open.
    EXPECT_FALSE(bench.ftdi.HasHandle());
    EXPECT_FALSE(bench.driver.isOpen());
    EXPECT_EQ(bench.instrument.receivedWords(), GetParam().heard);
    EXPECT_FALSE(bench.instrument.inCommunicationMode());
    EXPECT_EQ(bench.pc.ModelCode(), GetParam().modelCode);
}

// NoAnswer never gets to 'COM;' since its ';' goes unanswered; an unknown description opens no
// row, so nothing is heard and the code stays 0.
INSTANTIATE_TEST_SUITE_P(
    Faults, FailedHandshakeTest,
    ::testing::Values(
        FailedHandshakeCase{"NoAnswer", WithFaults(NoAnswer()), {";", "STP;"}, 1},
        FailedHandshakeCase{"Garbage", WithFaults(Garbage()), {";", "COM;", "STP;"}, 1},
        FailedHandshakeCase{"CutReplyShort", WithFaults(CutReplyShort()), {";", "COM;", "STP;"}, 1},
        FailedHandshakeCase{"UnknownDescription", Model("T9999", 1500000, "V1"), {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FailedHandshake, NoAnswerWaitsOutTheProbeBeforeGivingUp) {
    SimBench bench(WithFaults(NoAnswer()));
    const uint32_t start = bench.clock.TickCount();
    EXPECT_FALSE(bench.pc.Connect(nullptr));
    // At least 6000 ms of bench time pass, so a silent instrument is not given up on early.
    EXPECT_GE(bench.clock.TickCount() - start, 5000u + 1000u);
}

// --- Download ------------------------------------------------------------------------------

struct DownloadCase {
    const char* name;
    // Block lengths served by the simulator; 0 gives an empty block.
    size_t routeLength;
    size_t dataLength;
};

class InstrumentDownloadTest : public ::testing::TestWithParam<DownloadCase> {};

TEST_P(InstrumentDownloadTest, FetchesBothBlocksByteForByte) {
    SimulatedInstrumentConfig config;
    config.routeBlock = PatternBytes(GetParam().routeLength, 1);
    config.dataBlock = PatternBytes(GetParam().dataLength, 2);
    SimBench bench(config);
    ASSERT_TRUE(bench.pc.Connect(nullptr));

    test::RecordingProgress progress;
    std::vector<uint8_t> route;
    std::vector<uint8_t> data;
    // The bar range 30 to 70 is handed in; every reported position must stay inside it.
    ASSERT_TRUE(bench.pc.DownloadData(route, data, &progress, 30, 70));
    EXPECT_EQ(route, AsVector(config.routeBlock));
    EXPECT_EQ(data, AsVector(config.dataBlock));

    // The route block moves the bar from 32 to 50, the data block from 52 to 70.
    for (const double value : progress.positions) {
        EXPECT_GE(value, 30);
        EXPECT_LE(value, 70);
    }
    // Positions never go back.
    EXPECT_TRUE(std::is_sorted(progress.positions.begin(), progress.positions.end()));
    // 50 is the end of the route block's share of the range.
    if (GetParam().routeLength > 0) {
        EXPECT_NE(std::find(progress.positions.begin(), progress.positions.end(), 50.0),
                  progress.positions.end());
    }
    if (GetParam().dataLength > 0) {
        ASSERT_FALSE(progress.positions.empty());
        EXPECT_EQ(progress.positions.back(), 70);
    }
    if (GetParam().routeLength == 0 && GetParam().dataLength == 0) {
        EXPECT_TRUE(progress.positions.empty()) << "header exchanges report nothing";
    }

    EXPECT_TRUE(bench.pc.Disconnect());
    // An empty block is announced as length 0 and not asked for.
    Words session{";", "COM;", "VER;", "TXR;"};
    // With routeLength 5000 and dataLength 0 the record is ';', 'COM;', 'VER;', 'TXR;', 'ACK;',
    // 'TXD;', 'STP;'.
    if (GetParam().routeLength > 0) {
        session.push_back("ACK;");
    }
    session.push_back("TXD;");
    if (GetParam().dataLength > 0) {
        session.push_back("ACK;");
    }
    session.push_back("STP;");
    EXPECT_EQ(bench.instrument.receivedWords(), session);
    // Nothing the instrument queued is left unread.
    EXPECT_EQ(bench.instrument.PendingOutput(), 0u);
    EXPECT_TRUE(bench.instrument.log().empty());
}

// Zero, one and 5000 bytes, and 70000 on each side in turn.
INSTANTIATE_TEST_SUITE_P(Blocks, InstrumentDownloadTest,
                         ::testing::Values(DownloadCase{"BothEmpty", 0, 0},
                                           DownloadCase{"OneByteEach", 1, 1},
                                           DownloadCase{"EmptyRoutes", 0, 5000},
                                           DownloadCase{"EmptyData", 5000, 0},
                                           DownloadCase{"ManyReads", 5000, 70000},
                                           DownloadCase{"LargeRoutes", 70000, 5000}),
                         [](const auto& info) { return std::string(info.param.name); });

struct BrokenDownloadCase {
    const char* name;
    size_t routeLength;
    SimulatedFaults faults;
};

class BrokenDownloadTest : public ::testing::TestWithParam<BrokenDownloadCase> {};

TEST_P(BrokenDownloadTest, FailsWithBothOutputsEmpty) {
    SimulatedInstrumentConfig config;
    config.routeBlock = PatternBytes(GetParam().routeLength, 1);
    config.dataBlock = PatternBytes(100, 2);
    config.faults = GetParam().faults;
    SimBench bench(config);
    if (!bench.pc.Connect(nullptr)) {
        // A fault that spoils every reply also spoils the hand-shake: communication mode is
        // entered behind its back, so that the download itself meets the fault.
        ASSERT_TRUE(bench.Open());
        static constexpr uint8_t kCom[] = {'C', 'O', 'M', ';'};
        // Fed straight to the simulator, not through the PC side.
        bench.instrument.Receive(kCom);
        // Drops the instrument's reply so the download's first read does not meet it.
        bench.instrument.DiscardOutput();
    }
    std::vector<uint8_t> route;
    std::vector<uint8_t> data;
    // Both outputs must stay empty though some route bytes may have arrived before the fault.
    EXPECT_FALSE(bench.pc.DownloadData(route, data, nullptr, 30, 70));
    EXPECT_TRUE(route.empty());
    EXPECT_TRUE(data.empty());
    EXPECT_FALSE(Heard(bench, "TXD;")) << "the data block is not asked for after a broken route";
}

// SilenceBeforeLastByte leaves just the 3000th byte unsent, and CutReplyShortOneByte cuts a route
// of a single byte.
INSTANTIATE_TEST_SUITE_P(
    Faults, BrokenDownloadTest,
    ::testing::Values(BrokenDownloadCase{"CutReplyShort", 3000, CutReplyShort()},
                      BrokenDownloadCase{"CutReplyShortOneByte", 1, CutReplyShort()},
                      BrokenDownloadCase{"SilenceAtOnce", 3000, SilenceAfter(0)},
                      BrokenDownloadCase{"SilenceHalfway", 3000, SilenceAfter(1500)},
                      BrokenDownloadCase{"SilenceBeforeLastByte", 3000, SilenceAfter(2999)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BrokenDownload, SilenceEndsTheBlockAfterTwoSecondsWithoutBytes) {
    SimulatedInstrumentConfig config;
    config.routeBlock = PatternBytes(3000, 1);
    config.faults.silenceAfterBytes = 1500;
    SimBench bench(config);
    ASSERT_TRUE(bench.pc.Connect(nullptr));
    std::vector<uint8_t> route;
    std::vector<uint8_t> data;
    const uint32_t start = bench.clock.TickCount();
    EXPECT_FALSE(bench.pc.DownloadData(route, data, nullptr, 30, 70));
    // Silence from byte 1500 costs at least 2000 ms and under 3000 ms before the download fails.
    EXPECT_GE(bench.clock.TickCount() - start, 2000u);
    EXPECT_LT(bench.clock.TickCount() - start, 2000u + 1000u);
}

// --- Upload --------------------------------------------------------------------------------

TEST(InstrumentUpload, SendsTheBlockInAcknowledgedPieces) {
    SimulatedInstrumentConfig config;
    // 0x1000 is 4096 bytes a piece.
    config.pieceSize = 0x1000;
    SimBench bench(config);
    ASSERT_TRUE(bench.pc.Connect(nullptr));
    const std::string block = PatternBytes(10000, 3);
    ASSERT_TRUE(Upload(bench, block));
    EXPECT_EQ(bench.instrument.receivedRouteBlock(), block);
    EXPECT_TRUE(bench.instrument.uploadComplete());
    // 4096, 4096 and 1808 bytes.
    EXPECT_EQ(bench.instrument.acknowledgedPieces(), 3u);
    EXPECT_TRUE(bench.instrument.routesErased());
    EXPECT_TRUE(bench.instrument.dataErased());
    EXPECT_TRUE(bench.pc.Disconnect());
    // The routes are erased with 'CLR;', the data with 'CLD;', and only then is the block
    // announced with its length.
    EXPECT_EQ(bench.instrument.receivedWords(),
              (Words{";", "COM;", "VER;", "CLR;", "CLD;", "RXR:" + UpperHex(10000) + ";", "STP;"}));
    // Pins the length format: 10000 is 0x2710, written without prefix or padding.
    EXPECT_EQ(UpperHex(10000), "2710");
    EXPECT_TRUE(bench.instrument.log().empty());
}

struct BusyCase {
    const char* name;
    // How long the simulator stays busy after 'CLR;' and after 'CLD;'.
    uint32_t clrBusyMs;
    uint32_t cldBusyMs;
    bool uploaded;
    // Whether 'CLD;' was ever sent, apart from whether the data was erased.
    bool dataEraseAsked;
    bool dataErased;
};

class BusyEraseTest : public ::testing::TestWithParam<BusyCase> {};

TEST_P(BusyEraseTest, WaitsOutTheBusyInstrumentForSoLong) {
    SimulatedInstrumentConfig config;
    config.clrBusyMs = GetParam().clrBusyMs;
    config.cldBusyMs = GetParam().cldBusyMs;
    SimBench bench(config);
    ASSERT_TRUE(bench.pc.Connect(nullptr));
    const std::string block = PatternBytes(300, 4);
    EXPECT_EQ(Upload(bench, block), GetParam().uploaded);
    EXPECT_EQ(bench.instrument.dataErased(), GetParam().dataErased);
    EXPECT_EQ(Heard(bench, "CLD;"), GetParam().dataEraseAsked);
    // Nothing of the block arrives when the upload fails.
    EXPECT_EQ(bench.instrument.receivedRouteBlock(), GetParam().uploaded ? block : "");
}

// The routes erase is waited out at 40 s but not at 60 s, where 'CLD;' is never sent; the data
// erase is waited out at 70 s but not at 90 s, where 'CLD;' was sent yet the upload fails.
INSTANTIATE_TEST_SUITE_P(
    Busy, BusyEraseTest,
    ::testing::Values(BusyCase{"RoutesIn40s", 40000, 0, true, true, true},
                      BusyCase{"RoutesIn60sIsTooSlow", 60000, 0, false, false, false},
                      BusyCase{"BothBusy", 40000, 70000, true, true, true},
                      BusyCase{"DataIn90sIsTooSlow", 0, 90000, false, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct MissingAckCase {
    const char* name;
    // The 1-based number of the piece whose acknowledgement the simulator withholds.
    size_t missingAck;
    size_t acknowledged;
    // Bytes of the block the instrument holds when the upload stops.
    size_t arrived;
};

class UnacknowledgedPieceTest : public ::testing::TestWithParam<MissingAckCase> {};

TEST_P(UnacknowledgedPieceTest, FailsTheUploadAndSendsNoMore) {
    SimulatedInstrumentConfig config;
    config.pieceSize = 0x1000;
    config.faults.missingAck = GetParam().missingAck;
    SimBench bench(config);
    ASSERT_TRUE(bench.pc.Connect(nullptr));
    const std::string block = PatternBytes(10000, 5);
    EXPECT_FALSE(Upload(bench, block));
    EXPECT_EQ(bench.instrument.acknowledgedPieces(), GetParam().acknowledged);
    EXPECT_EQ(bench.instrument.receivedRouteBlock(), block.substr(0, GetParam().arrived));
    // The instrument has every byte only when the last piece went unacknowledged.
    EXPECT_EQ(bench.instrument.uploadComplete(), GetParam().arrived == block.size());
}

// Each row sends its unacknowledged piece whole and nothing after it: piece 2 leaves 1
// acknowledged and 0x2000 bytes in, the last leaves all 10000.
INSTANTIATE_TEST_SUITE_P(Pieces, UnacknowledgedPieceTest,
                         ::testing::Values(MissingAckCase{"First", 1, 0, 0x1000},
                                           MissingAckCase{"Second", 2, 1, 0x2000},
                                           MissingAckCase{"Last", 3, 2, 10000}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Unplugging ----------------------------------------------------------------------------

TEST(InstrumentUnplug, MidDownloadFailsAndAReplugIsProbedAfresh) {
    SimulatedInstrumentConfig config;
    config.routeBlock = PatternBytes(5000, 1);
    config.dataBlock = PatternBytes(7000, 2);
    SimBench bench(config);
    ASSERT_TRUE(bench.pc.Connect(nullptr));

    test::RecordingProgress progress;
    // The first raw bytes of the route block have arrived when the converter is pulled out.
    progress.onReport = [&bench] { bench.driver.Unplug(); };
    std::vector<uint8_t> route;
    std::vector<uint8_t> data;
    EXPECT_FALSE(bench.pc.DownloadData(route, data, &progress, 30, 70));
    // Exactly one report was made, the one that pulled the converter.
    EXPECT_EQ(progress.positions.size(), 1u);
    EXPECT_TRUE(route.empty());
    EXPECT_TRUE(data.empty());
    // The failure closes the converter handle.
    EXPECT_FALSE(bench.ftdi.HasHandle());
    EXPECT_FALSE(bench.pc.IsConnected());

    bench.driver.Replug();
    EXPECT_FALSE(bench.pc.IsConnected()) << "within 1000 ms the last answer stands";
    // After 1000 ms of bench time IsConnected looks again and finds the replugged converter.
    bench.clock.Advance(1000);
    EXPECT_TRUE(bench.pc.IsConnected());
    EXPECT_TRUE(bench.driver.isOpen());

    // A new hand-shake is needed after the replug; the whole download then succeeds.
    ASSERT_TRUE(bench.pc.Connect(nullptr));
    EXPECT_EQ(bench.pc.ModelCode(), 1);
    ASSERT_TRUE(bench.pc.DownloadData(route, data, nullptr, 30, 70));
    EXPECT_EQ(route, AsVector(config.routeBlock));
    EXPECT_EQ(data, AsVector(config.dataBlock));
}

// A converter pulled out ends whatever the PC waits for at once, with the failure the operator is
// told of; an instrument that is only silent is waited for as long as ever. Each operation runs
// from the start of the test (an upload or a download after its hand-shake, whose pauses take
// 1100 ms) to the end of the disconnect after it.
enum class Operation { kHandShake, kUpload, kDownload };

struct GoneCase {
    const char* name;
    // Changes the shared block config before the bench is built.
    std::function<void(SimulatedInstrumentConfig&)> setUp;
    Operation operation;
    // When the converter is pulled out; none: never, the instrument is only silent.
    std::optional<uint32_t> unplugAfterMs;
    // The time taken, at least and below.
    uint32_t atLeastMs;
    uint32_t belowMs;
};

class ConverterGoneTest : public ::testing::TestWithParam<GoneCase> {};

TEST_P(ConverterGoneTest, EndsTheWaitAtOnceUnlessTheInstrumentIsOnlySilent) {
    SimulatedInstrumentConfig config;
    config.routeBlock = PatternBytes(3000, 1);
    config.dataBlock = PatternBytes(5000, 2);
    GetParam().setUp(config);
    SimBench bench(config);
    const uint32_t start = bench.clock.TickCount();
    if (GetParam().unplugAfterMs) {
        // UnplugAt takes an absolute bench time, so the offset is added to start.
        bench.driver.UnplugAt(start + *GetParam().unplugAfterMs);
    }
    if (GetParam().operation == Operation::kHandShake) {
        EXPECT_FALSE(bench.pc.Connect(nullptr));
    } else {
        ASSERT_TRUE(bench.pc.Connect(nullptr));
        std::vector<uint8_t> route;
        std::vector<uint8_t> data;
        // Either operation must fail; route and data are only filled by a download.
        EXPECT_FALSE(GetParam().operation == Operation::kUpload
                         ? Upload(bench, PatternBytes(300, 4))
                         : bench.pc.DownloadData(route, data, nullptr, 30, 70));
        EXPECT_TRUE(route.empty());
        EXPECT_TRUE(data.empty());
    }
    // Disconnect succeeds even with the converter gone, and its time counts toward took.
    EXPECT_TRUE(bench.pc.Disconnect());
    const uint32_t took = bench.clock.TickCount() - start;
    EXPECT_GE(took, GetParam().atLeastMs);
    EXPECT_LT(took, GetParam().belowMs);
    EXPECT_FALSE(bench.ftdi.HasHandle());
}

// The hand-shake cases rely on this to keep Connect waiting until the unplug or the probe's end.
void Silent(SimulatedInstrumentConfig& config) {
    config.faults.noAnswer = true;
}
void ErasingRoutes(SimulatedInstrumentConfig& config) {
    // 70 s is past the routes erase limit that the BusyErase table puts between 40 s and 60 s.
    config.clrBusyMs = 70000;
}
void ErasingData(SimulatedInstrumentConfig& config) {
    // 90 s is the data erase the BusyErase table shows as too slow.
    config.cldBusyMs = 90000;
}
void StalledBlock(SimulatedInstrumentConfig& config) {
    // The download stalls after 1000 bytes of the 3000-byte route block.
    config.faults.silenceAfterBytes = 1000;
}

// Every unplugged row ends within 100 ms of its unplug, e.g. DataErase unplugged at 9000 ms takes
// 9000 to 9100; the silent rows instead run to the limits seen elsewhere, BlockReadSilent to 1100
// ms of hand-shake, 600 ms more and the 2000 ms silence.
INSTANTIATE_TEST_SUITE_P(
    Unplugged, ConverterGoneTest,
    ::testing::Values(GoneCase{"HandShake", Silent, Operation::kHandShake, 1000, 1000, 1100},
                      // Only the instrument's own row opens: its ";" is waited for 5 s.
                      GoneCase{"HandShakeSilent", Silent, Operation::kHandShake, std::nullopt, 5000,
                               kConnectBoundMs},
                      GoneCase{"RoutesErase", ErasingRoutes, Operation::kUpload, 5000, 5000, 5100},
                      GoneCase{"RoutesEraseSilent", ErasingRoutes, Operation::kUpload, std::nullopt,
                               50000, 55000},
                      GoneCase{"DataErase", ErasingData, Operation::kUpload, 9000, 9000, 9100},
                      GoneCase{"DataEraseSilent", ErasingData, Operation::kUpload, std::nullopt,
                               80000, 85000},
                      GoneCase{"BlockRead", StalledBlock, Operation::kDownload, 2500, 2500, 2600},
                      GoneCase{"BlockReadSilent", StalledBlock, Operation::kDownload, std::nullopt,
                               1100 + 600 + 2000, 1100 + 600 + 2000 + 1000}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wl
