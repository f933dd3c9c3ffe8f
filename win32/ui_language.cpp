#include "win32/ui_language.h"

#include <windows.h>

#include <algorithm>

#include "win32/wide_text.h"

namespace wl {
namespace {

LANGID uiLanguage = 0;

}  // namespace

unsigned short LanguageIdOf(const std::u16string& locale) {
    if (locale.empty()) {
        return 0;
    }
    // The language files write "de_AT" as translations are named; Windows writes "de-AT".
    std::wstring name = Wide(locale);
    std::replace(name.begin(), name.end(), L'_', L'-');
    const LCID lcid = LocaleNameToLCID(name.c_str(), 0);
    if (lcid == 0 || lcid == LOCALE_CUSTOM_UNSPECIFIED) {
        return 0;
    }
    const LANGID id = LANGIDFROMLCID(lcid);
    // A bare language ("de") is taken as its main country's, whose resources exist.
    if (SUBLANGID(id) == SUBLANG_NEUTRAL) {
        return MAKELANGID(PRIMARYLANGID(id), SUBLANG_DEFAULT);
    }
    return id;
}

void SetUiLanguage(const std::u16string& locale) {
    uiLanguage = LanguageIdOf(locale);
    // The common dialogs load their texts in the thread's language; 0 goes back to the user's.
    SetThreadUILanguage(uiLanguage);
}

unsigned short UiLanguageId() {
    return uiLanguage;
}

}  // namespace wl
