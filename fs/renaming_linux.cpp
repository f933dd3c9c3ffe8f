// Renaming and removing single entries.

#include <unistd.h>

#include <cstdio>

#include "fs/file_ops.h"

namespace wl {

bool RenameEntry(const std::filesystem::path& from, const std::filesystem::path& to) {
    // An empty path fails at once; rename replaces an existing file of the new name.
    return !from.empty() && !to.empty() && std::rename(from.c_str(), to.c_str()) == 0;
}

bool RemoveEmptyFolder(const std::filesystem::path& path) {
    // rmdir fails unless the folder is empty.
    return !path.empty() && ::rmdir(path.c_str()) == 0;
}

}  // namespace wl
