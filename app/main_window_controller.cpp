#include "app/main_window_controller.h"

#include <algorithm>
#include <utility>

#include "app/button_pictures.h"
#include "app/instrument_names.h"
#include "common/format.h"
#include "common/utf16.h"
#include "fs/file_ops.h"
#include "locale/drive_texts.h"
#include "locale/journal_texts.h"
#include "locale/language.h"
#include "locale/program_texts.h"
#include "locale/settings_file.h"
#include "locale/string_table.h"
#include "transfer/drive_requests.h"

namespace wl {
MainWindowController::MainWindowController(IMainWindowPort& window, ISerialLink& serial,
                                           IDriveLister& drives, ITransferHooks& transfers,
                                           LanguageSetup languages, IDriveService* driveService)
    : window_(window),
      serial_(serial),
      drives_(drives),
      transfers_(transfers),
      setup_(std::move(languages)),
      driveService_(driveService) {}

void MainWindowController::LoadInitialPictures() {
    // A picture that does not load leaves its slot empty; start-up goes on.
    window_.LoadPicture(PictureButton::kPcToInstrument, PictureSlot::kEnabled,
                        kPictureGreyToInstrument);
    window_.LoadPicture(PictureButton::kPcToInstrument, PictureSlot::kDisabled,
                        kPictureGreyToInstrument);
    window_.LoadPicture(PictureButton::kInstrumentToPc, PictureSlot::kEnabled, kPictureGreyToPc);
    window_.LoadPicture(PictureButton::kInstrumentToPc, PictureSlot::kDisabled, kPictureGreyToPc);
}

void MainWindowController::OnInitDialog() {
    LoadInitialPictures();
    if (!FileExists(setup_.settingsFile)) {
        window_.ShowLanguageDialog();
    }
    BuildLanguageMenu();
    BuildOptionsMenu();
    window_.InstallHistoryEntry(JournalTextTable().HistoryMenu, kHistoryCommand);
    UpdateStatusLine();
    window_.StartTimer(kPollPeriodMs);
    window_.SetIcons(kLargeWindowIcon, kSmallWindowIcon);
    // Without notices the program still runs; the transfers then let the link go themselves.
    removalNoticesRegistered_ = window_.RegisterRemovalNotices();
}

void MainWindowController::OnTimer() {
    MountPluggedInAnalyzers();
    const bool found = DetectInstrument(serial_, drives_, instrument_, driveService_);
    TellConverterRefusal();
    UpdateStatusLine();
    window_.EnableButtons(found);
    if (found && instrument_.kind != lastPictureKind_) {
        lastPictureKind_ = instrument_.kind;
        const ButtonPictures pictures = EnabledPicturesFor(lastPictureKind_);
        window_.LoadPicture(PictureButton::kPcToInstrument, PictureSlot::kEnabled,
                            pictures.toInstrument);
        window_.LoadPicture(PictureButton::kInstrumentToPc, PictureSlot::kEnabled, pictures.toPc);
        window_.InvalidateButtons();
    }
}

void MainWindowController::BuildOptionsMenu() {
    if (driveService_ == nullptr || !driveService_->CanMount()) {
        return;
    }
    mountWhenPluggedIn_ = GetMountAnalyzers(setup_.settingsFile);
    const DriveTexts& texts = DriveTextTable();
    window_.InstallOptionsMenu(texts.OptionsMenu, texts.MountWhenPluggedIn, kMountOptionCommand,
                               mountWhenPluggedIn_);
    optionsMenuInstalled_ = true;
}

bool MainWindowController::OnOptionCommand(int command) {
    if (command != kMountOptionCommand || !optionsMenuInstalled_) {
        return false;
    }
    mountWhenPluggedIn_ = !mountWhenPluggedIn_;
    SaveMountAnalyzers(setup_.settingsFile, mountWhenPluggedIn_);
    window_.CheckOptionItem(kMountOptionCommand, mountWhenPluggedIn_);
    // Chosen now: what is plugged in already counts as plugged in now.
    mountsAsked_.clear();
    const DriveServiceStatus status = driveService_->Status();
    if (mountWhenPluggedIn_ && status.state == DriveServiceState::kUnavailable) {
        window_.ShowInstrumentProblem(
            Format(DriveTextTable().ServiceUnavailableFmt, {Utf8ToUtf16(status.reason)}));
    }
    return true;
}

bool MainWindowController::OnHistoryCommand(int command) {
    if (command != kHistoryCommand) {
        return false;
    }
    window_.ShowHistory();
    return true;
}

void MainWindowController::MountPluggedInAnalyzers() {
    if (driveService_ == nullptr || !optionsMenuInstalled_) {
        return;
    }
    TakeMountAnswers();
    const std::vector<ServiceVolume> volumes = driveService_->Volumes();
    // A file system that went away is forgotten: plugged in again, it is mounted again.
    std::erase_if(mountsAsked_, [&](const std::string& id) {
        return std::none_of(volumes.begin(), volumes.end(),
                            [&](const ServiceVolume& v) { return v.id == id; });
    });
    if (!mountWhenPluggedIn_) {
        return;
    }
    for (const ServiceVolume& volume : UnmountedAnalyzers(volumes)) {
        if (mountsAsked_.insert(volume.id).second) {
            pendingMounts_.push_back({volume.label, driveService_->StartMount(volume.id)});
        }
    }
}

void MainWindowController::TakeMountAnswers() {
    std::erase_if(pendingMounts_, [&](const PendingMount& pending) {
        const std::optional<DriveRequestResult> answer = driveService_->Answer(pending.ticket);
        if (!answer) {
            return false;
        }
        // A mount that worked shows in the mount table: the detection finds it there.
        if (answer->outcome != DriveRequestOutcome::kDone) {
            const std::u16string failed =
                Format(DriveTextTable().MountFailedFmt, {Utf8ToUtf16(pending.label)});
            window_.ShowInstrumentProblem(
                failed + u"\r\n" + DriveFailureReason({*answer, false}, kMountLimitMs, false));
        }
        return true;
    });
}

void MainWindowController::TellConverterRefusal() {
    const std::optional<ConverterRefusal> refusal = serial_.Refusal();
    // Told once, not on every tick; told again only after it went away and came back, or
    // changed (another device, another reason).
    if (refusal && refusal != toldRefusal_) {
        window_.ShowInstrumentProblem(ConverterRefusalText(*refusal));
    }
    toldRefusal_ = refusal;
}

void MainWindowController::OnDeviceChange(const DeviceNotice* notice) {
    if (notice == nullptr || !IsConverterRemoval(*notice)) {
        return;
    }
    // Let a connected instrument go at once rather than at the next failed transfer.
    if (serial_.IsConnected()) {
        serial_.Disconnect();
    }
    window_.InvalidateWindow();
}

void MainWindowController::OnPC2I() {
    const int32_t kind = instrument_.kind;
    if (IsAnalyzerKind(kind)) {
        transfers_.UploadToAnalyzer(instrument_);
    } else if (kind == kInstrumentSerial) {
        transfers_.UploadToSerialInstrument();
    }
}

void MainWindowController::OnI2PC() {
    const int32_t kind = instrument_.kind;
    if (IsAnalyzerKind(kind)) {
        transfers_.DownloadFromAnalyzer(instrument_);
    } else if (kind == kInstrumentSerial) {
        transfers_.DownloadFromSerialInstrument();
    }
}

void MainWindowController::UpdateStatusLine() {
    // Written on every call, also unchanged, as the menu bar is redrawn after it. A converter
    // that cannot be opened is said instead of "Connect instrument...", which would send the
    // operator to plug in what is plugged in already; an instrument found is said first.
    if (instrument_.kind == kInstrumentNone && toldRefusal_) {
        window_.SetStatusText(
            Format(ProgramTextTable().ConverterCannotOpenFmt, {Utf8ToUtf16(toldRefusal_->device)}));
    } else {
        window_.SetStatusText(StatusText(instrument_.kind));
    }
    window_.RedrawMenuBar();
}

void MainWindowController::UpdateWindowTitle() {
    window_.SetTitle(WindowTitle(StringTable().AppTitle, setup_.version));
}

void MainWindowController::BuildLanguageMenu() {
    const std::u16string current = GetLanguageFileName(setup_.settingsFile);
    std::vector<LanguageMenuItem> items;
    std::optional<std::filesystem::path> chosen;
    for (LanguageEntry& entry : ListLanguagesForMenu(setup_.languageFolder)) {
        // Exact comparison: a stored name in another letter case loads nothing and marks nothing.
        // Only the first of two alike is the one in use.
        const bool inUse = !chosen && entry.fileName == current;
        items.push_back(
            {entry.displayName, kFirstLanguageCommand + static_cast<int>(items.size()), inUse});
        if (inUse) {
            chosen = entry.path;
        }
        languages_.push_back(std::move(entry));
    }
    // Without a file the texts stay the built-in ones, and the window's own follow them.
    window_.ApplyLocale(chosen ? LoadLanguage(*chosen) : std::u16string(kBuiltInLocale));
    UpdateWindowTitle();
    window_.InstallMenuBar(StringTable().Language, items);
    menuBarInstalled_ = true;
}

bool MainWindowController::OnLanguageCommand(int command) {
    const int n = command - kFirstLanguageCommand;
    if (n < 0 || n >= kLanguageCommandCount || static_cast<size_t>(n) >= languages_.size()) {
        return false;
    }
    const LanguageEntry& entry = languages_[static_cast<size_t>(n)];
    SaveLanguageSetting(setup_.settingsFile, entry.fileName);
    window_.ApplyLocale(LoadLanguage(entry.path));
    UpdateWindowTitle();
    if (optionsMenuInstalled_) {
        window_.SetOptionsMenuTexts(DriveTextTable().OptionsMenu,
                                    DriveTextTable().MountWhenPluggedIn);
    }
    window_.SetHistoryEntryText(JournalTextTable().HistoryMenu);
    if (menuBarInstalled_) {
        window_.SetMenuBarCaption(StringTable().Language);
        window_.CheckLanguageItem(kFirstLanguageCommand,
                                  kFirstLanguageCommand + static_cast<int>(languages_.size()) - 1,
                                  command);
    }
    UpdateStatusLine();
    return true;
}

void MainWindowController::OnDestroy() {
    if (removalNoticesRegistered_) {
        window_.UnregisterRemovalNotices();
        removalNoticesRegistered_ = false;
    }
    if (menuBarInstalled_) {
        window_.DeleteMenuBar();
        menuBarInstalled_ = false;
    }
}

}  // namespace wl
