/*
 * Exercises the simulated instrument against the PC-side code through a SimBench, which pairs the
 * two with a clock and a word-level channel. The areas covered are the handshake across model rows
 * and speeds, single command words, block downloads and uploads, timed erasing, rejection of
 * malformed words, and injected faults. Each case builds a SimulatedInstrumentConfig, opens the
 * bench either plainly or in communication mode, and drives it through bench.pc or bench.words. It
 * then inspects what the instrument recorded: the words it received, its complaint log and its
 * upload state. Most suites are parameterized, and each row is named by its own name field.
 */
#include "sim/simulated_instrument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/sim/sim_bench.h"

namespace wl {
namespace {

using test::PatternBytes;
using test::SimBench;
using Words = std::vector<std::string>;

// Leaves every field at its default except the USB description, baud rate and version text, which
// are the three values the handshake rows differ in.
SimulatedInstrumentConfig Model(std::string description, uint32_t baud, std::string version) {
    SimulatedInstrumentConfig config;
    config.usbDescription = std::move(description);
    config.baud = baud;
    config.versionText = std::move(version);
    return config;
}

// Talks to the instrument directly and throws its reply away, so the PC side never reads the
// answer to "COM;". A fault that spoils replies therefore cannot keep the bench out of
// communication mode.
void EnterCommunicationMode(SimBench& bench) {
    static constexpr uint8_t kCom[] = {'C', 'O', 'M', ';'};
    bench.instrument.Receive(kCom);
    bench.instrument.DiscardOutput();
}

// --- Hand-shake over the model rows -------------------------------------------------------

struct HandshakeCase {
    const char* name;
    SimulatedInstrumentConfig config;
    // The model code the PC reports after connecting. For example, "V2.10" at 1500000 baud gives
    // 1, while "V2.10 ML" on the same description and speed gives 5.
    int expectedCode;
    // Rows tried at a wrong speed: their probe and "STP;" arrive as noise.
    size_t noisyRows = 0;
};

class HandshakeTest : public ::testing::TestWithParam<HandshakeCase> {};

// Only the exchange at the matching row reaches receivedWords. Whatever the PC sent at other
// speeds shows up as log lines instead.
TEST_P(HandshakeTest, ConnectsAtItsOwnRowWithTheHandshakeWords) {
    SimBench bench(GetParam().config);
    ASSERT_TRUE(bench.pc.Connect(nullptr));
    EXPECT_EQ(bench.pc.ModelCode(), GetParam().expectedCode);
    EXPECT_EQ(bench.pc.VersionText(), test::Widened(GetParam().config.versionText + ";"));
    EXPECT_TRUE(bench.instrument.inCommunicationMode());
    EXPECT_EQ(bench.instrument.receivedWords(), (Words{";", "COM;", "VER;"}));
    // Each noisy row leaves two log lines, one for its probe and one for its "STP;". Ex750kWithMl
    // has noisyRows 2 and so expects four lines.
    EXPECT_EQ(bench.instrument.log().size(), 2 * GetParam().noisyRows);
}

INSTANTIATE_TEST_SUITE_P(
    Models, HandshakeTest,
    ::testing::Values(HandshakeCase{"Iv", Model("T7300-IV", 1500000, "V2.10"), 1},
                      HandshakeCase{"IvWithMl", Model("T7300-IV", 1500000, "V2.10 ML"), 5},
                      HandshakeCase{"Ex250k", Model("T7300-EX", 250000, "V1.00"), 2},
                      HandshakeCase{"Ex750kWithMl", Model("T7300-EX", 750000, "V1.00 ML"), 4, 2},
                      HandshakeCase{"Gresa", Model("T7310", 1500000, "G3.01"), 5}),
    [](const auto& info) { return std::string(info.param.name); });

// The EX row at 500000 baud is the second EX row tried, so exactly one failed attempt precedes the
// connection.
TEST(HandshakeAtWrongSpeed, FailsAtTheFirstExRowAndSucceedsAtItsOwn) {
    SimBench bench(Model("T7300-EX", 500000, "V1.00"));
    ASSERT_TRUE(bench.pc.Connect(nullptr));
    EXPECT_EQ(bench.pc.ModelCode(), 3);
    // At 250 000 baud the probe and the "STP;" after it arrived as noise, unanswered.
    EXPECT_EQ(bench.instrument.receivedWords(), (Words{";", "COM;", "VER;"}));
    // The 1 unreadable byte is the ";" probe and the 4 are the "STP;" that followed it, both
    // garbled by the speed mismatch.
    EXPECT_EQ(bench.instrument.log(),
              (Words{"1 unreadable bytes: line noise", "4 unreadable bytes: line noise"}));
}

// No row matches the description, so the PC never sends a word and Connect fails.
TEST(HandshakeWithoutInstrument, FindsNoRowForAnUnknownDescription) {
    SimBench bench(Model("T9999", 1500000, "V1"));
    EXPECT_FALSE(bench.pc.Connect(nullptr));
    EXPECT_TRUE(bench.instrument.receivedWords().empty());
}

// --- Single words --------------------------------------------------------------------------

struct WordCase {
    const char* name;
    bool communicating;
    const char* command;
    const char* reply;
};

class WordTest : public ::testing::TestWithParam<WordCase> {};

// Each row checks the exact reply and that nothing was logged. The probe and "STP;" are answered
// both in and outside communication mode.
TEST_P(WordTest, AnswersExactly) {
    SimulatedInstrumentConfig config;
    config.versionText = "V2.10 ML";
    SimBench bench(config);
    ASSERT_TRUE(GetParam().communicating ? bench.OpenCommunicating() : bench.Open());
    const test::PcReply reply = bench.words.Transact(GetParam().command, 128, true, 1000);
    ASSERT_TRUE(reply.ok);
    EXPECT_EQ(reply.bytes, GetParam().reply);
    EXPECT_TRUE(bench.instrument.log().empty());
}

INSTANTIATE_TEST_SUITE_P(Words, WordTest,
                         ::testing::Values(WordCase{"Probe", false, ";", "OK;"},
                                           WordCase{"ProbeWhileCommunicating", true, ";", "OK;"},
                                           WordCase{"Com", false, "COM;", "ACK;"},
                                           WordCase{"Version", true, "VER;", "V2.10 ML;"},
                                           WordCase{"Stop", true, "STP;", "ACK;"},
                                           WordCase{"StopOutsideCommunication", false, "STP;",
                                                    "ACK;"},
                                           WordCase{"EraseRoutes", true, "CLR;", "ACK;"},
                                           WordCase{"EraseData", true, "CLD;", "ACK;"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Once "STP;" has left the mode, "VER;" gets no answer and only a complaint.
TEST(CommunicationMode, IsEnteredByComAndLeftByStp) {
    SimBench bench;
    ASSERT_TRUE(bench.OpenCommunicating());
    EXPECT_TRUE(bench.instrument.inCommunicationMode());
    bench.words.Word("STP;");
    EXPECT_FALSE(bench.instrument.inCommunicationMode());
    EXPECT_EQ(bench.words.Word("VER;").bytes, "");
    EXPECT_EQ(bench.instrument.log(), (Words{"\"VER;\" outside communication mode"}));
}

// --- Blocks handed out ---------------------------------------------------------------------

struct DownloadCase {
    const char* name;
    size_t routeLength;
    size_t dataLength;
};

class DownloadTest : public ::testing::TestWithParam<DownloadCase> {};

// The first bench checks only the header and that no block byte is queued before the ACK. A
// second, freshly opened bench then runs the whole DownloadData, so it does not start with a route
// block still offered.
TEST_P(DownloadTest, HandsOutBothBlocksByteForByteAfterAck) {
    SimulatedInstrumentConfig config;
    config.routeBlock = PatternBytes(GetParam().routeLength, 1);
    config.dataBlock = PatternBytes(GetParam().dataLength, 2);
    SimBench bench(config);
    ASSERT_TRUE(bench.OpenCommunicating());

    EXPECT_EQ(bench.words.Word("TXR;").bytes,
              "BLK:" + test::UpperHex(GetParam().routeLength) + ";");
    EXPECT_EQ(bench.instrument.PendingOutput(), 0u) << "no byte of the block before the ACK";

    SimBench again(config);
    ASSERT_TRUE(again.OpenCommunicating());
    std::vector<uint8_t> route;
    std::vector<uint8_t> data;
    ASSERT_TRUE(again.pc.DownloadData(route, data, nullptr, 30, 70));
    // Both blocks must come back byte for byte, including the empty ones of the BothEmpty,
    // EmptyRoutes and EmptyData rows.
    EXPECT_EQ(route, test::AsVector(config.routeBlock));
    EXPECT_EQ(data, test::AsVector(config.dataBlock));
    EXPECT_EQ(again.instrument.PendingOutput(), 0u) << "nothing after the block";
    EXPECT_TRUE(again.instrument.log().empty());
}

INSTANTIATE_TEST_SUITE_P(Blocks, DownloadTest,
                         ::testing::Values(DownloadCase{"BothEmpty", 0, 0},
                                           DownloadCase{"EmptyRoutes", 0, 300},
                                           DownloadCase{"EmptyData", 300, 0},
                                           DownloadCase{"OneByte", 1, 1},
                                           DownloadCase{"ManyReads", 5000, 70000}),
                         [](const auto& info) { return std::string(info.param.name); });

// With an empty route block the header is "BLK:0;" and nothing is offered, so the following "ACK;"
// is a complaint rather than the start of a transfer.
TEST(Download, AckWithoutOfferedBlockIsAComplaint) {
    SimBench bench;
    ASSERT_TRUE(bench.OpenCommunicating());
    EXPECT_EQ(bench.words.Word("TXR;").bytes, "BLK:0;");
    EXPECT_EQ(bench.words.Word("ACK;").bytes, "");
    EXPECT_EQ(bench.instrument.log(), (Words{"\"ACK;\" with no block offered"}));
}

// The offer lasts only until the next command. Here "VER;" is answered normally and then withdraws
// the offer made by "TXR;".
TEST(Download, AnotherCommandWithdrawsTheOfferedBlock) {
    SimulatedInstrumentConfig config;
    config.routeBlock = "ROUTES";
    SimBench bench(config);
    ASSERT_TRUE(bench.OpenCommunicating());
    EXPECT_EQ(bench.words.Word("TXR;").bytes, "BLK:6;");
    EXPECT_EQ(bench.words.Word("VER;").bytes, "V2.10;");
    EXPECT_EQ(bench.words.Word("ACK;").bytes, "");
    EXPECT_EQ(bench.instrument.log(), (Words{"\"ACK;\" with no block offered"}));
}

// --- Blocks taken in -----------------------------------------------------------------------

struct UploadCase {
    const char* name;
    size_t length;
    uint32_t pieceSize;
    size_t pieces;
};

class UploadTest : public ::testing::TestWithParam<UploadCase> {};

// UploadRoutes sends "CLR;", "CLD;" and then the header with the length in uppercase hex. The
// "COM;" in receivedWords comes from OpenCommunicating.
TEST_P(UploadTest, AcknowledgesEveryPieceAndKeepsTheBlock) {
    SimulatedInstrumentConfig config;
    config.pieceSize = GetParam().pieceSize;
    SimBench bench(config);
    ASSERT_TRUE(bench.OpenCommunicating());
    const std::string block = PatternBytes(GetParam().length, 3);
    ASSERT_TRUE(bench.pc.UploadRoutes(test::BytesOf(block), static_cast<uint32_t>(block.size()),
                                      nullptr, 0, 100));
    // The piece count is the length divided by the piece size, rounded up. For example, 10000
    // bytes in 0x1000 pieces split as 4096 + 4096 + 1808, giving three pieces, and an empty block
    // gives none.
    EXPECT_EQ(bench.instrument.acknowledgedPieces(), GetParam().pieces);
    EXPECT_TRUE(bench.instrument.uploadComplete());
    EXPECT_EQ(bench.instrument.receivedRouteBlock(), block);
    EXPECT_EQ(bench.instrument.receivedWords(),
              (Words{"COM;", "CLR;", "CLD;", "RXR:" + test::UpperHex(block.size()) + ";"}));
    EXPECT_TRUE(bench.instrument.log().empty());
}

INSTANTIATE_TEST_SUITE_P(Blocks, UploadTest,
                         ::testing::Values(UploadCase{"Header1A2B", 0x1A2B, 0x1000, 2},
                                           UploadCase{"ThreePieces", 10000, 0x1000, 3},
                                           UploadCase{"SmallPieces", 1000, 0x100, 4},
                                           UploadCase{"PieceLargerThanBlock", 10, 0x1000, 1},
                                           UploadCase{"EmptyBlock", 0, 0x1000, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The instrument answers an upload header with its piece size in hex, and the default config
// answers "BLK:1000;".
TEST(Upload, AnnouncesThePieceSize) {
    SimBench bench;
    ASSERT_TRUE(bench.OpenCommunicating());
    EXPECT_EQ(bench.words.Word("RXR:1A2B;").bytes, "BLK:1000;");
}

// With piece size 0 the PC sends nothing for a piece, so the instrument acknowledges the empty
// pieces on its own; the PC's next command ends them.
TEST(Upload, EmptyPiecesAreAcknowledgedOnATimerUntilTheNextCommand) {
    SimulatedInstrumentConfig config;
    config.pieceSize = 0;
    SimBench bench(config);
    ASSERT_TRUE(bench.OpenCommunicating());
    ASSERT_EQ(bench.words.Word("RXR:A;").bytes, "BLK:0;");
    // Each round waits for an ACK that the instrument sends by itself within 101 ticks, since no
    // bytes ever come for an empty piece.
    for (int piece = 1; piece <= 3; ++piece) {
        const uint32_t start = bench.clock.TickCount();
        EXPECT_TRUE(bench.words.WaitForAck(1000)) << piece;
        EXPECT_LE(bench.clock.TickCount() - start, 101u) << piece;
    }
    // Three rounds give three acknowledged pieces, yet the received block stays empty.
    EXPECT_EQ(bench.instrument.acknowledgedPieces(), 3u);
    EXPECT_TRUE(bench.instrument.receivedRouteBlock().empty());
    EXPECT_EQ(bench.words.Word("STP;").bytes, "ACK;");
    // After "STP;" no timed output remains scheduled.
    EXPECT_EQ(bench.instrument.MillisecondsUntilNextOutput(), std::nullopt);
}

// The PC gives such an upload up at once: a block nobody takes is no upload.
TEST(Upload, EmptyPiecesFailThePcsUploadAtOnce) {
    SimulatedInstrumentConfig config;
    config.pieceSize = 0;
    SimBench bench(config);
    ASSERT_TRUE(bench.OpenCommunicating());
    const std::string block = "ABCDEFGHIJ";
    const uint32_t start = bench.clock.TickCount();
    EXPECT_FALSE(bench.pc.UploadRoutes(test::BytesOf(block), static_cast<uint32_t>(block.size()),
                                       nullptr, 0, 100));
    // The failure arrives in under 1000 ticks, so the PC never waits out a long timeout for a
    // piece that takes no bytes.
    EXPECT_LT(bench.clock.TickCount() - start, 1000u);
    EXPECT_TRUE(bench.instrument.receivedRouteBlock().empty());
    EXPECT_FALSE(bench.instrument.uploadComplete());
    EXPECT_EQ(bench.words.Word("STP;").bytes, "ACK;");
}

// With 4-byte pieces and missingAck 2, "ABCD" is acknowledged but "EFGH" is not. The PC stops
// there, the instrument keeps 8 of the 10 bytes, and it still answers "STP;", logging the
// abandonment with both byte counts.
TEST(Upload, StalledUploadIsAbandonedSoTheNextCommandIsHeard) {
    SimulatedInstrumentConfig config;
    config.pieceSize = 4;
    config.faults.missingAck = 2;
    SimBench bench(config);
    ASSERT_TRUE(bench.OpenCommunicating());
    const std::string block = "ABCDEFGHIJ";
    EXPECT_FALSE(bench.pc.UploadRoutes(test::BytesOf(block), static_cast<uint32_t>(block.size()),
                                       nullptr, 0, 100));
    EXPECT_EQ(bench.instrument.receivedRouteBlock(), "ABCDEFGH");
    EXPECT_EQ(bench.words.Word("STP;").bytes, "ACK;");
    EXPECT_EQ(bench.instrument.log(), (Words{"upload abandoned after 8 of 10 bytes"}));
}

// --- Erasing -------------------------------------------------------------------------------

struct EraseCase {
    const char* name;
    const char* command;
    uint32_t busyMs;
    uint32_t pcWaitMs;
    bool acknowledged;
};

class EraseTest : public ::testing::TestWithParam<EraseCase> {};

TEST_P(EraseTest, IsBusyForTheConfiguredTimeThenAcknowledges) {
    SimulatedInstrumentConfig config;
    (std::string_view(GetParam().command) == "CLR;" ? config.clrBusyMs : config.cldBusyMs) =
        GetParam().busyMs;
    SimBench bench(config);
    ASSERT_TRUE(bench.OpenCommunicating());
    // An erase command is first answered "BSY;", and the ACK only follows once the busy time has
    // passed.
    EXPECT_EQ(bench.words.Transact(GetParam().command, 4, true, 1000).bytes, "BSY;");
    const uint32_t busySince = bench.clock.TickCount();
    // For example, RoutesIn40s is busy for 40000 ms and the PC waits up to 50000, so the ACK comes
    // between 40000 and 40002 ticks. RoutesTooSlow is busy for 60000 ms, so the wait ends
    // unanswered after at least 50000 ticks and the routes stay unerased.
    EXPECT_EQ(bench.words.WaitForAck(GetParam().pcWaitMs), GetParam().acknowledged);
    const uint32_t waited = bench.clock.TickCount() - busySince;
    if (GetParam().acknowledged) {
        EXPECT_GE(waited, GetParam().busyMs);
        EXPECT_LE(waited, GetParam().busyMs + 2);
    } else {
        EXPECT_GE(waited, GetParam().pcWaitMs);
    }
    const bool erased = std::string_view(GetParam().command) == "CLR;"
                            ? bench.instrument.routesErased()
                            : bench.instrument.dataErased();
    EXPECT_EQ(erased, GetParam().acknowledged);
}

INSTANTIATE_TEST_SUITE_P(Busy, EraseTest,
                         ::testing::Values(EraseCase{"RoutesIn40s", "CLR;", 40000, 50000, true},
                                           EraseCase{"RoutesTooSlow", "CLR;", 60000, 50000, false},
                                           EraseCase{"DataIn60s", "CLD;", 60000, 80000, true},
                                           EraseCase{"DataTooSlow", "CLD;", 90000, 80000, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// UploadRoutes erases both routes and data before sending the header, waiting out the 3000 ms and
// 5000 ms busy times, and only then sends the block.
TEST(Erase, BusyThenBothErasedBeforeAnUpload) {
    SimulatedInstrumentConfig config;
    config.clrBusyMs = 3000;
    config.cldBusyMs = 5000;
    SimBench bench(config);
    ASSERT_TRUE(bench.OpenCommunicating());
    const std::string block = "ROUTES";
    EXPECT_TRUE(bench.pc.UploadRoutes(test::BytesOf(block), static_cast<uint32_t>(block.size()),
                                      nullptr, 0, 100));
    EXPECT_TRUE(bench.instrument.routesErased());
    EXPECT_TRUE(bench.instrument.dataErased());
    EXPECT_EQ(bench.instrument.receivedRouteBlock(), "ROUTES");
    EXPECT_TRUE(bench.instrument.log().empty());
}

// While "CLR;" is still busy, any other command gets no answer and is logged as arriving during
// erasing.
TEST(Erase, CommandWhileErasingIsNotAnswered) {
    SimulatedInstrumentConfig config;
    config.clrBusyMs = 5000;
    SimBench bench(config);
    ASSERT_TRUE(bench.OpenCommunicating());
    EXPECT_EQ(bench.words.Word("CLR;").bytes, "BSY;");
    EXPECT_EQ(bench.words.Word("VER;").bytes, "");
    EXPECT_EQ(bench.instrument.log(), (Words{"\"VER;\" while erasing"}));
}

// --- Strictness ----------------------------------------------------------------------------

struct StrictCase {
    const char* name;
    bool communicating;
    std::string command;
    std::string complaint;
};

class StrictTest : public ::testing::TestWithParam<StrictCase> {};

// Each malformed word must be ignored with exactly one complaint, and the following probe shows
// that the instrument still answers.
TEST_P(StrictTest, AnswersNothingAndLogs) {
    SimBench bench;
    ASSERT_TRUE(GetParam().communicating ? bench.OpenCommunicating() : bench.Open());
    const test::PcReply reply = bench.words.Word(GetParam().command);
    ASSERT_TRUE(reply.ok);
    EXPECT_EQ(reply.bytes, "");
    EXPECT_EQ(bench.instrument.log(), (Words{GetParam().complaint}));
    // And it still listens.
    EXPECT_EQ(bench.words.Word(";").bytes, "OK;");
}

// Words are case-sensitive, and an upload length must be uppercase hex with no leading zero, no
// blank, and not nine digits as in "RXR:123456789;". An overlong word is quoted only by its first
// 16 bytes, and the two control bytes before ";" count as 2 unreadable bytes.
INSTANTIATE_TEST_SUITE_P(
    Malformed, StrictTest,
    ::testing::Values(
        StrictCase{"UnknownWord", true, "FOO;", "unknown word \"FOO;\""},
        StrictCase{"LowerCase", true, "ver;", "unknown word \"ver;\""},
        StrictCase{"VersionOutside", false, "VER;", "\"VER;\" outside communication mode"},
        StrictCase{"EraseOutside", false, "CLR;", "\"CLR;\" outside communication mode"},
        StrictCase{"DownloadOutside", false, "TXD;", "\"TXD;\" outside communication mode"},
        StrictCase{"UploadOutside", false, "RXR:10;", "\"RXR:10;\" outside communication mode"},
        StrictCase{"UploadNoLength", true, "RXR:;", "\"RXR:;\": malformed length"},
        StrictCase{"UploadLowerHex", true, "RXR:1a2b;", "\"RXR:1a2b;\": malformed length"},
        StrictCase{"UploadLeadingZero", true, "RXR:01A;", "\"RXR:01A;\": malformed length"},
        StrictCase{"UploadTooLong", true, "RXR:123456789;", "\"RXR:123456789;\": malformed length"},
        StrictCase{"UploadSpace", true, "RXR: 10;", "\"RXR: 10;\": malformed length"},
        StrictCase{"Overlong", true, std::string(70, 'A') + ";",
                   "word longer than 64 bytes: \"AAAAAAAAAAAAAAAA...\""},
        StrictCase{"Noise", true, "\x01\x02;", "2 unreadable bytes: line noise"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Faults --------------------------------------------------------------------------------

TEST(Fault, NoAnswerHearsButNeverSpeaks) {
    // The instrument hears the probe but never replies, so it records only that probe and the
    // "STP;" the PC sends after it.
    SimulatedInstrumentConfig config;
    config.faults.noAnswer = true;
    SimBench bench(config);
    EXPECT_FALSE(bench.pc.Connect(nullptr));
    EXPECT_EQ(bench.instrument.receivedWords(), (Words{";", "STP;"}));
}

struct ReplyFaultCase {
    const char* name;
    SimulatedFaults faults;
    const char* command;
    const char* reply;
};

class ReplyFaultTest : public ::testing::TestWithParam<ReplyFaultCase> {};

// Both config values make the reply under test long enough to show the fault: "V2.10 ML;" for the
// version and "BLK:6;" for the route header.
TEST_P(ReplyFaultTest, SpoilsTheReply) {
    SimulatedInstrumentConfig config;
    config.versionText = "V2.10 ML";
    config.routeBlock = "ROUTES";
    config.faults = GetParam().faults;
    SimBench bench(config);
    ASSERT_TRUE(bench.Open());
    // Into communication mode behind the fault's back, so the command under test is reached.
    EnterCommunicationMode(bench);
    EXPECT_EQ(bench.words.Transact(GetParam().command, 128, true, 1000).bytes, GetParam().reply);
}

SimulatedFaults Garbage() {
    SimulatedFaults faults;
    faults.garbage = true;
    return faults;
}

SimulatedFaults CutShort() {
    SimulatedFaults faults;
    faults.cutReplyShort = true;
    return faults;
}

INSTANTIATE_TEST_SUITE_P(
    Replies, ReplyFaultTest,
    ::testing::Values(ReplyFaultCase{"GarbageProbe", Garbage(), ";", "??;"},
                      ReplyFaultCase{"GarbageAck", Garbage(), "STP;", "???;"},
                      ReplyFaultCase{"GarbageVersion", Garbage(), "VER;", "????????;"},
                      ReplyFaultCase{"GarbageHeader", Garbage(), "TXR;", "?????;"},
                      ReplyFaultCase{"CutAck", CutShort(), "STP;", "ACK"},
                      ReplyFaultCase{"CutVersion", CutShort(), "VER;", "V2.10 ML"},
                      ReplyFaultCase{"CutHeader", CutShort(), "TXR;", "BLK:6"}),
    [](const auto& info) { return std::string(info.param.name); });

// The instrument hears the probe, "COM;" and "STP;", but the garbled replies never let the PC
// finish connecting.
TEST(Fault, GarbageFailsTheHandshakeAtEveryRow) {
    SimulatedInstrumentConfig config;
    config.faults.garbage = true;
    SimBench bench(config);
    EXPECT_FALSE(bench.pc.Connect(nullptr));
    EXPECT_EQ(bench.instrument.receivedWords(), (Words{";", "COM;", "STP;"}));
}

// The 100-byte data block gives the header "BLK:64;", which arrives as "BLK:64". The block itself
// then arrives one byte short, as its first 99 pattern bytes.
TEST(Fault, CutShortLosesTheLastByteOfABlock) {
    SimulatedInstrumentConfig config;
    config.dataBlock = PatternBytes(100);
    config.faults.cutReplyShort = true;
    SimBench bench(config);
    ASSERT_TRUE(bench.Open());
    EnterCommunicationMode(bench);
    EXPECT_EQ(bench.words.Word("TXD;").bytes, "BLK:64");
    EXPECT_EQ(bench.words.Transact("ACK;", 100, false, 2000).bytes, PatternBytes(99));
}

struct SilenceCase {
    const char* name;
    size_t length;
    size_t silenceAfter;
    size_t arrives;
};

class SilenceTest : public ::testing::TestWithParam<SilenceCase> {};

// silenceAfterBytes is how many block bytes are sent before the instrument falls silent, while the
// header always arrives whole. The second bench checks that DownloadData succeeds only when every
// byte arrives, which is the case in the Whole row alone.
TEST_P(SilenceTest, StopsTheBlockAfterSoManyBytes) {
    SimulatedInstrumentConfig config;
    config.dataBlock = PatternBytes(GetParam().length);
    config.faults.silenceAfterBytes = GetParam().silenceAfter;
    SimBench bench(config);
    ASSERT_TRUE(bench.OpenCommunicating());
    EXPECT_EQ(bench.words.Word("TXD;").bytes, "BLK:" + test::UpperHex(GetParam().length) + ";");
    const test::PcReply block =
        bench.words.Transact("ACK;", static_cast<uint32_t>(GetParam().length), false, 2000);
    EXPECT_EQ(block.bytes, PatternBytes(GetParam().arrives));
    SimBench whole(config);
    ASSERT_TRUE(whole.OpenCommunicating());
    std::vector<uint8_t> route;
    std::vector<uint8_t> data;
    EXPECT_EQ(whole.pc.DownloadData(route, data, nullptr, 30, 70),
              GetParam().arrives == GetParam().length);
}

INSTANTIATE_TEST_SUITE_P(Blocks, SilenceTest,
                         ::testing::Values(SilenceCase{"Nothing", 100, 0, 0},
                                           SilenceCase{"Half", 100, 50, 50},
                                           SilenceCase{"AllButOne", 3000, 2999, 2999},
                                           SilenceCase{"Whole", 100, 100, 100}),
                         [](const auto& info) { return std::string(info.param.name); });

struct MissingAckCase {
    const char* name;
    size_t length;
    uint32_t pieceSize;
    size_t missingAck;
    size_t acknowledged;
    // The PC sends nothing after the piece that went unacknowledged.
    size_t arrived;
};

class MissingAckTest : public ::testing::TestWithParam<MissingAckCase> {};

// missingAck counts pieces from 1. In the Second row, 10000 bytes in 0x1000 pieces with piece 2
// left unacknowledged gives one acknowledged piece, and the instrument holds 0x2000 bytes, because
// piece 2 itself arrived.
TEST_P(MissingAckTest, FailsTheUploadAtThatPiece) {
    SimulatedInstrumentConfig config;
    config.pieceSize = GetParam().pieceSize;
    config.faults.missingAck = GetParam().missingAck;
    SimBench bench(config);
    ASSERT_TRUE(bench.OpenCommunicating());
    const std::string block = PatternBytes(GetParam().length);
    EXPECT_FALSE(bench.pc.UploadRoutes(test::BytesOf(block), static_cast<uint32_t>(block.size()),
                                       nullptr, 0, 100));
    EXPECT_EQ(bench.instrument.acknowledgedPieces(), GetParam().acknowledged);
    EXPECT_EQ(bench.instrument.receivedRouteBlock(), block.substr(0, GetParam().arrived));
    EXPECT_FALSE(bench.instrument.uploadComplete());
}

INSTANTIATE_TEST_SUITE_P(Pieces, MissingAckTest,
                         ::testing::Values(MissingAckCase{"First", 10000, 0x1000, 1, 0, 0x1000},
                                           MissingAckCase{"Second", 10000, 0x1000, 2, 1, 0x2000},
                                           MissingAckCase{"SmallPieces", 12, 4, 2, 1, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wl
