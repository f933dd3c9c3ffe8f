// Creation of one folder with open access: the security descriptor that gives everyone full access.

#include <windows.h>

#include "fs/file_ops.h"
#include "platform/creation_security_windows.h"
#include "platform/long_path_windows.h"

namespace wl {

bool CreateFolder(const std::filesystem::path& path) {
    if (path.empty()) {
        ::SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    CreationSecurity security(FileAccess::kEveryone);
    return security.ok() &&
           ::CreateDirectoryW(ExtendedPath(path).c_str(), security.attributes()) != 0;
}

}  // namespace wl
