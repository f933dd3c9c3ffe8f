/*
 * Tests the FTDI transport over a scripted driver. It covers the calls Open makes to set up the
 * line and the close that follows any failed step. Sends are cut into pieces, and a short write is
 * handled differently from a library error. A converter found gone is remembered until the next
 * successful open. Reads are bounded by their time-outs, and SendCommand runs a reset, purge,
 * reset and write in that order. The scripted driver records each call as text with its
 * virtual-clock time and takes per-call statuses, short-write counts and incoming bytes.
 * RecordingTrace keeps each trace line with its bytes so the log can be compared exactly.
 */
#include "instrument/ftdi.h"

#include <gtest/gtest.h>

#include <functional>

#include "common/utf16.h"
#include "tests/instrument/scripted_driver.h"

namespace wl {
namespace {

using Calls = std::vector<std::string>;

// Keeps every trace line, converted to UTF-8, and the bytes logged with it as two lists in
// matching order.
class RecordingTrace : public ITraceSink {
  public:
    void Trace(const std::u16string& line, std::span<const uint8_t> bytes) override {
        lines.push_back(Utf16ToUtf8(line));
        this->bytes.push_back(std::string(bytes.begin(), bytes.end()));
    }
    std::vector<std::string> lines;
    std::vector<std::string> bytes;
};

class FtdiTest : public ::testing::Test {
  protected:
    // Opens at 500000 baud and forgets the calls that took.
    void OpenQuietly() {
        ASSERT_TRUE(ftdi.Open("Pellix S", 500000));
        // Clearing the records leaves only the calls of the step under test in the expectations
        // that follow.
        driver.calls.clear();
        driver.times.clear();
        trace.lines.clear();
        trace.bytes.clear();
    }

