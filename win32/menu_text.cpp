#include "win32/menu_text.h"

#include <windows.h>

namespace wl {

std::u16string MenuItemText(std::u16string_view text) {
    std::u16string shown;
    for (const char16_t c : text) {
        shown += c;
        if (c == u'&') {
            shown += u'&';
        }
    }
    return shown;
}

std::u16string MenuTitleText(std::u16string_view text) {
    std::u16string shown = MenuItemText(text);
    for (size_t i = 0; i < shown.size(); ++i) {
        // The system's own idea of a letter or digit, in every script.
        if (::IsCharAlphaNumericW(static_cast<wchar_t>(shown[i]))) {
            shown.insert(i, 1, u'&');
            break;
        }
    }
    return shown;
}

}  // namespace wl
