// Creation of one folder with open access: the security descriptor that gives everyone full access.

#include "fs/file_ops.h"
#include "platform/creation_security_windows.h"

namespace wl {

bool CreateFolder(const std::filesystem::path& path) {
    return CreateFolderWithAccess(path, FileAccess::kEveryone);
}

}  // namespace wl
