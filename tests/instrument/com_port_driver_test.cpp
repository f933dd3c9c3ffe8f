// The COM-port driver on a real port: under wine, the Linux build's wayload-instrument-sim serves
// a pseudo-terminal that wine maps as COMn. Skipped where there is no simulator (Windows itself).

#include "instrument/com_port_driver_windows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "instrument/ftdi.h"
#include "instrument/t7300_instrument.h"
#include "instrument/trace.h"
#include "platform/clock.h"
#include "tests/support/sim_process.h"
#include "tests/support/sim_round_trip.h"
#include "tests/support/temp_folder.h"

namespace wl {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Milliseconds = std::chrono::duration<double, std::milli>;

// The ports SetupAPI would list; a test says what each carries.
class ListedPorts : public IComPortList {
  public:
    explicit ListedPorts(std::vector<ComPort> ports) : ports_(std::move(ports)) {}
    std::vector<ComPort> List() override { return ports_; }

  private:
    std::vector<ComPort> ports_;
};

std::unique_ptr<IComPortList> Listing(std::vector<ComPort> ports = {}) {
    return std::make_unique<ListedPorts>(std::move(ports));
}

class ComPortDriverTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const auto why = test::SimulatorUnavailable()) {
            GTEST_SKIP() << *why;
        }
    }

    // The port opened as the transport opens it, at `baud`.
    FtHandle OpenAt(ComPortDriver& driver, const std::string& description, uint32_t baud) {
        FtHandle handle = 0;
        EXPECT_EQ(driver.OpenEx(description, ft::kOpenByDescription, handle), ft::kOk);
        EXPECT_EQ(driver.SetTimeouts(handle, 100, 100), ft::kOk);
        EXPECT_EQ(driver.SetLatencyTimer(handle, 2), ft::kOk);
        EXPECT_EQ(
            driver.SetDataCharacteristics(handle, ft::kBits8, ft::kStopBits1, ft::kParityNone),
            ft::kOk);
        EXPECT_EQ(driver.SetBaudRate(handle, baud), ft::kOk);
        EXPECT_EQ(driver.Purge(handle, ft::kPurgeReceive | ft::kPurgeTransmit), ft::kOk);
        return handle;
    }

    // What arrives within `patience`, up to `count` bytes.
    static std::string Receive(ComPortDriver& driver, FtHandle handle, size_t count,
                               std::chrono::milliseconds patience = 2s) {
        std::string bytes;
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (bytes.size() < count && std::chrono::steady_clock::now() < deadline) {
            char chunk[256];
            uint32_t got = 0;
            const uint32_t want =
                static_cast<uint32_t>(std::min(sizeof chunk, count - bytes.size()));
            if (driver.Read(handle, chunk, want, got) != ft::kOk) {
                break;
            }
            bytes.append(chunk, got);
        }
        return bytes;
    }

    static void Send(ComPortDriver& driver, FtHandle handle, const std::string& bytes) {
        uint32_t written = 0;
        ASSERT_EQ(driver.Write(handle, bytes.data(), static_cast<uint32_t>(bytes.size()), written),
                  ft::kOk);
        ASSERT_EQ(written, bytes.size());
    }

    test::TempFolder temp;
    DiscardingTrace trace;
};

