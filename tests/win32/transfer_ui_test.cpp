// The transfers' Ui on Windows: message boxes answered by keys and clicks, and the file choosers
// answered with a typed path.

#include "win32/win32_transfer_ui.h"

#include <commdlg.h>
#include <dlgs.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/utf16.h"
#include "locale/settings_file.h"
#include "tests/support/temp_folder.h"
#include "tests/support/virtual_clock.h"
#include "tests/win32/when_modal.h"
#include "win32/info_window.h"
#include "win32/ui_language.h"

namespace wl {
namespace {

using test::WhenModal;

// Each pattern is given twice. The save test types "monday" and gets back "monday.rdx". The
// last-folder setting is kept per extension without its dot ("rdx", "rdi").
const FileFilter kExportFilter{u"Export (*.rdx)", u"*.rdx", u"*.rdx"};
const FileFilter kRouteFilter{u"Import (*.rdi)", u"*.rdi", u"*.rdi"};

// Reads at most 255 characters into a zeroed buffer. wcslen stops at the terminator, and each
// wchar_t is widened to a char16_t.
std::u16string WindowText(HWND window) {
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return std::u16string(text, text + wcslen(text));
}

// Types `path` into the chooser's file name and presses its OK button.
void TypeAndAccept(HWND chooser, const std::filesystem::path& path) {
    // Explorer-style choosers hold the file name in the combo box cmb13. The edit control edt1 is
    // the fallback for choosers that have only that control.
    HWND name = GetDlgItem(chooser, cmb13);
    if (name == nullptr) {
        name = GetDlgItem(chooser, edt1);
    }
    // A failed assertion here returns from this helper only and marks the test as failed; nothing
    // is typed or posted.
    ASSERT_NE(name, nullptr);
    SetWindowTextW(name, path.wstring().c_str());
    // OK is posted, not sent. A sent OK would run the file check, and any box it opens, inside
    // this action while the timer is marked busy, so that box would never be answered.
    PostMessageW(chooser, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(chooser, IDOK)));
}

// Also posted, for the same reason; the chooser then ends with no file.
void Cancel(HWND chooser) {
    PostMessageW(chooser, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(chooser, IDCANCEL)));
}

// Asks the open chooser which folder it shows now; MAX_PATH bounds the buffer.
std::filesystem::path ChooserFolder(HWND chooser) {
    wchar_t folder[MAX_PATH] = {};
    SendMessageW(chooser, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(folder));
    return folder;
}

// Each test gets its own virtual clock for the Ui and its own temporary folder for the settings
// file and test files.
class Win32TransferUiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test::HaveDisplay()) {
            GTEST_SKIP() << "wine makes no windows without an X display";
        }
    }

    test::VirtualClock clock_;
    test::TempFolder folder_;
};

// Only an explicit Yes gives kYes. Enter, Escape and the close box all give kNo, so the box must
// default to No. The second text of the message becomes the caption.
TEST_F(Win32TransferUiTest, QuestionsAnswerNoUnlessYesIsChosen) {
    struct Case {
        const char* name;
        WhenModal::Action answer;
        MessageAnswer expected;
    };
    const std::vector<Case> cases = {
        {"Enter", [](HWND box) { test::PressKey(box, VK_RETURN); }, MessageAnswer::kNo},
        {"Escape", [](HWND box) { test::PressKey(box, VK_ESCAPE); }, MessageAnswer::kNo},
        {"close box", [](HWND box) { PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0); },
         MessageAnswer::kNo},
        {"Yes clicked",
         [](HWND box) {
             PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED),
                          reinterpret_cast<LPARAM>(GetDlgItem(box, IDYES)));
         },
         MessageAnswer::kYes},
    };
    Win32TransferUi ui(nullptr, clock_);
    for (const Case& c : cases) {
        std::u16string caption;
        std::u16string focused;
        // Declared inside the loop, so each case gets its own WhenModal with one action, and its
        // destructor stops the timer before the next case starts.
        WhenModal answer({[&](HWND box) {
            caption = WindowText(box);
            c.answer(box);
        }});
        const MessageAnswer got =
            ui.ShowMessage({u"Erase the instrument's memory?\r\nAll data is lost.", u"Wayload",
                            MessageIcon::kQuestion, MessageButtons::kYesNo});
        EXPECT_EQ(got, c.expected) << c.name;
        EXPECT_EQ(caption, u"Wayload") << c.name;
    }
}

