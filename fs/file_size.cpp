// The size of a file, asked without opening it.

#include <filesystem>
#include <system_error>

#include "fs/file_ops.h"

namespace wl {

int64_t FileSizeAt(const std::filesystem::path& path) {
    // One query: the size of anything but a regular file (or a link to one) is an error.
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return error ? -1 : static_cast<int64_t>(size);
}

}  // namespace wl
