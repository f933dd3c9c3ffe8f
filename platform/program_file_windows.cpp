#include <windows.h>

#include <vector>

#include "platform/program_file.h"

namespace wl {

std::filesystem::path ProgramFilePath() {
    // Grown until the whole path fits: a program may lie deeper than 260 characters.
    std::vector<wchar_t> buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            return {};
        }
        if (length < buffer.size()) {
            return std::filesystem::path(std::wstring(buffer.data(), length));
        }
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace wl
