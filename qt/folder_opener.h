#pragma once
// Opening a folder in the desktop's file manager, behind a function a test can replace so that
// no file manager starts.

#include <filesystem>
#include <functional>

namespace wl {

// True when the desktop took the folder; false when it could not open it.
using FolderOpener = std::function<bool(const std::filesystem::path& folder)>;

// The desktop's own way: its file manager shows the folder.
bool OpenInFileManager(const std::filesystem::path& folder);

}  // namespace wl
