#include "qt/qt_transfer_ui.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include "common/utf16.h"
#include "locale/settings_file.h"
#include "qt/info_window.h"
#include "qt/qt_text.h"
#include "qt/select_routes_dlg.h"

namespace wl {
namespace {

QMessageBox::Icon IconOf(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::kQuestion:
            return QMessageBox::Question;
        case MessageIcon::kError:
            return QMessageBox::Critical;
        case MessageIcon::kInformation:
            break;
    }
    return QMessageBox::Information;
}

// The kind of file a chooser is for, by its extension ("rdi" of "*.rdi"): each of the four has a
// folder of its own, since analyzer and serial files, routes and exports, each come from or go
// to a folder of the analysis program's own.
std::u16string FolderKind(const FileFilter& filter) {
    std::u16string kind = filter.defaultExtension;
    if (kind.starts_with(u"*.")) {
        kind.erase(0, 2);
    }
    return kind;
}

}  // namespace

std::optional<std::filesystem::path> QtTransferUi::Choose(const FileFilter& filter, bool save) {
    QFileDialog dialog(owner_);
    // Qt's own dialog, the same on every desktop, and one that tests can drive.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilter(ToQString(filter.description));
    // "*.rdx" names the extension added to a name typed without one.
    QString extension = ToQString(filter.defaultExtension);
    extension.remove(QStringLiteral("*."));
    dialog.setDefaultSuffix(extension);
    // The folder last used for this kind of file, while it is there; else the home folder.
    const std::u16string kind = FolderKind(filter);
    const QString lastFolder = ToQString(PathToUtf16(GetLastFolder(settingsFile_, kind)));
    const bool lastFolderThere = !lastFolder.isEmpty() && QFileInfo(lastFolder).isDir();
    dialog.setDirectory(lastFolderThere ? lastFolder : QDir::homePath());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    const std::optional<std::filesystem::path> chosen =
        Utf16ToPath(FromQString(dialog.selectedFiles().constFirst()));
    if (chosen && !kind.empty()) {
        // Not remembered is no failure of the transfer: the chooser then opens where it did.
        SaveLastFolder(settingsFile_, kind, chosen->parent_path());
    }
    return chosen;
}

std::optional<std::filesystem::path> QtTransferUi::ChooseFileToOpen(const FileFilter& filter) {
    return Choose(filter, false);
}

std::optional<std::filesystem::path> QtTransferUi::ChooseFileToSave(const FileFilter& filter) {
    return Choose(filter, true);
}

MessageAnswer QtTransferUi::ShowMessage(const Message& message) {
    const bool question = message.buttons == MessageButtons::kYesNo;
    // A question asked while the strip is up (replace a route, stop a write) belongs to the
    // strip: it comes up above it, takes the keyboard and the pointer, and hands them back.
    CMyInfoWindow* strip = CMyInfoWindow::openStrip();
    QWidget* parent = !message.owned ? nullptr : strip != nullptr ? strip : owner_.data();
    QMessageBox box(IconOf(message.icon), ToWindowTitle(message.caption), ToShownText(message.text),
                    question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, parent);
    // Names from a drive or a container are shown as they are, never as rich text.
    box.setTextFormat(Qt::PlainText);
    if (question) {
        // Yes destroys or replaces data: only a deliberate Yes may, never Enter or Escape.
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
    }
    const int answer = box.exec();
    if (strip != nullptr && strip == CMyInfoWindow::openStrip()) {
        strip->TakeFocusBack();
    }
    if (!question) {
        return MessageAnswer::kOk;
    }
    return answer == QMessageBox::Yes ? MessageAnswer::kYes : MessageAnswer::kNo;
}

bool QtTransferUi::SelectRoutes(std::vector<RouteEntry>& entries) {
    CSelectRoutesDlg dialog(entries, owner_);
    return dialog.exec() == QDialog::Accepted;
}

std::unique_ptr<IProgressStrip> QtTransferUi::OpenProgress() {
    return std::make_unique<CMyInfoWindow>(owner_, clock_, std::u16string(), std::u16string(),
                                           true);
}

}  // namespace wl
