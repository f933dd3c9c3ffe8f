// File errors as Windows reports them: GetLastError's codes, mapped onto the causes the way the
// original platform's file exceptions map them.

#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <iterator>
#include <string>

#include "common/file_texts.h"
#include "common/format.h"
#include "platform/file_error.h"

namespace wl {
namespace {

// One row of the table FileErrorCauseOf searches: a system code and the cause shown for it.
struct CauseOfCode {
    DWORD code;
    FileErrorCause cause;
};

using C = FileErrorCause;

// Searched front to back, so only a code's first row counts. Codes not listed here, such as
// ERROR_INVALID_PARAMETER, ERROR_IO_DEVICE or ERROR_NOT_ENOUGH_MEMORY, become Generic. Several
// network and write codes land on AccessDenied, and ERROR_DISK_CHANGE on FileNotFound.
constexpr CauseOfCode kCauses[] = {
    {ERROR_FILE_NOT_FOUND, C::FileNotFound},
    {ERROR_PATH_NOT_FOUND, C::BadPath},
    {ERROR_TOO_MANY_OPEN_FILES, C::TooManyOpenFiles},
    {ERROR_ACCESS_DENIED, C::AccessDenied},
    {ERROR_INVALID_HANDLE, C::InvalidFile},
    {ERROR_BAD_FORMAT, C::InvalidFile},
    {ERROR_INVALID_ACCESS, C::AccessDenied},
    {ERROR_INVALID_DRIVE, C::BadPath},
    {ERROR_CURRENT_DIRECTORY, C::RemoveCurrentDir},
    {ERROR_NOT_SAME_DEVICE, C::BadPath},
    {ERROR_NO_MORE_FILES, C::DirectoryFull},
    {ERROR_WRITE_PROTECT, C::AccessDenied},
    {ERROR_BAD_UNIT, C::HardIO},
    {ERROR_NOT_READY, C::HardIO},
    {ERROR_BAD_COMMAND, C::HardIO},
    {ERROR_CRC, C::HardIO},
    {ERROR_BAD_LENGTH, C::BadSeek},
    {ERROR_SEEK, C::BadSeek},
    {ERROR_NOT_DOS_DISK, C::InvalidFile},
    {ERROR_SECTOR_NOT_FOUND, C::BadSeek},
    {ERROR_WRITE_FAULT, C::AccessDenied},
    {ERROR_READ_FAULT, C::BadSeek},
    {ERROR_SHARING_VIOLATION, C::SharingViolation},
    {ERROR_LOCK_VIOLATION, C::LockViolation},
    {ERROR_WRONG_DISK, C::BadPath},
    {ERROR_SHARING_BUFFER_EXCEEDED, C::TooManyOpenFiles},
    {ERROR_HANDLE_EOF, C::EndOfFile},
    {ERROR_HANDLE_DISK_FULL, C::DiskFull},
    {ERROR_DUP_NAME, C::BadPath},
    {ERROR_BAD_NETPATH, C::BadPath},
    {ERROR_NETWORK_BUSY, C::AccessDenied},
    {ERROR_DEV_NOT_EXIST, C::BadPath},
    {ERROR_ADAP_HDW_ERR, C::HardIO},
    {ERROR_BAD_NET_RESP, C::AccessDenied},
    {ERROR_UNEXP_NET_ERR, C::HardIO},
    {ERROR_BAD_REM_ADAP, C::InvalidFile},
    {ERROR_NO_SPOOL_SPACE, C::DirectoryFull},
    {ERROR_NETNAME_DELETED, C::AccessDenied},
    {ERROR_NETWORK_ACCESS_DENIED, C::AccessDenied},
    {ERROR_BAD_DEV_TYPE, C::InvalidFile},
    {ERROR_BAD_NET_NAME, C::BadPath},
    {ERROR_TOO_MANY_NAMES, C::TooManyOpenFiles},
    {ERROR_SHARING_PAUSED, C::BadPath},
    {ERROR_REQ_NOT_ACCEP, C::AccessDenied},
    {ERROR_FILE_EXISTS, C::AccessDenied},
    {ERROR_CANNOT_MAKE, C::AccessDenied},
    {ERROR_ALREADY_ASSIGNED, C::BadPath},
    {ERROR_INVALID_PASSWORD, C::AccessDenied},
    {ERROR_NET_WRITE_FAULT, C::HardIO},
    {ERROR_DISK_CHANGE, C::FileNotFound},
    {ERROR_DRIVE_LOCKED, C::LockViolation},
    {ERROR_BUFFER_OVERFLOW, C::BadPath},
    {ERROR_DISK_FULL, C::DiskFull},
    {ERROR_NO_MORE_SEARCH_HANDLES, C::TooManyOpenFiles},
    {ERROR_INVALID_TARGET_HANDLE, C::InvalidFile},
    {ERROR_INVALID_CATEGORY, C::HardIO},
    {ERROR_INVALID_NAME, C::BadPath},
    {ERROR_INVALID_LEVEL, C::BadPath},
    {ERROR_NO_VOLUME_LABEL, C::BadPath},
    {ERROR_NEGATIVE_SEEK, C::BadSeek},
    {ERROR_SEEK_ON_DEVICE, C::BadSeek},
    {ERROR_DIR_NOT_ROOT, C::BadPath},
    {ERROR_DIR_NOT_EMPTY, C::RemoveCurrentDir},
    {ERROR_LABEL_TOO_LONG, C::BadPath},
    {ERROR_BAD_PATHNAME, C::BadPath},
    {ERROR_LOCK_FAILED, C::LockViolation},
    {ERROR_BUSY, C::AccessDenied},
    {ERROR_INVALID_ORDINAL, C::InvalidFile},
    {ERROR_ALREADY_EXISTS, C::AccessDenied},
    {ERROR_INVALID_EXE_SIGNATURE, C::InvalidFile},
    {ERROR_BAD_EXE_FORMAT, C::InvalidFile},
    {ERROR_FILENAME_EXCED_RANGE, C::BadPath},
    {ERROR_META_EXPANSION_TOO_LONG, C::BadPath},
    {ERROR_DIRECTORY, C::BadPath},
    {ERROR_OPERATION_ABORTED, C::HardIO},
    {ERROR_IO_INCOMPLETE, C::HardIO},
    {ERROR_IO_PENDING, C::HardIO},
    {ERROR_SWAPERROR, C::AccessDenied},
    {ERROR_CANT_RESOLVE_FILENAME, C::BadPath},
};

// What the C runtime's errno values (std::filesystem reports them on this platform) are called
// among the system's codes.
struct CodeOfErrno {
    // Compared with an error_code's value whenever its category is not the system's.
    int errnoValue;
    DWORD code;
};

// SystemErrorOf turns an errno into the system code that FileErrorCauseOf and SystemErrorWords
// then look up. Each errno appears once, but several share a code: EMFILE and ENFILE both give too
// many open files, and EACCES, EPERM and EISDIR all give access denied. Once mapped, they cannot
// be told apart.
constexpr CodeOfErrno kCodesOfErrno[] = {
    {ENOENT, ERROR_FILE_NOT_FOUND},
    {ENOTDIR, ERROR_DIRECTORY},
    {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
    {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
    {ENFILE, ERROR_TOO_MANY_OPEN_FILES},
    {EACCES, ERROR_ACCESS_DENIED},
    {EPERM, ERROR_ACCESS_DENIED},
    {EISDIR, ERROR_ACCESS_DENIED},
    {EROFS, ERROR_WRITE_PROTECT},
    {EBADF, ERROR_INVALID_HANDLE},
    {EINVAL, ERROR_INVALID_PARAMETER},
    {EIO, ERROR_IO_DEVICE},
    {EBUSY, ERROR_BUSY},
    {EEXIST, ERROR_ALREADY_EXISTS},
    {ENOTEMPTY, ERROR_DIR_NOT_EMPTY},
    {EXDEV, ERROR_NOT_SAME_DEVICE},
    {ENOSPC, ERROR_DISK_FULL},
    {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
};

// The system's codes that have words of the program's own, in the language of the program; the
// same keys as the corresponding errno values on Linux.
struct WordsOfCode {
    // A pointer to a FileTexts member, so the table stays constant and a text is read from
    // FileTextTable only when its code matches.
    DWORD code;
    std::u16string FileTexts::*words;
};

// Windows' code for a full quota, which mingw-w64's headers do not name.
constexpr DWORD kDiskQuotaExceeded = 1295;

// Searched before FormatMessageW, first match winning. Codes share texts: both not-found codes
// read as no such file, and the sharing, lock and busy codes all read as busy.
constexpr WordsOfCode kWords[] = {
    {ERROR_FILE_NOT_FOUND, &FileTexts::SysNoSuchFile},
    {ERROR_PATH_NOT_FOUND, &FileTexts::SysNoSuchFile},
    {ERROR_TOO_MANY_OPEN_FILES, &FileTexts::SysTooManyOpenFiles},
    {ERROR_ACCESS_DENIED, &FileTexts::SysPermissionDenied},
    {ERROR_NETWORK_ACCESS_DENIED, &FileTexts::SysPermissionDenied},
    {ERROR_INVALID_HANDLE, &FileTexts::SysBadFileHandle},
    {ERROR_NOT_ENOUGH_MEMORY, &FileTexts::SysOutOfMemory},
    {ERROR_OUTOFMEMORY, &FileTexts::SysOutOfMemory},
    {ERROR_WRITE_PROTECT, &FileTexts::SysReadOnly},
    {ERROR_NOT_READY, &FileTexts::SysNoDevice},
    {ERROR_DEV_NOT_EXIST, &FileTexts::SysNoDevice},
    {ERROR_CRC, &FileTexts::SysIoError},
    {ERROR_IO_DEVICE, &FileTexts::SysIoError},
    {ERROR_WRITE_FAULT, &FileTexts::SysIoError},
    {ERROR_READ_FAULT, &FileTexts::SysIoError},
    {ERROR_SHARING_VIOLATION, &FileTexts::SysBusy},
    {ERROR_LOCK_VIOLATION, &FileTexts::SysBusy},
    {ERROR_BUSY, &FileTexts::SysBusy},
    {ERROR_HANDLE_EOF, &FileTexts::SysNoData},
    {ERROR_HANDLE_DISK_FULL, &FileTexts::SysNoSpace},
    {ERROR_DISK_FULL, &FileTexts::SysNoSpace},
    {kDiskQuotaExceeded, &FileTexts::SysQuota},
    {ERROR_FILE_EXISTS, &FileTexts::SysExists},
    {ERROR_ALREADY_EXISTS, &FileTexts::SysExists},
    {ERROR_INVALID_PARAMETER, &FileTexts::SysInvalidArgument},
    {ERROR_NOT_SAME_DEVICE, &FileTexts::SysCrossDevice},
    {ERROR_DIRECTORY, &FileTexts::SysNotAFolder},
    {ERROR_DIR_NOT_EMPTY, &FileTexts::SysNotEmpty},
    {ERROR_FILENAME_EXCED_RANGE, &FileTexts::SysNameTooLong},
    {ERROR_FILE_TOO_LARGE, &FileTexts::SysFileTooLarge},
    {ERROR_TOO_MANY_LINKS, &FileTexts::SysTooManyLinks},
    {ERROR_CANT_RESOLVE_FILENAME, &FileTexts::SysLinkLoop},
};

}  // namespace

// Zero has no row, so it is answered first. Codes are compared as DWORD, so a negative int matches
// only the code with the same bits.
FileErrorCause FileErrorCauseOf(int error) {
    if (error == 0) {
        return FileErrorCause::None;
    }
    for (const CauseOfCode& entry : kCauses) {
        if (entry.code == static_cast<DWORD>(error)) {
            return entry.cause;
        }
    }
    return FileErrorCause::Generic;
}

// The program's own text comes first. Any other code gets the system's message in the default
// language, or the unknown-error format when the system has none.
std::u16string SystemErrorWords(int error) {
    for (const WordsOfCode& entry : kWords) {
        if (entry.code == static_cast<DWORD>(error)) {
            return FileTextTable().*entry.words;
        }
    }
    wchar_t* text = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address
    // through the buffer argument, hence &text cast to the buffer's type. The returned length
    // counts characters without the terminator.
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(error), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
        reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    if (length == 0 || text == nullptr) {
        return Format(FileTextTable().SysUnknownErrorFmt, {error});
    }
    // Copied out before LocalFree releases the system's buffer.
    std::u16string words(reinterpret_cast<const char16_t*>(text), length);
    ::LocalFree(text);
    // The system's texts end with a line break, which would break the one-line messages.
    while (!words.empty() &&
           (words.back() == u'\n' || words.back() == u'\r' || words.back() == u' ')) {
        // Example: a message ending in "\r\n" loses both characters and any spaces before them; a
        // text of nothing else ends up empty.
        words.pop_back();
    }
    return words;
}

// The DWORD is kept in an int, and SetLastSystemError's cast back gives the same bits.
int LastSystemError() {
    return static_cast<int>(::GetLastError());
}

void SetLastSystemError(int error) {
    ::SetLastError(static_cast<DWORD>(error));
}

// A system-category value already is a Windows code. Any other category's value is read as an
// errno and mapped through the table, so ENOSPC becomes ERROR_DISK_FULL. An errno not in the table
// becomes ERROR_GEN_FAILURE, and an empty error_code gives 0.
int SystemErrorOf(const std::error_code& error) {
    if (error.category() == std::system_category()) {
        return error.value();
    }
    for (const CodeOfErrno& entry : kCodesOfErrno) {
        if (entry.errnoValue == error.value()) {
            return static_cast<int>(entry.code);
        }
    }
    return error ? static_cast<int>(ERROR_GEN_FAILURE) : 0;
}

}  // namespace wl
