// The user's own temporary folder, as Windows names it.

#include <windows.h>

#include <vector>

#include "fs/file_ops.h"
#include "platform/creation_security_windows.h"

namespace wl {

bool CreatePrivateFolder(const std::filesystem::path& path) {
    // Only a folder made here counts: one already there may belong to someone else.
    return CreateFolderWithAccess(path, FileAccess::kOwnerOnly);
}

std::filesystem::path GetTempFolderPath() {
    // GetTempPathW answers with its trailing backslash: %TMP%, %TEMP%, the user's profile, or
    // the Windows folder.
    std::vector<wchar_t> buffer(MAX_PATH + 1, L'\0');
    DWORD length = ::GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (length > buffer.size()) {
        buffer.assign(length + 1, L'\0');
        length = ::GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
    }
    if (length == 0 || length > buffer.size()) {
        return {};
    }
    return std::filesystem::path(std::wstring(buffer.data(), length));
}

}  // namespace wl