TEST_F(Win32TransferUiTest, MessagesAreAnsweredWithOk) {
    Win32TransferUi ui(nullptr, clock_);
    // A message given without buttons shows only OK. Both Enter and Escape end it with kOk, and it
    // has no No button.
    for (WORD key : {VK_RETURN, VK_ESCAPE}) {
        bool hasNo = true;
        WhenModal answer({[&](HWND box) {
            hasNo = GetDlgItem(box, IDNO) != nullptr;
            test::PressKey(box, key);
        }});
        EXPECT_EQ(ui.ShowMessage({u"Routes saved", u"Wayload"}), MessageAnswer::kOk);
        EXPECT_FALSE(hasNo);
    }
}

TEST_F(Win32TransferUiTest, QuestionOverTheStripTakesItsAnswer) {
    // The strip disables the main window; the question asked over it still takes a click, and
    // the strip works again once it is answered.
    HWND owner = CreateWindowExW(0, L"STATIC", L"Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50,
                                 600, 400, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    Win32TransferUi ui(owner, clock_);
    {
        // The strip lives until the end of this block. After it is gone, the owner must be enabled
        // again.
        const auto strip = ui.OpenProgress();
        // The cast to the concrete window class gives the test the strip's window and its Cancel
        // button.
        auto* window = dynamic_cast<CMyInfoWindow*>(strip.get());
        ASSERT_NE(window, nullptr);
        ProgressState state;
        state.text = u"Sending the route";
        state.percent = 30;
        strip->ShowState(state);
        // Opening the strip disables the owner.
        EXPECT_FALSE(IsWindowEnabled(owner));
        HWND boxOwner = nullptr;
        bool stripEnabledMeanwhile = true;
        WhenModal answer({[&](HWND box) {
            boxOwner = GetWindow(box, GW_OWNER);
            stripEnabledMeanwhile = IsWindowEnabled(window->window());
            PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(box, IDYES)));
        }});
        EXPECT_EQ(ui.ShowMessage({u"Overwrite following route 'A' in instrument?", u"Wayload",
                                  MessageIcon::kQuestion, MessageButtons::kYesNo}),
                  MessageAnswer::kYes);
        // The question lay over the strip and held it: its button took no click meanwhile.
        EXPECT_EQ(boxOwner, window->window());
        EXPECT_FALSE(stripEnabledMeanwhile);
        // The click that ended the box went to the box, so the strip received no Cancel request.
        EXPECT_FALSE(strip->TakeCancelRequest());
        // The box gave back no more than it took: the transfer still holds the window, and the
        // strip takes its Cancel again.
        EXPECT_FALSE(IsWindowEnabled(owner));
        EXPECT_TRUE(IsWindowEnabled(window->window()));
        // BM_CLICK is sent, not posted, so the click is handled before TakeCancelRequest is asked.
        SendMessageW(window->cancelButton(), BM_CLICK, 0, 0);
        EXPECT_TRUE(strip->TakeCancelRequest());
    }
    EXPECT_TRUE(IsWindowEnabled(owner));
    // The test created this window, so the test destroys it.
    DestroyWindow(owner);
}

