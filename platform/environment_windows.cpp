/*
 * Looks a variable up in the wide environment: the UTF-8 name becomes UTF-16 for _wgetenv, and the
 * value comes back as UTF-8. An unset variable gives nothing, and a set but empty one gives an
 * empty text.
 */
#include <cstdlib>
#include <string_view>

#include "common/utf16.h"
#include "platform/environment.h"

namespace wl {

std::optional<std::string> EnvironmentValue(const char* name) {
    const std::u16string wideName = Utf8ToUtf16(name);
    const wchar_t* value = ::_wgetenv(reinterpret_cast<const wchar_t*>(wideName.c_str()));
    if (value == nullptr) {
        return std::nullopt;
    }
    const std::wstring_view text(value);
    return Utf16ToUtf8(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

}  // namespace wl
