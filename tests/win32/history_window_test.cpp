// The history window over a real journal in a temporary folder, driven by messages to its
// controls while it runs modally: its rows and texts, the folder it opens, and its note when there
// is no row to show.

#include "win32/history_window.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/utf16.h"
#include "journal/journal_time.h"
#include "locale/language.h"
#include "tests/support/temp_folder.h"
#include "tests/win32/when_modal.h"
#include "tests/win32/window_probe.h"
#include "win32/resources/history_ids.h"
#include "win32/wide_text.h"

namespace wl {
namespace {

using test::WhenModal;

constexpr int64_t kMonday = 1797253385000;  // 2026-12-14 13:03:05 UTC

// All helpers reach the list through the dialog by its control id.
HWND List(HWND dialog) {
    return GetDlgItem(dialog, IDC_HISTORY_LIST);
}

// Reads into a 512-character buffer, so longer text would come back cut to 511 characters.
std::u16string CellText(HWND dialog, int row, int column) {
    wchar_t text[512] = {};
    ListView_GetItemText(List(dialog), row, column, text, 512);
    return std::u16string(text, text + wcslen(text));
}

// Asks the header for each column title by index, into a 64-character buffer.
std::vector<std::u16string> ColumnTitles(HWND dialog) {
    std::vector<std::u16string> titles;
    const HWND header = ListView_GetHeader(List(dialog));
    for (int column = 0; column < Header_GetItemCount(header); ++column) {
        wchar_t text[64] = {};
        HDITEMW item = {};
        item.mask = HDI_TEXT;
        item.pszText = text;
        item.cchTextMax = 64;
        Header_GetItem(header, column, &item);
        titles.emplace_back(text, text + wcslen(text));
    }
    return titles;
}

// The tip the list asks its dialog for when the pointer rests on `row`.
std::u16string InfoTip(HWND dialog, int row) {
    // Sends the dialog the notification the list would send. The buffer starts non-empty, so the
    // result equals the path only if the dialog replaced the text rather than appending to it or
    // leaving it.
    wchar_t text[512] = L"own text";
    NMLVGETINFOTIPW tip = {};
    tip.hdr.hwndFrom = List(dialog);
    tip.hdr.idFrom = IDC_HISTORY_LIST;
    tip.hdr.code = LVN_GETINFOTIPW;
    tip.pszText = text;
    tip.cchTextMax = 512;
    tip.iItem = row;
    // SendMessageW returns only after the dialog has handled the notification, so the text can be
    // read right away.
    SendMessageW(dialog, WM_NOTIFY, IDC_HISTORY_LIST, reinterpret_cast<LPARAM>(&tip));
    return std::u16string(text, text + wcslen(text));
}

// Focuses and selects the row as a click would; the list then reports the change to the dialog
// with LVN_ITEMCHANGED.
void Choose(HWND dialog, int row) {
    ListView_SetItemState(List(dialog), row, LVIS_FOCUSED | LVIS_SELECTED,
                          LVIS_FOCUSED | LVIS_SELECTED);
}

// Only the code and iItem are set; every other field of the activation stays zero.
void DoubleClick(HWND dialog, int row) {
    NMITEMACTIVATE click = {};
    click.hdr.hwndFrom = List(dialog);
    click.hdr.idFrom = IDC_HISTORY_LIST;
    click.hdr.code = NM_DBLCLK;
    click.iItem = row;
    SendMessageW(dialog, WM_NOTIFY, IDC_HISTORY_LIST, reinterpret_cast<LPARAM>(&click));
}

bool Enabled(HWND dialog, int id) {
    return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE;
}

bool Shown(HWND dialog, int id) {
    return IsWindowVisible(GetDlgItem(dialog, id)) != FALSE;
}

class HistoryWindowTest : public ::testing::Test {
  protected:
    // All cases need a display, since each one runs a real window.
    void SetUp() override {
        if (!test::HaveDisplay()) {
            GTEST_SKIP() << "wine makes no windows without an X display";
        }
    }
    // Loads a name no case writes into the folder, so the German of SpeaksTheLanguageLoaded does
    // not carry into later cases that check English texts.
    void TearDown() override { LoadLanguage(folder / "none.lng"); }

