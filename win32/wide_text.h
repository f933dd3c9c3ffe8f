#pragma once
// The program's UTF-16 texts as the wide strings of the Windows calls: the same code units, so
// only the pointer's type changes.

#include <string>
#include <string_view>

namespace wl {

inline const wchar_t* Wide(const std::u16string& text) {
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

inline std::u16string FromWide(const wchar_t* text, size_t length) {
    return std::u16string(reinterpret_cast<const char16_t*>(text), length);
}

inline std::u16string FromWide(const wchar_t* text) {
    return FromWide(text, std::wstring_view(text).size());
}

}  // namespace wl
