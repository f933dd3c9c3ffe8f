// Paths on Windows are UTF-16, wchar_t for wchar_t: they meet texts without any code page.

#include "common/utf16.h"

namespace wl {
namespace {

std::u16string_view Units(const std::filesystem::path& path) {
    const std::wstring& native = path.native();
    return {reinterpret_cast<const char16_t*>(native.data()), native.size()};
}

// A lone surrogate is the one thing UTF-16 can hold that UTF-8 cannot.
bool HasLoneSurrogate(std::u16string_view text) {
    return !Utf16ToUtf8Exact(text).has_value();
}

std::filesystem::path FromUnits(std::u16string_view text) {
    return std::filesystem::path(
        std::wstring(reinterpret_cast<const wchar_t*>(text.data()), text.size()));
}

}  // namespace

std::u16string PathToUtf16(const std::filesystem::path& path) {
    return std::u16string(Units(path));
}

// A lone surrogate is refused as on Linux, so that what one platform packs the other can unpack.
std::optional<std::u16string> PathToUtf16Exact(const std::filesystem::path& path) {
    const std::u16string_view units = Units(path);
    if (HasLoneSurrogate(units)) {
        return std::nullopt;
    }
    return std::u16string(units);
}

std::optional<std::filesystem::path> Utf16ToPath(std::u16string_view text) {
    if (HasLoneSurrogate(text)) {
        return std::nullopt;
    }
    return FromUnits(text);
}

std::string PathToUtf8(const std::filesystem::path& path) {
    return Utf16ToUtf8(Units(path));
}

std::filesystem::path Utf8ToPath(std::string_view utf8) {
    return FromUnits(Utf8ToUtf16(utf8));
}

}  // namespace wl
