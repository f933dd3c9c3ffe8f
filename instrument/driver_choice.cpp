/*
 * Reads the driver and port settings from the environment, checks that they fit together, and
 * implements FallbackDriver, which tries its drivers in order when opening. FallbackDriver hands
 * out its own handles, counted up from 1, and maps each one to the driver that opened it and that
 * driver's handle. Every later call on the handle therefore reaches the same driver, and the
 * handle numbers of two drivers never clash.
 */
#include "instrument/driver_choice.h"

#include <algorithm>
#include <utility>

#include "common/utf16.h"
#include "platform/environment.h"

namespace wl {

std::optional<DriverKind> ParseDriverKind(const std::string& name) {
    const std::vector<std::string>& names = DriverNames();
    // Checking the platform's names first means that a name from the table that this platform
    // lacks, such as "com" on Linux, yields none.
    if (std::find(names.begin(), names.end(), name) == names.end()) {
        return std::nullopt;
    }
    const std::pair<const char*, DriverKind> kinds[] = {{"auto", DriverKind::Auto},
                                                        {"tty", DriverKind::Tty},
                                                        {"libftdi", DriverKind::LibFtdi},
                                                        {"com", DriverKind::Com}};
    for (const auto& [known, kind] : kinds) {
        if (name == known) {
            return kind;
        }
    }
    return std::nullopt;
}

SerialSettings SerialSettingsFromEnvironment() {
    SerialSettings settings;
    // An unset variable keeps the default; WAYLOAD_PORT sets the ports and the error together.
    if (const auto driver = EnvironmentValue("WAYLOAD_DRIVER")) {
        settings.driver = ParseDriverKind(*driver).value_or(DriverKind::Auto);
    }
    if (const auto port = EnvironmentValue("WAYLOAD_PORT")) {
        PortSetting setting = ParsePortSetting(*port);
        settings.ports = std::move(setting.ports);
        settings.portSettingError = std::move(setting.error);
    }
    return settings;
}

std::string DriverChoiceError(const SerialSettings& settings) {
    // Only libftdi with explicit ports is refused; any other driver, and libftdi without ports,
    // gives an empty string.
    if (settings.driver != DriverKind::LibFtdi || settings.ports.empty()) {
        return {};
    }
    return "the libftdi driver finds converters by their USB description and cannot open a "
           "device path; name the port with the tty driver, or leave the ports out";
}

FallbackDriver::FallbackDriver(std::vector<std::unique_ptr<IFtdiDriver>> drivers)
    : drivers_(std::move(drivers)) {}

const FallbackDriver::Served* FallbackDriver::Find(FtHandle handle) const {
    const auto it = served_.find(handle);
    return it == served_.end() ? nullptr : &it->second;
}

FtStatus FallbackDriver::OpenEx(const std::string& description, uint32_t flags, FtHandle& handle) {
    handle = 0;
    // With no drivers at all the loop never runs, and the open reports device not found.
    FtStatus status = ft::kDeviceNotFound;
    for (const auto& driver : drivers_) {
        FtHandle inner = 0;
        status = driver->OpenEx(description, flags, inner);
        if (status == ft::kOk) {
            // The outer handle comes from next_, so each successful open gets a fresh number
            // distinct from the inner one.
            handle = next_++;
            served_[handle] = Served{driver.get(), inner};
            return ft::kOk;
        }
        // A converter that was found but is busy is not looked for elsewhere.
        if (status != ft::kDeviceNotFound) {
            return status;
        }
    }
    // At this point every driver answered device not found, and that status is returned as it is.
    return status;
}

// Looks up the outer handle, answers an unknown one with kInvalidHandle, and otherwise forwards
// the call, with served->inner, to the driver that opened it.
#define WL_SERVE(call)                   \
    const Served* served = Find(handle); \
    if (served == nullptr) {             \
        return ft::kInvalidHandle;       \
    }                                    \
    return served->driver->call

FtStatus FallbackDriver::SetTimeouts(FtHandle handle, uint32_t readMs, uint32_t writeMs) {
    WL_SERVE(SetTimeouts(served->inner, readMs, writeMs));
}

FtStatus FallbackDriver::SetLatencyTimer(FtHandle handle, uint8_t milliseconds) {
    WL_SERVE(SetLatencyTimer(served->inner, milliseconds));
}

FtStatus FallbackDriver::SetDataCharacteristics(FtHandle handle, uint8_t bits, uint8_t stopBits,
                                                uint8_t parity) {
    WL_SERVE(SetDataCharacteristics(served->inner, bits, stopBits, parity));
}

FtStatus FallbackDriver::SetBaudRate(FtHandle handle, uint32_t baud) {
    WL_SERVE(SetBaudRate(served->inner, baud));
}

FtStatus FallbackDriver::Purge(FtHandle handle, uint32_t mask) {
    WL_SERVE(Purge(served->inner, mask));
}

FtStatus FallbackDriver::ResetDevice(FtHandle handle) {
    WL_SERVE(ResetDevice(served->inner));
}

FtStatus FallbackDriver::Read(FtHandle handle, void* buffer, uint32_t size, uint32_t& received) {
    // Zeroed first, so an unknown handle also reports no bytes.
    received = 0;
    WL_SERVE(Read(served->inner, buffer, size, received));
}

FtStatus FallbackDriver::Write(FtHandle handle, const void* data, uint32_t size,
                               uint32_t& written) {
    written = 0;
    WL_SERVE(Write(served->inner, data, size, written));
}

#undef WL_SERVE

FtStatus FallbackDriver::Close(FtHandle handle) {
    const Served* served = Find(handle);
    if (served == nullptr) {
        return ft::kInvalidHandle;
    }
    const FtStatus status = served->driver->Close(served->inner);
    // The mapping is removed even when the inner close failed, so the handle is invalid afterwards
    // either way.
    served_.erase(handle);
    return status;
}

}  // namespace wl
