/*
 * Checks the bridge between the program's UTF-16 strings and QString: a round trip keeps every
 * code unit, a surrogate pair included; CRLF becomes Qt's bare LF while a lone CR stays; menu
 * titles get '&' before their first letter with literal '&' doubled.
 */
#include "qt/qt_text.h"

#include <gtest/gtest.h>

namespace wl {
namespace {

TEST(QtText, KeepsEveryUnitBothWays) {
    const std::u16string text = u"Fl\u00fcsse \U0001F600 \u00df";
    EXPECT_EQ(FromQString(ToQString(text)), text);
    EXPECT_EQ(ToQString(u"").size(), 0);
}

TEST(QtText, ShowsLineBreaksAsQtDoes) {
    EXPECT_EQ(ToShownText(u"Error\r\nCan't add file a\r\nb"),
              QString("Error\nCan't add file a\nb"));
    EXPECT_EQ(ToShownText(u"lone\rreturn"), QString("lone\rreturn"));
}

TEST(QtText, MenuTitlesGetTheirMnemonicBeforeTheFirstLetter) {
    const struct {
        std::u16string text;
        QString title;
    } cases[] = {
        {u"Language", "&Language"},
        {u"Sprache", "&Sprache"},
        {u"\u00dcbersicht", QString::fromUtf8("&\xc3\x9c"
                                              "bersicht")},
        {u"  & more", "  && &more"},
        {u"&&", "&&&&"},
        {u"", ""},
    };
    // "  & more" shows both rules at once: the existing '&' is doubled and the mnemonic goes
    // before 'm'; "&&" has no letter and gains none.
    for (const auto& c : cases) {
        EXPECT_EQ(ToMenuTitle(c.text), c.title) << c.title.toStdString();
    }
}

}  // namespace
}  // namespace wl
