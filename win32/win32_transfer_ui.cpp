#include "win32/win32_transfer_ui.h"

#include <commdlg.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <system_error>

#include "common/utf16.h"
#include "locale/settings_file.h"
#include "win32/info_window.h"
#include "win32/no_by_default.h"
#include "win32/select_routes_dlg.h"
#include "win32/ui_language.h"
#include "win32/wide_text.h"

namespace wl {
namespace {

// Room for a long path (\\?\ and all), which the chooser may return.
constexpr size_t kChosenPathCapacity = 32768;

UINT IconOf(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::kQuestion:
            return MB_ICONQUESTION;
        case MessageIcon::kError:
            return MB_ICONERROR;
        case MessageIcon::kInformation:
            break;
    }
    return MB_ICONINFORMATION;
}

// The extension of a chooser's files ("rdi" of "*.rdi"): added to a name typed without one, and
// the key of the folder they were last chosen in. Each of the four has its own folder, since
// analyzer and serial files, routes and exports, each come from or go to a folder of the analysis
// program's own.
std::u16string ExtensionOf(const FileFilter& filter) {
    std::u16string extension = filter.defaultExtension;
    if (extension.starts_with(u"*.")) {
        extension.erase(0, 2);
    }
    return extension;
}

// The user's documents, where a chooser opens before a folder of its kind is known.
std::u16string DocumentsFolder() {
    std::u16string folder;
    wchar_t* found = nullptr;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &found))) {
        folder = FromWide(found);
    }
    CoTaskMemFree(found);
    return folder;
}

// A modal dialog enables its owner again when it closes, under wine even one that a progress
// strip had disabled: the owner is given back the state it had.
class OwnerStateKept {
  public:
    explicit OwnerStateKept(HWND owner)
        : owner_(owner), enabled_(owner == nullptr || IsWindowEnabled(owner)) {}
    ~OwnerStateKept() {
        if (owner_ != nullptr && IsWindow(owner_)) {
            EnableWindow(owner_, enabled_);
        }
    }
    OwnerStateKept(const OwnerStateKept&) = delete;
    OwnerStateKept& operator=(const OwnerStateKept&) = delete;

  private:
    HWND owner_;
    BOOL enabled_;
};

}  // namespace

std::optional<std::filesystem::path> Win32TransferUi::Choose(const FileFilter& filter, bool save) {
    // "Import (*.rdi)\0*.rdi\0\0": the description and the pattern, each ended by a zero.
    std::u16string filterText = filter.description;
    filterText.push_back(u'\0');
    filterText += filter.pattern;
    filterText.push_back(u'\0');
    const std::u16string extension = ExtensionOf(filter);

    // The folder last used for this kind of file, while it is there; else the documents.
    std::u16string initialFolder = DocumentsFolder();
    const std::filesystem::path lastFolder = GetLastFolder(settingsFile_, extension);
    std::error_code error;
    if (!lastFolder.empty() && std::filesystem::is_directory(lastFolder, error)) {
        initialFolder = PathToUtf16(lastFolder);
    }

    std::u16string chosen(kChosenPathCapacity, u'\0');
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = owner_;
    dialog.lpstrFilter = Wide(filterText);
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = reinterpret_cast<wchar_t*>(chosen.data());
    dialog.nMaxFile = static_cast<DWORD>(chosen.size());
    dialog.lpstrInitialDir = initialFolder.empty() ? nullptr : Wide(initialFolder);
    dialog.lpstrDefExt = extension.empty() ? nullptr : Wide(extension);
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR |
                   (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    bool accepted = false;
    {
        // The overwrite question replaces a file: No is its default answer.
        const NoByDefault noByDefault;
        const OwnerStateKept ownerState(owner_);
        accepted = save ? GetSaveFileNameW(&dialog) != FALSE : GetOpenFileNameW(&dialog) != FALSE;
    }
    if (!accepted) {
        return std::nullopt;
    }
    chosen.resize(chosen.find(u'\0'));
    const std::optional<std::filesystem::path> path = Utf16ToPath(chosen);
    if (path && !extension.empty()) {
        // Not remembered is no failure of the transfer: the chooser then opens where it did.
        SaveLastFolder(settingsFile_, extension, path->parent_path());
    }
    return path;
}

std::optional<std::filesystem::path> Win32TransferUi::ChooseFileToOpen(const FileFilter& filter) {
    return Choose(filter, false);
}

std::optional<std::filesystem::path> Win32TransferUi::ChooseFileToSave(const FileFilter& filter) {
    return Choose(filter, true);
}

MessageAnswer Win32TransferUi::ShowMessage(const Message& message) {
    const bool question = message.buttons == MessageButtons::kYesNo;
    // A box without owner is still modal for the program's windows.
    const UINT style = IconOf(message.icon) | (question ? MB_YESNO | MB_DEFBUTTON2 : MB_OK) |
                       (message.owned ? 0 : MB_TASKMODAL);
    // A question asked while the progress strip is open belongs to the strip: it lies over it,
    // takes the strip's input while it is up (a Cancel pressed then asks nothing more), and gives
    // the strip back its activation and its keys when it closes.
    HWND strip = CMyInfoWindow::newestOpenWindow();
    HWND owner = message.owned ? (strip != nullptr ? strip : owner_) : nullptr;
    const NoByDefault noByDefault;
    const OwnerStateKept ownerState(message.owned ? owner_ : nullptr);
    const OwnerStateKept stripState(owner != owner_ ? owner : nullptr);
    // Texts keep their "\r\n": the box breaks the lines there.
    const int answer =
        MessageBoxExW(owner, Wide(message.text), Wide(message.caption), style, UiLanguageId());
    if (!question) {
        return MessageAnswer::kOk;
    }
    return answer == IDYES ? MessageAnswer::kYes : MessageAnswer::kNo;
}

bool Win32TransferUi::SelectRoutes(std::vector<RouteEntry>& entries) {
    CSelectRoutesDlg dialog(entries);
    const OwnerStateKept ownerState(owner_);
    return dialog.Run(owner_);
}

std::unique_ptr<IProgressStrip> Win32TransferUi::OpenProgress() {
    return std::make_unique<CMyInfoWindow>(owner_, clock_, std::u16string(), std::u16string(),
                                           true);
}

}  // namespace wl
