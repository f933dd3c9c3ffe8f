#pragma once
// The user's own folders for the program's settings and data.

#include <filesystem>

namespace wl {

// Where the settings file lives: on Linux $XDG_CONFIG_HOME, else ~/.config; on Windows the local
// application-data folder (%LOCALAPPDATA%). Empty when there is none.
std::filesystem::path UserSettingsFolder();

// Where the program keeps the user's own data (the demo analyzer): on Linux $XDG_DATA_HOME, else
// ~/.local/share; on Windows the local application-data folder. Empty when there is none.
std::filesystem::path UserDataFolder();

// Where the program keeps what it records of its own work (the transfer journal): on Linux
// $XDG_STATE_HOME, else ~/.local/state; on Windows the local application-data folder. Empty when
// there is none.
std::filesystem::path UserStateFolder();

// An XDG base folder: `value` when it is an absolute path, else `home`/`belowHome` when `home`
// is one, else empty. A value that is unset, empty or relative is ignored, as the XDG rules say.
std::filesystem::path XdgFolder(const char* value, const char* home,
                                const std::filesystem::path& belowHome);

}  // namespace wl
