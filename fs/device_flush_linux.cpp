// syncfs flushes the whole file system in one call, which is what an analyzer drive needs, and
// costs one wait however many files were written. Since Linux 5.8 it also reports write-back
// errors seen on that file system after the descriptor was opened.

#include "fs/device_flush.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_error.h"

namespace wl {
namespace {

int Fd(intptr_t handle) {
    return static_cast<int>(handle);
}

}  // namespace

DeviceFlush::DeviceFlush(const std::filesystem::path& path) {
    std::filesystem::path at = path.empty() ? std::filesystem::path(".") : path;
    for (;;) {
        const int fd = ::open(at.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd >= 0) {
            handle_ = fd;
            return;
        }
        openError_ = errno;
        // What does not exist yet will be made inside its nearest existing parent.
        std::filesystem::path parent = at.parent_path();
        if (parent.empty()) {
            parent = ".";
        }
        if (openError_ != ENOENT || parent == at) {
            return;
        }
        at = parent;
    }
}

DeviceFlush::~DeviceFlush() {
    if (handle_ != kNone) {
        ::close(Fd(handle_));
    }
}

bool DeviceFlush::Flush(std::u16string& reason) {
    if (handle_ == kNone) {
        reason = FileErrorReason(openError_ != 0 ? openError_ : EBADF);
        return false;
    }
    if (::syncfs(Fd(handle_)) != 0) {
        reason = FileErrorReason(errno);
        return false;
    }
    return true;
}

}  // namespace wl
