#pragma once
// Writing a whole buffer to a file descriptor: a write may put fewer bytes than asked (a signal, a
// disk filling up), and the rest must follow until all is written or the system says why not.

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

namespace wl {

// 0 once every byte is written, else the system's error (EIO where a write put nothing and said
// nothing).
inline int WriteFully(int fd, const uint8_t* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t put = ::write(fd, data + done, size - done);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return put < 0 ? errno : EIO;
        }
        done += static_cast<size_t>(put);
    }
    return 0;
}

}  // namespace wl
