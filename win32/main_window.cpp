#include "win32/main_window.h"

#include <commctrl.h>

#include <utility>

#include "locale/string_table.h"
#include "win32/device_change.h"
#include "win32/history_window.h"
#include "win32/info_window.h"
#include "win32/lng_dlg.h"
#include "win32/menu_text.h"
#include "win32/resources/resource_ids.h"
#include "win32/ui_language.h"
#include "win32/wide_text.h"
#include "win32/window_placement.h"

namespace wl {
namespace {

constexpr UINT_PTR kPollTimer = 0;
// Posted by a tick that found a problem to tell: the box opens once the tick has returned.
constexpr UINT kShowProblemsMessage = WM_APP + 1;
// Posted on activation while both buttons are disabled: the window keeps the focus.
constexpr UINT kKeepFocusMessage = WM_APP + 2;
// The template's size in dialog units: the client area below the menu bar.
constexpr RECT kTemplateArea = {0, 0, 173, 80};

HINSTANCE ProgramModule() {
    return ::GetModuleHandleW(nullptr);
}

}  // namespace

CWayloadDlg::CWayloadDlg(ISerialLink& serial, IDriveLister& drives, ITransferHooks& transfers,
                         LanguageSetup languages, const TransferJournal& journal)
    : languages_(languages),
      journal_(journal),
      controller_(*this, serial, drives, transfers, std::move(languages)),
      heldEvents_(controller_, [] { return CMyInfoWindow::openCount() > 0; }) {}

CWayloadDlg::~CWayloadDlg() {
    if (window_ != nullptr && ::IsWindow(window_)) {
        ::DestroyWindow(window_);
    }
}

bool CWayloadDlg::Create() {
    // WM_INITDIALOG prepares the window; it shows when that has returned, as its template is
    // visible.
    return ::CreateDialogParamW(ProgramModule(), MAKEINTRESOURCEW(IDD_WAYLOAD_DIALOG), nullptr,
                                &CWayloadDlg::DialogProc,
                                reinterpret_cast<LPARAM>(this)) != nullptr;
}

void CWayloadDlg::RunMessageLoop() {
    running_ = true;
    MSG message{};
    while (!destroyed_ && ::GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (!PreTranslateMessage(message)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
    running_ = false;
}

void CWayloadDlg::Close() {
    if (window_ != nullptr && !destroyed_) {
        ::DestroyWindow(window_);
    }
}

bool CWayloadDlg::PreTranslateMessage(MSG& message) {
    return window_ != nullptr && !destroyed_ && ::IsDialogMessageW(window_, &message);
}

INT_PTR CALLBACK CWayloadDlg::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* self = reinterpret_cast<CWayloadDlg*>(lParam);
        ::SetWindowLongPtrW(window, DWLP_USER, lParam);
        self->OnInitDialog(window);
        return TRUE;
    }
    auto* self = reinterpret_cast<CWayloadDlg*>(::GetWindowLongPtrW(window, DWLP_USER));
    if (self == nullptr) {
        return FALSE;
    }
    return self->OnMessage(message, wParam, lParam);
}

INT_PTR CWayloadDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            OnCommand(LOWORD(wParam), HIWORD(wParam));
            return TRUE;
        case WM_DRAWITEM: {
            const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (item.CtlID == IDC_PC2I || item.CtlID == IDC_I2PC) {
                Button(item.CtlID == IDC_PC2I ? PictureButton::kPcToInstrument
                                              : PictureButton::kInstrumentToPc)
                    .DrawItem(item);
                return TRUE;
            }
            return FALSE;
        }
        case WM_TIMER:
            heldEvents_.OnTick();
            return TRUE;
        case WM_DEVICECHANGE:
            OnDeviceChange(wParam, lParam);
            ::SetWindowLongPtrW(window_, DWLP_MSGRESULT, TRUE);
            return TRUE;
        case kShowProblemsMessage:
            ShowPendingProblems();
            return TRUE;
        case WM_CLOSE:
            Close();
            return TRUE;
        case WM_SETFOCUS:
            // With both buttons disabled the window keeps the focus itself, where the dialog
            // would hand it to a disabled control.
            return buttonsEnabled_ ? FALSE : TRUE;
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE && !buttonsEnabled_) {
                // After the dialog's own handling, which gives the focus to the control it had.
                ::PostMessageW(window_, kKeepFocusMessage, 0, 0);
            }
            return FALSE;
        case kKeepFocusMessage:
            KeepFocusOnWindow();
            return TRUE;
        case WM_DESTROY:
            OnDestroy();
            return TRUE;
        default:
            return FALSE;
    }
}

