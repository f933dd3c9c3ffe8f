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

// "ttyUSB12" sorts after "ttyUSB2".
unsigned PortNumber(const std::string& name) {
    return static_cast<unsigned>(std::strtoul(name.c_str() + 6, nullptr, 10));
}

// The product string of the USB device above a tty's sysfs entry: the nearest folder above it
// that has a vendor id is that device. None below `root`, or without a product string.
std::optional<std::string> UsbProductAbove(const std::filesystem::path& sysfsRoot,
                                           const std::filesystem::path& entry) {
    std::error_code error;
    const std::filesystem::path root = std::filesystem::weakly_canonical(sysfsRoot, error);
    std::filesystem::path at = std::filesystem::canonical(entry, error);
    if (error) {
        return std::nullopt;
    }
    while (at.has_relative_path() && at != root) {
        if (std::filesystem::exists(at / "idVendor", error)) {
            std::string product = ReadAttribute(at / "product");
            return product.empty() ? std::nullopt : std::optional(std::move(product));
        }
        at = at.parent_path();
    }
    return std::nullopt;
}

}  // namespace

std::optional<TtyPort> FindTtyByProduct(const std::filesystem::path& sysfsRoot,
                                        const std::string& product,
                                        const std::filesystem::path& devRoot) {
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
    for (const std::string& name : names) {
        const std::filesystem::path classEntry = sysfsRoot / "class" / "tty" / name;
        if (UsbProductAbove(sysfsRoot, classEntry) == product) {
            return TtyPort{devRoot / name, classEntry / "device" / "latency_timer"};
        }
    }
    return std::nullopt;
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
