// Appending under flock(2), with O_APPEND and fdatasync; a new file's or a rename's folder entry is
// made durable with fsync on the folder, which Linux needs for it to survive a power cut.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "fs/full_write_linux.h"
#include "fs/locked_append.h"

namespace wl {
namespace {

// Closes the descriptor when it goes out of scope.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int fd() const { return fd_; }

  private:
    int fd_;
};

std::filesystem::path FolderOfFile(const std::filesystem::path& file) {
    return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

int SyncFolder(const std::filesystem::path& folder) {
    const Descriptor handle(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (handle.fd() < 0) {
        return errno;
    }
    return ::fsync(handle.fd()) == 0 ? 0 : errno;
}

int WriteEverything(int fd, const std::string& bytes) {
    // One write in all but a full disk's case; what a short write left goes after it, still
    // under the caller's lock.
    return WriteFully(fd, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace

FileLock::FileLock(const std::filesystem::path& lockFile) {
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        error_ = errno;
        return;
    }
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            error_ = errno;
            ::close(fd);
            return;
        }
    }
    handle_ = fd;
}

FileLock::~FileLock() {
    if (handle_ != kNone) {
        ::close(static_cast<int>(handle_));  // lets go of the lock
    }
}

int AppendLine(const std::filesystem::path& file, std::string_view line) {
    bool created = false;
    int fd = ::open(file.c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(file.c_str(), O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        created = fd >= 0;
    }
    const Descriptor handle(fd);
    if (fd < 0) {
        return errno;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return errno;
    }
    std::string bytes;
    bytes.reserve(line.size() + 2);
    char last = '\n';
    if (info.st_size > 0 && ::pread(fd, &last, 1, info.st_size - 1) != 1) {
        return errno != 0 ? errno : EIO;
    }
    if (last != '\n') {
        bytes += '\n';
    }
    bytes.append(line);
    bytes += '\n';
    if (const int error = WriteEverything(fd, bytes); error != 0) {
        return error;
    }
    if (::fdatasync(fd) != 0) {
        return errno;
    }
    return created ? SyncFolder(FolderOfFile(file)) : 0;
}

int ReplaceFileDurably(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) {
        return errno;
    }
    return SyncFolder(FolderOfFile(to));
}

int CreateOwnFolderPath(const std::filesystem::path& folder) {
    std::filesystem::path level;
    for (const std::filesystem::path& component : folder) {
        level /= component;
        if (component.empty() || component.has_root_directory()) {
            continue;
        }
        struct stat info {};
        if (::stat(level.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
            continue;
        }
        // Another program may make the same level at the same moment: a folder there afterwards
        // is all that counts.
        if (::mkdir(level.c_str(), 0700) != 0) {
            const int error = errno;
            if (::stat(level.c_str(), &info) != 0) {
                return error;
            }
            if (!S_ISDIR(info.st_mode)) {
                return ENOTDIR;  // a file stands where the folder should be
            }
        }
    }
    return folder.empty() ? ENOENT : 0;
}

}  // namespace wl
