#pragma once
// The section "Files" of a language file: the texts of the layers below this one (file errors,
// the system's words for its error codes, the formats of files and route files). They live in
// common/ (common/file_texts.h) so those layers can show them without knowing of language files;
// this section fills them.

#include <memory>

#include "common/file_texts.h"
#include "locale/string_section.h"

namespace wl {

class FileTextSection : public CStrSection {
  public:
    // Bound to texts of its own, which no layer shows: to try a language file.
    FileTextSection();
    // Bound to `texts`, which must outlive the section.
    explicit FileTextSection(FileTexts& texts);

    const FileTexts& texts() const { return texts_; }

  private:
    void BindAll();

    std::unique_ptr<FileTexts> own_;
    FileTexts& texts_;
};

// The section bound to the program's one FileTextTable(), built on first use.
FileTextSection& ProgramFileTextSection();

}  // namespace wl
