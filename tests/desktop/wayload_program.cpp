/*
 * Prepares and starts the window program for desktop tests. DemoAnalyzerFolder lays out a
 * simulated analyzer drive below a data home: its constructor creates TKBRoute and TKBanalyser at
 * once, AddRoute writes a route definition, and AddMeasuredData writes files of random bytes with
 * sizes spread from smallest to largest. WayloadProgram stores a language setting first, then
 * starts the program as a child process whose configuration, data, state and port all point into
 * the test's folders, with the setup's own variables layered on top. Three free functions run the
 * command-line tool to pack, verify and list containers.
 */
#include "tests/desktop/wayload_program.h"

#include <utility>

#include "locale/settings_file.h"
#include "tests/support/temp_folder.h"

namespace wl::desktop {

DemoAnalyzerFolder::DemoAnalyzerFolder(std::filesystem::path dataHome)
    : dataHome_(std::move(dataHome)) {
    // Both folders exist from construction on, even before any route or data is added, so the
    // drive the program reads is exactly what the test lays out.
    std::filesystem::create_directories(root() / "TKBRoute");
    std::filesystem::create_directories(root() / "TKBanalyser");
}

std::filesystem::path DemoAnalyzerFolder::root() const {
    return dataHome_ / "wayload" / "demo" / "TKB_DEMO";
}

std::filesystem::path DemoAnalyzerFolder::RouteFolder(const std::string& name) const {
    return root() / "TKBRoute" / name;
}

void DemoAnalyzerFolder::AddRoute(const std::string& name, const std::string& definition) {
    test::WriteFile(RouteFolder(name) / "route.dat", definition);
}

void DemoAnalyzerFolder::AddMeasuredData(const std::string& name, int files, size_t smallest,
                                         size_t largest) {
    const std::filesystem::path folder = root() / "TKBanalyser" / name;
    for (int i = 0; i < files; ++i) {
        // Sizes rise linearly by file index: 5 files from 100 to 500 bytes give 100, 200, 300,
        // 400, 500. A single file takes smallest, which also keeps files - 1 from being a divisor
        // of zero; zero or fewer files write nothing.
        const size_t size = files > 1 ? smallest + (largest - smallest) * static_cast<size_t>(i) /
                                                       static_cast<size_t>(files - 1)
                                      : smallest;
        // Files are named P1.dat, P2.dat and so on, each with its own seed (1 for P1), so no two
        // files hold the same bytes.
        test::WriteFile(folder / ("P" + std::to_string(i + 1) + ".dat"),
                        test::RandomBytes(size, static_cast<uint32_t>(i + 1)));
    }
}

WayloadProgram::WayloadProgram(const std::filesystem::path& folder,
                               const DemoAnalyzerFolder& analyzer, const std::string& display,
                               const ProgramSetup& setup)
    : log_(folder / "wayload.log") {
    // A stored language, so the first-start question does not hold up the window.
    SaveLanguageSetting(folder / "config" / "wayload.ini", setup.language);
    ChildOptions options;
    options.log = log_;
    options.environment = {
        {"DISPLAY", display},
        {"QT_QPA_PLATFORM", "xcb"},
        {"XDG_CONFIG_HOME", (folder / "config").string()},
        {"XDG_DATA_HOME", analyzer.dataHome().string()},
        // The window's transfers are journaled here, not in the user's own journal.
        {"XDG_STATE_HOME", (folder / "state").string()},
        // No converter is asked for: the serial probe finds nothing on a path that is not there.
        {"WAYLOAD_PORT", (folder / "no-port").string()},
    };
    // Setup entries replace defaults of the same name: a setup giving WAYLOAD_PORT, for instance,
    // replaces the path that is not there.
    for (const auto& [name, value] : setup.environment) {
        options.environment[name] = value;
    }
    // The program path comes first on the command line and the setup's arguments follow in their
    // order.
    std::vector<std::string> commandLine = {setup.program.string()};
    commandLine.insert(commandLine.end(), setup.arguments.begin(), setup.arguments.end());
    process_ = ChildProcess(commandLine, options);
}

bool PackRouteFile(const std::filesystem::path& routeFile,
                   const std::vector<std::filesystem::path>& folders) {
    // Each folder is appended after the route file, in the order given.
    std::vector<std::string> commandLine = {WAYLOAD_CLI, "pack", "--type", "1", routeFile.string()};
    for (const std::filesystem::path& folder : folders) {
        commandLine.push_back(folder.string());
    }
    // Only the exit code is judged; the tool's output is dropped.
    return RunCommand(commandLine).exitCode == 0;
}

bool ExportFileIsComplete(const std::filesystem::path& exportFile) {
    // Verifying gets a 60-second limit, unlike the other calls, which use RunCommand's default.
    return RunCommand({WAYLOAD_CLI, "verify", exportFile.string()}, std::chrono::seconds(60))
               .exitCode == 0;
}

std::string ListedProjects(const std::filesystem::path& container) {
    // Returns the output whatever the exit code, so a failed listing gives whatever text the tool
    // printed.
    return RunCommand({WAYLOAD_CLI, "list", container.string()}).output;
}

}  // namespace wl::desktop