    test::VirtualClock clock;
    test::ScriptedDriver driver{clock};
    RecordingTrace trace;
    // Declared after clock, driver and trace, so those members exist when ftdi is built from them
    // and are destroyed after it.
    FTDI ftdi{driver, clock, trace};
};

// These are the calls of a successful Open at 500000 baud, in order, as the scripted driver
// records them. The failure cases below expect a prefix of this list.
const Calls kOpenCalls = {"OpenEx(Pellix S,2)",  "SetTimeouts(100,100)",
                          "SetLatencyTimer(2)",  "SetDataCharacteristics(8,0,0)",
                          "SetBaudRate(500000)", "Purge(3)"};

TEST_F(FtdiTest, OpenConfiguresTheLine) {
    EXPECT_TRUE(ftdi.Open("Pellix S", 500000));
    EXPECT_EQ(driver.calls, kOpenCalls);
    EXPECT_TRUE(ftdi.HasHandle());
    EXPECT_EQ(ftdi.LastStatus(), ft::kOk);
    EXPECT_EQ(trace.lines, Calls{"Pellix S: FT_OpenEx (baudrate = 500000) OK"});
}

// Baud 0 skips both SetDataCharacteristics and SetBaudRate and keeps the rest of the sequence.
TEST_F(FtdiTest, OpenWithBaudZeroKeepsTheDriversLineSettings) {
    EXPECT_TRUE(ftdi.Open("Gresa", 0));
    EXPECT_EQ(driver.calls,
              (Calls{"OpenEx(Gresa,2)", "SetTimeouts(100,100)", "SetLatencyTimer(2)", "Purge(3)"}));
}

TEST_F(FtdiTest, OpenWithoutDescriptionCallsNothing) {
    EXPECT_FALSE(ftdi.Open(std::nullopt, 500000));
    EXPECT_TRUE(driver.calls.empty());
    EXPECT_FALSE(ftdi.HasHandle());
}

// A second Open first closes the handle it holds and traces that close, then goes through the full
// open sequence.
TEST_F(FtdiTest, OpenWhileOpenClosesFirst) {
    OpenQuietly();
    EXPECT_TRUE(ftdi.Open("Pellix S", 250000));
    EXPECT_EQ(driver.calls.front(), "Close");
    EXPECT_EQ(driver.calls[1], "OpenEx(Pellix S,2)");
    EXPECT_EQ(trace.lines.front(), "Pellix S: FT_Close OK");
}

TEST_F(FtdiTest, AFailingStepOfOpenClosesTheDevice) {
    struct Case {
        const char* call;
        size_t callsBeforeClose;  // calls made up to and including the failing one
        const char* line;
    };
    // Each row fails one step, and its count takes that many calls from kOpenCalls. For example,
    // SetTimeouts fails as the second call, so the expected calls are OpenEx, SetTimeouts and then
    // Close.
    const Case cases[] = {
        {"SetTimeouts", 2, "Pellix S: ERROR FT_SetTimeouts (4)"},
        {"SetLatencyTimer", 3, "Pellix S: ERROR FT_SetLatencyTimer (4)"},
        {"SetDataCharacteristics", 4, "Pellix S: ERROR FT_SetDataCharacteristics (4)"},
        {"SetBaudRate", 5, "Pellix S: ERROR FT_SetBaudRate (4)"},
        {"Purge", 6, "Pellix S: ERROR FT_Purge (4)"},
    };
    for (const Case& c : cases) {
        // Each row gets its own clock, driver and trace, so the statuses scripted for one row
        // cannot carry into the next.
        test::VirtualClock caseClock;
        test::ScriptedDriver caseDriver(caseClock);
        RecordingTrace caseTrace;
        FTDI transport(caseDriver, caseClock, caseTrace);
        caseDriver.statuses[c.call] = {ft::kIoError};
        // Close is scripted to fail too. Open still drops its handle, and the trace shows both
        // errors.
        caseDriver.statuses["Close"] = {ft::kInvalidHandle};
        EXPECT_FALSE(transport.Open("Pellix S", 500000)) << c.call;
        Calls expected(kOpenCalls.begin(), kOpenCalls.begin() + c.callsBeforeClose);
        expected.push_back("Close");
        EXPECT_EQ(caseDriver.calls, expected) << c.call;
        EXPECT_FALSE(transport.HasHandle());
        // The last status is that of the close.
        EXPECT_EQ(transport.LastStatus(), ft::kInvalidHandle);
        EXPECT_EQ(caseTrace.lines, (Calls{c.line, "Pellix S: ERROR FT_Close (1)"})) << c.call;
    }
}

TEST_F(FtdiTest, FailedOpenExLeavesNoHandle) {
    driver.statuses["OpenEx"] = {ft::kDeviceNotFound};
    EXPECT_FALSE(ftdi.Open("Pellix S", 500000));
    EXPECT_EQ(driver.calls, Calls{"OpenEx(Pellix S,2)"});
    EXPECT_FALSE(ftdi.HasHandle());
    EXPECT_EQ(ftdi.LastStatus(), ft::kDeviceNotFound);
    EXPECT_EQ(trace.lines, Calls{"Pellix S: ERROR FT_OpenEx (2)"});
}

// 10000 bytes go out as 3968 + 3968 + 2064. A zero-length send still makes one Write(0) call.
TEST_F(FtdiTest, SendCutsPiecesOf3968Bytes) {
    OpenQuietly();
    const std::string block(10000, 'b');
    EXPECT_TRUE(ftdi.Send(block.data(), 10000));
    EXPECT_EQ(driver.calls, (Calls{"Write(3968)", "Write(3968)", "Write(2064)"}));
    EXPECT_EQ(driver.written, block);
    driver.calls.clear();
    EXPECT_TRUE(ftdi.Send(block.data(), 0));
    EXPECT_EQ(driver.calls, Calls{"Write(0)"});
}

TEST_F(FtdiTest, AShortWriteFailsButKeepsTheDeviceOpen) {
    OpenQuietly();
    // The first piece is written whole and the second falls 68 bytes short. That gives 1032 - 68 =
    // 964 written, as the trace line reports.
    driver.shortWrites = {0, 68};
    const std::string block(5000, 'b');
    EXPECT_FALSE(ftdi.Send(block.data(), 5000));
    EXPECT_EQ(driver.calls, (Calls{"Write(3968)", "Write(1032)"}));
    EXPECT_TRUE(ftdi.HasHandle());
    // A short write is no library error, so the status stays kOk and the handle stays open; only
    // the trace records it.
    EXPECT_EQ(ftdi.LastStatus(), ft::kOk);
    EXPECT_EQ(trace.lines,
              Calls{"Pellix S: FTDI::Send ERROR len (len = 1032, written = 964, cnt = 3968)"});
}

TEST_F(FtdiTest, ALibraryErrorClosesTheDevice) {
    struct Case {
        const char* what;
        std::function<bool(FTDI&)> act;
        const char* line;
    };
    const Case cases[] = {
        {"Write", [](FTDI& t) { return t.Send("x", 1); }, "Pellix S: FTDI::Send ERROR (4)"},
        {"Read",
         [](FTDI& t) {
             char buffer[4];
             uint32_t received = 0;
             return t.Read(buffer, 4, received);
         },
         "Pellix S: FTDI::Read ERROR (4)"},
    };
    for (const Case& c : cases) {
        OpenQuietly();
        // An I/O error on a write or a read closes the handle. Unlike kDeviceNotFound in the next
        // test, it does not mark the converter as gone.
        driver.statuses[c.what] = {ft::kIoError};
        EXPECT_FALSE(c.act(ftdi)) << c.what;
        EXPECT_FALSE(ftdi.HasHandle()) << c.what;
        EXPECT_FALSE(ftdi.ConverterGone()) << c.what;
        EXPECT_EQ(driver.calls.back(), "Close") << c.what;
        EXPECT_EQ(trace.lines, (Calls{c.line, "Pellix S: FT_Close OK"})) << c.what;
    }
}

// A driver that finds the converter gone closes it too, and the transport remembers that the
// converter is gone until one opens again.
TEST_F(FtdiTest, AConverterGoneIsRememberedUntilOneOpens) {
    const std::pair<const char*, std::function<bool()>> calls[] = {
        {"Write", [this] { return ftdi.Send("x", 1); }},
        {"Read",
         [this] {
             char buffer[4];
             uint32_t received = 0;
             return ftdi.Read(buffer, 4, received);
         }},
    };
    for (const auto& [call, act] : calls) {
        SCOPED_TRACE(call);
        OpenQuietly();
        driver.statuses[call] = {ft::kDeviceNotFound};
        EXPECT_FALSE(act());
        EXPECT_FALSE(ftdi.HasHandle());
        EXPECT_TRUE(ftdi.ConverterGone());
        // The first reopen is scripted to fail, so the gone mark survives it. The reopen after it
        // succeeds and clears the mark.
        driver.statuses["OpenEx"] = {ft::kDeviceNotFound};
        EXPECT_FALSE(ftdi.Open("Pellix S", 500000));
        EXPECT_TRUE(ftdi.ConverterGone());
        EXPECT_TRUE(ftdi.Open("Pellix S", 500000));
        EXPECT_FALSE(ftdi.ConverterGone());
    }
}

TEST_F(FtdiTest, ReadReturnsWhatArrivedBeforeTheTimeOut) {
    OpenQuietly();
    char buffer[8] = {};
    uint32_t received = 99;
    // With nothing incoming, the read waits out its time-out and succeeds with zero bytes. Next it
    // returns the four bytes that arrived, although eight were asked for.
    EXPECT_TRUE(ftdi.Read(buffer, 8, received));
    EXPECT_EQ(received, 0u);
    driver.incoming = "ACK;";
    EXPECT_TRUE(ftdi.Read(buffer, 8, received));
    EXPECT_EQ(std::string(buffer, received), "ACK;");
    EXPECT_EQ(clock.TickCount(), 1200u);  // two time-outs of 100 ms
}

TEST_F(FtdiTest, SendCommandResetsPurgesAndWritesInOnePiece) {
    OpenQuietly();
    driver.statuses["ResetDevice"] = {ft::kIoError, ft::kIoError};  // ignored
    const std::string command = "TXR;";
    const uint32_t start = clock.TickCount();
    EXPECT_TRUE(ftdi.SendCommand(command.data(), 4));
    // The scripted reset failures do not stop SendCommand, which resets, purges, resets again and
    // writes the command in one call.
    EXPECT_EQ(driver.calls, (Calls{"ResetDevice", "Purge(3)", "ResetDevice", "Write(4)"}));
    // The recorded times are start + 100 for the reset, the purge and the second reset, and start
    // + 200 for the write. So 100 ms pass before the first reset and another 100 ms before the
    // write.
    EXPECT_EQ(driver.times,
              (std::vector<uint32_t>{start + 100, start + 100, start + 100, start + 200}));
    EXPECT_EQ(ftdi.LastStatus(), ft::kOk);
    EXPECT_EQ(trace.lines, Calls{"Pellix S: FTDI::SendCommand OK"});
    EXPECT_EQ(trace.bytes, Calls{"TXR;"});

    // A one-byte short write fails the command but keeps the handle. The write error after it
    // closes the handle, which is why its line is second to last, before the close's.
    driver.shortWrites = {1};
    EXPECT_FALSE(ftdi.SendCommand(command.data(), 4));
    EXPECT_TRUE(ftdi.HasHandle());
    EXPECT_EQ(trace.lines.back(), "Pellix S: FTDI::SendCommand ERROR len (len = 4, written = 3)");

    driver.statuses["Write"] = {ft::kIoError};
    EXPECT_FALSE(ftdi.SendCommand(command.data(), 4));
    EXPECT_FALSE(ftdi.HasHandle());
    EXPECT_EQ(trace.lines[trace.lines.size() - 2], "Pellix S: FTDI::SendCommand ERROR (4)");
}

// With no handle open, every transfer is refused and Close succeeds, with no driver call and no
// trace line.
TEST_F(FtdiTest, AClosedDeviceRefusesWithoutCallingTheDriver) {
    char buffer[4];
    uint32_t received = 0;
    EXPECT_FALSE(ftdi.Read(buffer, 4, received));
    EXPECT_FALSE(ftdi.Send("x", 1));
    EXPECT_FALSE(ftdi.SendCommand("x", 1));
    EXPECT_TRUE(ftdi.Close());
    EXPECT_TRUE(driver.calls.empty());
    EXPECT_TRUE(trace.lines.empty());
}

// Leaving the inner scope destroys the transport, and its destructor closes the device that was
// opened.
TEST(FtdiLifetime, DestructionClosesTheDevice) {
    test::VirtualClock clock;
    test::ScriptedDriver driver(clock);
    DiscardingTrace trace;
    {
        FTDI ftdi(driver, clock, trace);
        ASSERT_TRUE(ftdi.Open("Pellix S", 750000));
    }
    EXPECT_EQ(driver.calls.back(), "Close");
}

}  // namespace
}  // namespace wl