void CWayloadDlg::OnInitDialog(HWND window) {
    window_ = window;
    statusLine_ = ::GetDlgItem(window, IDC_STATUS);
    pcToInstrument_.Attach(::GetDlgItem(window, IDC_PC2I));
    instrumentToPc_.Attach(::GetDlgItem(window, IDC_I2PC));
    controller_.OnInitDialog();
    FitToTemplate();
}

void CWayloadDlg::OnCommand(int command, int code) {
    switch (command) {
        case IDC_PC2I:
        case IDC_I2PC:
            // A double click on an owner-drawn button reports the second click on its own.
            if (code == BN_CLICKED) {
                RunTransfer(command == IDC_PC2I ? &MainWindowController::OnPC2I
                                                : &MainWindowController::OnI2PC);
            }
            return;
        case IDOK:
        case IDCANCEL:
            // The window has no button of its own for either: Enter, Escape and the close box
            // end the program.
            Close();
            return;
        default:
            if (!controller_.OnLanguageCommand(command)) {
                controller_.OnHistoryCommand(command);
            }
            return;
    }
}

void CWayloadDlg::OnDeviceChange(WPARAM event, LPARAM data) {
    if (data == 0) {
        controller_.OnDeviceChange(nullptr);
        return;
    }
    heldEvents_.OnDeviceNotice(DeviceNoticeOf(event, *reinterpret_cast<DEV_BROADCAST_HDR*>(data)));
}

void CWayloadDlg::OnDestroy() {
    destroyed_ = true;
    controller_.OnDestroy();
    if (running_) {
        // Wakes the message loop, which ends now that the window is gone.
        ::PostMessageW(nullptr, WM_NULL, 0, 0);
    }
}

void CWayloadDlg::RunTransfer(void (MainWindowController::*transfer)()) {
    (controller_.*transfer)();
    IgnoreButtonPressesForADoubleClick();
}

void CWayloadDlg::IgnoreButtonPressesForADoubleClick() {
    const unsigned interval = ::GetDoubleClickTime();
    pcToInstrument_.IgnorePressesFor(interval);
    instrumentToPc_.IgnorePressesFor(interval);
}