// Which port serves which description: the one listed with it, one assigned it, or a bare one by
// what it is listed as.
TEST_F(ComPortDriverTest, OpensThePortThatServesTheDescription) {
    test::SimProcess sim({});
    ASSERT_FALSE(sim.port().empty());
    const std::string port = sim.port();
    struct Case {
        const char* what;
        std::vector<PortAssignment> setting;
        std::vector<ComPort> listed;
        const char* description;
        FtStatus status;
    };
    const Case cases[] = {
        {"listed with it", {}, {{"COM1", std::nullopt}, {port, "T7300-IV"}}, "T7300-IV", ft::kOk},
        {"listed with another", {}, {{port, "T7300-IV"}}, "T7310", ft::kDeviceNotFound},
        {"not listed", {}, {}, "T7300-IV", ft::kDeviceNotFound},
        {"assigned it", {{"T7310", port}}, {{port, "T7300-IV"}}, "T7310", ft::kOk},
        {"assigned another", {{"T7310", port}}, {}, "T7300-IV", ft::kDeviceNotFound},
        {"bare, listed with it", {{std::nullopt, port}}, {{port, "T7300-EX"}}, "T7300-EX", ft::kOk},
        {"bare, listed with another",
         {{std::nullopt, port}},
         {{port, "T7300-EX"}},
         "T7300-IV",
         ft::kDeviceNotFound},
        {"bare, unlisted", {{std::nullopt, port}}, {}, "T7300-IV", ft::kOk},
        {"a port that is not there",
         {{std::nullopt, "COM255"}},
         {},
         "T7300-IV",
         ft::kDeviceNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ComPortDriver driver(c.setting, Listing(c.listed));
        FtHandle handle = 0;
        EXPECT_EQ(driver.OpenEx(c.description, ft::kOpenByDescription, handle), c.status);
        EXPECT_EQ(driver.LastRefusal(), std::nullopt);
        if (c.status == ft::kOk) {
            EXPECT_NE(handle, 0u);
            EXPECT_EQ(driver.Close(handle), ft::kOk);
        } else {
            EXPECT_EQ(handle, 0u);
        }
    }
}

// A read brings what arrived, or returns with what it has when its time-out passes; a purge drops
// what came unasked.
TEST_F(ComPortDriverTest, ReadsWithinTheirTimeOutAndPurgeDropsWhatArrived) {
    test::SimProcess sim({});
    ASSERT_FALSE(sim.port().empty());
    ComPortDriver driver({{std::nullopt, sim.port()}}, Listing());
    const FtHandle handle = OpenAt(driver, "T7300-IV", 1500000);

    Send(driver, handle, ";");
    EXPECT_EQ(Receive(driver, handle, 3), "OK;");

    char buffer[16];
    uint32_t got = 99;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(driver.Read(handle, buffer, sizeof buffer, got), ft::kOk);
    const Milliseconds waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(got, 0u);
    EXPECT_GE(waited.count(), 80);
    EXPECT_LT(waited.count(), 1000);

    Send(driver, handle, ";");
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(driver.Purge(handle, ft::kPurgeReceive), ft::kOk);
    EXPECT_EQ(driver.Read(handle, buffer, sizeof buffer, got), ft::kOk);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(driver.Close(handle), ft::kOk);
}

// The driver never claims a speed the line does not run at: whenever it takes a rate, an
// instrument of that rate answers. (Wine sets a rate without a constant of its own, such as
// 250 000 or 750 000, as 38 400 on a pseudo-terminal, and the driver refuses it there.)
TEST_F(ComPortDriverTest, ASpeedIsTakenOnlyWhenTheLineRunsAtIt) {
    for (const uint32_t baud : {1500000u, 500000u, 250000u, 750000u}) {
        SCOPED_TRACE(baud);
        test::SimProcess sim({"--baud", std::to_string(baud)});
        ASSERT_FALSE(sim.port().empty());
        ComPortDriver driver({{std::nullopt, sim.port()}}, Listing());
        FtHandle handle = 0;
        ASSERT_EQ(driver.OpenEx("T7300-EX", ft::kOpenByDescription, handle), ft::kOk);
        ASSERT_EQ(driver.SetTimeouts(handle, 100, 100), ft::kOk);
        const FtStatus status = driver.SetBaudRate(handle, baud);
        if (status == ft::kOk) {
            Send(driver, handle, ";");
            EXPECT_EQ(Receive(driver, handle, 3), "OK;");
        } else {
            EXPECT_EQ(status, ft::kInvalidBaudRate);
        }
        EXPECT_EQ(driver.Close(handle), ft::kOk);
    }
}

// Bytes nobody takes end the write when its time-out passes, with the count that went out.
TEST_F(ComPortDriverTest, AWriteNobodyTakesIsShort) {
    test::SimProcess sim({});
    ASSERT_FALSE(sim.port().empty());
    ComPortDriver driver({{std::nullopt, sim.port()}}, Listing());
    const FtHandle handle = OpenAt(driver, "T7300-IV", 1500000);
    sim.Pause();
    const std::string block = test::RandomBytes(1 << 20, 1);
    uint32_t written = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(driver.Write(handle, block.data(), static_cast<uint32_t>(block.size()), written),
              ft::kOk);
    const Milliseconds waited = std::chrono::steady_clock::now() - start;
    EXPECT_LT(written, block.size());
    EXPECT_LT(waited.count(), 2000);
    sim.Resume();
    EXPECT_EQ(driver.Close(handle), ft::kOk);
}

// A converter pulled out (the simulator's terminal closes) fails reads and writes as gone at
// once, not as quiet time-outs; the port still closes.
TEST_F(ComPortDriverTest, AConverterGoneFailsEveryTransferAndStillCloses) {
    auto sim = std::make_unique<test::SimProcess>(std::vector<std::string>{});
    ASSERT_FALSE(sim->port().empty());
    ComPortDriver driver({{std::nullopt, sim->port()}}, Listing());
    const FtHandle handle = OpenAt(driver, "T7300-IV", 1500000);
    sim.reset();
    char buffer[16];
    uint32_t got = 0;
    EXPECT_EQ(driver.Read(handle, buffer, sizeof buffer, got), ft::kDeviceNotFound);
    uint32_t written = 0;
    EXPECT_EQ(driver.Write(handle, "x", 1, written), ft::kDeviceNotFound);
    EXPECT_EQ(driver.Close(handle), ft::kOk);
}

// The instrument protocol over the COM port: hand-shake, download and upload.
TEST_F(ComPortDriverTest, HandShakeDownloadAndUpload) {
    test::ExpectHandShakeDownloadAndUpload(temp.path(), {}, [](const std::string& port) {
        return std::make_unique<ComPortDriver>(std::vector<PortAssignment>{{"T7300-IV", port}},
                                               Listing());
    });
}

// A T7300-EX at 500 000 baud: the walk passes over the row at 250 000 and takes it at the next.
TEST_F(ComPortDriverTest, TheSpeedAtWhichTheInstrumentAnswersDecidesTheModel) {
    test::SimProcess sim({"--description", "T7300-EX", "--baud", "500000"});
    ASSERT_FALSE(sim.port().empty());
    ComPortDriver driver({{"T7300-EX", sim.port()}}, Listing());
    CT7300Instrument instrument(driver, ProgramClock(), trace);
    ASSERT_TRUE(instrument.Connect(nullptr));
    EXPECT_EQ(instrument.ModelCode(), 3);
    EXPECT_TRUE(instrument.Disconnect());
}

}  // namespace
}  // namespace wl
