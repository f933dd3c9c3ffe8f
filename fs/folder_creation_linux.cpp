// Creation of one folder with open access: 0777, past the umask.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fs/file_ops.h"

namespace wl {
namespace {

constexpr mode_t kOpenFolderMode = 0777;

}  // namespace

bool CreateFolder(const std::filesystem::path& path) {
    if (path.empty() || ::mkdir(path.c_str(), kOpenFolderMode) != 0) {
        return false;
    }
    // The umask narrowed the mode; widen it again on the folder just made (O_NOFOLLOW: never
    // on whatever a link put in its place). File systems without Unix modes, such as the FAT of
    // an analyzer drive, refuse the change, and the folder is still there and usable.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        ::fchmod(fd, kOpenFolderMode);
        ::close(fd);
    }
    return true;
}

}  // namespace wl
