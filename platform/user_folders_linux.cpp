// The XDG base folders below the user's home.

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/user_folders.h"

namespace wl {
namespace {

// $HOME when it is absolute, else the user's entry in the password database.
const char* HomeFolder(std::vector<char>& buffer) {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return home;
    }
    passwd entry{};
    passwd* found = nullptr;
    buffer.resize(16384);
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) {
        return nullptr;
    }
    return entry.pw_dir;
}

}  // namespace

std::filesystem::path UserSettingsFolder() {
    std::vector<char> buffer;
    return XdgFolder(std::getenv("XDG_CONFIG_HOME"), HomeFolder(buffer), ".config");
}

std::filesystem::path UserDataFolder() {
    std::vector<char> buffer;
    return XdgFolder(std::getenv("XDG_DATA_HOME"), HomeFolder(buffer),
                     std::filesystem::path(".local") / "share");
}

std::filesystem::path UserStateFolder() {
    std::vector<char> buffer;
    return XdgFolder(std::getenv("XDG_STATE_HOME"), HomeFolder(buffer),
                     std::filesystem::path(".local") / "state");
}

}  // namespace wl
