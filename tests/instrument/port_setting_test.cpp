/*
 * Checks ParsePortSetting against tables of texts. A text it can read whole gives an empty error
 * and its assignments (an optional description and a device path) in the text's order. A text it
 * cannot read gives a message quoting the offending part and no ports.
 */
#include "instrument/port_setting.h"

#include <gtest/gtest.h>

namespace wl {
namespace {

using Ports = std::vector<PortAssignment>;

// The fifth case shows that spaces around names and paths, and an empty item after a trailing
// comma, are dropped.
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
    // Description matching is case-sensitive. A bare "/tmp/a=b" splits at the first "=", so
    // "/tmp/a" is taken as an unknown description.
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
        // A refused text yields no ports at all, even when an earlier item such as "/dev/pts/3"
        // was readable.
        EXPECT_TRUE(setting.ports.empty());
    }
}

}  // namespace
}  // namespace wl
