/*
 * Filters the seen FTDI converters down to those that no port assignment names by its exact device
 * string and whose product string the model test does not accept.
 */
#include "instrument/converter_listing.h"

#include <algorithm>

namespace wl {

std::vector<SeenConverter> ConvertersOfNoInstrument(const std::vector<SeenConverter>& seen,
                                                    const std::vector<PortAssignment>& ports) {
    std::vector<SeenConverter> strays;
    for (const SeenConverter& converter : seen) {
        const bool named = std::any_of(ports.begin(), ports.end(), [&](const PortAssignment& p) {
            return p.path == converter.device;
        });
        // A converter that reports no product string is a stray unless a port assignment names it.
        if (!named && !(converter.usbProduct && IsModelDescription(*converter.usbProduct))) {
            strays.push_back(converter);
        }
    }
    return strays;
}

}  // namespace wl
