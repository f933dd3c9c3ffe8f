/*
 * Binds every key a FileTexts lists to its member, either in a copy of its own or in the program's
 * FileTextTable().
 */
#include "locale/file_text_section.h"

namespace wl {

// own_ is declared before texts_, so it already exists when texts_ is bound to it.
FileTextSection::FileTextSection()
    : CStrSection(std::u16string(FileTexts::kSectionName)),
      own_(std::make_unique<FileTexts>()),
      texts_(*own_) {
    BindAll();
}

FileTextSection::FileTextSection(FileTexts& texts)
    : CStrSection(std::u16string(FileTexts::kSectionName)), texts_(texts) {
    BindAll();
}

void FileTextSection::BindAll() {
    for (const FileTexts::Binding& binding : texts_.bindings()) {
        AddString(binding.key, *binding.member, binding.defaultText);
    }
}

FileTextSection& ProgramFileTextSection() {
    // Bound once to FileTextTable(), so a load fills the texts that common/ code shows.
    static FileTextSection section(FileTextTable());
    return section;
}

}  // namespace wl
