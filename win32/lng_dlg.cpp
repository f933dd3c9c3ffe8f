#include "win32/lng_dlg.h"

#include <commctrl.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>

#include "locale/settings_file.h"
#include "win32/resources/resource_ids.h"
#include "win32/wide_text.h"
#include "win32/window_placement.h"

namespace wl {
namespace {

void AddColumn(HWND list, int index, const wchar_t* title, int width) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = const_cast<wchar_t*>(title);
    column.cx = width;
    ListView_InsertColumn(list, index, &column);
}

}  // namespace

LngDlg::LngDlg(const std::filesystem::path& languageFolder, std::filesystem::path settingsFile)
    : settingsFile_(std::move(settingsFile)), languages_(ListLanguagesForDialog(languageFolder)) {}

INT_PTR LngDlg::DoModal(HWND owner) {
    if (languages_.empty()) {
        return IDCANCEL;
    }
    return ::DialogBoxParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_LNG_DLG), owner,
                             &LngDlg::DialogProc, reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK LngDlg::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        ::SetWindowLongPtrW(window, DWLP_USER, lParam);
        reinterpret_cast<LngDlg*>(lParam)->OnInitDialog(window);
        // The focus is in the list already.
        return FALSE;
    }
    auto* self = reinterpret_cast<LngDlg*>(::GetWindowLongPtrW(window, DWLP_USER));
    return self != nullptr ? self->OnMessage(message, wParam, lParam) : FALSE;
}

void LngDlg::OnInitDialog(HWND window) {
    window_ = window;
    list_ = ::GetDlgItem(window, IDC_LNG_LIST);
    // Fixed texts: the dialog is shown before any language is chosen. The template's "#OK" is a
    // placeholder.
    ::SetWindowTextW(window, L"Language");
    ::SetDlgItemTextW(window, IDOK, L"OK");
    ListView_SetExtendedListViewStyleEx(list_, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT,
                                        LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    RECT bounds{};
    ::GetWindowRect(list_, &bounds);
    const int width = bounds.right - bounds.left;
    AddColumn(list_, 0, L"Lng", width / 2);
    AddColumn(list_, 1, L"File", width / 2 - 4);
    for (size_t row = 0; row < languages_.size(); ++row) {
        const LanguageEntry& language = languages_[row];
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = static_cast<int>(row);
        item.pszText = const_cast<wchar_t*>(Wide(language.displayName));
        item.lParam = static_cast<LPARAM>(row);
        ListView_InsertItem(list_, &item);
        ListView_SetItemText(list_, static_cast<int>(row), 1,
                             const_cast<wchar_t*>(Wide(language.fileName)));
    }
    // The keyboard starts in the list with a row current and chosen, so that Enter takes it
    // and the arrow keys move from it: the language used while none is stored, else the first.
    const auto preset =
        std::find_if(languages_.begin(), languages_.end(), [](const LanguageEntry& language) {
            return language.fileName == kDefaultLanguageFileName;
        });
    const int row = preset == languages_.end()
                        ? 0
                        : static_cast<int>(std::distance(languages_.begin(), preset));
    ListView_SetItemState(list_, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    UpdateOkButton();
    CentreOnWorkArea(window);
    ::SetFocus(list_);
}

INT_PTR LngDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NOTIFY: {
            const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
            if (header.idFrom != IDC_LNG_LIST) {
                return FALSE;
            }
            if (header.code == LVN_ITEMCHANGED) {
                UpdateOkButton();
            } else if (header.code == NM_DBLCLK) {
                StoreChoice();
            }
            return TRUE;
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) {
                StoreChoice();
            }
            // Escape (IDCANCEL) does nothing: there is no language to fall back on that the
            // user did not pick.
            return TRUE;
        case WM_CLOSE:
            return TRUE;
        default:
            return FALSE;
    }
}

void LngDlg::StoreChoice() {
    // The topmost selected row.
    const int row = ListView_GetNextItem(list_, -1, LVNI_SELECTED);
    if (row < 0) {
        return;
    }
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    ListView_GetItem(list_, &item);
    // A failed write is not reported: the program then starts in the default language.
    SaveLanguageSetting(settingsFile_, languages_[static_cast<size_t>(item.lParam)].fileName);
    ::EndDialog(window_, IDOK);
}

void LngDlg::UpdateOkButton() {
    ::EnableWindow(::GetDlgItem(window_, IDOK), ListView_GetSelectedCount(list_) > 0);
}

}  // namespace wl
