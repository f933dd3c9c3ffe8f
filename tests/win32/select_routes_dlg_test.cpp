// The route selection dialog, driven by messages to its controls while it runs modally: the ticks,
// the header check box and its echo, the columns, the keyboard, and what OK and Cancel leave.

#include "win32/select_routes_dlg.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/win32/when_modal.h"
#include "win32/resources/select_routes_ids.h"

namespace wl {
namespace {

using test::WhenModal;

const RouteEntry kRouteA{u"Route A", u"r\\A", kRouteKindRoute};
const RouteEntry kRouteB{u"Route B", u"r\\B", kRouteKindRoute};
const RouteEntry kData{u"Data 1", u"a\\1", kRouteKindAnalyzer};
// A kind that is neither route nor analyzer; its kind cell is expected to be empty.
const RouteEntry kOther{u"Other", u"o", 7};

HWND List(HWND dialog) {
    return GetDlgItem(dialog, IDC_ROUTE_LIST);
}

HWND Header(HWND dialog) {
    return ListView_GetHeader(List(dialog));
}

// The select-all box is the header's first item, and its state is the HDF_CHECKED bit in that
// item's format.
bool HeaderOn(HWND dialog) {
    HDITEMW item = {};
    item.mask = HDI_FORMAT;
    Header_GetItem(Header(dialog), 0, &item);
    return (item.fmt & HDF_CHECKED) != 0;
}

std::vector<bool> Ticks(HWND dialog) {
    std::vector<bool> ticks;
    for (int row = 0; row < ListView_GetItemCount(List(dialog)); ++row) {
        ticks.push_back(ListView_GetCheckState(List(dialog), row) != 0);
    }
    return ticks;
}

// Texts longer than 63 characters are cut; on Windows a wchar_t is one UTF-16 unit, so the copy
// keeps the text as it is.
std::u16string CellText(HWND dialog, int row, int column) {
    wchar_t text[64] = {};
    ListView_GetItemText(List(dialog), row, column, text, 64);
    return std::u16string(text, text + wcslen(text));
}

std::u16string WindowText(HWND window) {
    wchar_t text[64] = {};
    GetWindowTextW(window, text, 64);
    return std::u16string(text, text + wcslen(text));
}

std::vector<std::u16string> ColumnTitles(HWND dialog) {
    std::vector<std::u16string> titles;
    for (int column = 0; column < Header_GetItemCount(Header(dialog)); ++column) {
        wchar_t text[64] = {};
        HDITEMW item = {};
        item.mask = HDI_TEXT;
        item.pszText = text;
        item.cchTextMax = 64;
        Header_GetItem(Header(dialog), column, &item);
        titles.emplace_back(text, text + wcslen(text));
    }
    return titles;
}

int Width(HWND window) {
    RECT bounds = {};
    GetWindowRect(window, &bounds);
    return bounds.right - bounds.left;
}

// The tip the list asks its dialog for when the pointer rests on `row`.
std::u16string InfoTip(HWND dialog, int row) {
    // Filled in beforehand, so that a handler that leaves the text alone returns "own text"; rows
    // without an export mark are expected to do that.
    wchar_t text[256] = L"own text";
    NMLVGETINFOTIPW tip = {};
    tip.hdr.hwndFrom = List(dialog);
    tip.hdr.idFrom = IDC_ROUTE_LIST;
    tip.hdr.code = LVN_GETINFOTIPW;
    tip.pszText = text;
    tip.cchTextMax = 256;
    tip.iItem = row;
    // Sent to the dialog, the list's parent, which is where a real list asks for its tips.
    SendMessageW(dialog, WM_NOTIFY, IDC_ROUTE_LIST, reinterpret_cast<LPARAM>(&tip));
    return std::u16string(text, text + wcslen(text));
}

// A click on the header, as the header reports it to the list: on item 0's check box
// (HDN_ITEMSTATEICONCLICK) or on an item (HDN_ITEMCLICK).
void ClickHeader(HWND dialog, UINT code, int column) {
    HDITEMW item = {};
    item.mask = HDI_FORMAT;
    // The notice carries the item's current format, as a real header's does.
    Header_GetItem(Header(dialog), column, &item);
    NMHEADERW notice = {};
    notice.hdr.hwndFrom = Header(dialog);
    notice.hdr.idFrom = GetDlgCtrlID(Header(dialog));
    notice.hdr.code = code;
    notice.iItem = column;
    notice.pitem = &item;
    // Sent to the list, the header's parent, which is the window a real header notifies.
    SendMessageW(List(dialog), WM_NOTIFY, notice.hdr.idFrom, reinterpret_cast<LPARAM>(&notice));
}

void ClickHeaderBox(HWND dialog) {
    ClickHeader(dialog, HDN_ITEMSTATEICONCLICK, 0);
}

void Tick(HWND dialog, int row, bool ticked) {
    // The list reports the change to the dialog, which must then update the header box.
    ListView_SetCheckState(List(dialog), row, ticked);
}

void Press(HWND dialog, int button) {
    // Posted, not sent, so the command runs in the dialog's own loop after the action returns and
    // ends the dialog there.
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
}

class SelectRoutesDlgTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test::HaveDisplay()) {
            GTEST_SKIP() << "wine makes no windows without an X display";
        }
    }

    // Runs the dialog on `entries`, handing it to `action` once it is shown.
    bool Run(std::vector<RouteEntry>& entries, WhenModal::Action action) {
        // Built before the dialog, so it is already waiting when the dialog shows.
        WhenModal answer({std::move(action)});
        CSelectRoutesDlg dialog(entries);
        const bool accepted = dialog.Run(nullptr);
        // Every run is expected to reach the answer exactly once.
        EXPECT_EQ(answer.handled(), 1u);
        return accepted;
    }
};

