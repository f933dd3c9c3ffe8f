// File errors as Linux reports them: errno values.

#include <cerrno>
#include <cstring>

#include "common/utf16.h"
#include "platform/file_error.h"

namespace wl {

FileErrorCause FileErrorCauseOf(int error) {
    switch (error) {
        case 0:
            return FileErrorCause::None;
        case ENOENT:
            return FileErrorCause::FileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return FileErrorCause::BadPath;
        case EMFILE:
        case ENFILE:
            return FileErrorCause::TooManyOpenFiles;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case ETXTBSY:
            return FileErrorCause::AccessDenied;
        case EBADF:
            return FileErrorCause::InvalidFile;
        case ESPIPE:
        case EOVERFLOW:
        case EINVAL:
            return FileErrorCause::BadSeek;
        case EIO:
        case ENXIO:
        case ENODEV:
            return FileErrorCause::HardIO;
        case EBUSY:
            return FileErrorCause::SharingViolation;
        case EDEADLK:
        case ENOLCK:
            return FileErrorCause::LockViolation;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return FileErrorCause::DiskFull;
        default:
            return FileErrorCause::Generic;
    }
}

std::u16string SystemErrorWords(int error) {
    return Utf8ToUtf16(std::strerror(error));
}

int LastSystemError() {
    return errno;
}

void SetLastSystemError(int error) {
    errno = error;
}

int SystemErrorOf(const std::error_code& error) {
    // Both of std::filesystem's categories carry errno values here.
    return error.value();
}

}  // namespace wl
