// The main window under wine: created from its template with the real controller over a fake
// serial link and fake drives, driven by the messages the system would send.

#include "win32/main_window.h"

#include <gtest/gtest.h>

// gdiplus.h needs IStream from objidl.h, which WIN32_LEAN_AND_MEAN leaves out of windows.h.
#include <objidl.h>

#include <gdiplus.h>

#include <dbt.h>

#include <optional>

#include "locale/journal_texts.h"
#include "locale/settings_file.h"
#include "locale/string_table.h"
#include "tests/app/fake_mounts.h"
#include "tests/support/temp_folder.h"
#include "tests/support/virtual_clock.h"
#include "tests/win32/when_modal.h"
#include "tests/win32/window_probe.h"
#include "win32/device_change.h"
#include "win32/info_window.h"
#include "win32/resources/resource_ids.h"

namespace wl {
namespace {

// Builds the main dialog over a fake serial probe, fake drive lister and CountingTransfers, then
// drives it with the messages the system would send. WM_TIMER ticks make it poll the fakes,
// WM_COMMAND picks menu entries, keys go first through PreTranslateMessage, and WM_DEVICECHANGE
// carries device notices. Tests set the fakes' fields (volume labels, connected, refusal) before a
// tick, then read window texts, button pictures, menu items and the fakes' counters. ShownWindow
// stores a language first, so Create asks nothing; Window alone lets the first-start language
// dialog appear. The destructor destroys the window and then reloads both text tables from a file
// the fixture never writes.
class CountingTransfers : public ITransferHooks {
  public:
    void UploadToAnalyzer(const DetectedInstrument&) override { ++uploads; }
    void DownloadFromAnalyzer(const DetectedInstrument&) override { ++downloads; }
    void UploadToSerialInstrument() override { ++uploads; }
    void DownloadFromSerialInstrument() override { ++downloads; }
    // Serial and analyzer uploads add to one count, and downloads to another, so the tests check
    // totals only.
    int uploads = 0;
    int downloads = 0;
};

// A picture decoded from the program's resources, to compare a button's with.
std::unique_ptr<Gdiplus::Bitmap> Resource(int number) {
    // Decoding goes through CImageButton's own loader, so the expected picture is made the same
    // way the buttons make theirs.
    CImageButton decoder;
    EXPECT_TRUE(decoder.LoadPngResource(number, PictureSlot::kEnabled)) << number;
    // The decoder keeps its picture; a copy of the same pixels is handed out.
    Gdiplus::Bitmap* decoded = decoder.picture(PictureSlot::kEnabled);
    // MakePicture builds a new bitmap of the decoded size from the ARGB value GetPixel reads at
    // each point, so the result stays valid after `decoder` is destroyed.
    return test::MakePicture(static_cast<int>(decoded->GetWidth()),
                             static_cast<int>(decoded->GetHeight()), [&](int x, int y) {
                                 Gdiplus::Color colour;
                                 decoded->GetPixel(x, y, &colour);
                                 return colour.GetValue();
                             });
}

class MainWindowTest : public testing::Test {
  protected:
    MainWindowTest() {
        test::WriteFile(folder / "languages/eng.lng", "[Language]\nThisLang=English\n");
        // Each string is split right after its \x escape, because a hex escape would otherwise
        // swallow the following e or b as more hex digits. The German texts are UTF-8 bytes.
        test::WriteFile(folder / "languages/deu.lng",
                        "[Language]\nThisLang=Deutsch\n[strBDL]\nLanguage=Sprache\n"
                        "ConnectInstrument=Instrument anschlie\xc3\x9f"
                        "en...\n"
                        "[Journal]\nHistoryMenu=Verlauf\nHistoryTitle=\xc3\x9c"
                        "bertragungsverlauf\n");
    }
    ~MainWindowTest() override {
        // The window goes first, while the text tables it uses are still loaded.
        window.reset();
        StringTable().LoadFromFile(folder / "none.lng");
        JournalTextTable().LoadFromFile(folder / "none.lng");
    }

