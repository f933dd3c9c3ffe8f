// One whole read or write through a Windows file handle.

#include <windows.h>

#include <algorithm>
#include <utility>

#include "fs/whole_file_io.h"
#include "platform/long_path_windows.h"

namespace wl::internal {
namespace {

constexpr size_t kLargestPiece = 1u << 30;

HANDLE Native(intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

// Keeps the handle even when the open failed: INVALID_HANDLE_VALUE is -1, the same value as kNone,
// so the destructor then closes nothing.
int Opened(HANDLE handle, intptr_t& kept) {
    kept = reinterpret_cast<intptr_t>(handle);
    return handle == INVALID_HANDLE_VALUE ? static_cast<int>(::GetLastError()) : 0;
}

}  // namespace

WholeFileIo::~WholeFileIo() {
    if (handle_ != kNone) {
        ::CloseHandle(Native(handle_));
    }
}

// Other handles may read or write the file while it is being read.
int WholeFileIo::OpenToRead(const std::filesystem::path& path) {
    return Opened(
        ::CreateFileW(ExtendedPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr),
        handle_);
}

int WholeFileIo::OpenToReplace(const std::filesystem::path& path) {
    // The link itself is opened, and refused, rather than written through.
    const int code =
        Opened(::CreateFileW(ExtendedPath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                             OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr),
               handle_);
    // Each failure after the open leaves the handle held, and the destructor closes it.
    if (code != 0) {
        return code;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(Native(handle_), &info)) {
        return static_cast<int>(::GetLastError());
    }
    // A reparse point, such as a symbolic link or junction, is refused as a whole rather than
    // written through.
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return ERROR_CANT_RESOLVE_FILENAME;
    }
    // The position is still 0 right after opening, so setting the end of file here empties the
    // file.
    return ::SetEndOfFile(Native(handle_)) ? 0 : static_cast<int>(::GetLastError());
}

int WholeFileIo::Size(int64_t& size) {
    LARGE_INTEGER length{};
    if (!::GetFileSizeEx(Native(handle_), &length)) {
        return static_cast<int>(::GetLastError());
    }
    size = length.QuadPart;
    return 0;
}

int WholeFileIo::ReadAll(uint8_t* buffer, size_t size) {
    size_t done = 0;
    while (done < size) {
        DWORD got = 0;
        const DWORD piece = static_cast<DWORD>(std::min(size - done, kLargestPiece));
        if (!::ReadFile(Native(handle_), buffer + done, piece, &got, nullptr)) {
            return static_cast<int>(::GetLastError());
        }
        // A successful read of 0 bytes means the file ended before `size` bytes arrived.
        if (got == 0) {
            return NoDataError();  // the file is shorter than it claimed
        }
        done += got;
    }
    return 0;
}

int WholeFileIo::WriteAll(const uint8_t* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        DWORD put = 0;
        const DWORD piece = static_cast<DWORD>(std::min(size - done, kLargestPiece));
        if (!::WriteFile(Native(handle_), data + done, piece, &put, nullptr)) {
            return static_cast<int>(::GetLastError());
        }
        // A write that succeeds yet takes no bytes would otherwise repeat forever, so it is
        // counted as a full disk.
        if (put == 0) {
            return ERROR_DISK_FULL;
        }
        done += put;
    }
    return 0;
}

int WholeFileIo::Close() {
    HANDLE handle = Native(std::exchange(handle_, kNone));
    // Nothing flushes a whole volume for an unprivileged user: the file goes onto the device now.
    const bool flushed = ::FlushFileBuffers(handle) != 0;
    // The flush error is held until the handle is closed, which happens either way; a failed close
    // is reported instead of it.
    const int flushError = flushed ? 0 : static_cast<int>(::GetLastError());
    if (!::CloseHandle(handle)) {
        return static_cast<int>(::GetLastError());
    }
    return flushError;
}

int RemoveFileEntry(const std::filesystem::path& path) {
    const DWORD attributes = ::GetFileAttributesW(ExtendedPath(path).c_str());
    // Nothing at the path, attributes that cannot be read, or a folder all give 0, and nothing is
    // removed.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return 0;
    }
    // DeleteFileW removes a link itself, never what it leads to.
    return ::DeleteFileW(ExtendedPath(path).c_str()) ? 0 : static_cast<int>(::GetLastError());
}

// The same code stands for an empty file in ReadWholeFile and for a short file in ReadAll.
int NoDataError() {
    return ERROR_HANDLE_EOF;
}

int OutOfMemoryError() {
    return ERROR_NOT_ENOUGH_MEMORY;
}

}  // namespace wl::internal
