/*
 * Picks an XDG base folder from an environment value or the home folder; each counts only when it
 * starts with '/'.
 */
#include "platform/user_folders.h"

#include "common/utf16.h"

namespace wl {
namespace {

bool IsAbsoluteFolder(const char* value) {
    return value != nullptr && value[0] == '/';
}

}  // namespace

std::filesystem::path XdgFolder(const char* value, const char* home,
                                const std::filesystem::path& belowHome) {
    if (IsAbsoluteFolder(value)) {
        return Utf8ToPath(value);
    }
    if (IsAbsoluteFolder(home)) {
        // For example, home "/home/a" with ".config" gives "/home/a/.config".
        return Utf8ToPath(home) / belowHome;
    }
    return {};
}

}  // namespace wl
