// Creation of an empty file, leaving an existing file alone.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fs/file_ops.h"

namespace wl {

bool CreateEmptyFile(const std::filesystem::path& path, FileAccess access) {
    // What the umask leaves of 0666, or the owner alone for a private work file.
    const mode_t mode = access == FileAccess::kOwnerOnly ? 0600 : 0666;
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) {
        return true;
    }
    // O_EXCL: never through a dangling link to somewhere else, never over a folder.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

}  // namespace wl
