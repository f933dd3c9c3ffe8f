/*
 * Drives MainWindowController through fakes: a window that records each call as a string, a serial
 * probe, a drive lister and RecordingTransfers, plus a language setup rooted in a temporary
 * folder. Each test builds its controller through Controller(), steers the fakes (Plug, Unplug,
 * serial.connected, serial.refusal), calls one handler such as OnTimer or OnLanguageCommand, and
 * compares what the window recorded, usually after window.Take() has cleared the earlier calls.
 * Start-up order, instrument detection on ticks, converter refusals, device notices, button
 * presses, the language menu and teardown each get their own test. The program's texts are one
 * shared table, so the fixture reloads the language when it is destroyed.
 */
#include "app/main_window_controller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>

#include "app/instrument_detection.h"
#include "common/utf16.h"
#include "locale/language.h"
#include "locale/program_texts.h"
#include "locale/settings_file.h"
#include "locale/string_table.h"
#include "tests/app/fake_mounts.h"
#include "tests/app/fake_window.h"
#include "tests/support/temp_folder.h"

namespace wl {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Records each transfer hook as a string, the analyzer ones with the drive path, so a test can
// check both which transfer started and where it points.
class RecordingTransfers : public ITransferHooks {
  public:
    void UploadToAnalyzer(const DetectedInstrument& instrument) override {
        calls.push_back("upload to analyzer " + instrument.drivePath.string());
    }
    void DownloadFromAnalyzer(const DetectedInstrument& instrument) override {
        calls.push_back("download from analyzer " + instrument.drivePath.string());
    }
    void UploadToSerialInstrument() override { calls.push_back("upload to serial"); }
    void DownloadFromSerialInstrument() override { calls.push_back("download from serial"); }
    std::vector<std::string> calls;
};

class MainWindowControllerTest : public testing::Test {
  protected:
    ~MainWindowControllerTest() override {
        // The texts are the program's one set: leave them as the next test expects them.
        LoadLanguage(folder / "none.lng");
    }

    // Every call emplaces a new controller over the same fakes, which destroys the one before it.
    // The default version 2.3.0 shows as "v2.3" in the title because a zero patch is dropped.
    MainWindowController& Controller(std::optional<ProgramVersion> version = ProgramVersion{2, 3,
                                                                                            0}) {
        controller.emplace(window, serial, drives, transfers,
                           LanguageSetup{folder / "languages", folder / "wayload.ini", version});
        return *controller;
    }

    // The analyzer always sits at /media/u/A/ next to an unlabelled "/", so detection has to pick
    // it out by label. Unplug leaves only "/".
    void Plug(const char* label) { drives.drives = {{"/", ""}, {"/media/u/A/", label}}; }
    void Unplug() { drives.drives = {{"/", ""}}; }

