// Renaming and removing single entries.

#include <windows.h>

#include "fs/file_ops.h"
#include "platform/long_path_windows.h"

namespace wl {

bool RenameEntry(const std::filesystem::path& from, const std::filesystem::path& to) {
    // As rename(2): a file of the new name is replaced, in one step and onto the device.
    return !from.empty() && !to.empty() &&
           ::MoveFileExW(ExtendedPath(from).c_str(), ExtendedPath(to).c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool RemoveEmptyFolder(const std::filesystem::path& path) {
    return !path.empty() && ::RemoveDirectoryW(ExtendedPath(path).c_str()) != 0;
}

}  // namespace wl
