#include "platform/udisks_errors_linux.h"

#include <string_view>

namespace wl {
namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

constexpr std::string_view kUdisksError = "org.freedesktop.UDisks2.Error.";
constexpr std::string_view kBusError = "org.freedesktop.DBus.Error.";

}  // namespace

DriveRequestOutcome OutcomeOfBusError(const std::string& name, const std::string& message) {
    // NotAuthorized, NotAuthorizedCanObtain and NotAuthorizedDismissed all mean polkit said no.
    if (StartsWith(name, std::string(kUdisksError) + "NotAuthorized") ||
        name == std::string(kBusError) + "AccessDenied" ||
        name == std::string(kBusError) + "InteractiveAuthorizationRequired") {
        return DriveRequestOutcome::kNotAuthorized;
    }
    // Older UDisks2 reports a busy unmount as a plain failure with the kernel's words.
    if (name == std::string(kUdisksError) + "DeviceBusy" ||
        message.find("target is busy") != std::string::npos) {
        return DriveRequestOutcome::kBusy;
    }
    // The object (or its Filesystem interface) went away with the device.
    if (name == std::string(kBusError) + "UnknownObject" ||
        name == std::string(kBusError) + "UnknownMethod" ||
        name == std::string(kBusError) + "UnknownInterface") {
        return DriveRequestOutcome::kGone;
    }
    // The bus or the service is not there, did not start, or does not answer.
    if (name == std::string(kBusError) + "ServiceUnknown" ||
        name == std::string(kBusError) + "NameHasNoOwner" ||
        name == std::string(kBusError) + "NoReply" || name == std::string(kBusError) + "Timeout" ||
        name == std::string(kBusError) + "TimedOut" ||
        name == std::string(kBusError) + "Disconnected" ||
        name == std::string(kBusError) + "NoServer" ||
        StartsWith(name, std::string(kBusError) + "Spawn.")) {
        return DriveRequestOutcome::kUnavailable;
    }
    return DriveRequestOutcome::kFailed;
}

bool IsNotMountedError(const std::string& name) {
    return name == std::string(kUdisksError) + "NotMounted";
}

bool IsAlreadyMountedError(const std::string& name) {
    return name == std::string(kUdisksError) + "AlreadyMounted";
}

std::string ErrorWords(const std::string& name, const std::string& message) {
    if (message.empty()) {
        return name;
    }
    return message + " (" + name + ")";
}

}  // namespace wl
