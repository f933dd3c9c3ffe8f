// Creation of an empty file with open access, leaving an existing file alone.

#include <windows.h>

#include "fs/file_ops.h"
#include "platform/creation_security_windows.h"
#include "platform/long_path_windows.h"

namespace wl {

bool CreateEmptyFile(const std::filesystem::path& path, FileAccess access) {
    const DWORD attributes = ::GetFileAttributesW(ExtendedPath(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return true;
    }
    CreationSecurity security(access);
    if (!security.ok()) {
        return false;
    }
    // CREATE_NEW: never over a folder, never over whatever appeared meanwhile.
    HANDLE file = ::CreateFileW(ExtendedPath(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                security.attributes(), CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    ::CloseHandle(file);
    return true;
}

}  // namespace wl
