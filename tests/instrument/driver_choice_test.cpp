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
    test::ScriptedDriver* tty = first.get();
    test::ScriptedDriver* usb = second.get();
    std::vector<std::unique_ptr<IFtdiDriver>> drivers;
    drivers.push_back(std::move(first));
    drivers.push_back(std::move(second));
    FallbackDriver driver(std::move(drivers));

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
    EXPECT_EQ(driver.Write(b, "x", 1, written), ft::kInvalidHandle);

    FtHandle none = 5;
    EXPECT_EQ(driver.OpenEx("T7300-IV", ft::kOpenByDescription, none), ft::kDeviceNotFound);
    EXPECT_EQ(none, 0u);
    // A converter found but busy is not looked for through the next driver.
    tty->statuses["OpenEx"] = {ft::kDeviceNotOpened};
    EXPECT_EQ(driver.OpenEx("T7300-EX", ft::kOpenByDescription, none), ft::kDeviceNotOpened);
}

TEST(DriverChoice, NamesAndEnvironment) {
    EXPECT_EQ(ParseDriverKind("tty"), DriverKind::Tty);
    EXPECT_EQ(ParseDriverKind("libftdi"), DriverKind::LibFtdi);
    EXPECT_EQ(ParseDriverKind("auto"), DriverKind::Auto);
    EXPECT_EQ(ParseDriverKind("d2xx"), std::nullopt);
    test::SetEnvironment("WAYLOAD_PORT", "/dev/pts/9,T7310=/dev/pts/8");
    test::SetEnvironment("WAYLOAD_DRIVER", "libftdi");
    SerialSettings settings = SerialSettingsFromEnvironment();
    EXPECT_EQ(settings.ports,
              (std::vector<PortAssignment>{{std::nullopt, "/dev/pts/9"}, {"T7310", "/dev/pts/8"}}));
    EXPECT_EQ(settings.portSettingError, "");
    EXPECT_EQ(settings.driver, DriverKind::LibFtdi);

    // A setting that cannot be read is kept out whole, with the reason.
    test::SetEnvironment("WAYLOAD_PORT", "/dev/pts/9,T7301=/dev/pts/8");
    settings = SerialSettingsFromEnvironment();
    EXPECT_TRUE(settings.ports.empty());
    EXPECT_NE(settings.portSettingError.find("\"T7301\""), std::string::npos);

    test::UnsetEnvironment("WAYLOAD_PORT");
    test::UnsetEnvironment("WAYLOAD_DRIVER");
    EXPECT_TRUE(SerialSettingsFromEnvironment().ports.empty());
    EXPECT_EQ(SerialSettingsFromEnvironment().portSettingError, "");
}

}  // namespace
}  // namespace wl