TEST_F(Win32TransferUiTest, SaveChooserAddsTheExtensionAndRemembersTheFolder) {
    const std::filesystem::path settings = folder_ / "wayload.ini";
    const std::filesystem::path exports = folder_ / "exports";
    std::filesystem::create_directories(exports);
    // The third argument is the settings file where the chooser stores the last folder, and
    // GetLastFolder reads it back.
    Win32TransferUi ui(nullptr, clock_, settings);

    WhenModal typed({[&](HWND chooser) { TypeAndAccept(chooser, exports / "monday"); }});
    const auto chosen = ui.ChooseFileToSave(kExportFilter);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_TRUE(std::filesystem::equivalent(chosen->parent_path(), exports));
    EXPECT_EQ(chosen->filename(), "monday.rdx");
    // Only the "rdx" entry is written and "rdi" stays empty, so each filter remembers its own
    // folder.
    EXPECT_TRUE(std::filesystem::equivalent(GetLastFolder(settings, u"rdx"), exports));
    EXPECT_TRUE(GetLastFolder(settings, u"rdi").empty());

    // The next chooser of that kind opens there; cancelled, it changes nothing.
    std::filesystem::path opened;
    WhenModal cancelled({[&](HWND chooser) {
        // The folder is read while the chooser is open, before Cancel closes it.
        opened = ChooserFolder(chooser);
        Cancel(chooser);
    }});
    EXPECT_FALSE(ui.ChooseFileToSave(kExportFilter).has_value());
    ASSERT_FALSE(opened.empty());
    EXPECT_TRUE(std::filesystem::equivalent(opened, exports));
}

TEST_F(Win32TransferUiTest, OverwriteQuestionDefaultsToNo) {
    const std::filesystem::path existing = folder_ / "friday.rdx";
    test::WriteFile(existing, "old");
    Win32TransferUi ui(nullptr, clock_, folder_ / "wayload.ini");

    // Enter on the question keeps the file, and the chooser stays open.
    bool asked = false;
    // Three actions, in order: the chooser, the overwrite question over it, and the same chooser
    // again. The chooser is taken a second time once the question is gone and it is enabled again,
    // so handled() == 3 proves it stayed open.
    WhenModal kept({[&](HWND chooser) { TypeAndAccept(chooser, existing); },
                    [&](HWND question) {
                        asked = GetDlgItem(question, IDNO) != nullptr;
                        // Enter picks the default button, so a kept file means No is the default.
                        test::PressKey(question, VK_RETURN);
                    },
                    [&](HWND chooser) { Cancel(chooser); }});
    EXPECT_FALSE(ui.ChooseFileToSave(kExportFilter).has_value());
    EXPECT_TRUE(asked);
    EXPECT_EQ(kept.handled(), 3u);

    // A deliberate Yes replaces it.
    WhenModal replaced({[&](HWND chooser) { TypeAndAccept(chooser, existing); },
                        [&](HWND question) {
                            PostMessageW(question, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED),
                                         reinterpret_cast<LPARAM>(GetDlgItem(question, IDYES)));
                        }});
    // No third action is needed: Yes ends the chooser with the existing path.
    const auto chosen = ui.ChooseFileToSave(kExportFilter);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_TRUE(std::filesystem::equivalent(*chosen, existing));
}

TEST_F(Win32TransferUiTest, OpenChooserTakesAnExistingFileOnly) {
    const std::filesystem::path routes = folder_ / "routes";
    test::WriteFile(routes / "week.rdi", "routes");
    Win32TransferUi ui(nullptr, clock_, folder_ / "wayload.ini");

    WhenModal typed({[&](HWND chooser) { TypeAndAccept(chooser, routes / "week.rdi"); }});
    const auto chosen = ui.ChooseFileToOpen(kRouteFilter);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_TRUE(std::filesystem::equivalent(*chosen, routes / "week.rdi"));
    // Opening a file also records its folder, under "rdi".
    EXPECT_TRUE(
        std::filesystem::equivalent(GetLastFolder(folder_ / "wayload.ini", u"rdi"), routes));

    // A name that is not there is refused with a message, and the chooser stays open.
    bool refused = false;
    WhenModal missing({[&](HWND chooser) { TypeAndAccept(chooser, routes / "month.rdi"); },
                       [&](HWND message) {
                           // A box with no No button is a plain notice, not a question.
                           refused = GetDlgItem(message, IDNO) == nullptr;
                           test::PressKey(message, VK_RETURN);
                       },
                       [&](HWND chooser) { Cancel(chooser); }});
    EXPECT_FALSE(ui.ChooseFileToOpen(kRouteFilter).has_value());
    EXPECT_TRUE(refused);
    EXPECT_EQ(missing.handled(), 3u);
}

}  // namespace
}  // namespace wl
