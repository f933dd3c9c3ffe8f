/*
 * Runs a modal dialog whose list view shows the route entries, each with a check box, plus one in
 * the header of column 0 for all of them. RouteSelection holds the ticks and their rules. The
 * dialog passes the user's tick and header changes to it through OnItemChanged and
 * OnHeaderChanged, and carries out its writes through WriteTick and WriteHeaderCheck. Those writes
 * count the reports they cause in reports_, so a change the control does not report is passed on
 * by hand. filling_ keeps insertion reports out, and a subclass on the list catches the header's
 * notifications.
 */
#include "win32/select_routes_dlg.h"

#include <commctrl.h>

#include <algorithm>

#include "common/format.h"
#include "locale/journal_texts.h"
#include "locale/string_table.h"
#include "win32/info_tip.h"
#include "win32/resources/select_routes_ids.h"
#include "win32/wide_text.h"

namespace wl {
namespace {

// Indexes shared by the list and its header; column 3 is inserted only after the other columns and
// the rows, and only when some entry has a mark.
constexpr int kCheckColumn = 0;
constexpr int kNameColumn = 1;
constexpr int kKindColumn = 2;
constexpr int kExportedColumn = 3;
// Room beside a cell's text: the list view's margins on either side.
constexpr int kCellMargins = 12;
// Names this subclass, so that WM_DESTROY removes exactly the one installed in OnInitDialog.
constexpr UINT_PTR kListSubclassId = 1;

wchar_t* MutableWide(const std::u16string& text) {
    // The list view copies the text; its structures only lack the const.
    return const_cast<wchar_t*>(Wide(text));
}

// Sets the text of a cell in an existing row; column 0 gets its text when the row is inserted.
void SetSubItemText(HWND list, int row, int column, const std::u16string& text) {
    LVITEMW item = {};
    item.iSubItem = column;
    item.pszText = MutableWide(text);
    SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

// "2026-12-14 14:03 into Export.tkx": when, and the file's name; its folder is in the tip.
std::u16string MarkText(const ExportMark& mark) {
    return Format(JournalTextTable().ExportedFmt, {mark.when, mark.file.filename().u16string()});
}

// Decided once, at construction: it chooses both the fourth column and the list's info tips.
bool AnyMarked(const std::vector<RouteEntry>& routes) {
    return std::any_of(routes.begin(), routes.end(),
                       [](const RouteEntry& route) { return route.exported.has_value(); });
}

// Moves a control of `dialog` right by `dx` and makes it `grow` wider.
void Shift(HWND dialog, HWND control, int dx, int grow) {
    RECT bounds = {};
    GetWindowRect(control, &bounds);
    // The RECT's two corners are mapped together from screen to dialog coordinates, because
    // SetWindowPos places a child relative to its parent.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&bounds), 2);
    SetWindowPos(control, nullptr, bounds.left + dx, bounds.top, bounds.right - bounds.left + grow,
                 bounds.bottom - bounds.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

// selection_ gets this dialog as the control it writes ticks through; hasMarks_ is fixed from the
// entries as given.
CSelectRoutesDlg::CSelectRoutesDlg(std::vector<RouteEntry>& routes)
    : selection_(routes, this), hasMarks_(AnyMarked(routes)) {}

bool CSelectRoutesDlg::Run(HWND owner) {
    const INT_PTR result =
        DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_SELECT_ROUTES), owner,
                        &DialogProc, reinterpret_cast<LPARAM>(this));
    // The handles die with the dialog, so window() and list() return null once Run has returned.
    window_ = list_ = header_ = nullptr;
    return result == IDOK;
}

INT_PTR CALLBACK CSelectRoutesDlg::DialogProc(HWND window, UINT message, WPARAM wParam,
                                              LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* dialog = reinterpret_cast<CSelectRoutesDlg*>(lParam);
        // Stored before OnInitDialog, so that notifications sent while the rows go in already find
        // the dialog.
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        dialog->window_ = window;
        dialog->OnInitDialog();
        return FALSE;  // the focus is set: the list, on its first row
    }
    auto* dialog = reinterpret_cast<CSelectRoutesDlg*>(GetWindowLongPtrW(window, DWLP_USER));
    // Messages that arrive before WM_INITDIALOG have no dialog yet and are left to the default
    // handling.
    if (dialog == nullptr) {
        return FALSE;
    }
    switch (message) {
        case WM_NOTIFY: {
            auto& header = *reinterpret_cast<NMHDR*>(lParam);
            // Only the list's own notifications are handled here; the header's go to the list, not
            // the dialog, and are caught in ListProc.
            return header.hwndFrom == dialog->list_ && dialog->OnListNotify(header);
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) {
                // The ticks reach the caller's entries only on OK; Cancel ends the dialog without
                // Accept and leaves them as they were.
                dialog->selection_.Accept();
                EndDialog(window, IDOK);
                return TRUE;
            }
            if (LOWORD(wParam) == IDCANCEL) {
                EndDialog(window, IDCANCEL);
                return TRUE;
            }
            return FALSE;
        case WM_DESTROY:
            // Removed while the list still exists, since the subclass's reference data points to
            // this object.
            RemoveWindowSubclass(dialog->list_, &ListProc, kListSubclassId);
            return FALSE;
        default:
            return FALSE;
    }
}

LRESULT CALLBACK CSelectRoutesDlg::ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam,
                                            UINT_PTR, DWORD_PTR self) {
    // The header reports to the list, its parent; the list does not pass every report on.
    if (message == WM_NOTIFY) {
        auto* dialog = reinterpret_cast<CSelectRoutesDlg*>(self);
        const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
        // TRUE only for what OnHeaderNotify handled; all else, including the header's item-changed
        // reports, goes on to the list.
        if (header.hwndFrom == dialog->header_ && dialog->OnHeaderNotify(header)) {
            return TRUE;
        }
    }
    return DefSubclassProc(list, message, wParam, lParam);
}

void CSelectRoutesDlg::OnInitDialog() {
    const strBDL& texts = StringTable();
    SetWindowTextW(window_, Wide(texts.TitleSelectRouteDlg));
    SetDlgItemTextW(window_, IDOK, Wide(texts.BtnOK));
    SetDlgItemTextW(window_, IDCANCEL, Wide(texts.BtnCANCEL));

    list_ = GetDlgItem(window_, IDC_ROUTE_LIST);
    // Info tips only when some row has a mark, since only marked rows have a tip.
    const DWORD extended = LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT |
                           (hasMarks_ ? LVS_EX_INFOTIP : 0);
    SendMessageW(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, extended, extended);
    header_ = reinterpret_cast<HWND>(SendMessageW(list_, LVM_GETHEADER, 0, 0));
    // The header gains HDS_CHECKBOXES after creation, so that column 0's format can take
    // HDF_CHECKBOX in InsertColumns.
    SetWindowLongPtrW(header_, GWL_STYLE, GetWindowLongPtrW(header_, GWL_STYLE) | HDS_CHECKBOXES);
    SetWindowSubclass(list_, &ListProc, kListSubclassId, reinterpret_cast<DWORD_PTR>(this));

    // The list reports each ListView_SetCheckState as LVN_ITEMCHANGED, and the header reports the
    // format write in InsertColumns; filling_ keeps both from reaching selection_ as user changes.
    filling_ = true;
    InsertColumns();
    FillList();
    filling_ = false;
    // Added after the rows, since its width depends on their marks and it widens the dialog.
    if (hasMarks_) {
        AddExportedColumn();
    }
    // Centred after the widening, so the added width is shared on both sides.
    CentreOverOwner();
    // Told only now, when every row and its tick are in the list.
    selection_.OnRowsInserted();

    // An empty list has no row 0, so nothing is selected there.
    if (selection_.rowCount() > 0) {
        LVITEMW first = {};
        first.stateMask = LVIS_FOCUSED | LVIS_SELECTED;
        first.state = LVIS_FOCUSED | LVIS_SELECTED;
        SendMessageW(list_, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&first));
    }
    SetFocus(list_);
}

