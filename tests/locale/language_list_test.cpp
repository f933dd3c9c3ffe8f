// Listing the language files of a folder for the first-start dialog and the menu.

#include "locale/language_list.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/utf16.h"
#include "tests/support/host.h"
#include "tests/support/temp_folder.h"

namespace wl {
namespace {

using Shown = std::vector<std::pair<std::u16string, std::u16string>>;  // display name, file name

// Turns each entry into its display name and file name, so cases compare short pairs instead of
// full paths. Along the way it checks that every entry's path is the listed folder joined with its
// file name. That check uses EXPECT, so a wrong path is reported without stopping the comparison
// of the pairs.
Shown ShownOf(const std::vector<LanguageEntry>& entries, const std::filesystem::path& folder) {
    Shown shown;
    for (const LanguageEntry& entry : entries) {
        EXPECT_EQ(entry.path, folder / std::filesystem::path(entry.fileName));
        shown.emplace_back(entry.displayName, entry.fileName);
    }
    return shown;
}

// A folder is filled with files, each a name and its content. dialog is the list expected from
// ListLanguagesForDialog and menu the one from ListLanguagesForMenu. In these cases the dialog
// falls back to the file name without ".lng" when [Language] gives no ThisLang, and the menu
// leaves such a file out.
struct ListCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // name, content
    Shown dialog;
    Shown menu;
};

class LanguageListTest : public ::testing::TestWithParam<ListCase> {};

// Every case starts from its own empty temporary folder, so files written by one case are never
// seen by the lists of another.
TEST_P(LanguageListTest, ListsTheLanguageFiles) {
    // A file name whose bytes are not valid UTF-8 cannot be created on Windows, so that one case
    // is skipped there rather than reported as a failure.
    if (test::kOnWindows && std::string_view(GetParam().name) == "NameThatIsNotUtf8Left") {
        GTEST_SKIP() << "a file name that is no exact text cannot be made on Windows";
    }
    test::TempFolder folder;
    for (const auto& [name, content] : GetParam().files) {
        // The case's file names are UTF-8 bytes turned into a path, which is how the "\xFF" case
        // makes a name that is not valid UTF-8.
        test::WriteFile(folder / Utf8ToPath(name), content);
    }
    // The dialog and the menu are listed from the same folder, so each case checks both rules
    // against one set of files.
    EXPECT_EQ(ShownOf(ListLanguagesForDialog(folder.path()), folder.path()), GetParam().dialog);
    EXPECT_EQ(ShownOf(ListLanguagesForMenu(folder.path()), folder.path()), GetParam().menu);
}

// The "Sorted" case shows how names are ordered, with the ".lng" match ignoring case and only the
// last ".lng" removed ("a.b"). "Fin" comes before "a.b" because 'F' is 0x46 and 'a' is 0x61. The
// name encoded as C3 A9 comes last because 0xC3 is above 'z' (0x7A). The lambda names each test
// after its case.
INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageListTest,
    ::testing::Values(
        ListCase{"OneWithoutThisLang",
                 {{"deu.lng", "[Language]\nThisLang=Deutsch\n"}, {"eng.lng", "[strBDL]\n"}},
                 {{u"Deutsch", u"deu.lng"}, {u"eng", u"eng.lng"}},
                 {{u"Deutsch", u"deu.lng"}}},
        ListCase{"MenuKeepsTheOrder",
                 {{"a.lng", "[strBDL]\nThisLang=A\n"},
                  {"b.lng", "[Language]\nThisLang=Bee\n"},
                  {"c.lng", "[Language]\nThisLang=Cee\n"}},
                 {{u"a", u"a.lng"}, {u"Bee", u"b.lng"}, {u"Cee", u"c.lng"}},
                 {{u"Bee", u"b.lng"}, {u"Cee", u"c.lng"}}},
        ListCase{"EmptyThisLangCountsAsNone",
                 {{"x.lng", "[Language]\nThisLang=\n"}, {"y.lng", "[Language]\nThisLang=\"\"\n"}},
                 {{u"x", u"x.lng"}, {u"y", u"y.lng"}},
                 {}},
        ListCase{"SortedByNameInByteOrder",
                 {{"zz.lng", ""},
                  {"deu.lng", ""},
                  {"Fin.LNG", ""},
                  {"a.b.lng", ""},
                  {"\xC3\xA9.lng", ""},
                  {"eng.lng", ""}},
                 {{u"Fin", u"Fin.LNG"},
                  {u"a.b", u"a.b.lng"},
                  {u"deu", u"deu.lng"},
                  {u"eng", u"eng.lng"},
                  {u"zz", u"zz.lng"},
                  {u"\u00e9", u"\u00e9.lng"}},
                 {}},
        ListCase{"OnlyLanguageFiles",
                 {{"eng.lng.bak", "[Language]\nThisLang=English\n"},
                  {"readme", "[Language]\nThisLang=English\n"}},
                 {},
                 {}},
        // Such a name could not be stored in the settings file and found again.
        ListCase{"NameThatIsNotUtf8Left",
                 {{"bad\xFF.lng", "[Language]\nThisLang=Bad\n"},
                  {"eng.lng", "[Language]\nThisLang=English\n"}},
                 {{u"English", u"eng.lng"}},
                 {{u"English", u"eng.lng"}}}),
    [](const auto& info) { return info.param.name; });

// The directory x.lng is not listed, and the deu.lng inside it is not found, so only the regular
// file eng.lng shows.
TEST(LanguageListFolderTest, AFolderNamedLikeALanguageFileIsNotListed) {
    test::TempFolder folder;
    std::filesystem::create_directory(folder / "x.lng");
    test::WriteFile(folder / "x.lng" / "deu.lng", "[Language]\nThisLang=Deutsch\n");
    test::WriteFile(folder / "eng.lng", "[Language]\nThisLang=English\n");
    const Shown english{{u"English", u"eng.lng"}};
    EXPECT_EQ(ShownOf(ListLanguagesForDialog(folder.path()), folder.path()), english);
    EXPECT_EQ(ShownOf(ListLanguagesForMenu(folder.path()), folder.path()), english);
}

// A folder that does not exist gives empty lists rather than an error.
TEST(LanguageListFolderTest, AMissingFolderListsNothing) {
    test::TempFolder folder;
    EXPECT_TRUE(ListLanguagesForDialog(folder / "absent").empty());
    EXPECT_TRUE(ListLanguagesForMenu(folder / "absent").empty());
}

// With count = kLanguageCommandCount + 1, the menu must hold every file. Its last entry is L(count
// - 1), and expecting "L30" means count is 31 here.
TEST(LanguageListFolderTest, TheListIsNotCutAtTheMenuCommands) {
    test::TempFolder folder;
    const int count = kLanguageCommandCount + 1;
    for (int i = 0; i < count; ++i) {
        // Adding 100 gives each name three digits, so byte order matches i (l109 < l110).
        test::WriteFile(folder / ("l" + std::to_string(100 + i) + ".lng"),
                        "[Language]\nThisLang=L" + std::to_string(i) + "\n");
    }
    const std::vector<LanguageEntry> menu = ListLanguagesForMenu(folder.path());
    ASSERT_EQ(menu.size(), static_cast<size_t>(count));
    EXPECT_EQ(menu.back().displayName, u"L30");
}

}  // namespace
}  // namespace wl
