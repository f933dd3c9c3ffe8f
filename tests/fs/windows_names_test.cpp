// The rules of Windows file names, as a table: testable on every platform, applied on Windows.

#include <gtest/gtest.h>

#include <string>

#include "common/utf16.h"
#include "fs/windows_names.h"

namespace wl {
namespace {

TEST(WindowsNamesTest, RefusesWhatWindowsWouldReadAsSomethingElse) {
    struct Case {
        std::u16string name;
        bool refused;
    } cases[] = {
        // Plain names, also ones that only begin or end like a device.
        {u"route1", false},
        {u"Messdaten \u00FCber Pumpe", false},
        {u"a.b.c", false},
        {u".hidden", false},
        {u"CONSOLE", false},
        {u"console.txt", false},
        {u"xCON", false},
        {u"CON_1", false},
        {u"COM10", false},
        {u"LPT", false},
        {u"COMA", false},
        {u"\U0001F600", false},
        // Another drive, or an alternate data stream of a file.
        {u"D:x", true},
        {u"C:", true},
        {u"a:stream", true},
        {u"data.csv:$DATA", true},
        // Characters Windows names cannot hold.
        {u"a<b", true},
        {u"a>b", true},
        {u"say \"x\"", true},
        {u"a|b", true},
        {u"why?", true},
        {u"*.csv", true},
        {u"tab\tin", true},
        {std::u16string(1, u'\x01'), true},
        {u"line\x1F", true},
        // Windows drops a trailing dot or blank: another file would be written.
        {u"end.", true},
        {u"end ", true},
        {u"...", true},
        // Devices, in any letter case, with or without an extension.
        {u"CON", true},
        {u"con", true},
        {u"Prn", true},
        {u"AUX", true},
        {u"NUL", true},
        {u"nul.txt", true},
        {u"CON.tar.gz", true},
        {u"CON .log", true},
        {u"COM1", true},
        {u"com9.dat", true},
        {u"COM0", true},
        {u"LPT1", true},
        {u"lpt5.txt", true},
        {u"COM\u00B9", true},
        {u"LPT\u00B3.x", true},
        {u"CONIN$", true},
        {u"conout$.txt", true},
    };
    for (const Case& c : cases) {
        const std::u16string flaw = WindowsNameFlaw(c.name);
        EXPECT_EQ(!flaw.empty(), c.refused) << Utf16ToUtf8(c.name) << ": " << Utf16ToUtf8(flaw);
    }
}

TEST(WindowsNamesTest, SaysWhy) {
    EXPECT_EQ(WindowsNameFlaw(u"D:x"), u"a colon names a drive or a data stream on Windows");
    EXPECT_EQ(WindowsNameFlaw(u"nul.txt"), u"it is the name of a device on Windows");
    EXPECT_EQ(WindowsNameFlaw(u"end."), u"Windows drops a dot or a blank at the end of a name");
    EXPECT_EQ(WindowsNameFlaw(u"a?b"), u"Windows names cannot hold < > \" | ? or *");
    EXPECT_EQ(WindowsNameFlaw(u"a\nb"), u"Windows names cannot hold control characters");
}

}  // namespace
}  // namespace wl
