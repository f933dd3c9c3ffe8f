// File errors as Linux reports them: errno values.

#include <cerrno>
#include <cstring>

#include "common/file_texts.h"
#include "common/utf16.h"
#include "platform/file_error.h"

namespace wl {

// Zero means no error; several related errno values share one cause, and any value not listed, a
// negative one included, becomes Generic.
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
        // A read-only file system, a folder opened as a file and a running program's file are all
        // shown as access denied, beside the permission errors.
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case ETXTBSY:
            return FileErrorCause::AccessDenied;
        case EBADF:
            return FileErrorCause::InvalidFile;
        case ESPIPE:
        // An offset out of range reads as a bad seek, and so does EINVAL from any call, not only a
        // seek.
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
        // Running out of space, exceeding the quota, or going past the largest file size all read
        // as a full disk.
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return FileErrorCause::DiskFull;
        default:
            return FileErrorCause::Generic;
    }
}

// The common values point into the program's text table, so they show in the program's language.
// Any other value, 0 or an unknown one included, takes strerror's text passed through Utf8ToUtf16.
std::u16string SystemErrorWords(int error) {
    const FileTexts& texts = FileTextTable();
    // The common codes in the language of the program; the rest in the C library's words.
    const std::u16string* words = nullptr;
    switch (error) {
        case EPERM:
            words = &texts.SysOperationNotPermitted;
            break;
        case ENOENT:
            words = &texts.SysNoSuchFile;
            break;
        case EIO:
            words = &texts.SysIoError;
            break;
        case ENXIO:
            words = &texts.SysNoDeviceOrAddress;
            break;
        case EBADF:
            words = &texts.SysBadFileHandle;
            break;
        case ENOMEM:
            words = &texts.SysOutOfMemory;
            break;
        case EACCES:
            words = &texts.SysPermissionDenied;
            break;
        case EBUSY:
            words = &texts.SysBusy;
            break;
        case EEXIST:
            words = &texts.SysExists;
            break;
        case EXDEV:
            words = &texts.SysCrossDevice;
            break;
        case ENODEV:
            words = &texts.SysNoDevice;
            break;
        case ENOTDIR:
            words = &texts.SysNotAFolder;
            break;
        case EISDIR:
            words = &texts.SysIsAFolder;
            break;
        case EINVAL:
            words = &texts.SysInvalidArgument;
            break;
        case ENFILE:
            words = &texts.SysTooManyOpenFilesInSystem;
            break;
        case EMFILE:
            words = &texts.SysTooManyOpenFiles;
            break;
        case ETXTBSY:
            words = &texts.SysProgramFileBusy;
            break;
        case EFBIG:
            words = &texts.SysFileTooLarge;
            break;
        case ENOSPC:
            words = &texts.SysNoSpace;
            break;
        case EROFS:
            words = &texts.SysReadOnly;
            break;
        case EMLINK:
            words = &texts.SysTooManyLinks;
            break;
        case ENAMETOOLONG:
            words = &texts.SysNameTooLong;
            break;
        case ENOTEMPTY:
            words = &texts.SysNotEmpty;
            break;
        case ELOOP:
            words = &texts.SysLinkLoop;
            break;
        case ENODATA:
            words = &texts.SysNoData;
            break;
        case EDQUOT:
            words = &texts.SysQuota;
            break;
        default:
            break;
    }
    return words != nullptr ? *words : Utf8ToUtf16(std::strerror(error));
}

// errno is kept per thread, so a caller can save a failure's code here and put it back with
// SetLastSystemError after calls that change errno.
int LastSystemError() {
    return errno;
}

void SetLastSystemError(int error) {
    errno = error;
}

// The value is returned unchanged; an empty error_code gives 0, which FileErrorCauseOf reads as no
// error.
int SystemErrorOf(const std::error_code& error) {
    // Both of std::filesystem's categories carry errno values here.
    return error.value();
}

}  // namespace wl
