// Which FTDI converters belong to no instrument: those whose USB description is none of the
// models' and that the port setting does not name.

#include "instrument/converter_listing.h"

#include <gtest/gtest.h>

namespace wl {
namespace {

TEST(ConverterListing, ConvertersOfNoInstrument) {
    const SeenConverter plain{"/dev/ttyUSB0", "FT232R USB UART"};
    const SeenConverter emulated{"/dev/ttyUSB1", "QEMU USB SERIAL"};
    const SeenConverter silent{"COM5", std::nullopt};
    const SeenConverter pellix{"/dev/ttyUSB2", "T7300-IV"};
    const SeenConverter lowerCase{"/dev/ttyUSB3", "t7310"};
    const std::vector<SeenConverter> seen = {plain, emulated, silent, pellix, lowerCase};
    struct Case {
        const char* what;
        std::vector<PortAssignment> ports;
        std::vector<SeenConverter> strays;
    };
    const Case cases[] = {
        {"no port setting", {}, {plain, emulated, silent, lowerCase}},
        {"a model named for one", {{"T7300-IV", "/dev/ttyUSB1"}}, {plain, silent, lowerCase}},
        {"bare paths",
         {{std::nullopt, "/dev/ttyUSB0"}, {std::nullopt, "COM5"}},
         {emulated, lowerCase}},
        {"a port elsewhere", {{"T7310", "/dev/pts/4"}}, {plain, emulated, silent, lowerCase}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ConvertersOfNoInstrument(seen, c.ports), c.strays) << c.what;
    }
    EXPECT_EQ(ConvertersOfNoInstrument({pellix}, {}), std::vector<SeenConverter>{});
}

}  // namespace
}  // namespace wl
