// Creation of one folder with the mode any new folder gets: what the user's umask leaves of 0777.

#include <sys/stat.h>

#include "fs/file_ops.h"

namespace wl {

bool CreateFolder(const std::filesystem::path& path) {
    // The umask decides, as for every program: a folder made in the home folder is not
    // world-writable unless the user wants it so.
    return !path.empty() && ::mkdir(path.c_str(), 0777) == 0;
}

}  // namespace wl
