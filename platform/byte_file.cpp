// What byte files do alike on every platform; the system's calls are in byte_file_OS.cpp.

#include <utility>

#include "platform/byte_file.h"
#include "platform/file_error.h"

namespace wl {

// The other object is left with kNoHandle, so its destructor does not close the handle that now
// belongs here.
ByteFile::ByteFile(ByteFile&& other) noexcept
    : handle_(std::exchange(other.handle_, kNoHandle)),
      written_(other.written_),
      transient_(other.transient_),
      path_(std::move(other.path_)) {}

ByteFile& ByteFile::operator=(ByteFile&& other) noexcept {
    // On a self-move the handle would first be closed and then kept as if it were still open.
    if (this != &other) {
        // The file held until now is closed without checking the result, as the destructor does.
        if (IsOpen()) {
            Release(handle_);
        }
        handle_ = std::exchange(other.handle_, kNoHandle);
        written_ = other.written_;
        transient_ = other.transient_;
        path_ = std::move(other.path_);
    }
    return *this;
}

ByteFile::~ByteFile() {
    if (IsOpen()) {
        Release(handle_);
    }
}

// Turns the system's code into a FileError that carries the file's path. For files made by
// CreateUnnamed, that path is the folder.
void ByteFile::Fail(int error) const {
    throw FileError(FileErrorCauseOf(error), error, path_);
}

}  // namespace wl
