// The converter driver of Windows: the COM port of the converter, found through SetupAPI by its
// USB product string or named by the port setting. Neither the kernel's tty nor libftdi1 exists
// here.

#include "instrument/com_port_driver_windows.h"
#include "instrument/com_port_list_windows.h"
#include "instrument/driver_choice.h"

namespace wl {

const std::vector<std::string>& DriverNames() {
    static const std::vector<std::string> names = {"auto", "com"};
    return names;
}

std::unique_ptr<IFtdiDriver> MakeDriver(const SerialSettings& settings) {
    return std::make_unique<ComPortDriver>(settings.ports, std::make_unique<SetupApiComPorts>());
}

}  // namespace wl
