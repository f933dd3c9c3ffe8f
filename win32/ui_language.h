#pragma once
// The language of the window system's own texts (the buttons of message boxes, the file
// choosers), following the language file the user chose.

#include <string>

namespace wl {

// Takes the locale of the loaded language file ("de", "en", "de_AT"). An unknown or empty locale
// leaves the system's own language.
void SetUiLanguage(const std::u16string& locale);

// The LANGID for MessageBoxExW; 0 for the system's language.
unsigned short UiLanguageId();

// The LANGID of a locale name, or 0 when Windows knows no such locale.
unsigned short LanguageIdOf(const std::u16string& locale);

}  // namespace wl