    CWayloadDlg& Window() {
        // Create is where the first-start language dialog runs, modally, when no language is
        // stored; the first test sees it handled by the time Window returns.
        window.emplace(serial, drives, transfers,
                       LanguageSetup{folder / "languages", settings, ProgramVersion{1, 8, 1}},
                       journal);
        EXPECT_TRUE(window->Create());
        return *window;
    }
    CWayloadDlg& ShownWindow() {
        // With eng.lng already stored, Create finds a choice and shows no language dialog.
        EXPECT_TRUE(SaveLanguageSetting(settings, u"eng.lng"));
        return Window();
    }
    // The first volume never changes; which kind of instrument is found follows the second
    // volume's label, as the picture cases show.
    void Plug(const char* label) { drives.drives = {{"C:\\", "SYSTEM"}, {"E:\\", label}}; }
    void Unplug() { drives.drives = {{"C:\\", "SYSTEM"}}; }
    // Sends the poll timer's message directly, with timer id 0, then runs whatever the poll
    // queued.
    void Tick() {
        ::SendMessageW(window->hwnd(), WM_TIMER, 0, 0);
        test::PumpMessages();
    }
    // A key as the message loop hands it on: first to the dialog manager.
    void Key(UINT message, WPARAM key) {
        // Addressed to the focused control, as the message loop would deliver a key.
        MSG msg{::GetFocus(), message, key, 0, 0, {}};
        // A true result means the dialog manager has used the key itself; only otherwise is it
        // translated, which may add WM_CHAR, and dispatched.
        if (!window->PreTranslateMessage(msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        test::PumpMessages();
    }
    void Press(WPARAM key) {
        Key(WM_KEYDOWN, key);
        Key(WM_KEYUP, key);
    }

    test::TempFolder folder;
    std::filesystem::path settings = folder / "config/wayload.ini";
    test::FakeSerialProbe serial;
    test::FakeDriveLister drives;
    CountingTransfers transfers;
    TransferJournal journal{folder / "state"};
    // Optional so that a test can destroy the window and build a fresh one within the same
    // fixture.
    std::optional<CWayloadDlg> window;
};

TEST_F(MainWindowTest, AsksForTheLanguageBeforeTheWindowShowsOnTheFirstStartOnly) {
    bool mainWindowShown = true;
    std::u16string question;
    {
        // Set up before Window(), because Create shows the language dialog modally and waits for
        // it to end.
        test::WhenModal answer({[&](HWND dialog) {
            question = test::WindowText(dialog);
            // The only other window of the program, the main window, is not shown yet.
            mainWindowShown = ::FindWindowW(L"#32770", L"Tarvek Trailpack") != nullptr &&
                              ::IsWindowVisible(::FindWindowW(L"#32770", L"Tarvek Trailpack"));
            test::PressButton(dialog, IDOK);
        }});
        Window();
        // Exactly one dialog, the language question, was answered during Create.
        EXPECT_EQ(answer.handled(), 1u);
    }
    EXPECT_EQ(question, u"Language");
    EXPECT_FALSE(mainWindowShown);
    EXPECT_TRUE(::IsWindowVisible(window->hwnd()));
    ASSERT_TRUE(std::filesystem::exists(settings));
    EXPECT_EQ(GetLanguageFileName(settings), u"eng.lng");

    // With the choice stored, the next start asks nothing.
    window.reset();
    // A fresh answerer for the second start; a count of 1 here would mean the question came again.
    test::WhenModal answer({[](HWND dialog) { test::PressButton(dialog, IDOK); }});
    Window();
    EXPECT_EQ(answer.handled(), 0u);
}

TEST_F(MainWindowTest, ShowsThePicturesOfTheKindFound) {
    CWayloadDlg& w = ShownWindow();
    CImageButton& toInstrument = w.pcToInstrumentButton();
    CImageButton& toPc = w.instrumentToPcButton();
    // The grey arrows until an instrument is recognised, both enabled and disabled.
    for (const PictureSlot slot : {PictureSlot::kEnabled, PictureSlot::kDisabled}) {
        EXPECT_TRUE(test::SamePixels(toInstrument.picture(slot), Resource(146).get()));
        EXPECT_TRUE(test::SamePixels(toPc.picture(slot), Resource(147).get()));
    }
    struct Case {
        const char* label;
        int toInstrument;
        int toPc;
    };
    // Each volume label selects its own pair of resource pictures for the two arrow buttons.
    const Case cases[] = {{"TKB_0001", 149, 152}, {"TKA_0001", 148, 151}, {"TKC_0001", 156, 157}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Plug(c.label);
        // Recognition happens only on a poll, so each plug or unplug is followed by a tick.
        Tick();
        EXPECT_TRUE(::IsWindowEnabled(toInstrument.hwnd()));
        EXPECT_TRUE(::IsWindowEnabled(toPc.hwnd()));
        EXPECT_TRUE(test::SamePixels(toInstrument.picture(PictureSlot::kEnabled),
                                     Resource(c.toInstrument).get()));
        EXPECT_TRUE(test::SamePixels(toPc.picture(PictureSlot::kEnabled), Resource(c.toPc).get()));
        // The disabled pictures stay the grey arrows.
        EXPECT_TRUE(
            test::SamePixels(toInstrument.picture(PictureSlot::kDisabled), Resource(146).get()));
        // Unplugging ends each case with no instrument, so the next case starts from the grey
        // arrows.
        Unplug();
        Tick();
        EXPECT_FALSE(::IsWindowEnabled(toInstrument.hwnd()));
        EXPECT_FALSE(::IsWindowEnabled(toPc.hwnd()));
    }
}

TEST_F(MainWindowTest, StatusLineAndTitleFollowTheInstrument) {
    CWayloadDlg& w = ShownWindow();
    // The title ends with the version given to LanguageSetup: {1, 8, 1} shows as v1.8.1.
    EXPECT_EQ(test::WindowText(w.hwnd()), u"Tarvek Trailpack v1.8.1");
    EXPECT_EQ(test::WindowText(w.statusLine()), u"Connect instrument...");
    Plug("TKB_0001");
    Tick();
    // The found text is expected with a trailing space after the kind's name.
    EXPECT_EQ(test::WindowText(w.statusLine()), u"Found instrument TKBMax ");
    Unplug();
    Tick();
    EXPECT_EQ(test::WindowText(w.statusLine()), u"Connect instrument...");
    EXPECT_NE(::SendMessageW(w.hwnd(), WM_GETICON, ICON_BIG, 0), 0);
    EXPECT_NE(::SendMessageW(w.hwnd(), WM_GETICON, ICON_SMALL, 0), 0);
}

TEST_F(MainWindowTest, TheLanguageMenuMarksTheLanguageInUseAndSwitchesAtOnce) {
    CWayloadDlg& w = ShownWindow();
    ASSERT_EQ(::GetMenu(w.hwnd()), w.menuBar());
    const std::vector<test::MenuItem> bar = test::MenuItems(w.menuBar());
    ASSERT_EQ(bar.size(), 2u);
    EXPECT_EQ(bar[0].text, u"&Language");
    std::vector<test::MenuItem> items = test::MenuItems(w.languageMenu());
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].text, u"Deutsch");
    // Language entries take command ids from 10000 upward in menu order: Deutsch gets 10000 and
    // English gets 10001.
    EXPECT_EQ(items[0].id, 10000u);
    EXPECT_EQ(items[1].text, u"English");
    EXPECT_EQ(items[1].id, 10001u);
    EXPECT_TRUE(items[0].radio && items[1].radio);
    EXPECT_FALSE(items[0].checked);
    // English is checked because ShownWindow stored eng.lng.
    EXPECT_TRUE(items[1].checked);

