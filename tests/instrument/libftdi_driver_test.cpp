// The libftdi1 driver against a stand-in for libftdi1 and libusb (no converter is attached where
// the tests run): the mode it opens converters in, and what it makes of the libraries' answers.

#include "instrument/libftdi_driver.h"

#include <gtest/gtest.h>
#include <libusb.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "instrument/ftdi.h"
#include "instrument/trace.h"
#include "tests/support/virtual_clock.h"

namespace wl {
namespace {

// Converters by description; each call is recorded with what matters of it.
class FakeLibFtdi : public ILibFtdiCalls {
  public:
    std::vector<std::string> present = {"T7310"};
    std::vector<std::string> calls;
    // Answers of the bulk writes, in order: the libusb result and the count that went out; a
    // write past the script takes everything.
    std::deque<std::pair<int, int>> writes;
    // Answers of the reads, in order: bytes, or a libusb error with no bytes.
    std::deque<std::pair<int, std::string>> reads;
    int livingContexts = 0;

    ftdi_context* New() override {
        ++livingContexts;
        auto* context = new ftdi_context{};
        // What ftdi_new() gives every context.
        context->module_detach_mode = AUTO_DETACH_SIO_MODULE;
        context->writebuffer_chunksize = 4096;
        context->usb_write_timeout = 5000;
        return context;
    }
    void Free(ftdi_context* context) override {
        --livingContexts;
        delete context;
    }
    int UsbOpenDesc(ftdi_context* context, int, int product, const char* description) override {
        calls.push_back("open " + std::string(description) + " detach mode " +
                        std::to_string(context->module_detach_mode));
        const bool found = product == LibFtdiDriver::kProductIds[0] &&
                           std::find(present.begin(), present.end(), description) != present.end();
        return found ? 0 : -3;
    }
    int UsbClose(ftdi_context* context) override {
        calls.push_back("close detach mode " + std::to_string(context->module_detach_mode));
        return 0;
    }
    int UsbReset(ftdi_context*) override { return 0; }
    int SetLatencyTimer(ftdi_context*, unsigned char) override { return 0; }
    int SetLineProperty(ftdi_context*, ftdi_bits_type, ftdi_stopbits_type,
                        ftdi_parity_type) override {
        return 0;
    }
    int SetBaudrate(ftdi_context*, int) override { return 0; }
    int TcIoFlush(ftdi_context*) override { return 0; }
    int TcIFlush(ftdi_context*) override { return 0; }
    int TcOFlush(ftdi_context*) override { return 0; }
    int ReadData(ftdi_context*, unsigned char* buffer, int size) override {
        if (reads.empty()) {
            return 0;
        }
        auto [result, bytes] = reads.front();
        reads.pop_front();
        if (result < 0) {
            return result;
        }
        const int count = std::min(size, static_cast<int>(bytes.size()));
        std::copy_n(bytes.begin(), count, buffer);
        return count;
    }
    int BulkWrite(ftdi_context* context, const unsigned char*, int size,
                  int& transferred) override {
        calls.push_back("write " + std::to_string(size) + " within " +
                        std::to_string(context->usb_write_timeout) + " ms");
        if (writes.empty()) {
            transferred = size;
            return 0;
        }
        const auto [result, count] = writes.front();
        writes.pop_front();
        transferred = count;
        return result;
    }
};

class LibFtdiDriverTest : public ::testing::Test {
  protected:
    FtHandle Open() {
        FtHandle handle = 0;
        EXPECT_EQ(driver.OpenEx("T7310", ft::kOpenByDescription, handle), ft::kOk);
        EXPECT_EQ(driver.SetTimeouts(handle, 0, 100), ft::kOk);
        calls.calls.clear();
        return handle;
    }

