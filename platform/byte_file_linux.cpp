/*
 * Implements ByteFile on Linux, keeping a file descriptor in the intptr_t handle. Each open method
 * first releases any descriptor already held. It then resets the path and flags, and leaves errno,
 * or 0, in `error`. Operations on the open file call the POSIX function directly and turn a
 * failure into FileError through Fail. Read, Write, ReadAt and WriteAt all loop through
 * TransferAll.
 */
#include "platform/byte_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace wl {

namespace {

// The descriptor kept in a ByteFile's handle.
int Fd(intptr_t handle) {
    // kNoHandle, -1, becomes the invalid descriptor -1.
    return static_cast<int>(handle);
}

}  // namespace

// Repeats one read or write call, given how many bytes are done, until `size` bytes are done or
// the call passes none (the end of the file; for a write, no room). Interrupted calls are made
// again; a failing one is the file's failure.
template <typename Transfer>
size_t ByteFile::TransferAll(size_t size, Transfer transfer) const {
    // Example: with size 100, a read of 60 and then one of 40 gives 100. A read of 60 followed by
    // 0 at the end of the file gives 60.
    size_t done = 0;
    while (done < size) {
        const ssize_t n = transfer(done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            // Fail throws, so a negative n is never added to done.
            Fail(errno);
        }
        if (n == 0) {
            break;
        }
        done += static_cast<size_t>(n);
    }
    return done;
}

void ByteFile::Release(intptr_t handle) {
    ::close(Fd(handle));
}

bool ByteFile::OpenForReading(const std::filesystem::path& path, int& error) {
    if (IsOpen()) {
        Release(handle_);
    }
    // Non-blocking, so that a FIFO in place of a file cannot stall the open; only regular files
    // are byte files, and for them the flag changes nothing.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    error = fd < 0 ? errno : 0;
    path_ = path;
    written_ = false;
    transient_ = false;
    handle_ = fd < 0 ? kNoHandle : fd;
    if (fd < 0) {
        return false;
    }
    // Rejects anything that is not a regular file. A directory gives EISDIR, while a FIFO or a
    // device gives EINVAL. When fstat itself fails, st stays zeroed, so S_ISDIR is false and the
    // answer is EINVAL.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        handle_ = kNoHandle;
        return false;
    }
    return true;
}

bool ByteFile::CreateForWriting(const std::filesystem::path& path, int& error, Links links) {
    if (IsOpen()) {
        Release(handle_);
    }
    // With O_NOFOLLOW, open fails (ELOOP) when the last part of the path is a symbolic link.
    const int noFollow = links == Links::Refuse ? O_NOFOLLOW : 0;
    // The 0666 is narrowed by the process umask.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | noFollow, 0666);
    error = fd < 0 ? errno : 0;
    path_ = path;
    written_ = false;
    transient_ = false;
    handle_ = fd < 0 ? kNoHandle : fd;
    return fd >= 0;
}

bool ByteFile::CreateUnnamed(const std::filesystem::path& folder, int& error) {
    if (IsOpen()) {
        Release(handle_);
    }
    // O_TMPFILE opens the folder itself and makes a nameless file in it, with mode 0600. File
    // systems without support make the open fail, and that failure is what the caller sees.
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    error = fd < 0 ? errno : 0;
    path_ = folder;
    written_ = false;
    transient_ = false;
    handle_ = fd < 0 ? kNoHandle : fd;
    return fd >= 0;
}

bool ByteFile::OpenForWriting(const std::filesystem::path& path, int& error, Links links,
                              FileAccess access) {
    if (IsOpen()) {
        Release(handle_);
    }
    const int noFollow = links == Links::Refuse ? O_NOFOLLOW : 0;
    // The mode only matters when the file is created; an existing file keeps its permissions.
    // Without O_TRUNC, the file's contents stay until the caller calls Truncate.
    const mode_t mode = access == FileAccess::kOwnerOnly ? 0600 : 0666;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | noFollow, mode);
    error = fd < 0 ? errno : 0;
    path_ = path;
    written_ = false;
    transient_ = false;
    handle_ = fd < 0 ? kNoHandle : fd;
    return fd >= 0;
}

FileIdentity ByteFile::Identity() const {
    struct stat st {};
    if (::fstat(Fd(handle_), &st) != 0) {
        Fail(errno);
    }
    return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

int64_t ByteFile::Length() const {
    struct stat st {};
    if (::fstat(Fd(handle_), &st) != 0) {
        Fail(errno);
    }
    return st.st_size;
}

void ByteFile::SeekTo(int64_t offset) {
    // A negative offset is refused as EINVAL before lseek sees it.
    if (offset < 0) {
        Fail(EINVAL);
    }
    if (::lseek(Fd(handle_), offset, SEEK_SET) < 0) {
        Fail(errno);
    }
}

int64_t ByteFile::SeekToEnd() {
    // The answer is also the file's length: a 4096-byte file gives 4096.
    const off_t end = ::lseek(Fd(handle_), 0, SEEK_END);
    if (end < 0) {
        Fail(errno);
    }
    return end;
}

int64_t ByteFile::Position() const {
    const off_t at = ::lseek(Fd(handle_), 0, SEEK_CUR);
    if (at < 0) {
        Fail(errno);
    }
    return at;
}

size_t ByteFile::Read(void* buffer, size_t size) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    return TransferAll(size,
                       [&](size_t done) { return ::read(Fd(handle_), bytes + done, size - done); });
}

void ByteFile::Write(const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    // A write that passes no bytes before all are written counts as no room. For example, 30 of
    // 100 bytes written and then 0 raises ENOSPC.
    if (TransferAll(size, [&](size_t done) {
            return ::write(Fd(handle_), bytes + done, size - done);
        }) < size) {
        Fail(ENOSPC);
    }
}

size_t ByteFile::ReadAt(int64_t offset, void* buffer, size_t size) const {
    if (offset < 0) {
        Fail(EINVAL);
    }
    auto* bytes = static_cast<unsigned char*>(buffer);
    // pread takes the offset on each call, advanced by what is done. The descriptor's position is
    // untouched, which lets this method be const.
    return TransferAll(size, [&](size_t done) {
        return ::pread(Fd(handle_), bytes + done, size - done,
                       static_cast<off_t>(offset + static_cast<int64_t>(done)));
    });
}

void ByteFile::WriteAt(int64_t offset, const void* data, size_t size) {
    if (offset < 0) {
        Fail(EINVAL);
    }
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (TransferAll(size, [&](size_t done) {
            return ::pwrite(Fd(handle_), bytes + done, size - done,
                            static_cast<off_t>(offset + static_cast<int64_t>(done)));
        }) < size) {
        Fail(ENOSPC);
    }
}

void ByteFile::Truncate(int64_t length) {
    // ftruncate also lengthens the file, filling the added bytes with zeros.
    if (::ftruncate(Fd(handle_), length) != 0) {
        Fail(errno);
    }
}

void ByteFile::Sync() {
    if (::fsync(Fd(handle_)) != 0) {
        Fail(errno);
    }
}

void ByteFile::Close() {
    if (!IsOpen()) {
        return;
    }
    // The handle is cleared before closing, so even when close fails the object counts as closed
    // and the destructor does not close it again. EINTR is not treated as a failure.
    const int fd = Fd(std::exchange(handle_, kNoHandle));
    if (::close(fd) != 0 && errno != EINTR) {
        Fail(errno);
    }
}

}  // namespace wl
