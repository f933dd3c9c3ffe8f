#include <windows.h>

#include "fs/file_ops.h"
#include "platform/long_path_windows.h"

namespace wl {

PathKind KindAt(const std::filesystem::path& path) {
    const DWORD attributes = ::GetFileAttributesW(ExtendedPath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return PathKind::kNothing;
    }
    // A junction or a symbolic link could lead out of the folder it stands in.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return PathKind::kLink;
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::kFolder : PathKind::kOther;
}

}  // namespace wl