TEST_F(SelectRoutesDlgTest, OpensWithRoutesTickedTextsAndColumnsFromTheListsWidth) {
    std::vector<RouteEntry> entries = {kRouteA, kData, kOther};
    const std::vector<RouteEntry> before = entries;
    const bool accepted = Run(entries, [](HWND dialog) {
        EXPECT_EQ(WindowText(dialog), u"Select Routes");
        EXPECT_EQ(WindowText(GetDlgItem(dialog, IDOK)), u"OK");
        EXPECT_EQ(WindowText(GetDlgItem(dialog, IDCANCEL)), u"Cancel");
        // Routes open ticked; the analyzer entry and the other kind do not.
        EXPECT_EQ(Ticks(dialog), (std::vector<bool>{true, false, false}));
        EXPECT_FALSE(HeaderOn(dialog));
        EXPECT_EQ(CellText(dialog, 0, 1), u"Route A");
        EXPECT_EQ(CellText(dialog, 0, 2), u"Route");
        EXPECT_EQ(CellText(dialog, 1, 2), u"Analyzer");
        EXPECT_EQ(CellText(dialog, 2, 2), u"");

        RECT outer = {};
        GetWindowRect(List(dialog), &outer);
        const int width = outer.right - outer.left;
        // The check column is always 25 pixels wide.
        EXPECT_EQ(ListView_GetColumnWidth(List(dialog), 0), 25);
        // Columns 1 and 2 split what is left after 55 pixels in the ratio 2:1, using integer
        // division. For a 355-pixel list, (355 - 55) / 3 = 100, so the widths are 200 and 100.
        EXPECT_EQ(ListView_GetColumnWidth(List(dialog), 1), (width - 55) / 3 * 2);
        EXPECT_EQ(ListView_GetColumnWidth(List(dialog), 2), (width - 55) / 3);
        const DWORD extended = ListView_GetExtendedListViewStyle(List(dialog));
        EXPECT_NE(extended & LVS_EX_CHECKBOXES, 0u);
        EXPECT_NE(extended & LVS_EX_GRIDLINES, 0u);
        EXPECT_NE(extended & LVS_EX_FULLROWSELECT, 0u);
        EXPECT_NE(GetWindowLongW(Header(dialog), GWL_STYLE) & HDS_CHECKBOXES, 0);

        // The keyboard starts in the list, on its first row.
        EXPECT_EQ(GetFocus(), List(dialog));
        EXPECT_EQ(ListView_GetNextItem(List(dialog), -1, LVNI_FOCUSED), 0);
        // Row 0 is both focused and selected, so Space acts on it at once.
        EXPECT_EQ(ListView_GetNextItem(List(dialog), -1, LVNI_SELECTED), 0);
        // Tab goes round the list, OK and Cancel.
        HWND ok = GetDlgItem(dialog, IDOK);
        HWND cancel = GetDlgItem(dialog, IDCANCEL);
        // GetNextDlgTabItem going forward from Cancel wraps back to the list.
        EXPECT_EQ(GetNextDlgTabItem(dialog, List(dialog), FALSE), ok);
        EXPECT_EQ(GetNextDlgTabItem(dialog, ok, FALSE), cancel);
        EXPECT_EQ(GetNextDlgTabItem(dialog, cancel, FALSE), List(dialog));

        // Cancel after ticking leaves the caller's list as it was.
        Tick(dialog, 1, true);
        Tick(dialog, 0, false);
        Press(dialog, IDCANCEL);
    });
    EXPECT_FALSE(accepted);
    // Ticking row 1 and unticking row 0 does not reach `entries` when the dialog is cancelled.
    EXPECT_EQ(entries, before);
}

