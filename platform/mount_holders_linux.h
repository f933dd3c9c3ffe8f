#pragma once
// The programs that keep a mounted file system busy, as /proc shows them: a file open on it, or
// their working or root folder in it. Only the processes this user may look into are seen.

#include <filesystem>
#include <string>
#include <vector>

namespace wl {

// One entry per process, in process-number order: "less (pid 1234)".
std::vector<std::string> ProgramsHolding(const std::filesystem::path& mountPoint,
                                         const std::filesystem::path& procFolder = "/proc");

}  // namespace wl
