#pragma once
// Windows' own list of COM ports, through SetupAPI: the present devices of the Ports class and
// those offering the COM-port interface, each with the "PortName" of its registry key and the USB
// product string that it, or the USB device it belongs to, reported to the bus (FTDI's driver
// hangs the port below the USB device, the system's own CDC driver is the USB device itself).

#include "instrument/com_port_lookup.h"

namespace wl {

class SetupApiComPorts : public IComPortList {
  public:
    std::vector<ComPort> List() override;
};

}  // namespace wl