TEST_F(SelectRoutesDlgTest, FoldersExportedBeforeShowWhenAndWhereInAFourthColumn) {
    RouteEntry exported = kData;
    // An export mark with a time and a full path.
    exported.exported = ExportMark{u"2026-12-14 14:03", u"C:\\Exports\\data.tkx"};
    struct Seen {
        std::vector<std::u16string> titles;
        std::vector<int> widths;
        int dialog = 0;
        int list = 0;
        DWORD extended = 0;
        std::vector<std::u16string> marks;
        std::vector<std::u16string> tips;
        std::vector<bool> ticks;
    };
    // `look(seen)` makes an answer that fills that Seen and then presses OK, so the same readings
    // are taken from both lists.
    const auto look = [](Seen& seen) {
        return [&seen](HWND dialog) {
            seen.titles = ColumnTitles(dialog);
            for (int column = 0; column < static_cast<int>(seen.titles.size()); ++column) {
                seen.widths.push_back(ListView_GetColumnWidth(List(dialog), column));
            }
            seen.dialog = Width(dialog);
            seen.list = Width(List(dialog));
            seen.extended = ListView_GetExtendedListViewStyle(List(dialog));
            for (int row = 0; row < ListView_GetItemCount(List(dialog)); ++row) {
                seen.marks.push_back(CellText(dialog, row, 3));
                seen.tips.push_back(InfoTip(dialog, row));
            }
            seen.ticks = Ticks(dialog);
            Press(dialog, IDOK);
        };
    };
    Seen plain;
    // Same kinds in the same order, without marks, as the baseline for widths and ticks.
    std::vector<RouteEntry> unmarked = {kRouteA, kData, kData};
    Run(unmarked, look(plain));
    Seen marked;
    std::vector<RouteEntry> entries = {kRouteA, exported, kData};
    EXPECT_TRUE(Run(entries, look(marked)));

    // Without marks, the three columns alone and no tips.
    EXPECT_EQ(plain.titles, (std::vector<std::u16string>{u"", u"All", u""}));
    EXPECT_EQ(plain.extended & LVS_EX_INFOTIP, 0u);
    EXPECT_EQ(plain.tips, (std::vector<std::u16string>(3, u"own text")));

    EXPECT_EQ(marked.titles, (std::vector<std::u16string>{u"", u"All", u"", u"Exported before"}));
    // The mark cell shows the time, then "into", then only the file name; the full path is given
    // in the tip.
    EXPECT_EQ(marked.marks,
              (std::vector<std::u16string>{u"", u"2026-12-14 14:03 into data.tkx", u""}));
    EXPECT_EQ(marked.tips,
              (std::vector<std::u16string>{u"own text", u"C:\\Exports\\data.tkx", u"own text"}));
    EXPECT_NE(marked.extended & LVS_EX_INFOTIP, 0u);
    // The three columns keep their widths; the dialog and its list widen by the new one.
    ASSERT_EQ(marked.widths.size(), 4u);
    EXPECT_EQ(std::vector<int>(marked.widths.begin(), marked.widths.begin() + 3), plain.widths);
    EXPECT_GT(marked.widths[3], 0);
    // Both the dialog and the list grow by exactly the fourth column's width.
    EXPECT_EQ(marked.dialog, plain.dialog + marked.widths[3]);
    EXPECT_EQ(marked.list, plain.list + marked.widths[3]);
    // The marks change no tick, nor what OK keeps.
    EXPECT_EQ(marked.ticks, plain.ticks);
    // OK keeps only the ticked route; the marked analyzer entry opened unticked.
    EXPECT_EQ(entries, (std::vector<RouteEntry>{kRouteA}));
}

