// The size of a file, asked without opening it.

#include <filesystem>
#include <system_error>

#include "fs/file_ops.h"

namespace wl {

int64_t FileSizeAt(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error) || error) {
        return -1;
    }
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return error ? -1 : static_cast<int64_t>(size);
}

}  // namespace wl
