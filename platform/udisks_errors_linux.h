#pragma once
// What a D-Bus error from UDisks2 (or from the bus on its way there) means for a mount or a
// safe removal.

#include <string>

#include "platform/drive_service.h"

namespace wl {

// The outcome an error reply stands for: refused by polkit, the file system busy, the object no
// longer there, the service or bus gone, or anything else (a plain failure).
DriveRequestOutcome OutcomeOfBusError(const std::string& name, const std::string& message);

// Whether the error says the file system was not mounted (someone else unmounted it first).
bool IsNotMountedError(const std::string& name);
// Whether the error says the file system is mounted already (a mount that is no longer needed).
bool IsAlreadyMountedError(const std::string& name);

// The error in one line for `detail`: UDisks2's message, else the error's name.
std::string ErrorWords(const std::string& name, const std::string& message);

}  // namespace wl
