#include "locale/settings_file.h"

#include <optional>
#include <system_error>

#include "common/utf16.h"
#include "locale/profile.h"
#include "platform/user_folders.h"

namespace wl {
namespace {

constexpr std::u16string_view kSection = u"Settings";
constexpr std::u16string_view kKey = u"Language";
constexpr std::u16string_view kMountKey = u"MountAnalyzers";
constexpr std::u16string_view kFoldersSection = u"Folders";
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

namespace {

bool SaveSetting(const std::filesystem::path& settingsFile, std::u16string_view key,
                 std::u16string_view value) {
    if (settingsFile.empty()) {
        return false;
    }
    std::error_code ignored;  // a failure shows in the write that follows
    std::filesystem::create_directories(settingsFile.parent_path(), ignored);
    return WriteProfileString(settingsFile, kSection, key, value);
}

}  // namespace

bool SaveLanguageSetting(const std::filesystem::path& settingsFile, std::u16string_view fileName) {
    return SaveSetting(settingsFile, kKey, fileName);
}

bool GetMountAnalyzers(const std::filesystem::path& settingsFile) {
    std::u16string value;
    ReadProfileString(settingsFile, kSection, kMountKey, u"0", value);
    return value == u"1";
}

bool SaveMountAnalyzers(const std::filesystem::path& settingsFile, bool mount) {
    return SaveSetting(settingsFile, kMountKey, mount ? u"1" : u"0");
}

std::filesystem::path GetLastFolder(const std::filesystem::path& settingsFile,
                                    std::u16string_view kind) {
    std::u16string text;
    if (!ReadProfileString(settingsFile, kFoldersSection, kind, u"", text)) {
        return {};
    }
    return Utf16ToPath(text).value_or(std::filesystem::path());
}

bool SaveLastFolder(const std::filesystem::path& settingsFile, std::u16string_view kind,
                    const std::filesystem::path& folder) {
    const std::optional<std::u16string> text = PathToUtf16Exact(folder);
    // Longer values are cut when read, and a cut folder is another folder.
    if (settingsFile.empty() || !text || text->empty() || text->size() + 2 > kLongestProfileValue) {
        return false;
    }
    std::error_code ignored;  // a failure shows in the write that follows
    std::filesystem::create_directories(settingsFile.parent_path(), ignored);
    // Quoted, because the reader trims blanks at either end and takes off one pair of quotes.
    return WriteProfileString(settingsFile, kFoldersSection, kind, u"\"" + *text + u"\"");
}

}  // namespace wl
