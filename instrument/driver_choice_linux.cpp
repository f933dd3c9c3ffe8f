// The converter drivers of Linux: the kernel's ftdi_sio tty, then libftdi1.

#include "instrument/driver_choice.h"
#include "instrument/libftdi_driver.h"
#include "instrument/tty_driver.h"

namespace wl {

const std::vector<std::string>& DriverNames() {
    static const std::vector<std::string> names = {"auto", "tty", "libftdi"};
    return names;
}

std::unique_ptr<IFtdiDriver> MakeDriver(const SerialSettings& settings) {
    // libftdi1 is what the user chose, even beside ports it cannot open (DriverChoiceError):
    // never the tty driver in its place.
    if (settings.driver == DriverKind::LibFtdi) {
        return std::make_unique<LibFtdiDriver>();
    }
    // Explicit ports are device paths: only the tty driver can open them.
    if (!settings.ports.empty() || settings.driver == DriverKind::Tty) {
        return std::make_unique<TtyDriver>("/sys", settings.ports);
    }
    std::vector<std::unique_ptr<IFtdiDriver>> drivers;
    drivers.push_back(std::make_unique<TtyDriver>());
    drivers.push_back(std::make_unique<LibFtdiDriver>());
    return std::make_unique<FallbackDriver>(std::move(drivers));
}

}  // namespace wl
