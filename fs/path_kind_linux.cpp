/*
 * Tells what stands at a path, judging a final link itself.
 */
#include <sys/stat.h>

#include "fs/file_ops.h"

namespace wl {

PathKind KindAt(const std::filesystem::path& path) {
    struct stat st {};
    // Any failure, not only absence, counts as nothing.
    if (::lstat(path.c_str(), &st) != 0) {
        return PathKind::kNothing;
    }
    if (S_ISLNK(st.st_mode)) {
        return PathKind::kLink;
    }
    return S_ISDIR(st.st_mode) ? PathKind::kFolder : PathKind::kOther;
}

}  // namespace wl