    // A transfer that ended `minutes` after the first one.
    void Keep(int minutes, TransferDirection direction, TransferOutcome outcome,
              const std::filesystem::path& file) {
        // Every report names the same instrument, so rows differ only in time, direction, outcome
        // and file.
        TransferReport report;
        report.direction = direction;
        report.outcome = outcome;
        report.instrument = {"analyzer", "TKB", u"TKBMax", u"TKB_0009", ""};
        report.file = file;
        // The time is kMonday plus minutes * 60000 ms, e.g. minutes 5 gives kMonday + 300000.
        // Append returns a value only when it fails.
        ASSERT_FALSE(journal.Append({{kMonday + minutes * 60000, 60}, report}).has_value());
    }

    // Runs the window, handing it and then each box it opens to the actions in turn.
    void Run(std::vector<WhenModal::Action> actions) {
        // Counted before the move empties `actions`. The check after Run fails the case if any
        // window the actions expected never appeared.
        const size_t count = actions.size();
        WhenModal answer(std::move(actions));
        // The opener records every folder it is handed and answers openerSucceeds, in place of a
        // file manager.
        CHistoryWindow window(journal, [this](HWND, const std::filesystem::path& folder) {
            opened.push_back(folder);
            return openerSucceeds;
        });
        // Blocks while the window runs modally; the actions are run from inside that loop.
        window.Run(nullptr);
        EXPECT_EQ(answer.handled(), count);
    }

