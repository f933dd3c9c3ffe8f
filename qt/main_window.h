#pragma once
// The main window: two picture buttons, the status line and the "Language" menu, polled twice a
// second. Its logic is the controller's; this class is the controller's window.

#include <QDialog>
#include <QTimer>
#include <optional>
#include <vector>

#include "app/held_instrument_events.h"
#include "app/main_window_controller.h"
#include "journal/transfer_journal.h"
#include "qt/folder_opener.h"
#include "qt/image_button.h"
#include "qt/removal_watcher.h"

class QAction;
class QLabel;
class QMenu;
class QMenuBar;

namespace wl {

class CWayloadDlg final : public QDialog, public IMainWindowPort {
    Q_OBJECT

  public:
    CWayloadDlg(ISerialLink& serial, IDriveLister& drives, ITransferHooks& transfers,
                LanguageSetup languages, IDriveService* driveService = nullptr,
                QWidget* parent = nullptr);
    ~CWayloadDlg() override;

    // Prepares the window (the first-start language question among it) before it is shown.
    void Initialise();
    // Initialises, then runs the window until the user closes it.
    void Run();
    // The journal the history shows, and how it opens a folder; without a journal the history
    // entry opens nothing.
    void SetJournal(const TransferJournal* journal, FolderOpener opener = OpenInFileManager);

    MainWindowController& controller() { return controller_; }
    CImageButton& pcToInstrumentButton() { return *pcToInstrument_; }
    CImageButton& instrumentToPcButton() { return *instrumentToPc_; }
    QLabel& statusLine() { return *statusLine_; }
    QMenuBar* menuBar() const { return menuBar_; }
    QMenu* languageMenu() const { return languageMenu_; }
    QMenu* optionsMenu() const { return optionsMenu_; }
    QAction* historyEntry() const { return historyEntry_; }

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
    void InstallOptionsMenu(const std::u16string& caption, const std::u16string& item, int command,
                            bool checked) override;
    void SetOptionsMenuTexts(const std::u16string& caption, const std::u16string& item) override;
    void CheckOptionItem(int command, bool checked) override;
    void InstallHistoryEntry(const std::u16string& caption, int command) override;
    void SetHistoryEntryText(const std::u16string& caption) override;
    void ShowHistory() override;
    void RedrawMenuBar() override;
    void DeleteMenuBar() override;
    void ShowLanguageDialog() override;
    void ApplyLocale(const std::u16string& locale) override;
    void StartTimer(uint32_t periodMs) override;
    void ShowInstrumentProblem(const std::u16string& text) override;
    bool RegisterRemovalNotices() override;
    void UnregisterRemovalNotices() override;

    // Closing ends the window, except while a transfer runs.
    void done(int result) override;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // Runs a button's transfer; afterwards the buttons ignore the rest of a double click that
    // closed its last box.
    void RunTransfer(void (MainWindowController::*transfer)());
    void IgnoreButtonPressesForADoubleClick();
    CImageButton& Button(PictureButton button);
    void PlaceControls();
    void Destroy();

    LanguageSetup languages_;
    MainWindowController controller_;
    HeldInstrumentEvents heldEvents_;
    QTimer timer_;
    RemovalWatcher removals_;
    CImageButton* pcToInstrument_;
    CImageButton* instrumentToPc_;
    QLabel* statusLine_;
    QMenuBar* menuBar_ = nullptr;
    QMenu* languageMenu_ = nullptr;
    QMenu* optionsMenu_ = nullptr;
    QAction* historyEntry_ = nullptr;
    const TransferJournal* journal_ = nullptr;
    FolderOpener folderOpener_;
    int checkedLanguage_ = 0;  // the command of the marked language; 0 when none is
    bool destroyed_ = false;
    bool transferRunning_ = false;
    bool buttonsEnabled_ = true;  // the template's state until the first tick
};

}  // namespace wl
