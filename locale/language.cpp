/*
 * Reads a language file's locale and loads every text section from it. LoadLanguage fills each
 * table in turn from the same file, then asks LanguageLocale. LanguageLocale accepts the key's
 * value only in the shape IsLocaleName checks, so any other value falls back to kBuiltInLocale.
 */
#include "locale/language.h"

#include <cstddef>

#include "locale/file_text_section.h"
#include "locale/profile.h"
#include "locale/drive_texts.h"
#include "locale/journal_texts.h"
#include "locale/program_texts.h"
#include "locale/progress_texts.h"
#include "locale/string_table.h"

namespace wl {
namespace {

constexpr std::u16string_view kSection = u"Language";
constexpr std::u16string_view kKey = u"Locale";

bool IsAsciiLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool IsAsciiLetterOrDigit(char16_t c) {
    return IsAsciiLetter(c) || (c >= u'0' && c <= u'9');
}

// Two or three letters, then any number of "_" or "-" each followed by two to eight letters or
// digits: what names a locale, and nothing that could name a path.
bool IsLocaleName(std::u16string_view name) {
    size_t at = 0;
    while (at < name.size() && IsAsciiLetter(name[at])) {
        ++at;
    }
    // The letters before the first separator: "de" and "pt" pass, while "e" and "deut" fail. A
    // name that is empty or starts with a digit or separator also fails, with at still 0.
    if (at < 2 || at > 3) {
        return false;
    }
    while (at < name.size()) {
        if (name[at] != u'_' && name[at] != u'-') {
            return false;
        }
        // at now points past the separator, so a trailing one, as in "de_", gives a run of zero
        // and fails.
        const size_t start = ++at;
        while (at < name.size() && IsAsciiLetterOrDigit(name[at])) {
            ++at;
        }
        if (at - start < 2 || at - start > 8) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::u16string LanguageLocale(const std::filesystem::path& languageFile) {
    std::u16string locale;
    // A missing file or key gives kBuiltInLocale, which itself passes the check.
    ReadProfileString(languageFile, kSection, kKey, kBuiltInLocale, locale);
    return IsLocaleName(locale) ? locale : std::u16string(kBuiltInLocale);
}

std::u16string LoadLanguage(const std::filesystem::path& languageFile) {
    StringTable().LoadFromFile(languageFile);
    ProgramTextTable().LoadFromFile(languageFile);
    ProgressTextTable().LoadFromFile(languageFile);
    DriveTextTable().LoadFromFile(languageFile);
    JournalTextTable().LoadFromFile(languageFile);
    ProgramFileTextSection().LoadFromFile(languageFile);
    return LanguageLocale(languageFile);
}

}  // namespace wl
