// Appending under LockFileEx, through a handle opened for appending alone (FILE_APPEND_DATA), and
// FlushFileBuffers; the rename is written through. Windows keeps a folder's entries durable
// itself, so no folder needs flushing.

#include <windows.h>

#include <string>

#include "fs/locked_append.h"
#include "platform/byte_file.h"
#include "platform/creation_security_windows.h"
#include "platform/long_path_windows.h"

namespace wl {
namespace {

int LastError() {
    return static_cast<int>(::GetLastError());
}

// Closes the handle when it goes out of scope.
class Handle {
  public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() {
        if (handle_ != INVALID_HANDLE_VALUE) {
            ::CloseHandle(handle_);
        }
    }
    HANDLE get() const { return handle_; }

  private:
    HANDLE handle_;
};

// Readers and the rotation may open, rename or delete the file while it is open here.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

FileLock::FileLock(const std::filesystem::path& lockFile) {
    CreationSecurity security(FileAccess::kOwnerOnly);
    if (!security.ok()) {
        error_ = LastError();
        return;
    }
    const HANDLE file =
        ::CreateFileW(ExtendedPath(lockFile).c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll,
                      security.attributes(), OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error_ = LastError();
        return;
    }
    // The first byte stands for the whole file; LockFileEx without LOCKFILE_FAIL_IMMEDIATELY
    // waits for it.
    OVERLAPPED at{};
    if (!::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at)) {
        error_ = LastError();
        ::CloseHandle(file);
        return;
    }
    handle_ = reinterpret_cast<intptr_t>(file);
}

FileLock::~FileLock() {
    if (handle_ != kNone) {
        const HANDLE file = reinterpret_cast<HANDLE>(handle_);
        OVERLAPPED at{};
        ::UnlockFileEx(file, 0, 1, 0, &at);
        ::CloseHandle(file);
    }
}

int AppendLine(const std::filesystem::path& file, std::string_view line) {
    CreationSecurity security(FileAccess::kOwnerOnly);
    if (!security.ok()) {
        return LastError();
    }
    // Appending alone: every write lands at the end of the file, wherever another handle left it.
    const Handle handle(::CreateFileW(ExtendedPath(file).c_str(), FILE_APPEND_DATA | FILE_READ_DATA,
                                      kShareAll, security.attributes(), OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    if (handle.get() == INVALID_HANDLE_VALUE) {
        return LastError();
    }
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(handle.get(), &size)) {
        return LastError();
    }
    std::string bytes;
    bytes.reserve(line.size() + 2);
    char last = '\n';
    if (size.QuadPart > 0) {
        OVERLAPPED at{};
        const uint64_t lastByte = static_cast<uint64_t>(size.QuadPart) - 1;
        at.Offset = static_cast<DWORD>(lastByte);
        at.OffsetHigh = static_cast<DWORD>(lastByte >> 32);
        DWORD got = 0;
        if (!::ReadFile(handle.get(), &last, 1, &got, &at)) {
            return LastError();
        }
        if (got != 1) {
            return ERROR_HANDLE_EOF;
        }
    }
    if (last != '\n') {
        bytes += '\n';
    }
    bytes.append(line);
    bytes += '\n';
    if (bytes.size() > MAXDWORD) {
        return ERROR_INVALID_PARAMETER;
    }
    // An offset of all ones writes at the end of the file.
    OVERLAPPED atEnd{};
    atEnd.Offset = MAXDWORD;
    atEnd.OffsetHigh = MAXDWORD;
    DWORD put = 0;
    if (!::WriteFile(handle.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &put, &atEnd)) {
        return LastError();
    }
    if (put != bytes.size()) {
        return ERROR_DISK_FULL;
    }
    return ::FlushFileBuffers(handle.get()) ? 0 : LastError();
}

int ReplaceFileDurably(const std::filesystem::path& from, const std::filesystem::path& to) {
    return ::MoveFileExW(ExtendedPath(from).c_str(), ExtendedPath(to).c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               ? 0
               : LastError();
}

int CreateOwnFolderPath(const std::filesystem::path& folder) {
    std::filesystem::path level;
    for (const std::filesystem::path& component : folder) {
        level /= component;
        // The root, a drive ("E:") and a trailing separator's empty component are no level.
        if (component.empty() || component.has_root_directory() || component.has_root_name()) {
            continue;
        }
        const DWORD attributes = ::GetFileAttributesW(ExtendedPath(level).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            continue;
        }
        // Another program may make the same level at the same moment: a folder there afterwards
        // is all that counts.
        if (!CreateFolderWithAccess(level, FileAccess::kOwnerOnly)) {
            const int error = LastError();
            const DWORD now = ::GetFileAttributesW(ExtendedPath(level).c_str());
            if (now == INVALID_FILE_ATTRIBUTES) {
                return error;
            }
            if ((now & FILE_ATTRIBUTE_DIRECTORY) == 0) {
                return ERROR_DIRECTORY;  // a file stands where the folder should be
            }
        }
    }
    return folder.empty() ? ERROR_PATH_NOT_FOUND : 0;
}

}  // namespace wl
