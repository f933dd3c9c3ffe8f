/*
 * Lists a folder's *.lng files, sorted by name, and turns each into a LanguageEntry. The dialog
 * keeps every file and names one without ThisLang by its bare name. The menu keeps only the files
 * whose key is read. PreselectedLanguageRow finds the default file among either list.
 */
#include "locale/language_list.h"

#include <algorithm>

#include "common/utf16.h"
#include "fs/file_ops.h"
#include "locale/profile.h"
#include "locale/settings_file.h"

namespace wl {
namespace {

constexpr std::u16string_view kSection = u"Language";
constexpr std::u16string_view kKey = u"ThisLang";
// The mask matched ".lng" in any letter case, so this many characters end every listed name.
constexpr size_t kExtensionLength = 4;

struct LanguageFile {
    std::filesystem::path path;
    std::u16string fileName;
};

std::vector<LanguageFile> ListLanguageFiles(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> names;
    ListFiles(folder, "*.lng", names);
    // Compares the names' native strings, so the order does not depend on how the folder lists
    // them; "De.lng" comes before "de.lng" because upper case has lower codes.
    std::sort(names.begin(), names.end(),
              [](const auto& a, const auto& b) { return a.native() < b.native(); });
    std::vector<LanguageFile> files;
    for (const std::filesystem::path& name : names) {
        // A name that is not UTF-8 could not be stored in the settings file and found again.
        if (auto fileName = PathToUtf16Exact(name)) {
            files.push_back({folder / name, std::move(*fileName)});
        }
    }
    return files;
}

}  // namespace

std::vector<LanguageEntry> ListLanguagesForDialog(const std::filesystem::path& folder) {
    std::vector<LanguageEntry> entries;
    for (LanguageFile& file : ListLanguageFiles(folder)) {
        // Cutting kExtensionLength characters drops ".lng" in any case: "German.LNG" falls back to
        // "German".
        const std::u16string fallback =
            file.fileName.substr(0, file.fileName.size() - kExtensionLength);
        std::u16string displayName;
        ReadProfileString(file.path, kSection, kKey, fallback, displayName);
        entries.push_back({std::move(displayName), std::move(file.path), std::move(file.fileName)});
    }
    return entries;
}

std::vector<LanguageEntry> ListLanguagesForMenu(const std::filesystem::path& folder) {
    std::vector<LanguageEntry> entries;
    for (LanguageFile& file : ListLanguageFiles(folder)) {
        std::u16string displayName;
        // A file is listed only when ReadProfileString reports the key read, so the empty default
        // is never offered.
        if (ReadProfileString(file.path, kSection, kKey, u"", displayName)) {
            entries.push_back(
                {std::move(displayName), std::move(file.path), std::move(file.fileName)});
        }
    }
    return entries;
}

size_t PreselectedLanguageRow(const std::vector<LanguageEntry>& languages) {
    const auto preset =
        std::find_if(languages.begin(), languages.end(), [](const LanguageEntry& language) {
            return language.fileName == kDefaultLanguageFileName;
        });
    // The row is the entry's distance from the start: with the default file third, row 2. Without
    // it, or for an empty list, row 0.
    return preset == languages.end() ? 0 : static_cast<size_t>(preset - languages.begin());
}

}  // namespace wl