void CSelectRoutesDlg::CentreOverOwner() {
    // Over the main window, as the other dialogs of a transfer open; on the screen without one.
    HWND owner = GetWindow(window_, GW_OWNER);
    RECT area = {};
    // Without an owner, or when its rectangle cannot be read, the dialog is centred in the work
    // area of its own monitor, or else the primary one.
    if (owner == nullptr || !GetWindowRect(owner, &area)) {
        MONITORINFO monitor = {};
        monitor.cbSize = sizeof(monitor);
        GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor);
        area = monitor.rcWork;
    }
    RECT dialog = {};
    GetWindowRect(window_, &dialog);
    const int width = dialog.right - dialog.left;
    const int height = dialog.bottom - dialog.top;
    // An owner spanning 100 to 900 and a dialog 400 wide give a left edge of 100 + (800 − 400) / 2
    // = 300; a dialog wider than the area gets a negative offset.
    SetWindowPos(window_, nullptr, area.left + (area.right - area.left - width) / 2,
                 area.top + (area.bottom - area.top - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CSelectRoutesDlg::InsertColumns() {
    RECT outer = {};
    GetWindowRect(list_, &outer);
    // The check box grows with the screen's resolution; its column with it.
    const int checkWidth = std::max(
        kCheckColumnWidth, MulDiv(kCheckColumnWidth, static_cast<int>(GetDpiForWindow(window_)),
                                  USER_DEFAULT_SCREEN_DPI));
    // The widths are split from the list's outer width, borders included.
    const auto columns = RouteColumns(outer.right - outer.left, checkWidth);
    for (size_t i = 0; i < columns.size(); ++i) {
        LVCOLUMNW column = {};
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
        column.fmt = LVCFMT_LEFT;
        column.cx = std::max(0, columns[i].width);  // a list narrower than the fixed parts
        column.pszText = MutableWide(columns[i].title);
        SendMessageW(list_, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
    }
    HDITEMW item = {};
    item.mask = HDI_FORMAT;
    SendMessageW(header_, HDM_GETITEMW, kCheckColumn, reinterpret_cast<LPARAM>(&item));
    // The header box starts as selection_ says; the OR keeps the format bits the column already
    // has.
    item.fmt |= HDF_CHECKBOX | (selection_.headerOn() ? HDF_CHECKED : 0);
    SendMessageW(header_, HDM_SETITEMW, kCheckColumn, reinterpret_cast<LPARAM>(&item));
}

void CSelectRoutesDlg::AddExportedColumn() {
    // As wide as its title or its longest mark, within what the screen leaves beside the dialog.
    const std::u16string& title = JournalTextTable().ColumnExported;
    // Measured in the list's font; kCellMargins then adds the cell's padding.
    int width = ListView_GetStringWidth(list_, Wide(title));
    for (size_t row = 0; row < selection_.rowCount(); ++row) {
        if (const auto& mark = selection_.entry(row).exported) {
            width = std::max(width, ListView_GetStringWidth(list_, Wide(MarkText(*mark))));
        }
    }
    width += kCellMargins;
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    RECT dialog = {};
    if (GetWindowRect(window_, &dialog) &&
        GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor)) {
        // A work area 1920 wide and a dialog 600 wide leave 1320; a dialog wider than the work
        // area clamps the column to 0.
        const int room =
            (monitor.rcWork.right - monitor.rcWork.left) - (dialog.right - dialog.left);
        width = std::max(0, std::min(width, room));
    }

    LVCOLUMNW column = {};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
    column.fmt = LVCFMT_LEFT;
    column.cx = width;
    column.pszText = MutableWide(title);
    // Inserted after the rows exist, so each marked row's text is set below; unmarked rows stay
    // blank.
    SendMessageW(list_, LVM_INSERTCOLUMNW, kExportedColumn, reinterpret_cast<LPARAM>(&column));
    for (size_t row = 0; row < selection_.rowCount(); ++row) {
        if (const auto& mark = selection_.entry(row).exported) {
            SetSubItemText(list_, static_cast<int>(row), kExportedColumn, MarkText(*mark));
        }
    }
    // The dialog grows by exactly the new column's width, so the other columns keep theirs.
    Widen(width);
}

void CSelectRoutesDlg::Widen(int extra) {
    RECT dialog = {};
    GetWindowRect(window_, &dialog);
    SetWindowPos(window_, nullptr, 0, 0, dialog.right - dialog.left + extra,
                 dialog.bottom - dialog.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The list takes the new room; the buttons stay centred below it.
    Shift(window_, list_, 0, extra);
    // Half the growth each, so buttons centred under the old width stay centred: 200 more moves
    // them 100 to the right.
    Shift(window_, GetDlgItem(window_, IDOK), extra / 2, 0);
    Shift(window_, GetDlgItem(window_, IDCANCEL), extra / 2, 0);
}

void CSelectRoutesDlg::FillList() {
    for (size_t row = 0; row < selection_.rowCount(); ++row) {
        const RouteEntry& entry = selection_.entry(row);
        const std::u16string empty;
        LVITEMW item = {};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = static_cast<int>(row);
        item.pszText = MutableWide(empty);
        // Item index and lParam both start as the entry's index; the cells are written at the
        // position the list returns.
        item.lParam = static_cast<LPARAM>(row);
        const int at = static_cast<int>(
            SendMessageW(list_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        SetSubItemText(list_, at, kNameColumn, entry.name);
        SetSubItemText(list_, at, kKindColumn, KindText(entry.kind));
        // Reported as LVN_ITEMCHANGED, which filling_ keeps away from selection_.
        ListView_SetCheckState(list_, at, selection_.isTicked(row));
    }
}

bool CSelectRoutesDlg::OnListNotify(NMHDR& header) {
    if (header.code == LVN_GETINFOTIPW) {
        // A marked row's tip is the full path of the file its folder went into.
        auto& tip = reinterpret_cast<NMLVGETINFOTIPW&>(header);
        // Out-of-range and unmarked rows get nothing written; the request still counts as handled.
        if (tip.iItem >= 0 && static_cast<size_t>(tip.iItem) < selection_.rowCount()) {
            if (const auto& mark = selection_.entry(static_cast<size_t>(tip.iItem)).exported) {
                WriteInfoTip(tip, mark->file.u16string());
            }
        }
        return true;
    }
    if (header.code != LVN_ITEMCHANGED || filling_) {
        return false;
    }
    const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
    // Only a change of the state image counts, since that holds the check box; selection and focus
    // changes alter other state bits.
    const bool tickChanged = (change.uChanged & LVIF_STATE) != 0 &&
                             ((change.uNewState ^ change.uOldState) & LVIS_STATEIMAGEMASK) != 0;
    if (!tickChanged || change.iItem < 0 ||
        static_cast<size_t>(change.iItem) >= selection_.rowCount()) {
        return false;
    }
    // Lets a WriteTick in progress see that the list reported its own write, so the change is not
    // passed on twice.
    ++reports_;
    selection_.OnItemChanged(static_cast<size_t>(change.iItem),
                             ListView_GetCheckState(list_, change.iItem) != 0);
    return true;
}

bool CSelectRoutesDlg::OnHeaderNotify(const NMHDR& header) {
    const auto& notice = reinterpret_cast<const NMHEADERW&>(header);
    if (notice.iItem != kCheckColumn) {
        return false;
    }
    const bool clicked = header.code == HDN_ITEMSTATEICONCLICK || header.code == HDN_ITEMCLICKW ||
                         header.code == HDN_ITEMCLICKA;
    if (clicked) {
        // A click on the box, or beside it in its narrow column (wine's header has no box to
        // click): one switch per click, whichever of the two reports the header sends for it.
        const bool boxReport = header.code == HDN_ITEMSTATEICONCLICK;
        // A report with the same message time as the last, but of the other kind, is the same
        // click: an item click at 5000 after a box report at 5000 is dropped, while two box
        // reports at 5000 both switch.
        const LONG clickTime = GetMessageTime();
        const bool twin = clickTime == lastHeaderClick_.time && boxReport != lastHeaderClick_.box;
        lastHeaderClick_ = {clickTime, boxReport};
        if (twin) {
            return true;
        }
        // Switched here, and reported like any write.
        WriteHeaderCheck(!HeaderChecked());
        return true;
    }
    const bool changed = header.code == HDN_ITEMCHANGEDW || header.code == HDN_ITEMCHANGEDA;
    // The check state is a format bit, so reports without HDI_FORMAT, such as width changes, are
    // skipped.
    if (!changed || filling_ || notice.pitem == nullptr || (notice.pitem->mask & HDI_FORMAT) == 0) {
        return false;
    }
    // Counted for WriteHeaderCheck; false still lets the list handle the change.
    ++reports_;
    selection_.OnHeaderChanged(HeaderChecked());
    return false;
}

bool CSelectRoutesDlg::HeaderChecked() const {
    HDITEMW item = {};
    item.mask = HDI_FORMAT;
    SendMessageW(header_, HDM_GETITEMW, kCheckColumn, reinterpret_cast<LPARAM>(&item));
    return (item.fmt & HDF_CHECKED) != 0;
}

void CSelectRoutesDlg::WriteTick(size_t row, bool ticked) {
    // If reports_ goes from 7 to 8 during the write, OnListNotify has already told selection_; if
    // it stays 7, no report came, and it is passed on here.
    const int before = reports_;
    ListView_SetCheckState(list_, static_cast<int>(row), ticked);
    if (reports_ == before) {
        selection_.OnItemChanged(row, ticked);
    }
}

void CSelectRoutesDlg::WriteHeaderCheck(bool on) {
    const int before = reports_;
    HDITEMW item = {};
    item.mask = HDI_FORMAT;
    SendMessageW(header_, HDM_GETITEMW, kCheckColumn, reinterpret_cast<LPARAM>(&item));
    // Only HDF_CHECKED is set or cleared; HDF_CHECKBOX and the alignment bits stay.
    item.fmt = on ? (item.fmt | HDF_CHECKED) : (item.fmt & ~HDF_CHECKED);
    SendMessageW(header_, HDM_SETITEMW, kCheckColumn, reinterpret_cast<LPARAM>(&item));
    // A header that reports no write would leave the echo flag set and swallow the next click.
    if (reports_ == before) {
        selection_.OnHeaderChanged(on);
    }
}

}  // namespace wl
