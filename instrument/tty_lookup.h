#pragma once
// What sysfs tells of the kernel's ttys: the tty of a converter found by the USB product string
// its chip reports, and the USB product string behind a given device path. The sysfs root is a
// parameter, so that tests can lay out a tree of their own.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "instrument/converter_listing.h"

namespace wl {

struct TtyPort {
    // "/dev/ttyUSB0"
    std::filesystem::path device;
    // The driver's latency timer in sysfs; it may be missing or read-only.
    std::filesystem::path latencyTimer;
};

// The first /dev/ttyUSB* (by number) whose USB device carries `product`, or nullopt.
std::optional<TtyPort> FindTtyByProduct(const std::filesystem::path& sysfsRoot,
                                        const std::string& product,
                                        const std::filesystem::path& devRoot = "/dev");

// The ttys of FTDI chips (USB vendor 0403), by number, each with the product string its USB device
// carries.
std::vector<SeenConverter> ListFtdiTtys(const std::filesystem::path& sysfsRoot,
                                        const std::filesystem::path& devRoot = "/dev");

// The tty behind a device path as sysfs knows it, by its device number (so that links such as
// /dev/serial/by-id/... lead to it too).
struct TtyIdentity {
    // The product string of the USB device the tty belongs to; none for a tty that is no USB
    // device's (a pseudo-terminal, an on-board port) or whose device carries none.
    std::optional<std::string> usbProduct;
    // The driver's latency timer; empty where sysfs has no entry for the tty.
    std::filesystem::path latencyTimer;
};
TtyIdentity IdentifyTty(const std::filesystem::path& sysfsRoot,
                        const std::filesystem::path& device);

}  // namespace wl
