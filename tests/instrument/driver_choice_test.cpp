/*
 * Tests how the driver is chosen and set up. A FallbackDriver opens a converter through the first
 * of its drivers that finds the description and then sends later calls to that driver by the
 * handle it gave out. Each platform has its own driver names and parses only those. The port and
 * driver settings are read from WAYLOAD_PORT and WAYLOAD_DRIVER, and libftdi is refused when ports
 * are named. Two scripted drivers on one virtual clock stand in for converters, and each one
 * reports only its own description as present.
 */
#include "instrument/driver_choice.h"

#include <gtest/gtest.h>

#include "tests/instrument/scripted_driver.h"
#include "tests/support/host.h"

namespace wl {
namespace {

TEST(FallbackDriver, OpensThroughTheFirstDriverThatFindsTheConverter) {
    test::VirtualClock clock;
    auto first = std::make_unique<test::ScriptedDriver>(clock);
    auto second = std::make_unique<test::ScriptedDriver>(clock);
    first->present = [](const std::string& d) { return d == "T7310"; };
    second->present = [](const std::string& d) { return d == "T7300-EX"; };
    // Raw pointers are kept before the drivers move into the fallback, which owns them from here
    // on, so the test can still read what each driver was sent.
    test::ScriptedDriver* tty = first.get();
    test::ScriptedDriver* usb = second.get();
    std::vector<std::unique_ptr<IFtdiDriver>> drivers;
    drivers.push_back(std::move(first));
    drivers.push_back(std::move(second));
    FallbackDriver driver(std::move(drivers));

    // b opens through the second driver before a opens through the first. The two handles must
    // differ, and each write must reach only the driver that opened its handle.
    FtHandle a = 0;
    FtHandle b = 0;
    ASSERT_EQ(driver.OpenEx("T7300-EX", ft::kOpenByDescription, b), ft::kOk);
    ASSERT_EQ(driver.OpenEx("T7310", ft::kOpenByDescription, a), ft::kOk);
    EXPECT_NE(a, b);
    uint32_t written = 0;
    EXPECT_EQ(driver.Write(b, "usb", 3, written), ft::kOk);
    EXPECT_EQ(driver.Write(a, "tty", 3, written), ft::kOk);
    EXPECT_EQ(usb->written, "usb");
    EXPECT_EQ(tty->written, "tty");
    EXPECT_EQ(driver.Close(b), ft::kOk);
    // After its close, b is unknown to the fallback, so a write on it is refused as an invalid
    // handle instead of being passed to a driver.
    EXPECT_EQ(driver.Write(b, "x", 1, written), ft::kInvalidHandle);

    // It starts nonzero to show that a failed open sets the handle back to 0.
    FtHandle none = 5;
    EXPECT_EQ(driver.OpenEx("T7300-IV", ft::kOpenByDescription, none), ft::kDeviceNotFound);
    EXPECT_EQ(none, 0u);
    // A converter found but busy is not looked for through the next driver.
    tty->statuses["OpenEx"] = {ft::kDeviceNotOpened};
    // The first driver is scripted to answer kDeviceNotOpened, and that status comes back as it
    // is. The second driver, which does present T7300-EX, is not tried.
    EXPECT_EQ(driver.OpenEx("T7300-EX", ft::kOpenByDescription, none), ft::kDeviceNotOpened);
}

TEST(DriverChoice, NamesAndEnvironment) {
    // The drivers this platform has, and no other.
    const std::vector<std::string> names = test::kOnWindows
                                               ? std::vector<std::string>{"auto", "com"}
                                               : std::vector<std::string>{"auto", "tty", "libftdi"};
    EXPECT_EQ(DriverNames(), names);
    struct Case {
        const char* name;
        DriverKind kind;
        bool here;
    };
    // Rows marked not here must parse to nullopt, so their kind is never compared. d2xx parses on
    // no platform.
    const Case cases[] = {
        {"auto", DriverKind::Auto, true},
        {"tty", DriverKind::Tty, !test::kOnWindows},
        {"libftdi", DriverKind::LibFtdi, !test::kOnWindows},
        {"com", DriverKind::Com, test::kOnWindows},
        {"d2xx", DriverKind::Auto, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseDriverKind(c.name), c.here ? std::optional(c.kind) : std::nullopt) << c.name;
    }
    // This is the platform's last driver name. It checks below that WAYLOAD_DRIVER is read by the
    // same rules as ParseDriverKind.
    const DriverKind last = *ParseDriverKind(names.back());
    // Entries are separated by commas. A bare path has no model, and model=path ties a description
    // to a port; both are kept in the order written.
    test::SetEnvironment("WAYLOAD_PORT", "/dev/pts/9,T7310=/dev/pts/8");
    test::SetEnvironment("WAYLOAD_DRIVER", names.back());
    SerialSettings settings = SerialSettingsFromEnvironment();
    EXPECT_EQ(settings.ports,
              (std::vector<PortAssignment>{{std::nullopt, "/dev/pts/9"}, {"T7310", "/dev/pts/8"}}));
    EXPECT_EQ(settings.portSettingError, "");
    EXPECT_EQ(settings.driver, last);

    // A setting that cannot be read is kept out whole, with the reason.
    test::SetEnvironment("WAYLOAD_PORT", "/dev/pts/9,T7301=/dev/pts/8");
    // T7301 makes the setting unreadable, so no port is kept, and the error quotes the offending
    // name.
    settings = SerialSettingsFromEnvironment();
    EXPECT_TRUE(settings.ports.empty());
    EXPECT_NE(settings.portSettingError.find("\"T7301\""), std::string::npos);

    // With both variables unset, the result has no ports and an empty error.
    test::UnsetEnvironment("WAYLOAD_PORT");
    test::UnsetEnvironment("WAYLOAD_DRIVER");
    EXPECT_TRUE(SerialSettingsFromEnvironment().ports.empty());
    EXPECT_EQ(SerialSettingsFromEnvironment().portSettingError, "");
}

// libftdi1 finds converters by their USB description alone: a port setting beside it is refused
// with a reason, never handed to another driver.
TEST(DriverChoice, LibftdiWithPortsIsRefused) {
    const std::vector<PortAssignment> ports = {{"T7310", "/dev/ttyUSB0"}};
    struct Case {
        DriverKind driver;
        std::vector<PortAssignment> ports;
        bool refused;
    };
    const Case cases[] = {
        {DriverKind::LibFtdi, ports, true}, {DriverKind::LibFtdi, {}, false},
        {DriverKind::Tty, ports, false},    {DriverKind::Auto, ports, false},
        {DriverKind::Com, ports, false},
    };
    for (const Case& c : cases) {
        // The third field is the port-setting error, left empty here. The rows show that only
        // libftdi together with ports is refused.
        const std::string error = DriverChoiceError({c.driver, c.ports, ""});
        EXPECT_EQ(!error.empty(), c.refused) << static_cast<int>(c.driver) << " " << error;
    }
    // The reason for refusing libftdi names device paths.
    EXPECT_NE(DriverChoiceError({DriverKind::LibFtdi, ports, ""}).find("device path"),
              std::string::npos);
}

}  // namespace
}  // namespace wl