TEST_F(SelectRoutesDlgTest, HeaderBoxAndRowsKeepInStep) {
    std::vector<RouteEntry> entries = {kRouteA, kRouteB, kData};
    std::vector<std::vector<bool>> seen;
    std::vector<bool> headers;
    const auto note = [&](HWND dialog) {
        seen.push_back(Ticks(dialog));
        headers.push_back(HeaderOn(dialog));
    };
    const bool accepted = Run(entries, [&](HWND dialog) {
        ClickHeaderBox(dialog);  // on: every row ticked
        note(dialog);
        Tick(dialog, 1, false);  // one unticked: the header goes off
        note(dialog);
        Tick(dialog, 1, true);  // all ticked again: on
        note(dialog);
        ClickHeaderBox(dialog);  // off: every row unticked
        note(dialog);
        // Row 0 alone ticked before OK, so only route A is kept.
        Tick(dialog, 0, true);
        Press(dialog, IDOK);
    });
    const std::vector<std::vector<bool>> expected = {
        {true, true, true}, {true, false, true}, {true, true, true}, {false, false, false}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(headers, (std::vector<bool>{true, false, true, false}));
    EXPECT_TRUE(accepted);
    EXPECT_EQ(entries, (std::vector<RouteEntry>{kRouteA}));
}

TEST_F(SelectRoutesDlgTest, OneClickOnTheCheckColumnSwitchesTheHeaderOnce) {
    std::vector<RouteEntry> entries = {kRouteA, kData};
    std::vector<bool> headers;
    Run(entries, [&](HWND dialog) {
        // A click on the item beside the box (wine's header draws none) switches it too.
        ClickHeader(dialog, HDN_ITEMCLICKW, 0);
        headers.push_back(HeaderOn(dialog));
        // The same click reported as a click on the box as well: still one switch.
        ClickHeader(dialog, HDN_ITEMCLICKW, 0);
        ClickHeader(dialog, HDN_ITEMSTATEICONCLICK, 0);
        headers.push_back(HeaderOn(dialog));
        // The other columns' titles switch nothing.
        ClickHeader(dialog, HDN_ITEMCLICKW, 1);
        headers.push_back(HeaderOn(dialog));
        Press(dialog, IDCANCEL);
    });
    // On after the first click, off after the paired reports of the second, then unchanged by
    // column 1.
    EXPECT_EQ(headers, (std::vector<bool>{true, false, false}));
}

TEST_F(SelectRoutesDlgTest, OkKeepsTheTickedEntriesInTheirOrder) {
    struct Case {
        const char* name;
        std::vector<RouteEntry> entries;
        std::vector<std::pair<int, bool>> ticks;
        std::vector<RouteEntry> kept;
    };
    const RouteEntry twinFirst{u"Twin", u"first", kRouteKindRoute};
    // Same name and kind, told apart only by their paths.
    const RouteEntry twinSecond{u"Twin", u"second", kRouteKindRoute};
    const std::vector<Case> cases = {
        {"routes only, as opened", {kRouteA, kRouteB}, {}, {kRouteA, kRouteB}},
        {"data only, as opened", {kData, kData}, {}, {}},
        {"data ticked, a route not",
         {kRouteA, kData, kRouteB},
         {{1, true}, {0, false}},
         {kData, kRouteB}},
        // Entries are matched by name and kind: the first of two alike goes.
        {"twins, second unticked", {twinFirst, twinSecond}, {{1, false}}, {twinSecond}},
        {"empty list", {}, {}, {}},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, since OK rewrites the vector in place.
        std::vector<RouteEntry> entries = c.entries;
        const bool accepted = Run(entries, [&](HWND dialog) {
            for (const auto& [row, ticked] : c.ticks) {
                Tick(dialog, row, ticked);
            }
            Press(dialog, IDOK);
        });
        EXPECT_TRUE(accepted) << c.name;
        // An empty list is also accepted and stays empty.
        EXPECT_EQ(entries, c.kept) << c.name;
    }
}

TEST_F(SelectRoutesDlgTest, SpaceTicksTheCurrentRowAndEnterIsOk) {
    std::vector<RouteEntry> entries = {kRouteA, kRouteB};
    std::vector<bool> afterSpace;
    const bool accepted = Run(entries, [&](HWND dialog) {
        // Both routes open ticked, and row 0 has the focus, so Space unticks row 0.
        test::PressKey(dialog, VK_SPACE);
        // The posted keys pass through the dialog's loop before this message comes back.
        PostMessageW(dialog, WM_NULL, 0, 0);
        MSG message;
        // A nested loop that passes messages through IsDialogMessageW, as the modal loop would, so
        // Space gets the dialog's keyboard handling before the ticks are read.
        while (GetMessageW(&message, nullptr, 0, 0)) {
            if (!IsDialogMessageW(dialog, &message)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            // The WM_NULL posted after the keys marks the point where they have all been handled.
            if (message.message == WM_NULL && message.hwnd == dialog) {
                break;
            }
        }
        afterSpace = Ticks(dialog);
        // Enter acts as OK and ends the dialog with only row 1 ticked.
        test::PressKey(dialog, VK_RETURN);
    });
    EXPECT_EQ(afterSpace, (std::vector<bool>{false, true}));
    EXPECT_TRUE(accepted);
    EXPECT_EQ(entries, (std::vector<RouteEntry>{kRouteB}));
}

}  // namespace
}  // namespace wl