void CWayloadDlg::FitToTemplate() {
    RECT client = kTemplateArea;
    ::MapDialogRect(window_, &client);
    const auto style = static_cast<DWORD>(::GetWindowLongPtrW(window_, GWL_STYLE));
    const auto extendedStyle = static_cast<DWORD>(::GetWindowLongPtrW(window_, GWL_EXSTYLE));
    ::AdjustWindowRectExForDpi(&client, style, menuBar_ != nullptr, extendedStyle,
                               ::GetDpiForWindow(window_));
    ::SetWindowPos(window_, nullptr, 0, 0, client.right - client.left, client.bottom - client.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CentreOnWorkArea(window_);
}

CImageButton& CWayloadDlg::Button(PictureButton button) {
    return button == PictureButton::kPcToInstrument ? pcToInstrument_ : instrumentToPc_;
}

bool CWayloadDlg::LoadPicture(PictureButton button, PictureSlot slot, int number) {
    return Button(button).LoadPngResource(number, slot);
}

void CWayloadDlg::InvalidateButtons() {
    ::InvalidateRect(pcToInstrument_.hwnd(), nullptr, TRUE);
    ::InvalidateRect(instrumentToPc_.hwnd(), nullptr, TRUE);
}

void CWayloadDlg::EnableButtons(bool enabled) {
    const bool wereEnabled = buttonsEnabled_;
    buttonsEnabled_ = enabled;
    ::EnableWindow(pcToInstrument_.hwnd(), enabled);
    ::EnableWindow(instrumentToPc_.hwnd(), enabled);
    // Only in the active window: the focus is never taken from a transfer's dialog.
    if (::GetActiveWindow() != window_) {
        return;
    }
    const HWND focus = ::GetFocus();
    const bool buttonFocused = focus == pcToInstrument_.hwnd() || focus == instrumentToPc_.hwnd();
    if (!enabled && (buttonFocused || focus == nullptr)) {
        // A disabled button loses the focus, and keys would go nowhere: the window takes it, so
        // that Enter and Escape still end the program.
        KeepFocusOnWindow();
    } else if (enabled && !wereEnabled && !buttonFocused) {
        // Once they are enabled again the focus comes back to the first, unless the keyboard is
        // on one of them already.
        ::SendMessageW(window_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(pcToInstrument_.hwnd()),
                       TRUE);
    }
}

void CWayloadDlg::KeepFocusOnWindow() {
    if (!buttonsEnabled_ && ::GetFocus() != window_) {
        ::SetFocus(window_);
    }
}

void CWayloadDlg::SetStatusText(const std::u16string& text) {
    ::SetWindowTextW(statusLine_, Wide(text));
}

void CWayloadDlg::SetTitle(const std::u16string& title) {
    ::SetWindowTextW(window_, Wide(title));
}

void CWayloadDlg::SetIcons(int largeIcon, int smallIcon) {
    // Shared icons: the system keeps them for the process's life.
    const auto load = [](int number, int width, int height) {
        return ::LoadImageW(ProgramModule(), MAKEINTRESOURCEW(number), IMAGE_ICON,
                            ::GetSystemMetrics(width), ::GetSystemMetrics(height), LR_SHARED);
    };
    ::SendMessageW(window_, WM_SETICON, ICON_BIG,
                   reinterpret_cast<LPARAM>(load(largeIcon, SM_CXICON, SM_CYICON)));
    ::SendMessageW(window_, WM_SETICON, ICON_SMALL,
                   reinterpret_cast<LPARAM>(load(smallIcon, SM_CXSMICON, SM_CYSMICON)));
}

void CWayloadDlg::InvalidateWindow() {
    ::RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void CWayloadDlg::InstallMenuBar(const std::u16string& caption,
                                 const std::vector<LanguageMenuItem>& items) {
    DeleteMenuBar();
    languageMenu_ = ::CreatePopupMenu();
    UINT position = 0;
    for (const LanguageMenuItem& item : items) {
        std::u16string text = MenuItemText(item.text);
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_ID | MIIM_STRING | MIIM_FTYPE | MIIM_STATE;
        // Radio items: the language in use carries the mark.
        info.fType = MFT_STRING | MFT_RADIOCHECK;
        info.fState = item.checked ? MFS_CHECKED : MFS_UNCHECKED;
        info.wID = static_cast<UINT>(item.command);
        info.dwTypeData = const_cast<wchar_t*>(Wide(text));
        info.cch = static_cast<UINT>(text.size());
        // A failed item is left out, as nothing can be done about it.
        if (::InsertMenuItemW(languageMenu_, position, TRUE, &info)) {
            ++position;
        }
    }
    menuBar_ = ::CreateMenu();
    const std::u16string title = MenuTitleText(caption);
    ::AppendMenuW(menuBar_, MF_STRING | MF_POPUP, reinterpret_cast<UINT_PTR>(languageMenu_),
                  Wide(title));
    ::SetMenu(window_, menuBar_);
    FitToTemplate();
}

void CWayloadDlg::SetMenuBarCaption(const std::u16string& caption) {
    if (menuBar_ == nullptr) {
        return;
    }
    const std::u16string title = MenuTitleText(caption);
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STRING;
    info.dwTypeData = const_cast<wchar_t*>(Wide(title));
    info.cch = static_cast<UINT>(title.size());
    ::SetMenuItemInfoW(menuBar_, 0, TRUE, &info);
}

void CWayloadDlg::CheckLanguageItem(int firstCommand, int lastCommand, int checkedCommand) {
    if (languageMenu_ == nullptr) {
        return;
    }
    const bool listed = ::GetMenuState(languageMenu_, static_cast<UINT>(checkedCommand),
                                       MF_BYCOMMAND) != static_cast<UINT>(-1);
    if (listed && checkedCommand >= firstCommand && checkedCommand <= lastCommand) {
        ::CheckMenuRadioItem(languageMenu_, static_cast<UINT>(firstCommand),
                             static_cast<UINT>(lastCommand), static_cast<UINT>(checkedCommand),
                             MF_BYCOMMAND);
        return;
    }
    // No listed language is in use: no item carries the mark.
    for (int command = firstCommand; command <= lastCommand; ++command) {
        ::CheckMenuItem(languageMenu_, static_cast<UINT>(command), MF_BYCOMMAND | MF_UNCHECKED);
    }
}

void CWayloadDlg::RedrawMenuBar() {
    if (menuBar_ != nullptr) {
        ::DrawMenuBar(window_);
    }
}

void CWayloadDlg::DeleteMenuBar() {
    if (menuBar_ == nullptr) {
        return;
    }
    if (::IsWindow(window_)) {
        ::SetMenu(window_, nullptr);
    }
    // The drop-down and the history entry go with the bar.
    ::DestroyMenu(menuBar_);
    menuBar_ = nullptr;
    languageMenu_ = nullptr;
    historyCommand_ = 0;
}

void CWayloadDlg::InstallHistoryEntry(const std::u16string& caption, int command) {
    const bool newBar = menuBar_ == nullptr;
    if (newBar) {
        // Without a language to choose there is no language menu: the entry makes the bar.
        menuBar_ = ::CreateMenu();
    }
    // A command of the bar itself, with no drop-down: chosen, it opens the history at once.
    const std::u16string title = MenuTitleText(caption);
    if (!::AppendMenuW(menuBar_, MF_STRING, static_cast<UINT_PTR>(command), Wide(title))) {
        return;
    }
    historyCommand_ = command;
    if (newBar) {
        ::SetMenu(window_, menuBar_);
        FitToTemplate();
    } else {
        ::DrawMenuBar(window_);
    }
}

void CWayloadDlg::SetHistoryEntryText(const std::u16string& caption) {
    if (menuBar_ == nullptr || historyCommand_ == 0) {
        return;
    }
    const std::u16string title = MenuTitleText(caption);
    const auto command = static_cast<UINT_PTR>(historyCommand_);
    ::ModifyMenuW(menuBar_, static_cast<UINT>(command), MF_BYCOMMAND | MF_STRING, command,
                  Wide(title));
    ::DrawMenuBar(window_);
}

void CWayloadDlg::ShowHistory() {
    CHistoryWindow history(journal_);
    history.Run(window_);
    // A double click that closed it must not reach a button below.
    IgnoreButtonPressesForADoubleClick();
}

void CWayloadDlg::ShowLanguageDialog() {
    // Before the main window is shown, so it has no owner on the screen.
    LngDlg dialog(languages_.languageFolder, languages_.settingsFile);
    dialog.DoModal(nullptr);
}

void CWayloadDlg::ApplyLocale(const std::u16string& locale) {
    SetUiLanguage(locale);
}

void CWayloadDlg::StartTimer(uint32_t periodMs) {
    ::SetTimer(window_, kPollTimer, periodMs, nullptr);
}

void CWayloadDlg::ShowInstrumentProblem(const std::u16string& text) {
    // Not from within the tick: the box's own message loop runs further ticks.
    pendingProblems_.push_back(text);
    ::PostMessageW(window_, kShowProblemsMessage, 0, 0);
}

void CWayloadDlg::ShowPendingProblems() {
    const std::vector<std::u16string> problems = std::exchange(pendingProblems_, {});
    for (const std::u16string& text : problems) {
        // The polling goes on meanwhile, and finds the instrument once the problem is mended.
        ::MessageBoxExW(window_, Wide(text), Wide(StringTable().AppTitle), MB_OK | MB_ICONWARNING,
                        UiLanguageId());
        IgnoreButtonPressesForADoubleClick();
    }
}

bool CWayloadDlg::RegisterRemovalNotices() {
    DEV_BROADCAST_DEVICEINTERFACE_W filter{};
    filter.dbcc_size = sizeof filter;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = kConverterInterfaceClass;
    removalNotices_ = ::RegisterDeviceNotificationW(window_, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
    return removalNotices_ != nullptr;
}

void CWayloadDlg::UnregisterRemovalNotices() {
    if (removalNotices_ != nullptr) {
        ::UnregisterDeviceNotification(removalNotices_);
        removalNotices_ = nullptr;
    }
}

}  // namespace wl
