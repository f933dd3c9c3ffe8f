#pragma once
// FTDI converters on this machine that belong to no instrument: their USB description is none of
// the models', so no lookup ever opens them and the operator would read only "no instrument
// connected". Each is told on stderr with its device, its description and how to name its model.

#include <string>
#include <vector>

#include "instrument/converter_listing.h"
#include "instrument/port_setting.h"

namespace wl::cli {

// "the FTDI converter /dev/ttyUSB0 ("FT232R USB UART") is no instrument's; ..." without the
// program's name.
std::string ConverterOfNoInstrumentText(const SeenConverter& converter);

// Traces every FTDI converter seen with its description, and tells those of no instrument that
// the port setting `ports` does not name. True when one was told.
bool TellConvertersOfNoInstrument(const std::vector<PortAssignment>& ports);

}  // namespace wl::cli
