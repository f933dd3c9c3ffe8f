// Finding the converter's COM port in a list such as SetupAPI gives, and what Windows' error
// codes mean for a port: plain rules, tested on every platform.

#include "instrument/com_port_lookup.h"

#include <gtest/gtest.h>

#include "instrument/com_port_errors.h"

namespace wl {
namespace {

const std::vector<ComPort> kPorts = {
    {"COM12", "T7300-IV"},       {"COM3", std::nullopt}, {"COM9", "T7300-IV"},
    {"COM4", "FT232R USB UART"}, {"CNCA0", "T7310"},     {"COM10", "T7310"},
};

TEST(ComPortLookup, TheFirstPortByNumberCarryingTheProductIsTheConverters) {
    struct Case {
        const char* product;
        std::optional<std::string> port;
    };
    const Case cases[] = {
        {"T7300-IV", "COM9"},        // COM9 before COM12: by number, not by text
        {"T7310", "COM10"},          // a port that is no COMn comes after every one that is
        {"T7300-EX", std::nullopt},  // no converter of that description
        {"t7300-iv", std::nullopt},  // the description's letter case counts, as the chip's does
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindComPortByProduct(kPorts, c.product), c.port) << c.product;
    }
    EXPECT_EQ(FindComPortByProduct({}, "T7300-IV"), std::nullopt);
}

// The ports of FTDI chips are listed by number with their descriptions, an instrument's or not.
TEST(ComPortLookup, ListsThePortsOfFtdiChips) {
    const std::vector<ComPort> ports = {
        {"COM12", "T7300-IV", true},       {"COM3", std::nullopt, false},
        {"COM9", "QEMU USB SERIAL", true}, {"COM4", "USB-Serial Controller", false},
        {"CNCA0", std::nullopt, true},
    };
    EXPECT_EQ(FtdiComPorts(ports),
              (std::vector<SeenConverter>{
                  {"COM9", "QEMU USB SERIAL"}, {"COM12", "T7300-IV"}, {"CNCA0", std::nullopt}}));
    EXPECT_EQ(FtdiComPorts({}), std::vector<SeenConverter>{});
}

TEST(ComPortLookup, APathOfThePortSettingIsKnownByItsPortName) {
    struct Case {
        const char* path;
        std::optional<std::string> product;
    };
    const Case cases[] = {
        {"COM12", "T7300-IV"},  {"com12", "T7300-IV"},     {"\\\\.\\COM12", "T7300-IV"},
        {"COM3", std::nullopt},  // listed, but reported no USB product
        {"COM7", std::nullopt},  // not listed
        {"COM1", std::nullopt}, {"\\\\.\\CNCA0", "T7310"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UsbProductAt(kPorts, c.path), c.product) << c.path;
    }
}

TEST(ComPortLookup, PortNamesBecomeDevicePaths) {
    EXPECT_EQ(ComDevicePath("COM5"), "\\\\.\\COM5");
    EXPECT_EQ(ComDevicePath("com12"), "\\\\.\\com12");
    EXPECT_EQ(ComDevicePath("\\\\.\\COM12"), "\\\\.\\COM12");
    EXPECT_EQ(ComDevicePath("\\\\?\\COM12"), "\\\\?\\COM12");
    EXPECT_EQ(ComDevicePath("CNCA0"), "\\\\.\\CNCA0");
}

TEST(ComPortErrors, OpeningTellsAMissingPortFromOneThatIsThereButRefused) {
    struct Case {
        uint32_t error;
        FtStatus status;
        RefusalCause cause;
    };
    using namespace win_error;
    const Case cases[] = {
        {kFileNotFound, ft::kDeviceNotFound, RefusalCause::Other},
        {kPathNotFound, ft::kDeviceNotFound, RefusalCause::Other},
        {kInvalidName, ft::kDeviceNotFound, RefusalCause::Other},
        {kDeviceRemoved, ft::kDeviceNotFound, RefusalCause::Other},
        // Windows gives a COM port to one program at a time.
        {kAccessDenied, ft::kDeviceNotOpened, RefusalCause::HeldByProgram},
        {kSharingViolation, ft::kDeviceNotOpened, RefusalCause::HeldByProgram},
        {kGenFailure, ft::kDeviceNotOpened, RefusalCause::Other},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ComOpenFailure(c.error), c.status) << c.error;
        EXPECT_EQ(ComRefusalCause(c.error), c.cause) << c.error;
    }
}

TEST(ComPortErrors, ATransferOnAConverterThatIsGoneIsNotFoundAndATimeOutIsNoError) {
    using namespace win_error;
    for (const uint32_t gone : {kBadCommand, kAccessDenied, kDeviceRemoved, kDeviceNotConnected,
                                kOperationAborted, kGenFailure, kNotReady, kNoSuchDevice}) {
        EXPECT_EQ(ComTransferFailure(gone), ft::kDeviceNotFound) << gone;
        EXPECT_FALSE(ComWriteTimedOut(gone)) << gone;
    }
    EXPECT_EQ(ComTransferFailure(kSemTimeout), ft::kIoError);
    EXPECT_EQ(ComTransferFailure(87), ft::kIoError);  // a bad parameter: the program's own fault
    for (const uint32_t timeOut : {kSemTimeout, kWaitTimeout, kTimeout, kCounterTimeout}) {
        EXPECT_TRUE(ComWriteTimedOut(timeOut)) << timeOut;
    }
}

}  // namespace
}  // namespace wl
