#pragma once
// Paths longer than the 260 characters of MAX_PATH reach Windows' file calls only in their
// extended form, "\\?\C:\..." or "\\?\UNC\server\share\...", which the system takes as it stands.

#include <filesystem>
#include <string>

namespace wl {

// The path as a Windows file call takes it: an absolute path in its extended form (normalized,
// since that form has no "." or ".." and only backslashes), anything else as it is.
std::wstring ExtendedPath(const std::filesystem::path& path);

}  // namespace wl
