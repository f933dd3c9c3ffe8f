#pragma once
// Opens a folder in the desktop's file manager; windows that do so take the opener as a
// function, so that their tests need not start one.

#include <windows.h>

#include <filesystem>
#include <functional>

namespace wl {

// True when the file manager was started on `folder`; `owner` is the window a failure box of
// the shell's own would stand over.
using FolderOpener = std::function<bool(HWND owner, const std::filesystem::path& folder)>;

// The shell's "open" verb on the folder: Explorer, or whatever the user made the default.
bool OpenInFileManager(HWND owner, const std::filesystem::path& folder);

}  // namespace wl
