#pragma once
// The FTDI converters (USB vendor 0403) this machine has now, each with the USB description its
// chip reports, and those among them that belong to no instrument: a converter whose description
// is none of the model table's is never opened by a lookup by description, so it is told instead
// of passing for "nothing connected". Linux lists the ttys of ftdi_sio from sysfs
// (ListFtdiTtys in tty_lookup.h), Windows the COM ports SetupAPI lists (FtdiComPorts in
// com_port_lookup.h).

#include <optional>
#include <string>
#include <vector>

#include "instrument/port_setting.h"

namespace wl {

struct SeenConverter {
    // "/dev/ttyUSB0", "COM5": the device as the port setting names it.
    std::string device;
    // The USB product string; none where the chip reports none.
    std::optional<std::string> usbProduct;
    bool operator==(const SeenConverter&) const = default;
};

// The machine's FTDI converters, by port number.
std::vector<SeenConverter> ListFtdiConverters();

// The converters whose description is no model's, leaving out those the port setting names by
// their device: there the user has already said what is behind them.
std::vector<SeenConverter> ConvertersOfNoInstrument(const std::vector<SeenConverter>& seen,
                                                    const std::vector<PortAssignment>& ports);

}  // namespace wl
