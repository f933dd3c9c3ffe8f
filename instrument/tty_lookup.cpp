#include "instrument/tty_lookup.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <system_error>
#include <vector>

namespace wl {
namespace {

// A sysfs attribute's text without its line feed; empty when it cannot be read.
std::string ReadAttribute(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

// FTDI's USB vendor id as sysfs writes it.
constexpr const char* kFtdiVendorId = "0403";

// "ttyUSB12" sorts after "ttyUSB2".
unsigned PortNumber(const std::string& name) {
    return static_cast<unsigned>(std::strtoul(name.c_str() + 6, nullptr, 10));
}

// The USB device above a tty's sysfs entry: the nearest folder above it that has a vendor id.
// None below `root`.
std::optional<std::filesystem::path> UsbDeviceAbove(const std::filesystem::path& sysfsRoot,
                                                    const std::filesystem::path& entry) {
    std::error_code error;
    const std::filesystem::path root = std::filesystem::weakly_canonical(sysfsRoot, error);
    std::filesystem::path at = std::filesystem::canonical(entry, error);
    if (error) {
        return std::nullopt;
    }
    while (at.has_relative_path() && at != root) {
        if (std::filesystem::exists(at / "idVendor", error)) {
            return at;
        }
        at = at.parent_path();
    }
    return std::nullopt;
}

// The product string of a USB device's sysfs folder; none where it carries none.
std::optional<std::string> UsbProductOf(const std::filesystem::path& usbDevice) {
    std::string product = ReadAttribute(usbDevice / "product");
    return product.empty() ? std::nullopt : std::optional(std::move(product));
}

std::optional<std::string> UsbProductAbove(const std::filesystem::path& sysfsRoot,
                                           const std::filesystem::path& entry) {
    const std::optional<std::filesystem::path> usbDevice = UsbDeviceAbove(sysfsRoot, entry);
    return usbDevice ? UsbProductOf(*usbDevice) : std::nullopt;
}

// The names of the kernel's USB-serial ttys ("ttyUSB0"), by number: "ttyUSB12" after "ttyUSB2".
std::vector<std::string> UsbTtyNames(const std::filesystem::path& sysfsRoot) {
    std::error_code error;
    std::vector<std::string> names;
    for (std::filesystem::directory_iterator it(sysfsRoot / "class" / "tty", error), end;
         !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.rfind("ttyUSB", 0) == 0) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return PortNumber(a) < PortNumber(b);
    });
    return names;
}

}  // namespace

std::optional<TtyPort> FindTtyByProduct(const std::filesystem::path& sysfsRoot,
                                        const std::string& product,
                                        const std::filesystem::path& devRoot) {
    for (const std::string& name : UsbTtyNames(sysfsRoot)) {
        const std::filesystem::path classEntry = sysfsRoot / "class" / "tty" / name;
        if (UsbProductAbove(sysfsRoot, classEntry) == product) {
            return TtyPort{devRoot / name, classEntry / "device" / "latency_timer"};
        }
    }
    return std::nullopt;
}

std::vector<SeenConverter> ListFtdiTtys(const std::filesystem::path& sysfsRoot,
                                        const std::filesystem::path& devRoot) {
    std::vector<SeenConverter> converters;
    for (const std::string& name : UsbTtyNames(sysfsRoot)) {
        const std::optional<std::filesystem::path> usbDevice =
            UsbDeviceAbove(sysfsRoot, sysfsRoot / "class" / "tty" / name);
        if (usbDevice && ReadAttribute(*usbDevice / "idVendor") == kFtdiVendorId) {
            converters.push_back({(devRoot / name).string(), UsbProductOf(*usbDevice)});
        }
    }
    return converters;
}

TtyIdentity IdentifyTty(const std::filesystem::path& sysfsRoot,
                        const std::filesystem::path& device) {
    struct stat info {};
    if (::stat(device.c_str(), &info) != 0 || !S_ISCHR(info.st_mode)) {
        return {};
    }
    // Pseudo-terminals have no entry here; every tty of a real port has.
    const std::filesystem::path entry =
        sysfsRoot / "dev" / "char" /
        (std::to_string(major(info.st_rdev)) + ":" + std::to_string(minor(info.st_rdev)));
    std::error_code error;
    if (!std::filesystem::exists(entry, error)) {
        return {};
    }
    return {UsbProductAbove(sysfsRoot, entry), entry / "device" / "latency_timer"};
}

}  // namespace wl
