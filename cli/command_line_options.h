#pragma once
// The options of wayload-cli's commands that are more than one command's: paths given as UTF-8,
// and the instrument options of detect, download and upload, which each of those commands takes
// itself (so that they stand anywhere on its line and its --help lists them) and the program
// takes too (for older command lines with the options before the command).

#include <CLI/CLI.hpp>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/utf16.h"

namespace wl::cli {

// Paths on the command line are UTF-8 texts made paths by Utf8ToPath: CLI11 itself would convert
// them through the system's code page on Windows. `Path` is a path or an optional one.
template <typename Path>
CLI::Option* AddPath(CLI::App& app, const std::string& name, Path& path,
                     const std::string& description) {
    return app.add_option_function<std::string>(
        name, [&path](const std::string& text) { path = Utf8ToPath(text); }, description);
}

// The same for one or more paths.
CLI::Option* AddPaths(CLI::App& app, const std::string& name,
                      std::vector<std::filesystem::path>& paths, const std::string& description);

// What detect, download and upload take, given after the command's name or, as older command
// lines do, before it: both places write the same values.
struct InstrumentFlags {
    std::string port;
    std::string driverName;
    bool trace = false;
    std::optional<std::filesystem::path> analyzerRoot;
    std::optional<std::string> modelName;
    bool demo = false;
    bool serialOnly = false;
    bool answerYes = false;
    bool answerNo = false;
};

// Which of the flags a command takes.
enum FlagSet : unsigned {
    kLinkFlags = 1,      // --port, --driver, --trace
    kFindFlags = 2,      // --demo, --serial
    kAnalyzerFlags = 4,  // --analyzer, --model
    kAnswerFlags = 8,    // --yes, --no
};

// Adds the options of `sets` to `app` (the program or one command), writing into `flags`.
void AddInstrumentFlags(CLI::App& app, InstrumentFlags& flags, unsigned sets);

// Why the flags cannot go together, wherever on the line they were given; empty when they can.
std::string FlagConflict(const InstrumentFlags& flags);

}  // namespace wl::cli
