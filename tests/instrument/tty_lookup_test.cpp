#include "instrument/tty_lookup.h"

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

namespace wl {
namespace {

namespace fs = std::filesystem;

// Lays out sysfs as the kernel does for a converter: the class entry links to the tty below the
// USB interface, whose parent is the USB device with its vendor id and product string.
void AddConverter(const fs::path& sysfs, const std::string& tty, const std::string& usbDevice,
                  const std::string& product, const std::string& vendor = "0403") {
    const fs::path device = sysfs / "devices" / "pci0000:00" / "usb1" / usbDevice;
    const fs::path ttyFolder = device / (usbDevice + ":1.0") / tty / "tty" / tty;
    fs::create_directories(ttyFolder);
    test::WriteFile(device / "idVendor", vendor + "\n");
    test::WriteFile(device / "idProduct", "6001\n");
    if (!product.empty()) {
        test::WriteFile(device / "product", product + "\n");
    }
    test::WriteFile(device / (usbDevice + ":1.0") / tty / "latency_timer", "16\n");
    fs::create_directories(sysfs / "class" / "tty");
    fs::create_directory_symlink(ttyFolder, sysfs / "class" / "tty" / tty);
}

TEST(TtyLookup, FindsTheTtyWhoseUsbDeviceCarriesTheProduct) {
    test::TempFolder sysfs;
    AddConverter(sysfs.path(), "ttyUSB0", "1-1", "USB Serial Converter");
    AddConverter(sysfs.path(), "ttyUSB12", "1-2", "Pellix S");
    AddConverter(sysfs.path(), "ttyUSB2", "1-3", "Pellix S");
    AddConverter(sysfs.path(), "ttyUSB3", "1-4", "");  // no product string at all
    fs::create_directories(sysfs / "class" / "tty" / "ttyS0");

    const auto found = FindTtyByProduct(sysfs.path(), "Pellix S");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->device, fs::path("/dev/ttyUSB2"));  // by number, not by name
    EXPECT_EQ(found->latencyTimer,
              sysfs / "class" / "tty" / "ttyUSB2" / "device" / "latency_timer");

    EXPECT_EQ(FindTtyByProduct(sysfs.path(), "Gresa"), std::nullopt);
    EXPECT_EQ(FindTtyByProduct(sysfs.path(), "Pellix"), std::nullopt);  // whole string only
    EXPECT_EQ(FindTtyByProduct(sysfs / "missing", "Pellix S"), std::nullopt);
}

// A device path is known by its device number: /sys/dev/char/MAJOR:MINOR leads to its tty.
TEST(TtyLookup, IdentifiesTheTtyBehindADevicePath) {
    test::TempFolder sysfs, other;
    AddConverter(sysfs.path(), "ttyUSB0", "1-1", "T7310");
    AddConverter(sysfs.path(), "ttyUSB1", "1-2", "");
    fs::create_directories(sysfs / "devices" / "platform" / "serial8250" / "tty" / "ttyS0");
    // Stand-ins with device numbers of their own: /dev/null (1:3), /dev/zero (1:5), /dev/full
    // (1:7).
    fs::create_directories(sysfs / "dev" / "char");
    fs::create_directory_symlink(sysfs / "devices/pci0000:00/usb1/1-1/1-1:1.0/ttyUSB0/tty/ttyUSB0",
                                 sysfs / "dev" / "char" / "1:3");
    fs::create_directory_symlink(sysfs / "devices/pci0000:00/usb1/1-2/1-2:1.0/ttyUSB1/tty/ttyUSB1",
                                 sysfs / "dev" / "char" / "1:5");
    fs::create_directory_symlink(sysfs / "devices/platform/serial8250/tty/ttyS0",
                                 sysfs / "dev" / "char" / "1:7");
    test::WriteFile(other / "plain", "");

    const TtyIdentity converter = IdentifyTty(sysfs.path(), "/dev/null");
    EXPECT_EQ(converter.usbProduct, "T7310");
    EXPECT_EQ(converter.latencyTimer, sysfs / "dev" / "char" / "1:3" / "device" / "latency_timer");
    EXPECT_EQ(IdentifyTty(sysfs.path(), "/dev/zero").usbProduct, std::nullopt);  // no product
    EXPECT_EQ(IdentifyTty(sysfs.path(), "/dev/full").usbProduct, std::nullopt);  // no USB device
    // A device sysfs has no entry for (a pseudo-terminal), a file, nothing at all.
    EXPECT_EQ(IdentifyTty(other.path(), "/dev/null").latencyTimer, fs::path());
    EXPECT_EQ(IdentifyTty(sysfs.path(), other / "plain").usbProduct, std::nullopt);
    EXPECT_EQ(IdentifyTty(sysfs.path(), other / "missing").latencyTimer, fs::path());
}

// Every tty of an FTDI chip is listed with its description, whether or not it is an instrument's;
// other makers' converters and ports without a USB device are not.
TEST(TtyLookup, ListsTheTtysOfFtdiChipsWithTheirDescriptions) {
    test::TempFolder sysfs;
    AddConverter(sysfs.path(), "ttyUSB10", "1-1", "T7310");
    AddConverter(sysfs.path(), "ttyUSB2", "1-2", "QEMU USB SERIAL");
    AddConverter(sysfs.path(), "ttyUSB3", "1-3", "");
    AddConverter(sysfs.path(), "ttyUSB0", "1-4", "USB-Serial Controller", "067b");
    fs::create_directories(sysfs / "class" / "tty" / "ttyS0");
    fs::create_directories(sysfs / "class" / "tty" / "ttyUSB7");  // no device above it

    EXPECT_EQ(ListFtdiTtys(sysfs.path(), "/dev"),
              (std::vector<SeenConverter>{{"/dev/ttyUSB2", "QEMU USB SERIAL"},
                                          {"/dev/ttyUSB3", std::nullopt},
                                          {"/dev/ttyUSB10", "T7310"}}));
    EXPECT_EQ(ListFtdiTtys(sysfs / "missing"), std::vector<SeenConverter>{});
}

}  // namespace
}  // namespace wl
