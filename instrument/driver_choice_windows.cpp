// The converter drivers of Windows, tried in this order. Neither the kernel's tty nor libftdi1
// exists here; the COM-port driver is the one that belongs in this list. Until it is there no
// converter is found on Windows, and the demo's simulated instrument (--demo --serial) is the
// serial instrument at hand.

#include "instrument/driver_choice.h"

namespace wl {

std::unique_ptr<IFtdiDriver> MakeDriver(const SerialSettings&) {
    std::vector<std::unique_ptr<IFtdiDriver>> drivers;
    return std::make_unique<FallbackDriver>(std::move(drivers));
}

}  // namespace wl