    ::SendMessageW(w.hwnd(), WM_COMMAND, MAKEWPARAM(10000, 0), 0);
    // Choosing 10000 applies German at once to the bar, the checks and the status line, and also
    // saves deu.lng.
    EXPECT_EQ(test::MenuItems(w.menuBar())[0].text, u"&Sprache");
    items = test::MenuItems(w.languageMenu());
    ASSERT_EQ(items.size(), 2u);
    EXPECT_TRUE(items[0].checked);
    EXPECT_FALSE(items[1].checked);
    EXPECT_EQ(test::WindowText(w.statusLine()), u"Instrument anschlie\u00dfen...");
    EXPECT_EQ(GetLanguageFileName(settings), u"deu.lng");

    // A command without a language changes nothing.
    ::SendMessageW(w.hwnd(), WM_COMMAND, MAKEWPARAM(10002, 0), 0);
    // With two language files, 10002 names no language, so the check and the stored choice stay
    // German.
    EXPECT_TRUE(test::MenuItems(w.languageMenu())[0].checked);
    EXPECT_EQ(GetLanguageFileName(settings), u"deu.lng");
}

TEST_F(MainWindowTest, TheHistoryEntryEndsTheMenuBarAndOpensTheHistoryInTheWindowsLanguage) {
    CWayloadDlg& w = ShownWindow();
    std::vector<test::MenuItem> bar = test::MenuItems(w.menuBar());
    ASSERT_EQ(bar.size(), 2u);
    EXPECT_EQ(bar[1].text, u"&History");
    EXPECT_EQ(bar[1].id, static_cast<UINT>(kHistoryCommand));
    // A command of the bar itself, without a drop-down.
    EXPECT_EQ(::GetSubMenu(w.menuBar(), 1), nullptr);

    std::vector<std::u16string> titles;
    // Each history window records its title, must be owned by the main window, and is closed with
    // Cancel.
    const auto closeHistory = [&](HWND dialog) {
        titles.push_back(test::WindowText(dialog));
        EXPECT_EQ(::GetWindow(dialog, GW_OWNER), w.hwnd());
        test::PressButton(dialog, IDCANCEL);
    };
    {
        // The main window is given as the one to pass over, so the answerer takes the history
        // window and not the main dialog, which is also a visible dialog.
        test::WhenModal answer({closeHistory}, w.hwnd());
        ::SendMessageW(w.hwnd(), WM_COMMAND, MAKEWPARAM(kHistoryCommand, 0), 0);
        EXPECT_EQ(answer.handled(), 1u);
    }
    // Another language renames the entry, and the window opens in it.
    ::SendMessageW(w.hwnd(), WM_COMMAND, MAKEWPARAM(10000, 0), 0);
    bar = test::MenuItems(w.menuBar());
    ASSERT_EQ(bar.size(), 2u);
    EXPECT_EQ(bar[0].text, u"&Sprache");
    EXPECT_EQ(bar[1].text, u"&Verlauf");
    EXPECT_EQ(bar[1].id, static_cast<UINT>(kHistoryCommand));
    {
        test::WhenModal answer({closeHistory}, w.hwnd());
        ::SendMessageW(w.hwnd(), WM_COMMAND, MAKEWPARAM(kHistoryCommand, 0), 0);
        EXPECT_EQ(answer.handled(), 1u);
    }
    // The first title comes from the English texts and the second from the German [Journal]
    // section.
    EXPECT_EQ(titles,
              (std::vector<std::u16string>{u"Transfer history", u"\u00dcbertragungsverlauf"}));
}

TEST_F(MainWindowTest, TheMenuBarLiesAboveTheTemplatesArea) {
    CWayloadDlg& w = ShownWindow();
    // The template's size in dialog units, turned into pixels for this window. The client area
    // must match it exactly, so the menu bar must add height above the template's area rather than
    // take from it.
    RECT templateArea{0, 0, 173, 80};
    ::MapDialogRect(w.hwnd(), &templateArea);
    RECT client{};
    ::GetClientRect(w.hwnd(), &client);
    EXPECT_EQ(client.right, templateArea.right);
    EXPECT_EQ(client.bottom, templateArea.bottom);
}

TEST_F(MainWindowTest, KeysPressTheFocusedButtonOrEndTheProgram) {
    struct Case {
        const char* name;
        bool instrument;  // an analyzer is plugged, so the buttons are enabled
        WPARAM key;
        bool closes;
        int uploads;
    };
    const Case cases[] = {
        {"Enter on the focused button presses it", true, VK_RETURN, false, 1},
        {"Space on the focused button presses it", true, VK_SPACE, false, 1},
        {"Escape ends the program", true, VK_ESCAPE, true, 0},
        {"Enter with no button to press ends the program", false, VK_RETURN, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counters start at zero in each case; a fresh window is built just below.
        transfers = CountingTransfers();
        CWayloadDlg& w = ShownWindow();
        ::SetForegroundWindow(w.hwnd());
        if (c.instrument) {
            Plug("TKB_0001");
        } else {
            Unplug();
        }
        // The tick either finds the analyzer, enabling the buttons and moving focus to the
        // PC-to-instrument button, or finds nothing.
        Tick();
        if (c.instrument) {
            EXPECT_EQ(::GetFocus(), w.pcToInstrumentButton().hwnd());
        }
        Press(c.key);
        // Escape, or Enter with no enabled button to press, destroys the window; pressing a button
        // leaves it open.
        EXPECT_EQ(::IsWindow(w.hwnd()) == FALSE, c.closes);
        EXPECT_EQ(transfers.uploads, c.uploads);
        EXPECT_EQ(transfers.downloads, 0);
        // The window is destroyed before the next case builds its own.
        window.reset();
    }
}

TEST_F(MainWindowTest, TheCloseBoxEndsTheProgram) {
    CWayloadDlg& w = ShownWindow();
    const HWND hwnd = w.hwnd();
    ::SendMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    // The pump runs before the check, in case ending the window goes through queued messages.
    test::PumpMessages();
    EXPECT_FALSE(::IsWindow(hwnd));
}

TEST_F(MainWindowTest, RemovalOfTheConverterLetsTheSerialLinkGo) {
    CWayloadDlg& w = ShownWindow();
    struct Case {
        const char* name;
        WPARAM event;
        GUID interfaceClass;
        int disconnects;
        // The size the notice gives for itself: one too short to hold the class says nothing.
        DWORD size = sizeof(DEV_BROADCAST_DEVICEINTERFACE_W);
    };
    // Any interface class other than the converter's.
    const GUID otherClass = {
        0x4D36E978, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};
    const Case cases[] = {
        {"removal of the converter", DBT_DEVICEREMOVECOMPLETE, kConverterInterfaceClass, 1},
        {"arrival of the converter", DBT_DEVICEARRIVAL, kConverterInterfaceClass, 0},
        {"removal of another device", DBT_DEVICEREMOVECOMPLETE, otherClass, 0},
        {"a removal too short to hold its class", DBT_DEVICEREMOVECOMPLETE,
         kConverterInterfaceClass, 0, sizeof(DEV_BROADCAST_HDR)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fake each case, so `disconnects` counts only this notice.
        serial = test::FakeSerialProbe();
        // Connected, so that a matching removal has a link to let go.
        serial.connected = true;
        DEV_BROADCAST_DEVICEINTERFACE_W data{};
        // The fourth case states the size of the bare header, too short to reach the class field.
        data.dbcc_size = c.size;
        data.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
        data.dbcc_classguid = c.interfaceClass;
        // Sent, as the system sends them (a notice's data is a pointer, which no posted message
        // carries); wine delivers no notices of its own.
        ::SendMessageW(w.hwnd(), WM_DEVICECHANGE, c.event, reinterpret_cast<LPARAM>(&data));
        EXPECT_EQ(serial.disconnects, c.disconnects);
    }
}

TEST_F(MainWindowTest, WhileAProgressStripIsOpenTheTickWaitsAndRemovalsAreKept) {
    CWayloadDlg& w = ShownWindow();
    serial.connected = true;
    DEV_BROADCAST_DEVICEINTERFACE_W data{};
    data.dbcc_size = sizeof data;
    data.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    data.dbcc_classguid = kConverterInterfaceClass;
    test::VirtualClock clock;
    // An open progress strip owned by the window; while it exists, the tick must neither handle
    // the removal nor poll the drives.
    auto strip = std::make_unique<CMyInfoWindow>(w.hwnd(), clock, u"", u"", false);
    // The poll count before the tick, so the checks can see whether this tick polled.
    const int polls = drives.calls;
    ::SendMessageW(w.hwnd(), WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE,
                   reinterpret_cast<LPARAM>(&data));
    Tick();
    EXPECT_EQ(serial.disconnects, 0);
    EXPECT_EQ(drives.calls, polls);
    // Closing the strip lets the next tick run again, starting with the removal it kept.
    strip.reset();
    // The next tick takes the kept notice first.
    Tick();
    EXPECT_EQ(serial.disconnects, 1);
    EXPECT_GT(drives.calls, polls);
}

TEST_F(MainWindowTest, TellsAConverterItCannotOpenOnceTheTickHasReturned) {
    CWayloadDlg& w = ShownWindow();
    // A refusal that the fake reports on the next poll; the message box text must be built from
    // it.
    serial.refusal = ConverterRefusal{"COM5", RefusalCause::HeldByProgram, 5};
    std::u16string caption;
    std::u16string text;
    HWND owner = nullptr;
    test::WhenModal answer({[&](HWND box) {
                               caption = test::WindowText(box);
                               // A message box shows its text in a static control with id 0xFFFF.
                               text = test::WindowText(::GetDlgItem(box, 0xFFFF));
                               owner = ::GetWindow(box, GW_OWNER);
                               test::PressButton(box, IDOK);
                           }},
                           w.hwnd());
    ::SendMessageW(w.hwnd(), WM_TIMER, 0, 0);
    // The tick has returned without a box of its own.
    EXPECT_EQ(answer.handled(), 0u);
    // The box was queued while the tick ran and appears only once the queue is pumped.
    test::PumpMessages();
    ASSERT_EQ(answer.handled(), 1u);
    EXPECT_EQ(caption, u"Tarvek Trailpack");
    EXPECT_EQ(text, ConverterRefusalText(*serial.refusal));
    EXPECT_EQ(owner, w.hwnd());
    // Told once while it lasts; the status line keeps saying it.
    test::WhenModal again({[](HWND box) { test::PressButton(box, IDOK); }}, w.hwnd());
    // The refusal is still set, but the tick shows no second box.
    Tick();
    EXPECT_EQ(again.handled(), 0u);
    // The status line keeps naming the refused port while the refusal lasts.
    EXPECT_NE(test::WindowText(w.statusLine()).find(u"COM5"), std::u16string::npos);
}

TEST_F(MainWindowTest, AClickRightAfterATransferStartsNothingButAKeyDoes) {
    CWayloadDlg& w = ShownWindow();
    Plug("TKB_0001");
    Tick();
    const HWND button = w.instrumentToPcButton().hwnd();
    const auto click = [&] {
        ::SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
        ::SendMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
        test::PumpMessages();
    };
    // The first click starts one download.
    click();
    EXPECT_EQ(transfers.downloads, 1);
    // The second click of a double click that closed the transfer's last box.
    click();
    EXPECT_EQ(transfers.downloads, 1);
    ::SendMessageW(w.hwnd(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(button), TRUE);
    // WM_NEXTDLGCTL with TRUE in lParam takes wParam as the control to focus, so Enter goes to
    // this button. A key starts a second download although the click just before did not.
    Press(VK_RETURN);
    EXPECT_EQ(transfers.downloads, 2);
}

}  // namespace
}  // namespace wl
