#include "qt/main_window.h"

#include <QActionGroup>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <utility>

#include "locale/string_table.h"
#include "qt/dialog_units.h"
#include "qt/history_window.h"
#include "qt/info_window.h"
#include "qt/lng_dlg.h"
#include "qt/pictures/window_icon.h"
#include "qt/qt_text.h"
#include "qt/qt_translation.h"

namespace wl {

CWayloadDlg::CWayloadDlg(ISerialLink& serial, IDriveLister& drives, ITransferHooks& transfers,
                         LanguageSetup languages, IDriveService* driveService, QWidget* parent)
    : QDialog(parent),
      languages_(languages),
      controller_(*this, serial, drives, transfers, std::move(languages), driveService),
      heldEvents_(controller_, [] { return CMyInfoWindow::openCount() > 0; }),
      removals_([this](const DeviceNotice& notice) { heldEvents_.OnDeviceNotice(notice); }),
      pcToInstrument_(new CImageButton(this)),
      instrumentToPc_(new CImageButton(this)),
      statusLine_(new QLabel(this)) {
    setWindowTitle(ToWindowTitle(StringTable().AppTitle));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    statusLine_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The status line carries texts of language files and instrument names: shown literally.
    statusLine_->setTextFormat(Qt::PlainText);
    PlaceControls();
    connect(pcToInstrument_, &QPushButton::clicked, this,
            [this] { RunTransfer(&MainWindowController::OnPC2I); });
    connect(instrumentToPc_, &QPushButton::clicked, this,
            [this] { RunTransfer(&MainWindowController::OnI2PC); });
    // The keyboard starts on the first picture button; the status line takes no focus.
    setTabOrder(pcToInstrument_, instrumentToPc_);
    pcToInstrument_->setFocus();
    connect(&timer_, &QTimer::timeout, this, [this] { heldEvents_.OnTick(); });
    connect(this, &QDialog::finished, this, [this] { Destroy(); });
}

CWayloadDlg::~CWayloadDlg() {
    Destroy();
}

void CWayloadDlg::PlaceControls() {
    const DialogUnits units(font());
    const int top = menuBar_ ? menuBar_->sizeHint().height() : 0;
    pcToInstrument_->setGeometry(units.Rect(7, 6, 77, 43).translated(0, top));
    instrumentToPc_->setGeometry(units.Rect(91, 6, 75, 43).translated(0, top));
    statusLine_->setGeometry(units.Rect(7, 53, 159, 8).translated(0, top));
    const QSize client = units.Rect(0, 0, 173, 80).size();
    if (menuBar_) {
        menuBar_->setGeometry(0, 0, client.width(), top);
    }
    setFixedSize(client.width(), client.height() + top);
}

void CWayloadDlg::RunTransfer(void (MainWindowController::*transfer)()) {
    // The strip lets its own input in while the transfer runs; whatever might slip past its
    // modality starts no second transfer inside the first.
    if (transferRunning_) {
        return;
    }
    transferRunning_ = true;
    (controller_.*transfer)();
    transferRunning_ = false;
    IgnoreButtonPressesForADoubleClick();
}

void CWayloadDlg::done(int result) {
    // The window stays while a transfer runs inside it: the transfer ends first.
    if (!transferRunning_) {
        QDialog::done(result);
    }
}

void CWayloadDlg::IgnoreButtonPressesForADoubleClick() {
    // A box closed by the first click of a double click leaves the second to the window below.
    const int interval = QApplication::doubleClickInterval();
    pcToInstrument_->IgnorePressesFor(interval);
    instrumentToPc_->IgnorePressesFor(interval);
}

void CWayloadDlg::Initialise() {
    controller_.OnInitDialog();
}

void CWayloadDlg::Run() {
    Initialise();
    exec();
}

void CWayloadDlg::SetJournal(const TransferJournal* journal, FolderOpener opener) {
    journal_ = journal;
    folderOpener_ = std::move(opener);
}

void CWayloadDlg::Destroy() {
    if (!destroyed_) {
        destroyed_ = true;
        controller_.OnDestroy();
    }
}

void CWayloadDlg::keyPressEvent(QKeyEvent* event) {
    // Enter ends the window as Escape does; the window has no button of its own for either. A
    // focused picture button takes Enter itself, so this is Enter with no button focused.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

CImageButton& CWayloadDlg::Button(PictureButton button) {
    return button == PictureButton::kPcToInstrument ? *pcToInstrument_ : *instrumentToPc_;
}

bool CWayloadDlg::LoadPicture(PictureButton button, PictureSlot slot, int number) {
    return Button(button).LoadPngResource(number, slot);
}

void CWayloadDlg::InvalidateButtons() {
    pcToInstrument_->update();
    instrumentToPc_->update();
}

void CWayloadDlg::EnableButtons(bool enabled) {
    pcToInstrument_->setEnabled(enabled);
    instrumentToPc_->setEnabled(enabled);
    // Disabled buttons lose the focus; once they are enabled again it comes back to the first,
    // unless the keyboard is on one of them already.
    if (enabled && !buttonsEnabled_ && !pcToInstrument_->hasFocus() &&
        !instrumentToPc_->hasFocus()) {
        pcToInstrument_->setFocus();
    }
    buttonsEnabled_ = enabled;
}

void CWayloadDlg::SetStatusText(const std::u16string& text) {
    statusLine_->setText(ToShownText(text));
}

void CWayloadDlg::SetTitle(const std::u16string& title) {
    setWindowTitle(ToWindowTitle(title));
}

void CWayloadDlg::SetIcons(int largeIcon, int smallIcon) {
    setWindowIcon(WindowIcon(largeIcon, smallIcon));
}

void CWayloadDlg::InvalidateWindow() {
    update();
    InvalidateButtons();
}

void CWayloadDlg::InstallMenuBar(const std::u16string& caption,
                                 const std::vector<LanguageMenuItem>& items) {
    DeleteMenuBar();
    menuBar_ = new QMenuBar(this);
    languageMenu_ = menuBar_->addMenu(ToMenuTitle(caption));
    // Radio items: the language in use carries the mark.
    auto* group = new QActionGroup(languageMenu_);
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    for (const LanguageMenuItem& item : items) {
        QAction* action = languageMenu_->addAction(ToActionText(item.text));
        action->setCheckable(true);
        action->setChecked(item.checked);
        action->setData(item.command);
        group->addAction(action);
        if (item.checked) {
            checkedLanguage_ = item.command;
        }
        const int command = item.command;
        connect(action, &QAction::triggered, this, [this, command] {
            // Qt marks the item as it is chosen; a command the controller does not serve moves
            // the mark back to the language in use.
            if (!controller_.OnLanguageCommand(command)) {
                CheckLanguageItem(kFirstLanguageCommand,
                                  kFirstLanguageCommand + kLanguageCommandCount - 1,
                                  checkedLanguage_);
            }
        });
    }
    menuBar_->show();
    PlaceControls();
}

void CWayloadDlg::SetMenuBarCaption(const std::u16string& caption) {
    if (languageMenu_) {
        languageMenu_->setTitle(ToMenuTitle(caption));
    }
}

void CWayloadDlg::CheckLanguageItem(int firstCommand, int lastCommand, int checkedCommand) {
    if (!languageMenu_) {
        return;
    }
    for (QAction* action : languageMenu_->actions()) {
        const int command = action->data().toInt();
        if (command >= firstCommand && command <= lastCommand) {
            action->setChecked(command == checkedCommand);
        }
    }
    checkedLanguage_ = checkedCommand;
}

void CWayloadDlg::InstallOptionsMenu(const std::u16string& caption, const std::u16string& item,
                                     int command, bool checked) {
    if (!menuBar_) {
        return;
    }
    optionsMenu_ = menuBar_->addMenu(ToMenuTitle(caption));
    QAction* action = optionsMenu_->addAction(ToActionText(item));
    action->setCheckable(true);
    action->setChecked(checked);
    action->setData(command);
    connect(action, &QAction::triggered, this, [this, command] {
        // The controller owns the choice: the mark follows what it decided.
        if (!controller_.OnOptionCommand(command)) {
            CheckOptionItem(command, !optionsMenu_->actions().front()->isChecked());
        }
    });
    PlaceControls();
}

void CWayloadDlg::SetOptionsMenuTexts(const std::u16string& caption, const std::u16string& item) {
    if (optionsMenu_) {
        optionsMenu_->setTitle(ToMenuTitle(caption));
        optionsMenu_->actions().front()->setText(ToActionText(item));
    }
}

void CWayloadDlg::CheckOptionItem(int command, bool checked) {
    if (!optionsMenu_) {
        return;
    }
    for (QAction* action : optionsMenu_->actions()) {
        if (action->data().toInt() == command) {
            action->setChecked(checked);
        }
    }
}

void CWayloadDlg::InstallHistoryEntry(const std::u16string& caption, int command) {
    if (!menuBar_) {
        return;
    }
    // An entry of the bar itself, with no drop-down: Alt and its letter open the history at once.
    historyEntry_ = menuBar_->addAction(ToMenuTitle(caption));
    connect(historyEntry_, &QAction::triggered, this,
            [this, command] { controller_.OnHistoryCommand(command); });
    PlaceControls();
}

void CWayloadDlg::SetHistoryEntryText(const std::u16string& caption) {
    if (historyEntry_) {
        historyEntry_->setText(ToMenuTitle(caption));
    }
}

void CWayloadDlg::ShowHistory() {
    if (journal_ == nullptr) {
        return;
    }
    HistoryWindow history(*journal_, folderOpener_, this);
    history.exec();
}

void CWayloadDlg::RedrawMenuBar() {
    if (menuBar_) {
        menuBar_->update();
    }
}

void CWayloadDlg::DeleteMenuBar() {
    delete menuBar_;
    menuBar_ = nullptr;
    languageMenu_ = nullptr;
    optionsMenu_ = nullptr;
    historyEntry_ = nullptr;
    checkedLanguage_ = 0;
}

void CWayloadDlg::ShowLanguageDialog() {
    // Before the main window is shown, so it has no owner on the screen.
    LngDlg dialog(languages_.languageFolder, languages_.settingsFile);
    dialog.exec();
}

void CWayloadDlg::ApplyLocale(const std::u16string& locale) {
    // Without Qt's translations the program goes on, Qt's own texts in English.
    ApplyQtLanguage(ToQString(locale));
}

void CWayloadDlg::ShowInstrumentProblem(const std::u16string& text) {
    // Not modal: the polling goes on, and finds the instrument once the problem is mended.
    auto* box = new QMessageBox(QMessageBox::Warning, ToWindowTitle(StringTable().AppTitle),
                                ToShownText(text), QMessageBox::Ok, this);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    connect(box, &QMessageBox::finished, this, [this] { IgnoreButtonPressesForADoubleClick(); });
    box->show();
}

void CWayloadDlg::StartTimer(uint32_t periodMs) {
    timer_.start(static_cast<int>(periodMs));
}

bool CWayloadDlg::RegisterRemovalNotices() {
    return removals_.Start();
}

void CWayloadDlg::UnregisterRemovalNotices() {
    removals_.Stop();
}

}  // namespace wl
