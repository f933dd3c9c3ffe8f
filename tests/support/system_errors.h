#pragma once
// The system's error codes the tests meet, as this platform reports them (errno values on Linux,
// GetLastError's codes on Windows), and the texts the program makes of them.

#include <string>

#include "common/utf16.h"
#include "platform/file_error.h"
#include "tests/support/host.h"

namespace wl::test {

struct SystemCodes {
    int missingFile;       // the file is not there
    int missingFolder;     // a folder on the way, or the folder listed, is not there
    int fileExists;        // something stands where a file is created anew
    int noData;            // a file ends before its data
    int renameOntoFolder;  // a file is renamed over a folder
    int notAFolder;        // a file is listed as a folder
};

inline constexpr SystemCodes kCodes =
    kOnWindows ? SystemCodes{2, 3, 80, 38, 5, 267} : SystemCodes{2, 2, 17, 61, 21, 20};

// " - 2 (No such file or directory)": the code and the system's words, after a path.
inline std::string CodeAndWords(int code) {
    return " - " + std::to_string(code) + " (" + Utf16ToUtf8(SystemErrorWords(code)) + ")";
}

// "2 : The file couldn't be located. (No such file or directory)"
inline std::string Reason(int code) {
    return Utf16ToUtf8(FileErrorReason(code));
}

}  // namespace wl::test
