#pragma once
// Inside the file operations: one enumeration of one folder, for the recursive listing.

#include <filesystem>
#include <functional>
#include <vector>

#include "fs/file_ops.h"

namespace wl::internal {

// The entries of `folder` in the order the system enumerates them: its files (and every entry
// that is no folder, links to folders included) go straight to `visit`, its subfolders to
// `subfolders`. Answers 0, or the system's error code that cut the listing short.
int ListOneFolder(const std::filesystem::path& folder,
                  const std::function<void(const TreeEntry&)>& visit,
                  std::vector<std::filesystem::path>& subfolders);

}  // namespace wl::internal
