#include "win32/history_window.h"

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <system_error>
#include <utility>

#include "common/format.h"
#include "locale/journal_texts.h"
#include "locale/string_table.h"
#include "win32/info_tip.h"
#include "win32/resources/history_ids.h"
#include "win32/ui_language.h"
#include "win32/wide_text.h"
#include "win32/window_placement.h"

namespace wl {
namespace {

constexpr size_t kColumnCount = 5;
constexpr size_t kFileColumn = 3;
// Room beside a text in its cell or its title: the margins on either side.
constexpr int kTextMargins = 16;

wchar_t* MutableWide(const std::u16string& text) {
    // The list view copies the text; its structures only lack the const.
    return const_cast<wchar_t*>(Wide(text));
}

// The row's cells, in the order of the columns.
std::array<const std::u16string*, kColumnCount> Cells(const HistoryRow& row) {
    return {&row.time, &row.direction, &row.instrument, &row.file, &row.outcome};
}

std::array<const std::u16string*, kColumnCount> ColumnTitles() {
    const JournalTexts& texts = JournalTextTable();
    return {&texts.ColumnTime, &texts.ColumnDirection, &texts.ColumnInstrument, &texts.ColumnFile,
            &texts.ColumnOutcome};
}

}  // namespace

CHistoryWindow::CHistoryWindow(const TransferJournal& journal, FolderOpener opener)
    : journal_(journal), opener_(std::move(opener)) {}

void CHistoryWindow::Run(HWND owner) {
    readError_.clear();
    rows_ = HistoryRows(journal_.ReadAll(&readError_));
    DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_HISTORY), owner, &DialogProc,
                    reinterpret_cast<LPARAM>(this));
    window_ = list_ = nullptr;
}

