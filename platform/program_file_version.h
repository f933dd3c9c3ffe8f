#pragma once
// The version the running program's file carries: on Windows its version resource, on Linux
// the version it was built as.

#include <optional>

namespace wl {

struct FileVersion {
    int major = 1;
    int minor = 0;
    int third = 0;
};

// Absent when the program file carries no version information. A file whose version block
// cannot be read gives 1.0.0.
std::optional<FileVersion> ProgramFileVersion();

}  // namespace wl
