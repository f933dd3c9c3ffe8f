// The first start's language dialog under wine, answered by a timer as the user would.

#include "win32/lng_dlg.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "locale/settings_file.h"
#include "tests/support/temp_folder.h"
#include "tests/win32/when_modal.h"
#include "tests/win32/window_probe.h"
#include "win32/resources/resource_ids.h"

namespace wl {
namespace {

// Runs the language dialog modally over a temporary folder of .lng files and checks what it shows
// and what it stores. Each test writes language files, then passes Run a callback that the
// answerer calls with the shown dialog. The callback reads or changes the controls and presses a
// button. Look copies the list's rows, selection, column count and OK button into a ListState, so
// the checks can run after the dialog has closed. Select replaces the whole selection. Run builds
// the answerer before DoModal, so it is already waiting when the dialog appears.
struct ListState {
    std::vector<std::u16string> names;
    std::vector<int> selected;
    int columns = 0;
    bool okEnabled = false;
    std::u16string okText;
};

// Reads everything while the dialog still exists; an item text longer than 127 characters is cut
// to fit the 128-wide buffer with its terminator.
ListState Look(HWND dialog) {
    ListState state;
    const HWND list = ::GetDlgItem(dialog, IDC_LNG_LIST);
    const int rows = ListView_GetItemCount(list);
    for (int row = 0; row < rows; ++row) {
        wchar_t text[128] = {};
        ListView_GetItemText(list, row, 0, text, 128);
        // wchar_t is two bytes on Windows, so the buffer can be read directly as UTF-16.
        state.names.emplace_back(reinterpret_cast<const char16_t*>(text));
        if (ListView_GetItemState(list, row, LVIS_SELECTED) != 0) {
            state.selected.push_back(row);
        }
    }
    // The column count comes from the list's header control, because the list itself does not
    // report it.
    state.columns = Header_GetItemCount(ListView_GetHeader(list));
    state.okEnabled = ::IsWindowEnabled(::GetDlgItem(dialog, IDOK)) != FALSE;
    state.okText = test::WindowText(::GetDlgItem(dialog, IDOK));
    return state;
}

void Select(HWND dialog, std::initializer_list<int> rows) {
    const HWND list = ::GetDlgItem(dialog, IDC_LNG_LIST);
    // Row index -1 clears the state on every row first, so the rows given become the whole
    // selection; an empty list leaves no row selected.
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
    for (const int row : rows) {
        ListView_SetItemState(list, row, LVIS_SELECTED, LVIS_SELECTED);
    }
}

class LngDlgTest : public testing::Test {
  protected:
    // With a name, the file gets a [Language] section that names it. With nullptr, it gets only
    // another section and no ThisLang, which is the case the first test expects to be shown under
    // its file name.
    void Language(const char* file, const char* name) {
        test::WriteFile(folder / "languages" / file,
                        name != nullptr ? std::string("[Language]\nThisLang=") + name + "\n"
                                        : std::string("[strBDL]\nLanguage=Sprak\n"));
    }
    // `answered` is set only when a pointer is given, and is true only if the answer ran exactly
    // once.
    INT_PTR Run(const std::function<void(HWND)>& answer, bool* answered = nullptr) {
        LngDlg dialog(folder / "languages", settings);
        test::WhenModal answerer({answer});
        const INT_PTR result = dialog.DoModal(nullptr);
        if (answered != nullptr) {
            *answered = answerer.handled() == 1;
        }
        return result;
    }

    test::TempFolder folder;
    // The settings file lives inside the temporary folder; the last test checks that it is not
    // even created.
    std::filesystem::path settings = folder / "wayload.ini";
};

TEST_F(LngDlgTest, OpensWithTheDefaultLanguageChosenAndStoresItOnOk) {
    Language("deu.lng", "Deutsch");
    Language("eng.lng", "English");
    Language("sve.lng", nullptr);
    ListState state;
    const INT_PTR result = Run([&](HWND dialog) {
        state = Look(dialog);
        test::PressButton(dialog, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    // A file without a name of its own shows under its file name.
    EXPECT_EQ(state.names, (std::vector<std::u16string>{u"Deutsch", u"English", u"sve"}));
    // Row 1, English, is chosen at opening although no settings file exists yet.
    EXPECT_EQ(state.selected, std::vector<int>{1});
    EXPECT_EQ(state.columns, 2);
    EXPECT_TRUE(state.okEnabled);
    EXPECT_EQ(state.okText, u"OK");
    EXPECT_EQ(GetLanguageFileName(settings), u"eng.lng");
}

TEST_F(LngDlgTest, EscapeLeavesItOpenAndOkTakesTheTopmostChosenRow) {
    Language("deu.lng", "Deutsch");
    Language("fra.lng", "Francais");
    Language("ita.lng", "Italiano");
    bool stillOpenAfterCancel = false;
    bool okEnabledWithoutRow = true;
    const INT_PTR result = Run([&](HWND dialog) {
        // Cancel and WM_CLOSE are both tried before the visibility check, so neither of them may
        // end this dialog.
        test::PressButton(dialog, IDCANCEL);
        ::SendMessageW(dialog, WM_CLOSE, 0, 0);
        stillOpenAfterCancel = ::IsWindowVisible(dialog) != FALSE;
        // With no row selected, OK is expected to be disabled.
        Select(dialog, {});
        okEnabledWithoutRow = Look(dialog).okEnabled;
        // Rows 2 and 1 are chosen in that order; OK must store row 1's fra.lng, the upper row, not
        // the one chosen first.
        Select(dialog, {2, 1});
        test::PressButton(dialog, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(stillOpenAfterCancel);
    EXPECT_FALSE(okEnabledWithoutRow);
    EXPECT_EQ(GetLanguageFileName(settings), u"fra.lng");
}

TEST_F(LngDlgTest, EndsAtOnceWithoutShowingWhenThereIsNoLanguageFile) {
    bool answered = true;
    // With an empty languages folder, DoModal returns IDCANCEL without showing a dialog, so the
    // answer never runs and no settings file is written.
    EXPECT_EQ(Run([](HWND dialog) { test::PressButton(dialog, IDOK); }, &answered), IDCANCEL);
    EXPECT_FALSE(answered);
    EXPECT_FALSE(std::filesystem::exists(settings));
}

}  // namespace
}  // namespace wl
