// One whole read or write through a Linux file descriptor.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "fs/full_write_linux.h"
#include "fs/whole_file_io.h"

namespace wl::internal {
namespace {

int Fd(intptr_t handle) {
    return static_cast<int>(handle);
}

}  // namespace

WholeFileIo::~WholeFileIo() {
    if (handle_ != kNone) {
        ::close(Fd(handle_));
    }
}

int WholeFileIo::OpenToRead(const std::filesystem::path& path) {
    // O_NONBLOCK: a FIFO then shows length 0 instead of waiting for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    handle_ = fd < 0 ? kNone : fd;
    return fd < 0 ? errno : 0;
}

int WholeFileIo::OpenToReplace(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    handle_ = fd < 0 ? kNone : fd;
    return fd < 0 ? errno : 0;
}

int WholeFileIo::Size(int64_t& size) {
    struct stat info {};
    if (::fstat(Fd(handle_), &info) != 0) {
        return errno;
    }
    size = info.st_size;
    return 0;
}

int WholeFileIo::ReadAll(uint8_t* buffer, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(Fd(handle_), buffer + done, size - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return errno;
        }
        if (got == 0) {
            return NoDataError();  // the file is shorter than it claimed
        }
        done += static_cast<size_t>(got);
    }
    return 0;
}

int WholeFileIo::WriteAll(const uint8_t* data, size_t size) {
    return WriteFully(Fd(handle_), data, size);
}

int WholeFileIo::Close() {
    const int result = ::close(Fd(std::exchange(handle_, kNone)));
    return result == 0 ? 0 : errno;
}

int RemoveFileEntry(const std::filesystem::path& path) {
    struct stat info {};
    // lstat: a link at the path is removed itself, the file it points to stays as it is.
    if (::lstat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode) &&
        ::unlink(path.c_str()) != 0) {
        return errno;
    }
    return 0;
}

int NoDataError() {
    return ENODATA;
}

int OutOfMemoryError() {
    return ENOMEM;
}

}  // namespace wl::internal
