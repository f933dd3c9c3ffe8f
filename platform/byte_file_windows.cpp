// Byte files on Windows: CreateFileW on the wide path, ReadFile and WriteFile, errors as
// GetLastError's codes. Other programs may read, write and delete a file while it is open, as on
// Linux; FlushFileBuffers brings a written file onto the device when it is closed.

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <utility>

#include "platform/byte_file.h"
#include "platform/creation_security_windows.h"
#include "platform/long_path_windows.h"

namespace wl {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The largest piece one ReadFile or WriteFile is given.
constexpr size_t kLargestPiece = 1u << 30;

HANDLE Native(intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

intptr_t Kept(HANDLE handle) {
    return reinterpret_cast<intptr_t>(handle);
}

// Opens the path for writing, creating the file if missing. With Links::Refuse the link itself is
// opened, and refused, instead of whatever it leads to.
HANDLE OpenWritable(const std::filesystem::path& path, ByteFile::Links links, FileAccess access,
                    int& error) {
    CreationSecurity security(access);
    if (!security.ok()) {
        error = static_cast<int>(::GetLastError());
        return INVALID_HANDLE_VALUE;
    }
    const DWORD flags = FILE_ATTRIBUTE_NORMAL |
                        (links == ByteFile::Links::Refuse ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    HANDLE handle = ::CreateFileW(ExtendedPath(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                  kShareAll, security.attributes(), OPEN_ALWAYS, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = static_cast<int>(::GetLastError());
        return handle;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (links == ByteFile::Links::Refuse &&
        (!::GetFileInformationByHandle(handle, &info) ||
         (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)) {
        ::CloseHandle(handle);
        error = ERROR_CANT_RESOLVE_FILENAME;
        return INVALID_HANDLE_VALUE;
    }
    error = 0;
    return handle;
}

// The OVERLAPPED that tells ReadFile and WriteFile where to start.
OVERLAPPED At(int64_t offset) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(static_cast<uint64_t>(offset));
    at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
    return at;
}

// A name for a work file that no other file of this folder has yet, if CREATE_NEW agrees.
std::wstring WorkFileName() {
    static std::atomic<unsigned> made{0};
    return L"wayload-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
           std::to_wstring(made.fetch_add(1)) + L".tmp";
}

}  // namespace

// Repeats ReadFile or WriteFile, given how many bytes are done and the piece to pass, until `size`
// bytes are done or a call passes none (the end of the file; for a write, no room). A read that
// starts at or past the end ends it too; a failing call is the file's failure.
template <typename Transfer>
size_t ByteFile::TransferAll(size_t size, Transfer transfer) const {
    size_t done = 0;
    while (done < size) {
        DWORD passed = 0;
        const DWORD piece = static_cast<DWORD>(std::min(size - done, kLargestPiece));
        if (!transfer(done, piece, passed)) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_HANDLE_EOF) {
                break;
            }
            Fail(static_cast<int>(error));
        }
        if (passed == 0) {
            break;
        }
        done += passed;
    }
    return done;
}

void ByteFile::Release(intptr_t handle) {
    ::CloseHandle(Native(handle));
}

bool ByteFile::OpenForReading(const std::filesystem::path& path, int& error) {
    if (IsOpen()) {
        Release(handle_);
    }
    path_ = path;
    written_ = false;
    transient_ = false;
    HANDLE handle =
        ::CreateFileW(ExtendedPath(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = static_cast<int>(::GetLastError());
        handle_ = kNoHandle;
        return false;
    }
    // Only files on a disk are byte files: a device name or a pipe is refused.
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
        ::CloseHandle(handle);
        error = ERROR_INVALID_FUNCTION;
        handle_ = kNoHandle;
        return false;
    }
    error = 0;
    handle_ = Kept(handle);
    return true;
}

bool ByteFile::CreateForWriting(const std::filesystem::path& path, int& error, Links links) {
    if (!OpenForWriting(path, error, links)) {
        return false;
    }
    // Emptied only once it is known to be the file itself, not a link's target.
    if (!::SetEndOfFile(Native(handle_))) {
        error = static_cast<int>(::GetLastError());
        ::CloseHandle(Native(std::exchange(handle_, kNoHandle)));
        return false;
    }
    return true;
}

bool ByteFile::CreateUnnamed(const std::filesystem::path& folder, int& error) {
    if (IsOpen()) {
        Release(handle_);
    }
    path_ = folder;
    written_ = false;
    transient_ = false;
    handle_ = kNoHandle;
    CreationSecurity security(FileAccess::kOwnerOnly);
    if (!security.ok()) {
        error = static_cast<int>(::GetLastError());
        return false;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        // CREATE_NEW: a made-up name never takes another file's place.
        HANDLE handle = ::CreateFileW(
            ExtendedPath(folder / WorkFileName()).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
            kShareAll, security.attributes(), CREATE_NEW,
            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            error = 0;
            handle_ = Kept(handle);
            transient_ = true;
            return true;
        }
        error = static_cast<int>(::GetLastError());
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            return false;
        }
    }
    return false;
}

bool ByteFile::OpenForWriting(const std::filesystem::path& path, int& error, Links links,
                              FileAccess access) {
    if (IsOpen()) {
        Release(handle_);
    }
    path_ = path;
    written_ = false;
    transient_ = false;
    HANDLE handle = OpenWritable(path, links, access, error);
    handle_ = handle == INVALID_HANDLE_VALUE ? kNoHandle : Kept(handle);
    return IsOpen();
}

FileIdentity ByteFile::Identity() const {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(Native(handle_), &info)) {
        Fail(static_cast<int>(::GetLastError()));
    }
    return {info.dwVolumeSerialNumber,
            (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

int64_t ByteFile::Length() const {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(Native(handle_), &size)) {
        Fail(static_cast<int>(::GetLastError()));
    }
    return size.QuadPart;
}

void ByteFile::SeekTo(int64_t offset) {
    if (offset < 0) {
        Fail(ERROR_NEGATIVE_SEEK);
    }
    LARGE_INTEGER to{};
    to.QuadPart = offset;
    if (!::SetFilePointerEx(Native(handle_), to, nullptr, FILE_BEGIN)) {
        Fail(static_cast<int>(::GetLastError()));
    }
}

int64_t ByteFile::SeekToEnd() {
    LARGE_INTEGER at{};
    if (!::SetFilePointerEx(Native(handle_), LARGE_INTEGER{}, &at, FILE_END)) {
        Fail(static_cast<int>(::GetLastError()));
    }
    return at.QuadPart;
}

int64_t ByteFile::Position() const {
    LARGE_INTEGER at{};
    if (!::SetFilePointerEx(Native(handle_), LARGE_INTEGER{}, &at, FILE_CURRENT)) {
        Fail(static_cast<int>(::GetLastError()));
    }
    return at.QuadPart;
}

size_t ByteFile::Read(void* buffer, size_t size) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    return TransferAll(size, [&](size_t done, DWORD piece, DWORD& got) {
        return ::ReadFile(Native(handle_), bytes + done, piece, &got, nullptr);
    });
}

void ByteFile::Write(const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    written_ = true;
    if (TransferAll(size, [&](size_t done, DWORD piece, DWORD& put) {
            return ::WriteFile(Native(handle_), bytes + done, piece, &put, nullptr);
        }) < size) {
        Fail(ERROR_DISK_FULL);
    }
}

size_t ByteFile::ReadAt(int64_t offset, void* buffer, size_t size) const {
    if (offset < 0) {
        Fail(ERROR_NEGATIVE_SEEK);
    }
    auto* bytes = static_cast<unsigned char*>(buffer);
    return TransferAll(size, [&](size_t done, DWORD piece, DWORD& got) {
        OVERLAPPED at = At(offset + static_cast<int64_t>(done));
        return ::ReadFile(Native(handle_), bytes + done, piece, &got, &at);
    });
}

void ByteFile::WriteAt(int64_t offset, const void* data, size_t size) {
    if (offset < 0) {
        Fail(ERROR_NEGATIVE_SEEK);
    }
    const auto* bytes = static_cast<const unsigned char*>(data);
    written_ = true;
    if (TransferAll(size, [&](size_t done, DWORD piece, DWORD& put) {
            OVERLAPPED at = At(offset + static_cast<int64_t>(done));
            return ::WriteFile(Native(handle_), bytes + done, piece, &put, &at);
        }) < size) {
        Fail(ERROR_DISK_FULL);
    }
}

void ByteFile::Truncate(int64_t length) {
    // SetEndOfFile cuts at the file pointer; the position is kept as ftruncate keeps it.
    const int64_t at = Position();
    SeekTo(length);
    written_ = true;
    if (!::SetEndOfFile(Native(handle_))) {
        Fail(static_cast<int>(::GetLastError()));
    }
    SeekTo(at);
}

void ByteFile::Sync() {
    if (!::FlushFileBuffers(Native(handle_))) {
        Fail(static_cast<int>(::GetLastError()));
    }
}

void ByteFile::Close() {
    if (!IsOpen()) {
        return;
    }
    HANDLE handle = Native(std::exchange(handle_, kNoHandle));
    // An unprivileged user cannot flush a whole volume on Windows: each written file is brought
    // onto the device here instead (see DeviceFlush).
    const bool flushed = !written_ || transient_ || ::FlushFileBuffers(handle);
    const DWORD flushError = flushed ? 0 : ::GetLastError();
    written_ = false;
    transient_ = false;
    if (!::CloseHandle(handle)) {
        Fail(static_cast<int>(::GetLastError()));
    }
    if (!flushed) {
        Fail(static_cast<int>(flushError));
    }
}

}  // namespace wl
