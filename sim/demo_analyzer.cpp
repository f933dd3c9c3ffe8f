/*
 * Builds the demo analyzer's drive: a folder named by kDemoAnalyzerLabel under the user's data
 * folder, seeded once from the built-in table with route files under TKBRoute and measured CSV
 * sets under TKBanalyser. DemoDataFolder gives the base folder, and PrepareDemoAnalyzer writes the
 * seed files into it and returns the drive root. Filesystem errors are collected in an error_code
 * rather than thrown, and success is judged only by whether TKBRoute is a directory at the end.
 */
#include "sim/demo_analyzer.h"

#include <fstream>
#include <string>
#include <system_error>

#include "platform/user_folders.h"

namespace wl {
namespace {

// One seed file: its path relative to the drive root and the text written into it.
struct DemoFile {
    const char* path;  // below the drive root
    const char* content;
};

// Small, readable stand-ins for what an analyzer holds: route definitions and measured points.
constexpr DemoFile kDemoFiles[] = {
    {"TKBRoute/North hall fans/route.dat", "ROUTE North hall fans\nPOINTS 3\n"},
    {"TKBRoute/North hall fans/points/P1.def", "P1 Fan 1 drive end\nVELOCITY mm/s\n"},
    {"TKBRoute/North hall fans/points/P2.def", "P2 Fan 1 free end\nVELOCITY mm/s\n"},
    {"TKBRoute/North hall fans/points/P3.def", "P3 Fan 2 drive end\nVELOCITY mm/s\n"},
    {"TKBRoute/Cooling pumps/route.dat", "ROUTE Cooling pumps\nPOINTS 2\n"},
    {"TKBRoute/Cooling pumps/points/P1.def", "P1 Pump A motor\nACCELERATION g\n"},
    {"TKBRoute/Cooling pumps/points/P2.def", "P2 Pump A bearing\nACCELERATION g\n"},
    {"TKBRoute/Compressor line B/route.dat", "ROUTE Compressor line B\nPOINTS 1\n"},
    {"TKBRoute/Compressor line B/points/P1.def", "P1 Compressor B\nVELOCITY mm/s\n"},
    {"TKBanalyser/North hall fans 2026-12-09/P1.csv", "time;value\n0;1.8\n1;1.9\n2;2.1\n"},
    {"TKBanalyser/North hall fans 2026-12-09/P2.csv", "time;value\n0;0.9\n1;1.0\n2;0.9\n"},
    {"TKBanalyser/Cooling pumps 2026-12-10/P1.csv", "time;value\n0;0.31\n1;0.29\n2;0.33\n"},
};

}  // namespace

std::filesystem::path DemoDataFolder() {
    const std::filesystem::path data = UserDataFolder();
    // An empty data folder stays empty, so PrepareDemoAnalyzer returns empty instead of building
    // below the current directory.
    return data.empty() ? data : data / "wayload" / "demo";
}

std::filesystem::path PrepareDemoAnalyzer(const std::filesystem::path& dataFolder) {
    if (dataFolder.empty()) {
        return {};
    }
    const std::filesystem::path root = dataFolder / kDemoAnalyzerLabel;
    std::error_code failed;
    // Filled once: what the user stored or deleted in the demo stays as it is.
    if (!std::filesystem::exists(root / "TKBRoute", failed)) {
        for (const DemoFile& file : kDemoFiles) {
            const std::filesystem::path path = root / file.path;
            std::filesystem::create_directories(path.parent_path(), failed);
            // Binary mode writes the contents' line ends unchanged on every platform.
            std::ofstream(path, std::ios::binary) << file.content;
        }
    }
    // Made on every call, so the data folder returns even after the user has removed it.
    std::filesystem::create_directories(root / "TKBanalyser", failed);
    if (!std::filesystem::is_directory(root / "TKBRoute", failed)) {
        return {};
    }
    // Appending an empty element adds the trailing separator, e.g. ".../demo/TKB_DEMO/".
    return root / "";
}

}  // namespace wl
