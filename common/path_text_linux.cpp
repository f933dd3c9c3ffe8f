// Paths on Linux are bytes; the program takes them as UTF-8.

#include "common/utf16.h"

namespace wl {

// Ill-formed bytes in the path become U+FFFD, so two different paths can give the same text;
// PathToUtf16Exact gives nullopt for them instead.
std::u16string PathToUtf16(const std::filesystem::path& path) {
    return Utf8ToUtf16(path.native());
}

std::optional<std::u16string> PathToUtf16Exact(const std::filesystem::path& path) {
    return Utf8ToUtf16Exact(path.native());
}

// A text holding a lone surrogate gives nullopt, since UTF-8 bytes cannot carry it.
std::optional<std::filesystem::path> Utf16ToPath(std::u16string_view text) {
    auto bytes = Utf16ToUtf8Exact(text);
    if (!bytes) {
        return std::nullopt;
    }
    return std::filesystem::path(std::move(*bytes));
}

std::string PathToUtf8(const std::filesystem::path& path) {
    return path.native();
}

std::filesystem::path Utf8ToPath(std::string_view utf8) {
    return std::filesystem::path(std::string(utf8));
}

}  // namespace wl
