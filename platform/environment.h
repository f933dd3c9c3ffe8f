#pragma once
// The program's environment variables as UTF-8 texts.

#include <optional>
#include <string>

namespace wl {

// The value of the variable, or nothing when it is not set; on Windows read as UTF-16, since the
// narrow environment holds the system's code page there.
std::optional<std::string> EnvironmentValue(const char* name);

}  // namespace wl
