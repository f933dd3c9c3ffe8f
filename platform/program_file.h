#pragma once
// The running program's own file.

#include <filesystem>

namespace wl {

// On Linux the target of /proc/self/exe, on Windows GetModuleFileNameW's answer; empty when it
// cannot be learnt.
std::filesystem::path ProgramFilePath();

}  // namespace wl
