// Deletion of a file or of a whole folder tree on Windows: read-only files too, as the shell's
// deletion takes them, paths of any length, and a junction or symbolic link removed itself, never
// descended into, so that nothing outside the tree goes with it.

#include <windows.h>

#include "fs/file_ops.h"
#include "platform/long_path_windows.h"

namespace wl {
namespace {

bool DeleteEntry(const std::wstring& path, DWORD attributes) {
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        ::SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return ::RemoveDirectoryW(path.c_str()) != 0;
    }
    return ::DeleteFileW(path.c_str()) != 0;
}

// Empties a real folder (not a link), depth first.
bool DeleteContent(const std::wstring& folder) {
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &found,
                                       FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
        return ::GetLastError() == ERROR_FILE_NOT_FOUND;
    }
    bool deleted = true;
    do {
        const std::wstring_view name(found.cFileName);
        if (name == L"." || name == L"..") {
            continue;
        }
        const std::wstring path = folder + L"\\" + std::wstring(name);
        const bool realFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                                (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
        deleted = (!realFolder || DeleteContent(path)) &&
                  DeleteEntry(path, found.dwFileAttributes) && deleted;
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return deleted;
}

}  // namespace

bool DeleteTree(const std::filesystem::path& path) {
    if (path.empty()) {
        return false;
    }
    const std::wstring target = ExtendedPath(std::filesystem::absolute(path));
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return false;
    }
    const bool realFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                            (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
    return (!realFolder || DeleteContent(target)) && DeleteEntry(target, attributes);
}

}  // namespace wl
