/*
 * Matches a list of COM ports against a USB product string or a port path, and orders the FTDI
 * ports. Every ordering uses the key (port number, name), where PortNumber maps a non-COM name to
 * UINT_MAX so it sorts last. Every name comparison ignores ASCII letter case, and a "\\.\" or
 * "\\?\" prefix is stripped for matching but kept for opening.
 */
#include "instrument/com_port_lookup.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <iterator>
#include <tuple>

namespace wl {
namespace {

constexpr std::string_view kDeviceNamespace = "\\\\.\\";
constexpr std::string_view kRawNamespace = "\\\\?\\";

// "\\.\COM12" names the port "COM12".
std::string_view WithoutNamespace(std::string_view path) {
    if (path.starts_with(kDeviceNamespace) || path.starts_with(kRawNamespace)) {
        // Both prefixes are four characters long, so one length serves either.
        path.remove_prefix(kDeviceNamespace.size());
    }
    return path;
}

bool SameName(std::string_view a, std::string_view b) {
    // Names of unequal length never match, because std::equal with two ranges compares the lengths
    // too.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) ==
               std::toupper(static_cast<unsigned char>(y));
    });
}

// "COM10" comes after "COM9"; a name that is no "COM" and a number comes after every one that is.
unsigned PortNumber(std::string_view name) {
    if (name.size() < 4 || !SameName(name.substr(0, 3), "COM")) {
        return UINT_MAX;
    }
    unsigned number = 0;
    for (const char c : name.substr(3)) {
        // The bound keeps every valid number below UINT_MAX: at most 429496728 before a step gives
        // at most 4294967289, so a real port always sorts before a non-COM name.
        if (!std::isdigit(static_cast<unsigned char>(c)) || number > UINT_MAX / 10 - 1) {
            return UINT_MAX;
        }
        number = number * 10 + static_cast<unsigned>(c - '0');
    }
    return number;
}

}  // namespace

std::optional<std::string> FindComPortByProduct(const std::vector<ComPort>& ports,
                                                const std::string& product) {
    const ComPort* found = nullptr;
    for (const ComPort& port : ports) {
        // A port that reported no product string compares unequal to any product and is skipped.
        if (port.usbProduct != product) {
            continue;
        }
        // Equal numbers, such as two non-COM names, fall back to comparing the names, so the
        // result does not depend on list order; COM9 wins over COM10 because 9 < 10.
        if (found == nullptr || std::tuple(PortNumber(port.name), port.name) <
                                    std::tuple(PortNumber(found->name), found->name)) {
            found = &port;
        }
    }
    return found == nullptr ? std::nullopt : std::optional(found->name);
}

std::vector<SeenConverter> FtdiComPorts(const std::vector<ComPort>& ports) {
    std::vector<ComPort> ftdi;
    std::copy_if(ports.begin(), ports.end(), std::back_inserter(ftdi),
                 [](const ComPort& port) { return port.ftdi; });
    std::sort(ftdi.begin(), ftdi.end(), [](const ComPort& a, const ComPort& b) {
        return std::tuple(PortNumber(a.name), a.name) < std::tuple(PortNumber(b.name), b.name);
    });
    std::vector<SeenConverter> seen;
    for (const ComPort& port : ftdi) {
        seen.push_back({port.name, port.usbProduct});
    }
    return seen;
}

std::optional<std::string> UsbProductAt(const std::vector<ComPort>& ports, std::string_view path) {
    const std::string_view name = WithoutNamespace(path);
    for (const ComPort& port : ports) {
        if (SameName(port.name, name)) {
            return port.usbProduct;
        }
    }
    return std::nullopt;
}

std::string ComDevicePath(std::string_view path) {
    if (path.starts_with(kDeviceNamespace) || path.starts_with(kRawNamespace)) {
        return std::string(path);
    }
    return std::string(kDeviceNamespace) + std::string(path);
}

}  // namespace wl
