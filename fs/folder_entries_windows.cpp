// One folder's entries as Windows lists them (FindFirstFileExW, in the system's order), each
// judged by its attributes. A junction or a symbolic link is a reparse point: it is listed for
// what it leads to, but never descended into, so a link cannot lead the packer out of the tree or
// round in a loop.

#include <windows.h>

#include "fs/folder_entries.h"
#include "platform/long_path_windows.h"

namespace wl::internal {
namespace {

// A link to a file is a file, packed as what it leads to; one that leads nowhere is not.
EntryKind KindOfFileLink(const std::filesystem::path& path) {
    HANDLE target = ::CreateFileW(ExtendedPath(path).c_str(), 0,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (target == INVALID_HANDLE_VALUE) {
        return EntryKind::kBrokenLink;
    }
    ::CloseHandle(target);
    return EntryKind::kFile;
}

EntryKind KindOf(const WIN32_FIND_DATAW& found, const std::filesystem::path& path) {
    const bool folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        return folder ? EntryKind::kFolder : EntryKind::kFile;
    }
    return folder ? EntryKind::kLinkToFolder : KindOfFileLink(path);
}

}  // namespace

int ListOneFolder(const std::filesystem::path& folder,
                  const std::function<void(const TreeEntry&)>& visit,
                  std::vector<std::filesystem::path>& subfolders) {
    const std::wstring pattern = ExtendedPath(folder / L"*");
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                       FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        // An empty drive root has not even "." and "..": it is listed, with nothing in it.
        return error == ERROR_FILE_NOT_FOUND ? 0 : static_cast<int>(error);
    }
    for (;;) {
        const std::wstring_view name(found.cFileName);
        if (name != L"." && name != L"..") {
            const std::filesystem::path path = folder / std::wstring(name);
            const EntryKind kind = KindOf(found, path);
            if (kind == EntryKind::kFolder) {
                subfolders.push_back(path);
            } else {
                visit({path, 0, kind});
            }
        }
        if (!::FindNextFileW(search, &found)) {
            break;
        }
    }
    const DWORD error = ::GetLastError();
    ::FindClose(search);
    return error == ERROR_NO_MORE_FILES ? 0 : static_cast<int>(error);
}

}  // namespace wl::internal
