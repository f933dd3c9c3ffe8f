#include "instrument/port_setting.h"

#include <gtest/gtest.h>

namespace wl {
namespace {

using Ports = std::vector<PortAssignment>;

TEST(PortSetting, ReadsDescriptionsAndBarePathsInTheirOrder) {
    struct Case {
        const char* text;
        Ports ports;
    };
    const Case cases[] = {
        {"", {}},
        {"/dev/pts/3", {{std::nullopt, "/dev/pts/3"}}},
        {"T7310=/dev/pts/3", {{"T7310", "/dev/pts/3"}}},
        {"T7310=/dev/pts/3,T7300-IV=/dev/ttyUSB0",
         {{"T7310", "/dev/pts/3"}, {"T7300-IV", "/dev/ttyUSB0"}}},
        {" T7300-EX = /dev/ttyUSB1 , /dev/pts/4 ,",
         {{"T7300-EX", "/dev/ttyUSB1"}, {std::nullopt, "/dev/pts/4"}}},
        {",,", {}},
        // Only the first "=" ends the description; a COM port is a path like any other.
        {"T7310=/tmp/a=b", {{"T7310", "/tmp/a=b"}}},
        {"T7300-III=COM3", {{"T7300-III", "COM3"}}},
        // One description may name several ports: the first that opens serves.
        {"T7310=/dev/pts/3,T7310=/dev/pts/4", {{"T7310", "/dev/pts/3"}, {"T7310", "/dev/pts/4"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const PortSetting setting = ParsePortSetting(c.text);
        EXPECT_EQ(setting.error, "");
        EXPECT_EQ(setting.ports, c.ports);
    }
}

TEST(PortSetting, RefusesATextItCannotReadWhole) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"=/dev/pts/3", "\"=/dev/pts/3\" names no converter before \"=\""},
        {"T7310=", "\"T7310=\" names no device after \"=\""},
        {"/dev/pts/3,T7310= ", "\"T7310=\" names no device after \"=\""},
        {"t7310=/dev/pts/3",
         "\"t7310\" is no converter description of the instruments (T7300-III, T7300-IV, "
         "T7300-EX, T7310)"},
        {"/tmp/a=b",
         "\"/tmp/a\" is no converter description of the instruments (T7300-III, T7300-IV, "
         "T7300-EX, T7310)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const PortSetting setting = ParsePortSetting(c.text);
        EXPECT_EQ(setting.error, c.error);
        EXPECT_TRUE(setting.ports.empty());
    }
}

// An entry's own description decides; a bare path goes by what the device behind it says, and a
// device that says nothing serves every description.
TEST(PortSetting, AnEntryServesItsDescriptionOrWhatTheDeviceSays) {
    const PortAssignment assigned{"T7310", "COM5"};
    const PortAssignment bare{std::nullopt, "COM5"};
    struct Case {
        const PortAssignment& entry;
        std::optional<std::string> usbProduct;
        const char* description;
        bool serves;
    };
    const Case cases[] = {
        {assigned, std::nullopt, "T7310", true}, {assigned, std::nullopt, "T7300-IV", false},
        {assigned, "T7300-IV", "T7310", true},   {assigned, "T7300-IV", "T7300-IV", false},
        {bare, "T7300-IV", "T7300-IV", true},    {bare, "T7300-IV", "T7310", false},
        {bare, std::nullopt, "T7300-EX", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EntryServes(c.entry, c.usbProduct, c.description), c.serves)
            << c.entry.description.value_or("bare") << " " << c.usbProduct.value_or("none") << " "
            << c.description;
    }
}

}  // namespace
}  // namespace wl
