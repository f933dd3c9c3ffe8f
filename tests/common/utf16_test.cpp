#include "common/utf16.h"

#include <gtest/gtest.h>

#include <iterator>

#include "tests/support/host.h"

namespace wl {
namespace {

TEST(Utf16, ConvertsExactlyOrSaysItCannot) {
    const std::string utf8 = "a\xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80";  // a, ä, €, an emoji
    const std::u16string utf16 = u"a\u00e4\u20ac\U0001F600";
    EXPECT_EQ(Utf8ToUtf16Exact(utf8), utf16);
    EXPECT_EQ(Utf16ToUtf8Exact(utf16), utf8);

    for (const std::string bad : {"\xff", "\xc3", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80"}) {
        EXPECT_EQ(Utf8ToUtf16Exact(bad), std::nullopt);
        EXPECT_EQ(Utf8ToUtf16(bad + "x").back(), u'x');
        EXPECT_NE(Utf8ToUtf16(bad).find(u'\uFFFD'), std::u16string::npos);
    }
    const std::u16string lone = {u'a', 0xD800, u'b'};
    EXPECT_EQ(Utf16ToUtf8Exact(lone), std::nullopt);
    EXPECT_EQ(Utf16ToUtf8(lone),
              "a\xef\xbf\xbd"
              "b");
    EXPECT_EQ(Utf16ToPath(lone), std::nullopt);
    EXPECT_EQ(PathToUtf16Exact(test::NameWithoutText("x", "")), std::nullopt);
}

// Paths meet UTF-8 texts (command lines, output) and UTF-16 texts (names in a container) in these
// helpers alone, without any code page in between: on Windows a path is UTF-16 itself.
TEST(Utf16, PathsRoundTripThroughUtf8AndUtf16) {
    for (const std::string text : {"plain.rdx", "日本/測定 ü.dat", "Ordner ß/\xF0\x9F\x98\x80"}) {
        const std::filesystem::path path = Utf8ToPath(text);
        EXPECT_EQ(PathToUtf8(path), text);
        EXPECT_EQ(PathToUtf16(path), Utf8ToUtf16(text));
        EXPECT_EQ(Utf16ToPath(Utf8ToUtf16(text)), path);
    }
    const std::filesystem::path twoLevels = Utf8ToPath("日本/測定");
    EXPECT_EQ(std::distance(twoLevels.begin(), twoLevels.end()), 2);
    EXPECT_EQ(PathToUtf16(Utf8ToPath("日本").filename()), u"日本");
}

}  // namespace
}  // namespace wl
