#pragma once
// The main window's title: the product title and the program's version.

#include <optional>
#include <string>
#include <string_view>

#include "platform/program_file_version.h"

namespace wl {

// The program file's version (platform/program_file_version.h): its version resource on
// Windows, the version it was built as on Linux.
using ProgramVersion = FileVersion;

// "%s v%d.%d.%d", or "%s v%d.%d" when the third number is 0; the title alone without a version.
std::u16string WindowTitle(std::u16string_view appTitle,
                           const std::optional<ProgramVersion>& version);

}  // namespace wl
