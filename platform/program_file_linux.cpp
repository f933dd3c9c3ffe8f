/*
 * Reads the /proc/self/exe link; any error gives an empty path instead of throwing.
 */
#include <system_error>

#include "platform/program_file.h"

namespace wl {

std::filesystem::path ProgramFilePath() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : program;
}

}  // namespace wl
