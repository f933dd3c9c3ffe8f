#include "win32/folder_opener.h"

#include <shellapi.h>

namespace wl {

bool OpenInFileManager(HWND owner, const std::filesystem::path& folder) {
    const HINSTANCE result =
        ::ShellExecuteW(owner, L"open", folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    // Values up to 32 are the shell's error codes.
    return reinterpret_cast<INT_PTR>(result) > 32;
}

}  // namespace wl
