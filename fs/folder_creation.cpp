// Creation of a whole folder path, outermost level first.

#include <filesystem>
#include <system_error>

#include "fs/file_ops.h"
#include "platform/file_error.h"

namespace wl {
namespace {

bool IsFolder(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

}  // namespace

bool CreateFolderPath(const std::filesystem::path& path) {
    std::filesystem::path level;
    bool anyLevel = false;
    for (const std::filesystem::path& component : path) {
        level /= component;
        // The root, a drive ("E:") and the empty component of a trailing separator are no level of
        // their own.
        if (component.empty() || component.has_root_directory() || component.has_root_name()) {
            continue;
        }
        anyLevel = true;
        if (IsFolder(level)) {
            continue;
        }
        // Another process may make the same level at the same moment: what counts is that a
        // folder stands there afterwards. A file in its place fails both tests.
        if (!CreateFolder(level)) {
            const int error = LastSystemError();  // what the caller is told, not the test's
            if (!IsFolder(level)) {
                SetLastSystemError(error);
                return false;
            }
        }
    }
    return anyLevel;
}

}  // namespace wl
