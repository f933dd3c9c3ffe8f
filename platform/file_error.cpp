/*
 * Builds the error texts the transfers show from the program's own text table: the cause text on
 * its own, and the reason that adds the system's words in parentheses.
 */
#include "platform/file_error.h"

#include "common/file_texts.h"
#include "common/format.h"
#include "common/utf16.h"

namespace wl {

std::u16string FileErrorCauseText(int code) {
    const FileTexts& texts = FileTextTable();
    // Example: code 13 indexes the cause table directly, while -1 or a code past its end is
    // written through the unknown-cause format instead.
    if (code >= 0 && code < static_cast<int>(texts.FileErrorCauses.size())) {
        return texts.FileErrorCauses[static_cast<size_t>(code)];
    }
    return Format(texts.FileErrorCauseUnknownFmt, {code});
}

std::u16string FileErrorReason(int error) {
    return FileErrorCauseText(static_cast<int>(FileErrorCauseOf(error))) + u" (" +
           SystemErrorWords(error) + u")";
}

// The exception's message is the path in UTF-8 and the system's words, without the cause text.
FileError::FileError(FileErrorCause cause, int error, const std::filesystem::path& path)
    : std::runtime_error(PathToUtf8(path) + ": " + Utf16ToUtf8(SystemErrorWords(error))),
      cause_(cause),
      error_(error),
      path_(path) {}

}  // namespace wl
