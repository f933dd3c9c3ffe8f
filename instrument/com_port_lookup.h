#pragma once
// The COM ports Windows has, as its device manager lists them, and the converter among them that
// carries a given USB product string. The list stands behind IComPortList, so that the matching is
// tested on every platform; the system's own list is com_port_list_windows.h.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "instrument/converter_listing.h"

namespace wl {

struct ComPort {
    // "COM5": the "PortName" value of the device's registry key.
    std::string name;
    // The USB product string the port's device, or the USB device it belongs to, reported to the
    // bus; none where neither reported one (an on-board port, a virtual one).
    std::optional<std::string> usbProduct;
    // The port, or the USB device it belongs to, carries FTDI's vendor id (0403).
    bool ftdi = false;
    bool operator==(const ComPort&) const = default;
};

class IComPortList {
  public:
    virtual ~IComPortList() = default;
    // The ports present now, in any order.
    virtual std::vector<ComPort> List() = 0;
};

// The name of the first port, by port number, whose USB product string is `product`.
std::optional<std::string> FindComPortByProduct(const std::vector<ComPort>& ports,
                                                const std::string& product);

// The ports of FTDI chips, by port number, each with its USB product string.
std::vector<SeenConverter> FtdiComPorts(const std::vector<ComPort>& ports);

// The USB product string of the port a path of the port setting names ("COM5", "\\.\COM12"; the
// letter case does not matter); none when no listed port is that one or it reported none.
std::optional<std::string> UsbProductAt(const std::vector<ComPort>& ports, std::string_view path);

// The device path CreateFileW opens for a path of the port setting: "COM5" becomes "\\.\COM5", so
// that ports above COM9 open too; a path in the device namespace already ("\\.\COM12",
// "\\.\CNCA0") stays as it is.
std::string ComDevicePath(std::string_view path);

}  // namespace wl
