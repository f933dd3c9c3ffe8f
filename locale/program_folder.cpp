/*
 * Finds where the program and its language files are. FindLanguageFolder tries three folders in
 * order and takes the first that lists at least one *.lng file.
 */
#include "locale/program_folder.h"

#include <vector>

#include "fs/file_ops.h"
#include "platform/program_file.h"

namespace wl {
namespace {

bool HoldsLanguageFiles(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> names;
    // An empty path is passed over before listing, and a folder that cannot be listed counts as
    // holding none.
    return !folder.empty() && ListFiles(folder, "*.lng", names) && !names.empty();
}

}  // namespace

std::filesystem::path GetProgramFolder() {
    return ProgramFilePath().parent_path();
}

std::filesystem::path GetInstalledDataFolder() {
    return std::filesystem::path(WAYLOAD_INSTALL_PREFIX) / "share" / "wayload";
}

std::filesystem::path FindLanguageFolder(const std::filesystem::path& programFolder,
                                         const std::filesystem::path& installedDataFolder) {
    const std::filesystem::path besideProgram =
        programFolder.empty() ? std::filesystem::path()
                              : (programFolder / ".." / "share" / "wayload").lexically_normal();
    for (const std::filesystem::path& folder :
         {programFolder, besideProgram, installedDataFolder}) {
        if (HoldsLanguageFiles(folder)) {
            return folder;
        }
    }
    return programFolder;
}

std::filesystem::path FindLanguageFolder() {
    return FindLanguageFolder(GetProgramFolder(), GetInstalledDataFolder());
}

}  // namespace wl
