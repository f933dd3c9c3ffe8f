// Where the settings file is, and the language choice it stores.

#include <gtest/gtest.h>

#include "common/utf16.h"
#include "locale/profile.h"
#include "locale/settings_file.h"
#include "platform/environment.h"
#include "tests/support/host.h"
#include "tests/support/temp_folder.h"

namespace wl {
namespace {

// Each case passes its two values to SettingsFilePath as the XDG config folder and the home
// folder, a null standing for an unset variable, and gives the path it must return; name becomes
// the test's suffix.
struct PathCase {
    const char* name;
    const char* xdgConfigHome;
    const char* home;
    const char* expected;
};

class SettingsPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(SettingsPathTest, FollowsTheEnvironment) {
    const PathCase& c = GetParam();
    EXPECT_EQ(SettingsFilePath(c.xdgConfigHome, c.home), std::filesystem::path(c.expected));
}

// Only an absolute config folder is used as it stands; an empty or relative one falls back to
// home's .config folder, and with no absolute home as well the answer is an empty path, as in
// NeitherFolder and RelativeHome.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsPathTest,
    ::testing::Values(
        PathCase{"XdgConfigHome", "/cfg", "/home/u", "/cfg/wayload.ini"},
        PathCase{"NoXdgConfigHome", nullptr, "/home/u", "/home/u/.config/wayload.ini"},
        PathCase{"EmptyXdgConfigHome", "", "/home/u", "/home/u/.config/wayload.ini"},
        PathCase{"RelativeXdgConfigHome", "cfg", "/home/u", "/home/u/.config/wayload.ini"},
        PathCase{"XdgConfigHomeWithoutHome", "/cfg", nullptr, "/cfg/wayload.ini"},
        PathCase{"NeitherFolder", nullptr, nullptr, ""},
        PathCase{"RelativeHome", nullptr, "home", ""}),
    [](const auto& info) { return info.param.name; });

// Only the file name is checked, since the folder depends on the environment of the machine
// running the test.
TEST(SettingsFilePathTest, RealEnvironmentGivesAnIniFile) {
    EXPECT_EQ(SettingsFilePath().filename(), "wayload.ini");
}

// On Windows the settings file lies in the local application-data folder, %LOCALAPPDATA%.
TEST(SettingsFilePathTest, LocalApplicationDataFolderOnWindows) {
    if (!test::kOnWindows) {
        GTEST_SKIP() << "the local application-data folder is Windows'";
    }
    test::TempFolder folder;
    // The folder's name has a blank and non-ASCII letters, so the value must pass through UTF-8
    // into the path unharmed.
    const std::filesystem::path local = folder / u8"Lokale Einstellungen 日本";
    // The machine's own value is taken first so it can be put back before the checks run.
    const std::optional<std::string> previous = EnvironmentValue("LOCALAPPDATA");
    test::SetEnvironment("LOCALAPPDATA", PathToUtf8(local));
    const std::filesystem::path settings = SettingsFilePath();
    if (previous) {
        test::SetEnvironment("LOCALAPPDATA", *previous);
    }
    // Comparing UTF-16 text checks the letters themselves rather than the narrow form of the path.
    EXPECT_EQ(PathToUtf16(settings), PathToUtf16(local / "wayload.ini"));
}

// settings_ lies in a cfg folder that does not exist yet, so a save must create it; folder_ is
// declared first because settings_ is built from it.
class LanguageSettingTest : public ::testing::Test {
  protected:
    test::TempFolder folder_;
    std::filesystem::path settings_ = folder_ / "cfg" / "wayload.ini";
};

TEST_F(LanguageSettingTest, DefaultsToEnglish) {
    EXPECT_EQ(GetLanguageFileName(settings_), u"eng.lng");  // no file
    // Each content lacks the Settings section, the key or a value, or has only blanks as the
    // value, and every one falls back to eng.lng.
    for (const char* content : {"", "[Other]\nLanguage=deu.lng\n", "[Settings]\n",
                                "[Settings]\nLanguage=\n", "[Settings]\nLanguage=  \n"}) {
        test::WriteFile(settings_, content);
        EXPECT_EQ(GetLanguageFileName(settings_), u"eng.lng") << content;
    }
    // An empty path names no file and also gives the default.
    EXPECT_EQ(GetLanguageFileName({}), u"eng.lng");
}

TEST_F(LanguageSettingTest, SavingCreatesFolderFileAndSection) {
    ASSERT_TRUE(SaveLanguageSetting(settings_, u"deu.lng"));
    EXPECT_EQ(test::ReadFile(settings_), "[Settings]\nLanguage=deu.lng\n");
    EXPECT_EQ(GetLanguageFileName(settings_), u"deu.lng");
}

TEST_F(LanguageSettingTest, SavingReplacesTheChoiceAndKeepsTheRest) {
    // The section and key here are lower case and the lines end in CRLF: the match ignores case,
    // the key is rewritten as "Language", and the comment, the other key and the line endings stay
    // as they were.
    test::WriteFile(settings_, "# mine\r\n[settings]\r\nlanguage=eng.lng\r\nport=/dev/ttyUSB0\r\n");
    ASSERT_TRUE(SaveLanguageSetting(settings_, u"fin.lng"));
    EXPECT_EQ(test::ReadFile(settings_),
              "# mine\r\n[settings]\r\nLanguage=fin.lng\r\nport=/dev/ttyUSB0\r\n");
    EXPECT_EQ(GetLanguageFileName(settings_), u"fin.lng");
}

TEST_F(LanguageSettingTest, WithoutAPathNothingIsSaved) {
    EXPECT_FALSE(SaveLanguageSetting({}, u"deu.lng"));
}

// The file choosers' folders, one per kind of file, beside the language and the rest of the file.
TEST_F(LanguageSettingTest, KeepsTheLastFolderOfEachKindOfFile) {
    // Kinds are independent keys; saving one must leave the others, the language and the file's
    // opening lines alone.
    EXPECT_EQ(GetLastFolder(settings_, u"rdi"), std::filesystem::path());  // no file
    test::WriteFile(settings_, "[Settings]\nLanguage=deu.lng\n");
    const struct {
        std::u16string kind;
        std::filesystem::path folder;
    } folders[] = {
        {u"rdi", "/home/op/routes"},
        {u"rdx", "/home/op/export files "},  // a blank at the end survives
        {u"rvi", u8"/home/op/R\u00fcckmeldung \"alt\""},
        {u"rdi", "/media/op/stick"},  // replaces the first
    };
    for (const auto& f : folders) {
        // The kind is turned into UTF-8 only for gtest's failure message.
        ASSERT_TRUE(SaveLastFolder(settings_, f.kind, f.folder)) << Utf16ToUtf8(f.kind);
        EXPECT_EQ(GetLastFolder(settings_, f.kind), f.folder) << Utf16ToUtf8(f.kind);
    }
    EXPECT_EQ(GetLastFolder(settings_, u"rdi"), std::filesystem::path("/media/op/stick"));
    // Kinds match regardless of case: "RDX" finds the folder saved as "rdx", while "rvx" was never
    // saved and gives an empty path.
    EXPECT_EQ(GetLastFolder(settings_, u"RDX"), std::filesystem::path("/home/op/export files "));
    EXPECT_EQ(GetLastFolder(settings_, u"rvx"), std::filesystem::path());
    EXPECT_EQ(GetLanguageFileName(settings_), u"deu.lng");
    // rfind with position 0 is true only when the file starts with this text, so the Folders
    // section must follow the Settings section.
    EXPECT_EQ(test::ReadFile(settings_).rfind("[Settings]\nLanguage=deu.lng\n[Folders]\n", 0), 0u)
        << test::ReadFile(settings_);

    // What cannot be stored so that it reads back is not stored.
    EXPECT_FALSE(SaveLastFolder(settings_, u"rdi", std::filesystem::path("/a\nb")));
    // The path is a slash and 600 x's, 601 characters in all, and is refused.
    EXPECT_FALSE(
        SaveLastFolder(settings_, u"rdi", std::filesystem::path("/" + std::string(600, 'x'))));
    EXPECT_FALSE(SaveLastFolder(settings_, u"rdi", {}));
    EXPECT_FALSE(SaveLastFolder({}, u"rdi", "/home/op"));
    // None of the refused saves touched the folder stored last.
    EXPECT_EQ(GetLastFolder(settings_, u"rdi"), std::filesystem::path("/media/op/stick"));
}

// Mounting analyzers when plugged in: off until chosen, kept beside the language.
TEST_F(LanguageSettingTest, KeepsWhetherAnalyzersAreMountedWhenPluggedIn) {
    EXPECT_FALSE(GetMountAnalyzers(settings_));  // no file
    // Only a stored "1" under Settings reads as on: an empty value, "yes", and "1" under another
    // section all read as off.
    for (const char* content : {"[Settings]\nMountAnalyzers=\n", "[Settings]\nMountAnalyzers=yes\n",
                                "[Other]\nMountAnalyzers=1\n"}) {
        test::WriteFile(settings_, content);
        EXPECT_FALSE(GetMountAnalyzers(settings_)) << content;
    }
    test::WriteFile(settings_, "[Settings]\nLanguage=deu.lng\n");
    ASSERT_TRUE(SaveMountAnalyzers(settings_, true));
    EXPECT_TRUE(GetMountAnalyzers(settings_));
    // True is stored as "1", added at the end of the existing Settings section.
    EXPECT_EQ(test::ReadFile(settings_), "[Settings]\nLanguage=deu.lng\nMountAnalyzers=1\n");
    ASSERT_TRUE(SaveMountAnalyzers(settings_, false));
    EXPECT_FALSE(GetMountAnalyzers(settings_));
    EXPECT_EQ(GetLanguageFileName(settings_), u"deu.lng");
    EXPECT_FALSE(SaveMountAnalyzers({}, true));
}

}  // namespace
}  // namespace wl