    // Each case gets a fresh folder, holding the journal under "state" and the transfer files
    // under "exports".
    test::TempFolder folder;
    TransferJournal journal{folder / "state"};
    std::filesystem::path exports = folder / "exports";
    std::vector<std::filesystem::path> opened;
    bool openerSucceeds = true;
};

TEST_F(HistoryWindowTest, ListsTheTransfersNewestFirstWithTheKeyboardOnTheNewest) {
    std::filesystem::create_directories(exports);
    const std::filesystem::path export1 = exports / "first.tkx";
    const std::filesystem::path routes = exports / "routes.tkr";
    // Minute 5 is newer than minute 0, so the upload is row 0 and the download row 1.
    Keep(0, TransferDirection::kDownload, TransferOutcome::kDone, export1);
    Keep(5, TransferDirection::kUpload, TransferOutcome::kRefused, routes);
    Run({[&](HWND dialog) {
        EXPECT_EQ(test::WindowText(dialog), u"Transfer history");
        EXPECT_EQ(test::WindowText(GetDlgItem(dialog, IDOK)), u"Open folder");
        EXPECT_EQ(test::WindowText(GetDlgItem(dialog, IDCANCEL)), u"Close");
        EXPECT_EQ(ColumnTitles(dialog),
                  (std::vector<std::u16string>{u"Time", u"Direction", u"Instrument", u"File",
                                               u"Outcome"}));
        ASSERT_EQ(ListView_GetItemCount(List(dialog)), 2);
        // The time cell is the local rendering of the record's time, minute 5 here.
        const WallTime later{kMonday + 5 * 60000, 60};
        EXPECT_EQ(CellText(dialog, 0, 0), Utf8ToUtf16(LocalText(later)));
        EXPECT_EQ(CellText(dialog, 0, 1), u"To the instrument");
        EXPECT_EQ(CellText(dialog, 0, 3), routes.u16string());
        // kRefused is shown as "Partly refused".
        EXPECT_EQ(CellText(dialog, 0, 4), u"Partly refused");
        EXPECT_EQ(CellText(dialog, 1, 1), u"From the instrument");
        EXPECT_EQ(CellText(dialog, 1, 3), export1.u16string());
        EXPECT_EQ(CellText(dialog, 1, 4), u"Done");
        // The instrument cell is only required to contain the label.
        EXPECT_NE(CellText(dialog, 1, 2).find(u"TKB_0009"), std::u16string::npos);
        // The full path is also the row's tip.
        EXPECT_EQ(InfoTip(dialog, 1), export1.u16string());
        // Every title and cell is shown whole, and the columns fill the list.
        RECT client = {};
        GetClientRect(List(dialog), &client);
        int total = 0;
        const std::vector<std::u16string> titles = ColumnTitles(dialog);
        // Each of the five columns must be wider than its title and both its cells.
        for (int column = 0; column < 5; ++column) {
            const int width = ListView_GetColumnWidth(List(dialog), column);
            total += width;
            EXPECT_GT(width, ListView_GetStringWidth(List(dialog), Wide(titles[column])));
            for (int row = 0; row < 2; ++row) {
                EXPECT_GT(width, ListView_GetStringWidth(List(dialog),
                                                         Wide(CellText(dialog, row, column))));
            }
        }
        // The column widths together must reach the list's client width, so no blank strip is left
        // on the right.
        EXPECT_GE(total, client.right);

        const DWORD extended = ListView_GetExtendedListViewStyle(List(dialog));
        EXPECT_NE(extended & LVS_EX_FULLROWSELECT, 0u);
        EXPECT_NE(extended & LVS_EX_GRIDLINES, 0u);
        EXPECT_NE(extended & LVS_EX_INFOTIP, 0u);
        EXPECT_TRUE(Shown(dialog, IDC_HISTORY_LIST));
        EXPECT_FALSE(Shown(dialog, IDC_HISTORY_NOTE));

        // The keyboard starts in the list, on the newest row; Tab goes round list and buttons.
        EXPECT_EQ(GetFocus(), List(dialog));
        // -1 searches from the first row, so both results name the first focused and the first
        // selected row.
        EXPECT_EQ(ListView_GetNextItem(List(dialog), -1, LVNI_FOCUSED), 0);
        EXPECT_EQ(ListView_GetNextItem(List(dialog), -1, LVNI_SELECTED), 0);
        const HWND open = GetDlgItem(dialog, IDOK);
        const HWND close = GetDlgItem(dialog, IDCANCEL);
        // Tab order runs list, Open folder, Close, then back to the list.
        EXPECT_EQ(GetNextDlgTabItem(dialog, List(dialog), FALSE), open);
        EXPECT_EQ(GetNextDlgTabItem(dialog, open, FALSE), close);
        EXPECT_EQ(GetNextDlgTabItem(dialog, close, FALSE), List(dialog));
        // Escape closes without opening anything, which is checked after Run.
        test::PressKey(dialog, VK_ESCAPE);
    }});
    EXPECT_TRUE(opened.empty());
}

TEST_F(HistoryWindowTest, SpeaksTheLanguageLoaded) {
    // A cancelled download with no file: row 0 reads "Vom Instrument" and "Abgebrochen".
    Keep(0, TransferDirection::kDownload, TransferOutcome::kCancelled, {});
    // The language file is read from the folder the build names in WAYLOAD_LANGUAGE_SOURCE_FOLDER.
    LoadLanguage(std::filesystem::path(WAYLOAD_LANGUAGE_SOURCE_FOLDER) / "deu.lng");
    Run({[&](HWND dialog) {
        EXPECT_EQ(test::WindowText(dialog), u"Übertragungsverlauf");
        EXPECT_EQ(test::WindowText(GetDlgItem(dialog, IDOK)), u"Ordner öffnen");
        EXPECT_EQ(test::WindowText(GetDlgItem(dialog, IDCANCEL)), u"Schließen");
        EXPECT_EQ(ColumnTitles(dialog),
                  (std::vector<std::u16string>{u"Zeit", u"Richtung", u"Instrument", u"Datei",
                                               u"Ergebnis"}));
        EXPECT_EQ(CellText(dialog, 0, 1), u"Vom Instrument");
        EXPECT_EQ(CellText(dialog, 0, 4), u"Abgebrochen");
        test::PressButton(dialog, IDCANCEL);
    }});
}

TEST_F(HistoryWindowTest, OpensTheChosenRowsFolderOnlyWhereItHasOne) {
    std::filesystem::create_directories(exports);
    // Minute 1 is newer, so row 0 has data.tkx and row 1 is the cancelled transfer with no file.
    Keep(0, TransferDirection::kDownload, TransferOutcome::kCancelled, {});
    Keep(1, TransferDirection::kDownload, TransferOutcome::kDone, exports / "data.tkx");
    std::vector<bool> openEnabled;
    Run({[&](HWND dialog) {
        // The newest row starts selected, so Open is enabled; its button and its double click each
        // open exports, making 2 calls.
        openEnabled.push_back(Enabled(dialog, IDOK));
        test::PressButton(dialog, IDOK);
        DoubleClick(dialog, 0);
        // The row of a transfer cancelled before a file was chosen has no folder.
        Choose(dialog, 1);
        // On row 1 Open is disabled, and neither its button nor its double click calls the opener.
        openEnabled.push_back(Enabled(dialog, IDOK));
        test::PressButton(dialog, IDOK);
        DoubleClick(dialog, 1);
        Choose(dialog, 0);
        openEnabled.push_back(Enabled(dialog, IDOK));
        // Enter in the list opens it too; Escape then closes the window.
        SetFocus(List(dialog));
        // Enter on row 0 gives the third call, so `opened` holds exports three times, the folder
        // of data.tkx.
        test::PressKey(dialog, VK_RETURN);
        test::PressKey(dialog, VK_ESCAPE);
    }});
    EXPECT_EQ(openEnabled, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(opened, (std::vector<std::filesystem::path>(3, exports)));
}

TEST_F(HistoryWindowTest, TellsAFolderThatCouldNotBeOpened) {
    struct Case {
        // One round per case: whether exports exists, what the opener answers and how often it
        // must be called.
        const char* name;
        bool folderThere;
        bool openerSucceeds;
        size_t openerCalls;
    };
    const Case cases[] = {
        {"the file manager failed", true, false, 1},
        // A folder that is gone is not handed to the file manager at all.
        {"the folder is gone", false, true, 0},
    };
    Keep(0, TransferDirection::kDownload, TransferOutcome::kDone, exports / "data.tkx");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Exports is removed each round and made again only when the case wants it there.
        std::filesystem::remove_all(exports);
        if (c.folderThere) {
            std::filesystem::create_directories(exports);
        }
        openerSucceeds = c.openerSucceeds;
        opened.clear();
        std::u16string told;
        HWND history = nullptr;
        Run({[&](HWND dialog) {
                 history = dialog;
                 // Posted: the box opens in the window's own loop.
                 PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
             },
             [&](HWND box) {
                 told = test::WindowText(GetDlgItem(box, 0xFFFF));
                 test::PressButton(box, IDOK);
                 // Posted after the box is dismissed, so Cancel reaches the history window in its
                 // own loop and Run returns.
                 PostMessageW(history, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
             }});
        // The message is the same whether the opener failed or the folder was missing.
        EXPECT_EQ(told, u"The folder " + exports.u16string() + u" could not be opened.");
        EXPECT_EQ(opened.size(), c.openerCalls);
    }
}

TEST_F(HistoryWindowTest, ANoteTakesTheListsPlaceWithoutRows) {
    struct Case {
        const char* name;
        bool unreadable;
    };
    // The journal file is absent in the first round; the second makes a folder in its place.
    for (const Case c : {Case{"nothing recorded yet", false}, Case{"unreadable", true}}) {
        SCOPED_TRACE(c.name);
        // The folder stays for the rest of the loop; it is the last round.
        if (c.unreadable) {
            // A folder where the file should be cannot be read as one.
            std::filesystem::create_directories(journal.file());
        }
        std::u16string note;
        Run({[&](HWND dialog) {
            note = test::WindowText(GetDlgItem(dialog, IDC_HISTORY_NOTE));
            EXPECT_TRUE(Shown(dialog, IDC_HISTORY_NOTE));
            EXPECT_FALSE(Shown(dialog, IDC_HISTORY_LIST));
            EXPECT_FALSE(Enabled(dialog, IDOK));
            // The keyboard is on Close, and Enter closes as Escape does.
            EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDCANCEL));
            test::PressKey(dialog, VK_RETURN);
        }});
        // The note must be exactly the error text that reading the journal reports.
        if (c.unreadable) {
            std::u16string error;
            journal.ReadAll(&error);
            EXPECT_FALSE(error.empty());
            EXPECT_EQ(note, error);
        } else {
            EXPECT_EQ(note, u"No transfers have been recorded yet.");
        }
    }
    EXPECT_TRUE(opened.empty());
}

}  // namespace
}  // namespace wl
