// The small translations of the window program: menu texts, device notices and the version the
// program file carries.

#include <gtest/gtest.h>

#include <string>

#include "platform/program_file_version.h"
#include "platform/program_version.h"
#include "win32/device_change.h"
#include "win32/menu_text.h"

namespace wl {
namespace {

// MenuItemText only doubles each & so that it shows as itself. MenuTitleText also puts & before
// the first letter or digit, skipping spaces and doubled & ("& more" becomes "&& &more"). Text
// with no letter or digit, such as "--" or "", stays as it is.
TEST(MenuText, DoublesAmpersandsAndMarksTheFirstLetterOrDigit) {
    struct Case {
        std::u16string text;
        std::u16string item;
        std::u16string title;
    };
    const Case cases[] = {
        {u"Language", u"Language", u"&Language"},
        {u"R&D", u"R&&D", u"&R&&D"},
        {u"& more", u"&& more", u"&& &more"},
        {u"  \u042f\u0437\u044b\u043a", u"  \u042f\u0437\u044b\u043a",
         u"  &\u042f\u0437\u044b\u043a"},
        {u"2nd", u"2nd", u"&2nd"},
        {u"--", u"--", u"--"},
        {u"", u"", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MenuItemText(c.text), c.item);
        EXPECT_EQ(MenuTitleText(c.text), c.title);
    }
}

// DeviceNoticeOf fills subsystem "usb" and vendor "0403" only for an interface notice of
// kConverterInterfaceClass; another class or a volume leaves them empty. Arrival and removal
// become "add" and "remove", and any other event becomes its number in decimal. IsConverterRemoval
// holds only for the converter's removal.
TEST(DeviceChange, NamesTheConverterOnlyForItsInterfaceClass) {
    const GUID otherClass = {
        0x4D36E978, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};
    struct Case {
        WPARAM event;
        DWORD deviceType;
        GUID interfaceClass;
        DeviceNotice notice;
        bool converterRemoval;
    };
    const Case cases[] = {
        {DBT_DEVICEREMOVECOMPLETE,
         DBT_DEVTYP_DEVICEINTERFACE,
         kConverterInterfaceClass,
         {"remove", "usb", "0403"},
         true},
        {DBT_DEVICEARRIVAL,
         DBT_DEVTYP_DEVICEINTERFACE,
         kConverterInterfaceClass,
         {"add", "usb", "0403"},
         false},
        {DBT_DEVICEREMOVECOMPLETE,
         DBT_DEVTYP_DEVICEINTERFACE,
         otherClass,
         {"remove", "", ""},
         false},
        {DBT_DEVICEREMOVECOMPLETE,
         DBT_DEVTYP_VOLUME,
         kConverterInterfaceClass,
         {"remove", "", ""},
         false},
        {DBT_DEVICEQUERYREMOVE,
         DBT_DEVTYP_DEVICEINTERFACE,
         kConverterInterfaceClass,
         {std::to_string(DBT_DEVICEQUERYREMOVE), "usb", "0403"},
         false},
    };
    for (const Case& c : cases) {
        // The interface record is zeroed, its size is set, and it is passed as the header it
        // begins with, the way a device notification arrives.
        DEV_BROADCAST_DEVICEINTERFACE_W data{};
        data.dbcc_size = sizeof data;
        data.dbcc_devicetype = c.deviceType;
        data.dbcc_classguid = c.interfaceClass;
        const DeviceNotice notice =
            DeviceNoticeOf(c.event, reinterpret_cast<const DEV_BROADCAST_HDR&>(data));
        SCOPED_TRACE(c.notice.action + " " + c.notice.subsystem);
        EXPECT_EQ(notice.action, c.notice.action);
        EXPECT_EQ(notice.subsystem, c.notice.subsystem);
        EXPECT_EQ(notice.vendorId, c.notice.vendorId);
        EXPECT_EQ(IsConverterRemoval(notice), c.converterRemoval);
    }
}

// The first three fields of the version resource must match the project's version constants.
TEST(ProgramFileVersion, IsTheProjectVersionFromTheVersionResource) {
    const std::optional<FileVersion> version = ProgramFileVersion();
    ASSERT_TRUE(version.has_value());
    EXPECT_EQ(version->major, kProgramVersionMajor);
    EXPECT_EQ(version->minor, kProgramVersionMinor);
    EXPECT_EQ(version->third, kProgramVersionPatch);
}

}  // namespace
}  // namespace wl
