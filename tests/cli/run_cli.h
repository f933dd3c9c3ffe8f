#pragma once
// Runs the real wayload-cli as a user does and collects what it said: its exit code, stdout and
// stderr, with stdin and stderr optionally terminals. The including test program defines
// WAYLOAD_CLI, the program's path.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/host.h"
#include "tests/support/temp_folder.h"

namespace wl::test {

namespace fs = std::filesystem;

struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// What the program's stdin and stderr are: stdin is empty unless text is typed on a terminal.
// Terminals, the limit and another user are Linux's here (pseudo-terminals, setrlimit, setuid):
// a case that asks for them skips itself on Windows.
struct Terminals {
    std::optional<std::string> typed;
    bool stderrTerminal = false;
    // A limit on the program's address space, as `prlimit --as` sets it.
    std::optional<uint64_t> addressSpace;
    // Runs the program as the unprivileged user "nobody" (the test must be root to ask it).
    bool asNobody = false;
    // A folder the program sees as /sys, in a mount namespace of its own (Linux, root), so that
    // converters can be laid out for it.
    std::optional<fs::path> sysfs = std::nullopt;
};

// Runs wayload-cli in `folder`, with `folder`/.tmp as its temporary folder (removed afterwards
// when nothing was left in it). `args` are UTF-8.
Outcome RunCli(const fs::path& folder, std::vector<std::string> args,
               const Terminals& terminals = {});

// The --driver that opens a port by its path: the tty on Linux, the COM port on Windows.
inline constexpr const char* kPortDriver = kOnWindows ? "com" : "tty";

// The names in a folder, sorted.
inline std::vector<std::string> FolderNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace wl::test
