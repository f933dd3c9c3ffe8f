// The local application-data folder, where Windows keeps a user's settings that do not roam.

// windows.h before the other headers of the system, which need its types.
#include <windows.h>

#include <shlobj.h>

#include <cstdlib>

#include "platform/user_folders.h"

namespace wl {
namespace {

// %LOCALAPPDATA% when it names an absolute folder (so that a test or a portable setup can move
// it), else what the shell answers for CSIDL_LOCAL_APPDATA.
std::filesystem::path LocalAppDataFolder() {
    if (const wchar_t* variable = ::_wgetenv(L"LOCALAPPDATA"); variable != nullptr) {
        const std::filesystem::path folder(variable);
        if (folder.is_absolute()) {
            return folder;
        }
    }
    wchar_t folder[MAX_PATH + 1] = {};
    if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, folder))) {
        return {};
    }
    return std::filesystem::path(folder);
}

}  // namespace

std::filesystem::path UserSettingsFolder() {
    return LocalAppDataFolder();
}

std::filesystem::path UserDataFolder() {
    return LocalAppDataFolder();
}

std::filesystem::path UserStateFolder() {
    return LocalAppDataFolder();
}

}  // namespace wl
