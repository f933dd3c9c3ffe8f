#include "platform/file_error.h"

#include "common/format.h"
#include "common/utf16.h"

namespace wl {

std::u16string FileErrorCauseText(int code) {
    static constexpr const char* kTexts[] = {
        "0 : No error occurred.",
        "1 : An unspecified error occurred.",
        "2 : The file couldn't be located.",
        "3 : All or part of the path is invalid.",
        "4 : The permitted number of open files was exceeded.",
        "5 : The file couldn't be accessed.",
        "6 : There was an attempt to use an invalid file handle.",
        "7 : The current working directory can't be removed.",
        "8 : There are no more directory entries.",
        "9 : There was an error trying to set the file pointer.",
        "10 : There was a hardware error.",
        "11 : SHARE.EXE wasn't loaded, or a shared region was locked.",
        "12 : There was an attempt to lock a region that was already locked.",
        "13 : The disk is full.",
        "14 : The end of file was reached.",
    };
    if (code >= 0 && code < static_cast<int>(std::size(kTexts))) {
        return AsciiToUtf16(kTexts[code]);
    }
    return Format("%d : unknown err", {code});
}

std::u16string FileErrorReason(int error) {
    return FileErrorCauseText(static_cast<int>(FileErrorCauseOf(error))) + u" (" +
           SystemErrorWords(error) + u")";
}

FileError::FileError(FileErrorCause cause, int error, const std::filesystem::path& path)
    : std::runtime_error(PathToUtf8(path) + ": " + Utf16ToUtf8(SystemErrorWords(error))),
      cause_(cause),
      error_(error),
      path_(path) {}

}  // namespace wl
