// Reading and writing a whole file in one piece, with the error texts the transfers show.

#include <new>

#include "common/file_texts.h"
#include "common/format.h"
#include "common/utf16.h"
#include "fs/file_ops.h"
#include "fs/whole_file_io.h"
#include "platform/file_error.h"

namespace wl {
namespace {

using internal::WholeFileIo;

// The text with the system's own words for the code after it: "... - 28 (No space left on
// device)", so that the number is not all the user is told.
std::u16string WithSystemWords(const std::u16string& format, std::u16string_view file, int code) {
    return Format(format, {file, code}) + u" (" + SystemErrorWords(code) + u")";
}

std::u16string Shown(const std::filesystem::path& path, std::u16string_view shownAs) {
    return shownAs.empty() ? PathToUtf16(path) : std::u16string(shownAs);
}

}  // namespace

bool ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& data, uint32_t& length,
                   std::u16string& error, int32_t largestAccepted, std::u16string_view shownAs) {
    const FileTexts& texts = FileTextTable();
    const std::u16string shown = Shown(path, shownAs);
    error.clear();
    std::vector<uint8_t>().swap(data);
    length = 0;
    WholeFileIo file;
    if (const int code = file.OpenToRead(path); code != 0) {
        error = WithSystemWords(texts.CantOpenFileFmt, shown, code);
        return false;
    }
    int64_t size = 0;
    if (const int code = file.Size(size); code != 0) {
        error = WithSystemWords(texts.CantGetFileSizeFmt, shown, code);
        return false;
    }
    if (size > static_cast<int64_t>(largestAccepted)) {
        error = Format(texts.FileTooBigFmt, {shown, largestAccepted, static_cast<long long>(size)});
        return false;
    }
    // Reading needs a length: an empty file cannot be read this way, and the text then carries
    // the code of "no data". Writing 0 bytes makes an empty file, as an instrument may hold an
    // empty block.
    int code = size == 0 ? internal::NoDataError() : 0;
    if (code == 0) {
        try {
            data.resize(static_cast<size_t>(size));
        } catch (const std::bad_alloc&) {
            code = internal::OutOfMemoryError();
        }
    }
    if (code == 0) {
        code = file.ReadAll(data.data(), data.size());
    }
    if (code != 0) {
        std::vector<uint8_t>().swap(data);
        error = WithSystemWords(texts.ErrReadingWholeFileFmt, shown, code);
        return false;
    }
    length = static_cast<uint32_t>(size);
    return true;
}

bool WriteWholeFile(const std::filesystem::path& path, const void* data, uint32_t length,
                    std::u16string& error, FileAccess access, std::u16string_view shownAs) {
    const FileTexts& texts = FileTextTable();
    const std::u16string shown = Shown(path, shownAs);
    error.clear();
    if (const int code = internal::RemoveFileEntry(path); code != 0) {
        error = WithSystemWords(texts.CantRemoveFileFmt, shown, code);
        return false;
    }
    if (!CreateEmptyFile(path, access)) {
        error = WithSystemWords(texts.CantCreateFileFmt, shown, LastSystemError());
        return false;
    }
    WholeFileIo file;
    if (const int code = file.OpenToReplace(path); code != 0) {
        error = WithSystemWords(texts.CantOpenFileFmt, shown, code);
        return false;
    }
    int code = file.WriteAll(static_cast<const uint8_t*>(data), length);
    // Some file systems (NFS, FUSE) report a full disk only when the file is closed.
    const int closeCode = file.Close();
    if (code == 0) {
        code = closeCode;
    }
    if (code != 0) {
        error = WithSystemWords(texts.CantWriteFileFmt, shown, code);
        return false;
    }
    return true;
}

}  // namespace wl