INT_PTR CALLBACK CHistoryWindow::DialogProc(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* self = reinterpret_cast<CHistoryWindow*>(lParam);
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        self->window_ = window;
        self->OnInitDialog();
        return FALSE;  // the focus is set: the list's first row, or Close without rows
    }
    auto* self = reinterpret_cast<CHistoryWindow*>(GetWindowLongPtrW(window, DWLP_USER));
    if (self == nullptr) {
        return FALSE;
    }
    switch (message) {
        case WM_NOTIFY: {
            auto& header = *reinterpret_cast<NMHDR*>(lParam);
            return header.hwndFrom == self->list_ && self->OnListNotify(header);
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) {
                self->OpenChosenFolder();
                return TRUE;
            }
            if (LOWORD(wParam) == IDCANCEL) {
                EndDialog(window, IDCANCEL);
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

void CHistoryWindow::OnInitDialog() {
    const JournalTexts& texts = JournalTextTable();
    SetWindowTextW(window_, Wide(texts.HistoryTitle));
    SetDlgItemTextW(window_, IDOK, Wide(texts.OpenFolder));
    SetDlgItemTextW(window_, IDCANCEL, Wide(texts.Close));

    list_ = GetDlgItem(window_, IDC_HISTORY_LIST);
    const DWORD extended = LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP;
    ListView_SetExtendedListViewStyleEx(list_, extended, extended);
    InsertColumns();
    FillList();
    CentreOnWorkArea(window_);

    if (rows_.empty()) {
        ShowNote(readError_.empty() ? texts.NoTransfersYet : readError_);
        return;
    }
    // The keyboard starts in the list on the newest row, so that Enter opens its folder and the
    // arrow keys move from it.
    ListView_SetItemState(list_, 0, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
    UpdateOpenButton();
    SetFocus(list_);
}

void CHistoryWindow::InsertColumns() {
    const auto titles = ColumnTitles();
    for (size_t i = 0; i < titles.size(); ++i) {
        LVCOLUMNW column = {};
        column.mask = LVCF_FMT | LVCF_TEXT;
        column.fmt = LVCFMT_LEFT;
        column.pszText = MutableWide(*titles[i]);
        ListView_InsertColumn(list_, static_cast<int>(i), &column);
    }
}

void CHistoryWindow::FillList() {
    for (size_t row = 0; row < rows_.size(); ++row) {
        const auto cells = Cells(rows_[row]);
        LVITEMW item = {};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = static_cast<int>(row);
        item.pszText = MutableWide(*cells[0]);
        item.lParam = static_cast<LPARAM>(row);
        const int at = ListView_InsertItem(list_, &item);
        for (size_t column = 1; column < cells.size(); ++column) {
            ListView_SetItemText(list_, at, static_cast<int>(column), MutableWide(*cells[column]));
        }
    }
    FitColumns();
}

void CHistoryWindow::FitColumns() {
    // Each column as wide as its title or its widest cell; the file column takes the room that is
    // left, and a long path widens it beyond the list, which then scrolls sideways.
    std::array<int, kColumnCount> widths = {};
    const auto widen = [&](size_t column, const std::u16string& text) {
        widths[column] =
            std::max(widths[column], ListView_GetStringWidth(list_, Wide(text)) + kTextMargins);
    };
    const auto titles = ColumnTitles();
    for (size_t column = 0; column < kColumnCount; ++column) {
        widen(column, *titles[column]);
    }
    for (const HistoryRow& row : rows_) {
        const auto cells = Cells(row);
        for (size_t column = 0; column < kColumnCount; ++column) {
            widen(column, *cells[column]);
        }
    }
    RECT client = {};
    GetClientRect(list_, &client);
    const int rest = client.right - std::accumulate(widths.begin(), widths.end(), 0);
    widths[kFileColumn] += std::max(0, rest);
    for (size_t column = 0; column < kColumnCount; ++column) {
        ListView_SetColumnWidth(list_, static_cast<int>(column), widths[column]);
    }
}

void CHistoryWindow::ShowNote(const std::u16string& text) {
    const HWND note = GetDlgItem(window_, IDC_HISTORY_NOTE);
    SetWindowTextW(note, Wide(text));
    ShowWindow(list_, SW_HIDE);
    ShowWindow(note, SW_SHOW);
    EnableWindow(GetDlgItem(window_, IDOK), FALSE);
    // Close becomes the default button, so that Enter closes the window as Escape does.
    SendMessageW(window_, DM_SETDEFID, IDCANCEL, 0);
    SendMessageW(window_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(window_, IDCANCEL)),
                 TRUE);
}

bool CHistoryWindow::OnListNotify(NMHDR& header) {
    switch (header.code) {
        case LVN_ITEMCHANGED:
            UpdateOpenButton();
            return false;
        case NM_DBLCLK: {
            const auto& activation = reinterpret_cast<const NMITEMACTIVATE&>(header);
            if (activation.iItem >= 0) {
                OpenChosenFolder();
            }
            return true;
        }
        case LVN_GETINFOTIPW: {
            // The tip of a row is its file's full path, which its column may show cut short.
            auto& tip = reinterpret_cast<NMLVGETINFOTIPW&>(header);
            if (tip.iItem < 0 || static_cast<size_t>(tip.iItem) >= rows_.size()) {
                return false;
            }
            const std::u16string& file = rows_[static_cast<size_t>(tip.iItem)].file;
            if (!file.empty()) {
                WriteInfoTip(tip, file);
            }
            return true;
        }
        default:
            return false;
    }
}

int CHistoryWindow::ChosenRow() const {
    const int row = ListView_GetNextItem(list_, -1, LVNI_SELECTED);
    return row >= 0 && static_cast<size_t>(row) < rows_.size() ? row : -1;
}

void CHistoryWindow::UpdateOpenButton() {
    const int row = ChosenRow();
    const bool hasFolder = row >= 0 && !rows_[static_cast<size_t>(row)].folder.empty();
    const HWND open = GetDlgItem(window_, IDOK);
    if (!hasFolder && GetFocus() == open) {
        // A disabled button would leave the keyboard nowhere.
        SendMessageW(window_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(list_), TRUE);
    }
    EnableWindow(open, hasFolder);
}

void CHistoryWindow::OpenChosenFolder() {
    const int row = ChosenRow();
    if (row < 0) {
        return;
    }
    const std::filesystem::path& folder = rows_[static_cast<size_t>(row)].folder;
    if (folder.empty()) {
        return;
    }
    // A folder that is gone would open the file manager somewhere else, or not at all.
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error) || !opener_(window_, folder)) {
        TellFolderNotOpened(folder);
    }
}

void CHistoryWindow::TellFolderNotOpened(const std::filesystem::path& folder) {
    const std::u16string text = Format(JournalTextTable().FolderNotOpenedFmt, {folder.u16string()});
    MessageBoxExW(window_, Wide(text), Wide(StringTable().AppTitle), MB_OK | MB_ICONWARNING,
                  UiLanguageId());
}

}  // namespace wl
