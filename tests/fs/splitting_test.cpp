// SplitPath and SplitTokens.

#include <gmock/gmock.h>

#include <string>

#include "common/utf16.h"
#include "fs/file_ops.h"
#include "tests/support/host.h"

namespace wl {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAreArray;

// Every output starts as "stale", so each case also checks that SplitPath overwrites all three
// outputs, even when the right value is empty.
TEST(SplitPathTest, SplitsIntoFolderNameAndExtension) {
    // The extension begins at the last dot of the name. So "x.tar.gz" gives name "x.tar" and
    // extension ".gz", ".profile" and ".." keep all their dots in the name, and "end." gets "." as
    // its extension.
    struct Case {
        const char* path;
        const char* folder;
        std::u16string name;
        std::u16string extension;
    } cases[] = {
        {"/opt/wayload/english.lng", "/opt/wayload/", u"english", u".lng"},
        {"english.lng", "", u"english", u".lng"},
        {"relative/x.tar.gz", "relative/", u"x.tar", u".gz"},
        {"/home/me/.profile", "/home/me/", u".profile", u""},
        {"/folder/only/", "/folder/only/", u"", u""},
        {"/", "/", u"", u""},
        {"noext", "", u"noext", u""},
        {"dots/end.", "dots/", u"end", u"."},
        {"/a/..", "/a/", u"..", u""},
        {"/m\xC3\xBC/r\xC3\xA9sum\xC3\xA9.rvx", "/m\xC3\xBC/", u"r\u00E9sum\u00E9", u".rvx"},
    };
    for (const Case& c : cases) {
        fs::path folder = "stale";
        std::u16string name = u"stale";
        std::u16string extension = u"stale";
        // The UTF-8 bytes of each case become a path through Utf8ToPath, so the accented case
        // checks that the name and extension come back as the matching UTF-16 text.
        ASSERT_TRUE(SplitPath(Utf8ToPath(c.path), folder, name, extension)) << c.path;
        // The folder keeps its trailing separator, and a path that ends in a separator (or is only
        // "/") puts everything into the folder.
        EXPECT_EQ(folder, Utf8ToPath(c.folder)) << c.path;
        EXPECT_EQ(name, c.name) << c.path;
        EXPECT_EQ(extension, c.extension) << c.path;
    }
}

// On Windows a drive counts as part of the folder, even with no separator after it ("E:name.rvx"),
// and either slash ends the folder.
TEST(SplitPathTest, DrivesAndBackslashesOnWindows) {
    if (!test::kOnWindows) {
        GTEST_SKIP() << "drive letters and backslash separators are Windows'";
    }
    struct Case {
        const char* path;
        const char* folder;
        std::u16string name;
    } cases[] = {
        {"E:\\TKBRoute\\Route 1.rdi", "E:\\TKBRoute\\", u"Route 1"},
        {"E:\\", "E:\\", u""},
        {"E:name.rvx", "E:", u"name"},
        {"C:/mixed\\sep/x.lng", "C:/mixed\\sep/", u"x"},
    };
    for (const Case& c : cases) {
        fs::path folder;
        std::u16string name;
        std::u16string extension;
        ASSERT_TRUE(SplitPath(Utf8ToPath(c.path), folder, name, extension)) << c.path;
        // Comparing UTF-8 text rather than paths checks each separator character exactly as
        // written, including the mix in "C:/mixed\\sep/".
        EXPECT_EQ(PathToUtf8(folder), c.folder) << c.path;
        EXPECT_EQ(name, c.name) << c.path;
    }
}

TEST(SplitPathTest, EmptyOrUntextualNamesCannotBeSplit) {
    fs::path folder;
    std::u16string name;
    std::u16string extension;
    // An empty path gives nothing to split, so SplitPath reports failure rather than returning
    // empty parts.
    EXPECT_FALSE(SplitPath("", folder, name, extension));
    EXPECT_FALSE(SplitPath(test::NameWithoutText("/folder/bad", ".lng"), folder, name, extension));
}

// Blanks and tabs around each piece are trimmed, and leading or trailing runs of separators add no
// pieces. A piece that trims to nothing between two separators is still kept.
TEST(SplitTokensTest, SplitsAndTrimsEachPiece) {
    struct Case {
        std::u16string text;
        std::vector<std::u16string> pieces;
    } cases[] = {
        {u"a\\b\\c", {u"a", u"b", u"c"}},
        {u"\\\\a\\b\\\\", {u"a", u"b"}},
        {u"  a \\ b\t ", {u"a", u"b"}},
        {u"a\\ \\b", {u"a", u"", u"b"}},  // an empty piece is kept
        // A separator right at the front does not end a piece: the piece is all that is left.
        {u"a\\\\b\\c", {u"a", u"b\\c"}},
        {u" \\ ", {u""}},
        {u"   ", {}},
        {u"one", {u"one"}},
        {u"x/y\\z", {u"x", u"y", u"z"}},
    };
    for (const Case& c : cases) {
        // The vector starts with "stale", and the exact match shows SplitTokens replaces what it
        // held rather than appending.
        std::vector<std::u16string> pieces{u"stale"};
        // Each character of the set u"\\/" separates on its own, which is why "x/y\\z" gives three
        // pieces.
        ASSERT_TRUE(SplitTokens(c.text, u"\\/", pieces)) << Utf16ToUtf8(c.text);
        EXPECT_THAT(pieces, ElementsAreArray(c.pieces)) << Utf16ToUtf8(c.text);
    }
}

TEST(SplitTokensTest, EmptyTextIsRefused) {
    std::vector<std::u16string> pieces;
    // Empty text is refused, while all-blank text ("   ") succeeds with no pieces.
    EXPECT_FALSE(SplitTokens(u"", u"\\", pieces));
}

TEST(SplitTokensTest, LongTextsSplitInLinearTime) {
    std::u16string text;
    // This builds 1,200,000 characters, so a split that rescans or erases from the front for each
    // piece would take very long. Only the runtime would show it, since no time is asserted.
    for (int i = 0; i < 200'000; ++i) {
        text += u"piece\\";
    }
    std::vector<std::u16string> pieces;
    ASSERT_TRUE(SplitTokens(text, u"\\", pieces));
    // The trailing separator adds no empty last piece, so there is exactly one piece per
    // repetition.
    EXPECT_EQ(pieces.size(), 200'000u);
    EXPECT_EQ(pieces.back(), u"piece");
}

}  // namespace
}  // namespace wl
