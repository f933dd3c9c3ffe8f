#include "locale/settings_file.h"

#include <system_error>

#include "locale/profile.h"
#include "platform/user_folders.h"

namespace wl {
namespace {

constexpr std::u16string_view kSection = u"Settings";
constexpr std::u16string_view kKey = u"Language";
// Named after the window program, whichever program reads it.
constexpr const char* kSettingsFileName = "wayload.ini";

std::filesystem::path InFolder(const std::filesystem::path& folder) {
    return folder.empty() ? folder : folder / kSettingsFileName;
}

}  // namespace

std::filesystem::path SettingsFilePath(const char* xdgConfigHome, const char* home) {
    return InFolder(XdgFolder(xdgConfigHome, home, ".config"));
}

std::filesystem::path SettingsFilePath() {
    return InFolder(UserSettingsFolder());
}

std::u16string GetLanguageFileName(const std::filesystem::path& settingsFile) {
    std::u16string name;
    ReadProfileString(settingsFile, kSection, kKey, kDefaultLanguageFileName, name);
    return name;
}

bool SaveLanguageSetting(const std::filesystem::path& settingsFile, std::u16string_view fileName) {
    if (settingsFile.empty()) {
        return false;
    }
    std::error_code ignored;  // a failure shows in the write that follows
    std::filesystem::create_directories(settingsFile.parent_path(), ignored);
    return WriteProfileString(settingsFile, kSection, kKey, fileName);
}

}  // namespace wl