    test::TempFolder folder;
    test::FakeWindow window;
    test::FakeSerialProbe serial;
    test::FakeDriveLister drives;
    RecordingTransfers transfers;
    // Held in an optional so a test, or each pass of a loop, can build a fresh controller with
    // Controller().
    std::optional<MainWindowController> controller;
};

// With no stored setting the language dialog comes in the middle of start-up: after the two
// pictures are set and before the locale, title and menu. The star marks the language in use, and
// the timer starts only after the status line has been written.
TEST_F(MainWindowControllerTest, StartsUpInOrderAndAsksForALanguageOnlyOnTheFirstRun) {
    test::WriteFile(folder / "languages/eng.lng", "[Language]\nThisLang=English\n");
    Controller().OnInitDialog();
    EXPECT_THAT(
        window.Take(),
        ElementsAre("picture 1004 enabled 146", "picture 1004 disabled 146",
                    "picture 1005 enabled 147", "picture 1005 disabled 147", "language dialog",
                    "locale en", "title Tarvek Trailpack v2.3", "menu bar Language: English=10000*",
                    "history entry History=10200", "status Connect instrument...",
                    "redraw menu bar", "timer 500", "icons 145 155", "register notices"));

    // Storing the setting is what makes the second run skip the dialog. The empty version then
    // gives a title without "v".
    ASSERT_TRUE(SaveLanguageSetting(folder / "wayload.ini", u"eng.lng"));
    test::FakeWindow secondRun;
    MainWindowController again(secondRun, serial, drives, transfers,
                               LanguageSetup{folder / "languages", folder / "wayload.ini", {}});
    again.OnInitDialog();
    EXPECT_THAT(secondRun.calls, testing::Not(testing::Contains("language dialog")));
    EXPECT_EQ(secondRun.title, u"Tarvek Trailpack");
}

TEST_F(MainWindowControllerTest, TicksFollowTheAnalyzerAndSwitchPicturesOnlyForANewKind) {
    MainWindowController& c = Controller();
    c.OnInitDialog();
    // Drops the start-up calls so that each step compares only what its own tick produced.
    window.Take();

    struct Step {
        const char* label;  // null: nothing plugged
        std::vector<std::string> calls;
    };
    // The pictures change only when the kind changes. A second TKB tick, and TKB_0999 after an
    // unplugged tick, switch nothing, so unplugging does not reset the last picture kind. TKC and
    // then TKA each switch both pictures and invalidate the buttons.
    const Step steps[] = {
        {nullptr, {"status Connect instrument...", "redraw menu bar", "disable"}},
        {"TKB_0417",
         {"status Found instrument TKBMax ", "redraw menu bar", "enable",
          "picture 1004 enabled 149", "picture 1005 enabled 152", "invalidate buttons"}},
        {"TKB_0417", {"status Found instrument TKBMax ", "redraw menu bar", "enable"}},
        {nullptr, {"status Connect instrument...", "redraw menu bar", "disable"}},
        {"TKB_0999", {"status Found instrument TKBMax ", "redraw menu bar", "enable"}},
        {"TKC_1",
         {"status Found instrument TKCMax ", "redraw menu bar", "enable",
          "picture 1004 enabled 156", "picture 1005 enabled 157", "invalidate buttons"}},
        {"TKA_1",
         {"status Found instrument TKA ", "redraw menu bar", "enable", "picture 1004 enabled 148",
          "picture 1005 enabled 151", "invalidate buttons"}},
    };
    for (const Step& step : steps) {
        if (step.label) {
            Plug(step.label);
        } else {
            Unplug();
        }
        c.OnTimer();
        EXPECT_EQ(window.Take(), step.calls) << (step.label ? step.label : "unplugged");
    }
    EXPECT_EQ(c.lastPictureKind(), kInstrumentAnalyzerTKA);
    EXPECT_EQ(c.instrument().drivePath, "/media/u/A/TKA");

    // TKA is still plugged, yet the serial instrument is reported and gets its own pictures, so a
    // connected serial instrument comes before an analyzer.
    serial.connected = true;
    c.OnTimer();
    EXPECT_THAT(window.Take(), ElementsAre("status Found instrument Pellix S ", "redraw menu bar",
                                           "enable", "picture 1004 enabled 150",
                                           "picture 1005 enabled 153", "invalidate buttons"));
}

// A converter that is there but cannot be opened is told with its device and the remedy, once,
// not on every tick; again only when it comes back after it went, or changes.
TEST_F(MainWindowControllerTest, AConverterThatCannotBeOpenedIsToldOnce) {
    MainWindowController& c = Controller();
    c.OnInitDialog();
    const ConverterRefusal notAllowed{"/dev/ttyUSB0", RefusalCause::NotAllowed, EACCES};
    const ConverterRefusal busy{"/dev/ttyUSB0", RefusalCause::HeldByProgramOrService, EBUSY};
    struct Tick {
        std::optional<ConverterRefusal> refusal;
        size_t toldSoFar;
    };
    // Traced counts: three refused ticks tell it once (1); the refusal goes (still 1); it comes
    // back (2); the cause changes to busy (3); busy again (still 3). problems[1] is the second
    // notAllowed, which is why indices 0 and 2 are checked.
    const Tick ticks[] = {{notAllowed, 1}, {notAllowed, 1}, {notAllowed, 1}, {std::nullopt, 1},
                          {notAllowed, 2}, {busy, 3},       {busy, 3}};
    for (const Tick& tick : ticks) {
        serial.refusal = tick.refusal;
        c.OnTimer();
        EXPECT_EQ(window.problems.size(), tick.toldSoFar);
    }
    // Each in its own words (ConverterRefusalText's own test holds those to the letter).
    EXPECT_EQ(window.problems[0], Utf16ToUtf8(ConverterRefusalText(notAllowed)));
    EXPECT_EQ(window.problems[2], Utf16ToUtf8(ConverterRefusalText(busy)));
    EXPECT_NE(window.problems[0], window.problems[2]);
    // The status line says what polling found; the problem is told beside it.
    EXPECT_EQ(c.instrument().kind, kInstrumentNone);
}

// The status line says the converter that cannot be opened for as long as it cannot, in the
// language in use, and goes back to its usual text when the converter opens or goes away. An
// instrument that is found is said first: the buttons act on it.
TEST_F(MainWindowControllerTest, TheStatusLineSaysAConverterThatCannotBeOpenedWhileItLasts) {
    // The German file defines the refusal format with %s, which the device path fills.
    test::WriteFile(folder / "languages/deu.lng",
                    "[Language]\nThisLang=Deutsch\n[Wayload]\n"
                    "ConverterCannotOpenFmt=Konverter %s l\xc3\xa4sst sich nicht \xc3\xb6"
                    "ffnen\n");
    MainWindowController& c = Controller();
    c.OnInitDialog();
    const ConverterRefusal refused{"/dev/ttyUSB0", RefusalCause::NotAllowed, EACCES};
    struct Tick {
        std::optional<ConverterRefusal> refusal;
        bool serialOpens;
        const char* analyzerLabel;  // null: no analyzer plugged
        std::u16string status;
    };
    // Refused alone shows the converter text. A found analyzer replaces it while it is plugged,
    // and a serial instrument that opens replaces it too. With neither a refusal nor an instrument
    // the status goes back to "Connect instrument...".
    const Tick ticks[] = {
        {refused, false, nullptr, u"Cannot open converter /dev/ttyUSB0"},
        {refused, false, nullptr, u"Cannot open converter /dev/ttyUSB0"},
        {refused, false, "TKB_1", u"Found instrument TKBMax "},
        {refused, false, nullptr, u"Cannot open converter /dev/ttyUSB0"},
        {std::nullopt, true, nullptr, u"Found instrument Pellix S "},
        {refused, false, nullptr, u"Cannot open converter /dev/ttyUSB0"},
        {std::nullopt, false, nullptr, u"Connect instrument..."},
    };
    for (const Tick& tick : ticks) {
        serial.refusal = tick.refusal;
        serial.connected = tick.serialOpens;
        if (tick.analyzerLabel != nullptr) {
            Plug(tick.analyzerLabel);
        } else {
            Unplug();
        }
        c.OnTimer();
        EXPECT_EQ(window.status, tick.status) << Utf16ToUtf8(tick.status);
    }

    // The refusal is set up again so that the language switch has one to redisplay. 10000 is
    // deu.lng, the only language file here.
    serial.refusal = refused;
    serial.connected = false;
    c.OnTimer();
    // A change of language says it at once in the new language.
    ASSERT_TRUE(c.OnLanguageCommand(10000));
    EXPECT_EQ(window.status, u"Konverter /dev/ttyUSB0 l\u00e4sst sich nicht \u00f6ffnen");
}

TEST_F(MainWindowControllerTest, OnlyTheConvertersRemovalLetsTheSerialLinkGo) {
    struct NoticeCase {
        DeviceNotice notice;
        bool connected;
        int disconnects;
        bool repaint;
    };
    // Only a "remove" notice on the usb or tty subsystem with vendor 0403 lets the link go, and
    // only while it is connected. Even when nothing is connected such a notice still repaints.
    // Other actions, vendors, subsystems and an empty vendor do nothing.
    const NoticeCase cases[] = {
        {{"remove", "usb", "0403"}, true, 1, true},    {{"remove", "tty", "0403"}, true, 1, true},
        {{"remove", "usb", "0403"}, false, 0, true},   {{"add", "usb", "0403"}, true, 0, false},
        {{"bind", "usb", "0403"}, true, 0, false},     {{"remove", "usb", "046d"}, true, 0, false},
        {{"remove", "block", "0403"}, true, 0, false}, {{"remove", "usb", ""}, true, 0, false},
    };
    MainWindowController& c = Controller();
    for (const NoticeCase& nc : cases) {
        serial.connected = nc.connected;
        // Reset for each case so the count holds only this notice's disconnects.
        serial.disconnects = 0;
        c.OnDeviceChange(&nc.notice);
        const std::string what =
            nc.notice.action + " " + nc.notice.subsystem + " " + nc.notice.vendorId;
        EXPECT_EQ(serial.disconnects, nc.disconnects) << what;
        // A repaint is a single "invalidate window" call and nothing else.
        EXPECT_EQ(window.Take() == std::vector<std::string>{"invalidate window"}, nc.repaint)
            << what;
    }
    c.OnDeviceChange(nullptr);
    EXPECT_THAT(window.Take(), IsEmpty());
}

TEST_F(MainWindowControllerTest, ButtonsStartTheTransferOfTheKindFoundAtThePress) {
    struct PressCase {
        const char* label;
        bool serialConnected;
        const char* pcToInstrument;  // empty: nothing started
        const char* instrumentToPc;
    };
    // An empty string means that press should start nothing. TKA transfers use the TKA folder
    // below the root, TKB and TKC use the root itself, and a connected serial instrument uses the
    // serial hooks.
    const PressCase cases[] = {
        {nullptr, false, "", ""},
        {"TKA_1", false, "upload to analyzer /media/u/A/TKA",
         "download from analyzer /media/u/A/TKA"},
        {"TKB_1", false, "upload to analyzer /media/u/A/", "download from analyzer /media/u/A/"},
        {"TKC_1", false, "upload to analyzer /media/u/A/", "download from analyzer /media/u/A/"},
        {nullptr, true, "upload to serial", "download from serial"},
    };
    for (const PressCase& pc : cases) {
        if (pc.label) {
            Plug(pc.label);
        } else {
            Unplug();
        }
        serial.connected = pc.serialConnected;
        // Each case gets a fresh controller without OnInitDialog, and a single tick is enough for
        // both presses to act on what it found.
        MainWindowController& c = Controller();
        c.OnTimer();
        c.OnPC2I();
        c.OnI2PC();
        std::vector<std::string> expected;
        for (const char* call : {pc.pcToInstrument, pc.instrumentToPc}) {
            // Skips the empty strings, so expected holds only the transfers that should start.
            if (*call) {
                expected.push_back(call);
            }
        }
        EXPECT_EQ(transfers.calls, expected) << (pc.label ? pc.label : "none");
        transfers.calls.clear();
    }
}

// No tick has run, so no instrument is known and both presses are ignored.
TEST_F(MainWindowControllerTest, APressWithoutAnInstrumentBeforeAnyTickStartsNothing) {
    MainWindowController& c = Controller();
    c.OnInitDialog();
    c.OnPC2I();
    c.OnI2PC();
    EXPECT_THAT(transfers.calls, IsEmpty());
}

TEST_F(MainWindowControllerTest, TheMenuListsNamedLanguagesAndEachCommandLoadsItsOwnFile) {
    // a.lng has no [Language] ThisLang and is left out of the menu. b.lng gets 10000 and c.lng
    // gets 10001.
    test::WriteFile(folder / "languages/a.lng", "[strBDL]\nLanguage=Unnamed\n");
    test::WriteFile(folder / "languages/b.lng",
                    "[Language]\nThisLang=Deutsch\nLocale=de\n[strBDL]\nLanguage=Sprache\n"
                    "AppTitle=Pack\nConnectInstrument=Instrument anschlie\xc3\x9f"
                    "en...\n[Wayload]\nNoAnalyzerConnected=Kein Analysator.\n"
                    "[Journal]\nHistoryMenu=Verlauf\n");
    test::WriteFile(folder / "languages/c.lng",
                    "[Language]\nThisLang=Fran\xc3\xa7"
                    "ais\nLocale=fr\n[strBDL]\nLanguage=Langue\n");
    ASSERT_TRUE(SaveLanguageSetting(folder / "wayload.ini", u"c.lng"));
    MainWindowController& c = Controller();
    c.OnInitDialog();
    // The language in use carries the radio mark.
    EXPECT_THAT(window.calls, testing::Contains("menu bar Langue: Deutsch=10000 Fran\xc3\xa7"
                                                "ais=10001*"));
    EXPECT_EQ(window.locale, u"fr");
    window.Take();

    // Switching to b applies its locale, title (with the version), history text, caption, radio
    // check and status in that order, and stores b.lng as the setting.
    EXPECT_TRUE(c.OnLanguageCommand(10000));
    EXPECT_THAT(window.Take(),
                ElementsAre("locale de", "title Pack v2.3", "history text Verlauf",
                            "menu caption Sprache", "check language 10000..10001 10000",
                            "status Instrument anschlie\xc3\x9f"
                            "en...",
                            "redraw menu bar"));
    EXPECT_EQ(GetLanguageFileName(folder / "wayload.ini"), u"b.lng");
    // The program's own texts come from the same file.
    EXPECT_EQ(ProgramTextTable().NoAnalyzerConnected, u"Kein Analysator.");

    // c.lng has no AppTitle, ConnectInstrument or NoAnalyzerConnected, and the English texts come
    // back, so each load starts from the defaults instead of layering over b.
    EXPECT_TRUE(c.OnLanguageCommand(10001));
    EXPECT_THAT(window.calls, testing::Contains("check language 10000..10001 10001"));
    EXPECT_EQ(window.locale, u"fr");
    EXPECT_EQ(ProgramTextTable().NoAnalyzerConnected, u"No analyzer is connected.");
    EXPECT_EQ(window.menuCaption, u"Langue");
    EXPECT_EQ(window.status, u"Connect instrument...");
    EXPECT_EQ(window.title, u"Tarvek Trailpack v2.3");
    EXPECT_EQ(GetLanguageFileName(folder / "wayload.ini"), u"c.lng");
    window.Take();

    // None of these numbers is a language or history command. Each is refused without touching the
    // window or the stored setting.
    for (int command : {10002, 10029, 10030, 9999, 1004}) {
        EXPECT_FALSE(c.OnLanguageCommand(command)) << command;
        EXPECT_FALSE(c.OnHistoryCommand(command)) << command;
    }
    EXPECT_THAT(window.Take(), IsEmpty());
    EXPECT_TRUE(c.OnHistoryCommand(kHistoryCommand));
    EXPECT_THAT(window.Take(), ElementsAre("show history"));
    EXPECT_EQ(GetLanguageFileName(folder / "wayload.ini"), u"c.lng");
}

TEST_F(MainWindowControllerTest, AStoredNameInAnotherLetterCaseLoadsNoLanguage) {
    test::WriteFile(folder / "languages/deu.lng",
                    "[Language]\nThisLang=Deutsch\nLocale=de\n[strBDL]\nLanguage=Sprache\n");
    // The file on disk is deu.lng, so the stored "DEU.lng" matches nothing and the defaults stay:
    // caption "Language" and locale "en".
    ASSERT_TRUE(SaveLanguageSetting(folder / "wayload.ini", u"DEU.lng"));
    Controller().OnInitDialog();
    EXPECT_EQ(window.menuCaption, u"Language");
    EXPECT_EQ(window.locale, u"en");
    // Nothing is in use, so nothing is marked.
    EXPECT_THAT(window.calls, testing::Contains("menu bar Language: Deutsch=10000"));
}

TEST_F(MainWindowControllerTest, DestroyReleasesWhatWasRegistered) {
    MainWindowController& c = Controller();
    c.OnInitDialog();
    window.Take();
    // Teardown unregisters the notices before it deletes the menu bar. A second OnDestroy finds
    // nothing left to release.
    c.OnDestroy();
    EXPECT_THAT(window.Take(), ElementsAre("unregister notices", "delete menu bar"));
    c.OnDestroy();
    EXPECT_THAT(window.Take(), IsEmpty());

    // When notices cannot be registered, teardown has no notices to unregister and only deletes
    // the menu bar.
    window.noticesAvailable = false;
    MainWindowController& withoutNotices = Controller();
    withoutNotices.OnInitDialog();
    window.Take();
    withoutNotices.OnDestroy();
    EXPECT_THAT(window.Take(), ElementsAre("delete menu bar"));
}

TEST(WindowTitle, CarriesTheVersionWhenThereIsOne) {
    EXPECT_EQ(WindowTitle(u"Tarvek Trailpack", ProgramVersion{1, 8, 1}),
              u"Tarvek Trailpack v1.8.1");
    // A zero patch is left out of the version, and nullopt gives no version at all.
    EXPECT_EQ(WindowTitle(u"Tarvek Trailpack", ProgramVersion{1, 8, 0}), u"Tarvek Trailpack v1.8");
    EXPECT_EQ(WindowTitle(u"Tarvek Trailpack", std::nullopt), u"Tarvek Trailpack");
    // A title holding % and %s is kept literally, so the title is not used as a format.
    EXPECT_EQ(WindowTitle(u"100% %s", ProgramVersion{0, 1, 0}), u"100% %s v0.1");
}

}  // namespace
}  // namespace wl

namespace wl {
namespace {

TEST(VendorIdOfUsbProduct, ReadsTheKernelsProductValue) {
    // The first slash-separated field of the kernel's product value is read as hex of at most four
    // digits, padded to four and lowercased: "46d" gives "046d" and "1D6B" gives "1d6b". Five
    // digits, an empty field, a non-hex digit or a value with no slash gives "".
    const std::pair<const char*, const char*> cases[] = {
        {"403/6001/600", "0403"},
        {"403/6015/1000", "0403"},
        {"46d/c52b/1211", "046d"},
        {"1D6B/2/515", "1d6b"},
        {"12345/1/1", ""},
        {"/6001/600", ""},
        {"40g/6001/600", ""},
        {"", ""},
        {"0403", ""},
    };
    for (const auto& [product, vendor] : cases) {
        EXPECT_EQ(VendorIdOfUsbProduct(product), vendor) << product;
    }
}

}  // namespace
}  // namespace wl
