#pragma once
// The main window: two picture buttons, the status line, the "Language" menu and the "History"
// entry of the menu bar, polled twice a second; a dialog from template 102, run modelessly under
// the program's own message loop. Its logic is the controller's; this class is the controller's
// window.

#include <windows.h>

#include <string>
#include <vector>

#include "app/held_instrument_events.h"
#include "app/main_window_controller.h"
#include "journal/transfer_journal.h"
#include "win32/image_button.h"

namespace wl {

class CWayloadDlg final : public IMainWindowPort {
  public:
    // The history shows what `journal` holds.
    CWayloadDlg(ISerialLink& serial, IDriveLister& drives, ITransferHooks& transfers,
                LanguageSetup languages, const TransferJournal& journal);
    ~CWayloadDlg() override;
    CWayloadDlg(const CWayloadDlg&) = delete;
    CWayloadDlg& operator=(const CWayloadDlg&) = delete;

    // Creates the window from its template and prepares it (the first-start language question
    // among it) before it shows; false when the window cannot be created.
    bool Create();
    // Runs the thread's messages until the user closes the created window.
    void RunMessageLoop();
    // Closes the window, as Escape, Enter and the close box do.
    void Close();
    // Hands a message of the thread to the window's dialog manager first (Tab, Enter, Escape,
    // Alt and a mnemonic); true when it took the message.
    bool PreTranslateMessage(MSG& message);

    HWND hwnd() const { return window_; }
    MainWindowController& controller() { return controller_; }
    CImageButton& pcToInstrumentButton() { return pcToInstrument_; }
    CImageButton& instrumentToPcButton() { return instrumentToPc_; }
    HWND statusLine() const { return statusLine_; }
    HMENU menuBar() const { return menuBar_; }
    HMENU languageMenu() const { return languageMenu_; }

    // The window's port, for the controller.
    bool LoadPicture(PictureButton button, PictureSlot slot, int number) override;
    void InvalidateButtons() override;
    void EnableButtons(bool enabled) override;
    void SetStatusText(const std::u16string& text) override;
    void SetTitle(const std::u16string& title) override;
    void SetIcons(int largeIcon, int smallIcon) override;
    void InvalidateWindow() override;
    void InstallMenuBar(const std::u16string& caption,
                        const std::vector<LanguageMenuItem>& items) override;
    void SetMenuBarCaption(const std::u16string& caption) override;
    void CheckLanguageItem(int firstCommand, int lastCommand, int checkedCommand) override;
    void RedrawMenuBar() override;
    void DeleteMenuBar() override;
    void ShowLanguageDialog() override;
    void ApplyLocale(const std::u16string& locale) override;
    void StartTimer(uint32_t periodMs) override;
    void ShowInstrumentProblem(const std::u16string& text) override;
    void InstallHistoryEntry(const std::u16string& caption, int command) override;
    void SetHistoryEntryText(const std::u16string& caption) override;
    void ShowHistory() override;
    bool RegisterRemovalNotices() override;
    void UnregisterRemovalNotices() override;

  private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnInitDialog(HWND window);
    void OnCommand(int command, int code);
    void OnDeviceChange(WPARAM event, LPARAM data);
    void OnDestroy();
    // Runs a button's transfer; afterwards the buttons ignore the rest of a double click that
    // closed its last box.
    void RunTransfer(void (MainWindowController::*transfer)());
    void IgnoreButtonPressesForADoubleClick();
    void ShowPendingProblems();
    void KeepFocusOnWindow();
    // The client area is the template's; the menu bar lies above it.
    void FitToTemplate();
    CImageButton& Button(PictureButton button);

    LanguageSetup languages_;
    const TransferJournal& journal_;
    MainWindowController controller_;
    HeldInstrumentEvents heldEvents_;
    HWND window_ = nullptr;
    HWND statusLine_ = nullptr;
    CImageButton pcToInstrument_;
    CImageButton instrumentToPc_;
    HMENU menuBar_ = nullptr;
    HMENU languageMenu_ = nullptr;
    int historyCommand_ = 0;  // the history entry's; 0 while it has none
    HDEVNOTIFY removalNotices_ = nullptr;
    bool destroyed_ = false;
    bool running_ = false;        // the message loop ends when the window is destroyed
    bool buttonsEnabled_ = true;  // the template's state until the first tick
    // Problems polling found, told once the tick that found them has returned.
    std::vector<std::u16string> pendingProblems_;
};

}  // namespace wl
