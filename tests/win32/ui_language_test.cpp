// The language id of the window system's own texts.

#include "win32/ui_language.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wl {
namespace {

// Locales map to language ids with or without a region. An empty or unknown locale gives 0, the
// neutral id.
TEST(UiLanguage, LocalesOfTheLanguageFilesGiveTheirLanguageIds) {
    struct Case {
        std::u16string locale;
        LANGID id;
    };
    const std::vector<Case> cases = {
        {u"de", MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN)},
        {u"en", MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)},
        {u"de_AT", MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN_AUSTRIAN)},
        {u"pt_BR", MAKELANGID(LANG_PORTUGUESE, SUBLANG_PORTUGUESE_BRAZILIAN)},
        {u"", 0},
        {u"xx_YY", 0},
    };
    for (const Case& c : cases) {
        // Each char16_t is narrowed to name the failing case, which is enough because these
        // locales are ASCII.
        EXPECT_EQ(LanguageIdOf(c.locale), c.id) << std::string(c.locale.begin(), c.locale.end());
    }
}

// SetUiLanguage stores shared state that UiLanguageId reads. An unknown name resets it to 0
// instead of keeping "de", and ending on "en" leaves English for the tests that follow.
TEST(UiLanguage, ChosenLanguageIsWhatMessageBoxesGet) {
    SetUiLanguage(u"de");
    EXPECT_EQ(UiLanguageId(), MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN));
    SetUiLanguage(u"unknown");
    EXPECT_EQ(UiLanguageId(), 0);
    SetUiLanguage(u"en");
    EXPECT_EQ(UiLanguageId(), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
}

}  // namespace
}  // namespace wl
