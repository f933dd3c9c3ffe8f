// The converter drivers of Linux: the kernel's ftdi_sio tty, then libftdi1.

#include "instrument/driver_choice.h"
#include "instrument/libftdi_driver.h"
#include "instrument/tty_driver.h"

namespace wl {

std::unique_ptr<IFtdiDriver> MakeDriver(const SerialSettings& settings) {
    // Explicit ports are device paths: only the tty driver can open them.
    if (!settings.ports.empty() || settings.driver == DriverKind::Tty) {
        return std::make_unique<TtyDriver>("/sys", settings.ports);
    }
    if (settings.driver == DriverKind::LibFtdi) {
        return std::make_unique<LibFtdiDriver>();
    }
    std::vector<std::unique_ptr<IFtdiDriver>> drivers;
    drivers.push_back(std::make_unique<TtyDriver>());
    drivers.push_back(std::make_unique<LibFtdiDriver>());
    return std::make_unique<FallbackDriver>(std::move(drivers));
}

}  // namespace wl
