// The converter drivers of Linux: the kernel's ftdi_sio tty, then libftdi1.

#include "instrument/driver_choice.h"
#include "instrument/libftdi_driver.h"
#include "instrument/tty_driver.h"

namespace wl {

std::unique_ptr<IFtdiDriver> MakeDriver(const SerialSettings& settings) {
    // An explicit port is a device path: only the tty driver can open it.
    if (settings.port || settings.driver == DriverKind::Tty) {
        return std::make_unique<TtyDriver>("/sys", settings.port);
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