    FakeLibFtdi calls;
    LibFtdiDriver driver{calls};
};

// The kernel's ftdi_sio is bound to the converter again when it is closed: libusb detaches it when
// the interface is claimed and reattaches it when it is released.
TEST_F(LibFtdiDriverTest, OpensInTheModeThatGivesTheConverterBackToTheKernel) {
    FtHandle handle = 0;
    ASSERT_EQ(driver.OpenEx("T7310", ft::kOpenByDescription, handle), ft::kOk);
    const std::string reattach = std::to_string(AUTO_DETACH_REATACH_SIO_MODULE);
    EXPECT_EQ(calls.calls, std::vector<std::string>{"open T7310 detach mode " + reattach});
    EXPECT_EQ(driver.Close(handle), ft::kOk);
    EXPECT_EQ(calls.calls.back(), "close detach mode " + reattach);
    EXPECT_EQ(calls.livingContexts, 0);

    // A converter not found leaves no context behind.
    FtHandle none = 7;
    EXPECT_EQ(driver.OpenEx("T7300-IV", ft::kOpenByDescription, none), ft::kDeviceNotFound);
    EXPECT_EQ(none, 0u);
    EXPECT_EQ(calls.livingContexts, 0);
}

TEST_F(LibFtdiDriverTest, AWriteTimeOutIsAShortWriteAndAConverterGoneIsAnError) {
    struct Case {
        const char* what;
        std::deque<std::pair<int, int>> writes;
        uint32_t size;
        FtStatus status;
        uint32_t written;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"all taken", {}, 3968, ft::kOk, 3968, {"write 3968 within 100 ms"}},
        {"time-out after some bytes",
         {{LIBUSB_ERROR_TIMEOUT, 1000}},
         3968,
         ft::kOk,
         1000,
         {"write 3968 within 100 ms"}},
        {"time-out before any byte",
         {{LIBUSB_ERROR_TIMEOUT, 0}},
         4,
         ft::kOk,
         0,
         {"write 4 within 100 ms"}},
        {"in the chunks libftdi1 writes in",
         {{0, 4096}, {LIBUSB_ERROR_TIMEOUT, 4}},
         5000,
         ft::kOk,
         4100,
         {"write 4096 within 100 ms", "write 904 within 100 ms"}},
        {"converter gone",
         {{LIBUSB_ERROR_NO_DEVICE, 0}},
         4,
         ft::kDeviceNotFound,
         0,
         {"write 4 within 100 ms"}},
        {"another USB error",
         {{LIBUSB_ERROR_IO, 0}},
         4,
         ft::kIoError,
         0,
         {"write 4 within 100 ms"}},
        {"nothing to write", {}, 0, ft::kOk, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FtHandle handle = Open();
        calls.writes = c.writes;
        const std::string bytes(c.size, 'r');
        uint32_t written = 12345;
        EXPECT_EQ(driver.Write(handle, bytes.data(), c.size, written), c.status);
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(calls.calls, c.calls);
        EXPECT_EQ(driver.Close(handle), ft::kOk);
    }
}

TEST_F(LibFtdiDriverTest, AReadTimeOutBringsNothingAndAConverterGoneIsAnError) {
    const FtHandle handle = Open();
    char buffer[8] = {};
    uint32_t received = 9;
    calls.reads = {{LIBUSB_ERROR_TIMEOUT, ""}};
    EXPECT_EQ(driver.Read(handle, buffer, 8, received), ft::kOk);
    EXPECT_EQ(received, 0u);
    calls.reads = {{0, "ACK;"}};
    EXPECT_EQ(driver.Read(handle, buffer, 4, received), ft::kOk);
    EXPECT_EQ(std::string(buffer, received), "ACK;");
    calls.reads = {{LIBUSB_ERROR_NO_DEVICE, ""}};
    EXPECT_EQ(driver.Read(handle, buffer, 8, received), ft::kDeviceNotFound);
    calls.reads = {{LIBUSB_ERROR_PIPE, ""}};
    EXPECT_EQ(driver.Read(handle, buffer, 8, received), ft::kIoError);
}

// Through the transport: a short write fails the piece with the converter still open, so the
// upload's filler recovery can write on; a converter gone closes it.
TEST_F(LibFtdiDriverTest, TheTransportKeepsTheConverterOpenAfterAShortWrite) {
    test::VirtualClock clock;
    DiscardingTrace trace;
    FTDI transport(driver, clock, trace);
    ASSERT_TRUE(transport.Open(std::string("T7310"), 1500000));
    const std::string piece(3968, 'r');

    calls.writes = {{LIBUSB_ERROR_TIMEOUT, 100}};
    EXPECT_FALSE(transport.Send(piece.data(), 3968));
    EXPECT_TRUE(transport.HasHandle());
    EXPECT_EQ(transport.LastStatus(), ft::kOk);
    EXPECT_TRUE(transport.Send("0", 1));

    calls.writes = {{LIBUSB_ERROR_NO_DEVICE, 0}};
    EXPECT_FALSE(transport.Send(piece.data(), 3968));
    EXPECT_FALSE(transport.HasHandle());
    EXPECT_TRUE(transport.ConverterGone());
}

TEST_F(LibFtdiDriverTest, UnknownHandlesAnswerWithAStatus) {
    FtHandle handle = 7;
    EXPECT_EQ(driver.OpenEx("x", 1, handle), ft::kInvalidParameter);
    EXPECT_EQ(handle, 0u);
    char buffer[4];
    uint32_t count = 9;
    EXPECT_EQ(driver.Read(123, buffer, 4, count), ft::kInvalidHandle);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(driver.Write(123, buffer, 4, count), ft::kInvalidHandle);
    EXPECT_EQ(driver.SetBaudRate(123, 500000), ft::kInvalidHandle);
    EXPECT_EQ(driver.Purge(123, 3), ft::kInvalidHandle);
    EXPECT_EQ(driver.Close(123), ft::kInvalidHandle);
}

// The libraries themselves, with no converter attached: looking for one answers cleanly.
TEST(LibFtdiDriverOnTheSystem, AnAbsentConverterIsNotFound) {
    LibFtdiDriver driver;
    FtHandle handle = 7;
    EXPECT_NE(driver.OpenEx("no such converter here", ft::kOpenByDescription, handle), ft::kOk);
    EXPECT_EQ(handle, 0u);
}

}  // namespace
}  // namespace wl
