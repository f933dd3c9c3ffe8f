#include "platform/program_file_version.h"

#include "platform/program_version.h"

namespace wl {

std::optional<FileVersion> ProgramFileVersion() {
    // An ELF file has no version of its own: the one it was built as.
    return FileVersion{kProgramVersionMajor, kProgramVersionMinor, kProgramVersionPatch};
}

}  // namespace wl
