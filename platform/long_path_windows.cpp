/*
 * Turns an absolute Windows path into its extended form, leaving relative and already prefixed
 * paths as they are.
 */
#include "platform/long_path_windows.h"

namespace wl {

std::wstring ExtendedPath(const std::filesystem::path& path) {
    const std::wstring& text = path.native();
    if (!path.is_absolute() || text.starts_with(L"\\\\?\\") || text.starts_with(L"\\\\.\\")) {
        return text;
    }
    std::wstring normal = path.lexically_normal().make_preferred().native();
    // A UNC path "\\server\share" becomes "\\?\UNC\server\share".
    if (normal.starts_with(L"\\\\")) {
        return L"\\\\?\\UNC\\" + normal.substr(2);
    }
    return L"\\\\?\\" + normal;
}

}  // namespace wl
