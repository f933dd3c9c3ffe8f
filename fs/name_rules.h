#pragma once
// Inside the file operations: what this system's file names can hold.

#include <string_view>

namespace wl::internal {

// Whether `name` (one component, already free of separators) can be a file or folder name here
// exactly as it stands: on Linux it needs a UTF-8 form; on Windows it must also follow Windows'
// naming rules (see windows_names.h).
bool SystemCanHoldName(std::u16string_view name);

}  // namespace wl::internal
