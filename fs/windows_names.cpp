#include "fs/windows_names.h"

#include <array>

namespace wl {
namespace {

char16_t FoldCase(char16_t c) {
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

bool EqualsIgnoringCase(std::u16string_view text, std::u16string_view upper) {
    if (text.size() != upper.size()) {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        if (FoldCase(text[i]) != upper[i]) {
            return false;
        }
    }
    return true;
}

// Windows takes the part before the first dot, blanks at its end ignored, as the device's name:
// "nul.txt", "CON .log" and "com1.tar.gz" all open a device.
bool IsDeviceName(std::u16string_view name) {
    std::u16string_view base = name.substr(0, name.find(u'.'));
    while (!base.empty() && base.back() == u' ') {
        base.remove_suffix(1);
    }
    static constexpr std::array<std::u16string_view, 6> kDevices = {u"CON", u"PRN",    u"AUX",
                                                                    u"NUL", u"CONIN$", u"CONOUT$"};
    for (const std::u16string_view device : kDevices) {
        if (EqualsIgnoringCase(base, device)) {
            return true;
        }
    }
    // COM and LPT with one digit, or with a superscript one, two or three.
    if (base.size() != 4 || !(EqualsIgnoringCase(base.substr(0, 3), u"COM") ||
                              EqualsIgnoringCase(base.substr(0, 3), u"LPT"))) {
        return false;
    }
    const char16_t number = base[3];
    return (number >= u'0' && number <= u'9') || number == u'\u00B9' || number == u'\u00B2' ||
           number == u'\u00B3';
}

}  // namespace

std::u16string WindowsNameFlaw(std::u16string_view name) {
    for (const char16_t c : name) {
        if (c == u':') {
            return u"a colon names a drive or a data stream on Windows";
        }
        if (c < 0x20) {
            return u"Windows names cannot hold control characters";
        }
        if (std::u16string_view(u"<>\"|?*").find(c) != std::u16string_view::npos) {
            return u"Windows names cannot hold < > \" | ? or *";
        }
    }
    if (!name.empty() && (name.back() == u'.' || name.back() == u' ')) {
        return u"Windows drops a dot or a blank at the end of a name";
    }
    if (IsDeviceName(name)) {
        return u"it is the name of a device on Windows";
    }
    return {};
}

}  // namespace wl
