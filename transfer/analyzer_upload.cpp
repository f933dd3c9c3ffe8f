#include "transfer/analyzer_upload.h"

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "common/format.h"
#include "common/utf16.h"
#include "container/container_file.h"
#include "fs/file_ops.h"
#include "fs/write_protection.h"
#include "locale/program_texts.h"
#include "locale/progress_texts.h"
#include "locale/string_table.h"
#include "platform/file_error.h"
#include "transfer/analyzer_folders.h"
#include "transfer/analyzer_presence.h"
#include "transfer/instrument_report.h"
#include "transfer/route_replacement.h"
#include "transfer/transfer_messages.h"
#include "transfer/transfer_progress.h"
#include "transfer/transfer_record.h"

namespace wl {
namespace {

void AppendName(std::u16string& list, const std::u16string& name) {
    if (!list.empty()) {
        list += u"\r\n";
    }
    list += name;
}

// The bytes a project's files hold.
uint64_t ProjectBytes(const BDL::Project& project) {
    uint64_t bytes = 0;
    for (const auto& item : project.items) {
        if (item->type == BDL::ProjectItem::kFile && item->size > 0) {
            bytes += static_cast<uint64_t>(item->size);
        }
    }
    return bytes;
}

// The closing message: the routes stored, then those that were not; after a cancel, led by the
// line that says so.
void ShowClosingText(ITransferUi& ui, const std::u16string& uploaded,
                     const std::u16string& notUploaded, TransferOutcome outcome) {
    const strBDL& texts = StringTable();
    std::u16string closing;
    if (outcome == TransferOutcome::kCancelled) {
        closing = ProgressTextTable().UploadCancelled;
        if (!uploaded.empty() || !notUploaded.empty()) {
            closing += u"\r\n\r\n";
        }
    }
    if (!uploaded.empty()) {
        closing += texts.RoutesUploaded + uploaded;
    }
    if (!notUploaded.empty()) {
        if (!uploaded.empty()) {
            closing += u"\r\n\r\n";
        }
        closing += texts.RoutesNotUploaded + notUploaded;
    }
    if (!closing.empty()) {
        ShowClosing(
            ui, closing,
            outcome == TransferOutcome::kFailed ? MessageIcon::kError : MessageIcon::kInformation);
    }
}

TransferOutcome Upload(TransferRecord& ui, const DetectedInstrument& instrument) {
    ui.report().instrument = AnalyzerInstrumentReport(instrument);
    const strBDL& texts = StringTable();
    const ProgramTexts& own = ProgramTextTable();
    const auto routeFile = ui.ChooseFileToOpen({u"Import (*.rdi)", u"*.rdi", u"*.rdi"});
    if (!routeFile) {
        return TransferOutcome::kCancelled;
    }
    // Taken now: the analyzer may have gone, or changed, while the chooser was open.
    const DetectedInstrument analyzer = instrument;
    ui.report().instrument = AnalyzerInstrumentReport(analyzer);
    if (!IsAnalyzerKind(analyzer.kind)) {
        ShowError(ui, Format("%s\r\n%s", {texts.ConnectInstrument, own.NoAnalyzerConnected}));
        return TransferOutcome::kFailed;
    }
    const std::filesystem::path routeFolder =
        AnalyzerRouteFolder(analyzer.kind, analyzer.drivePath);
    // Nothing is created on the PC's own disk in place of a drive that went away.
    if (!AnalyzerStillThere(analyzer)) {
        ShowAnalyzerGone(ui, analyzer);
        return TransferOutcome::kFailed;
    }
    // Whether the analyzer can be written is found out by making the work folder the routes
    // are unpacked into, before any question is asked about replacing a route.
    if (!CreateFolderPath(RouteWorkFolder(routeFolder))) {
        const int error = LastSystemError();
        const std::u16string reason = LastFailureReason();
        const std::u16string text =
            IsWriteProtection(error) ? own.AnalyzerWriteProtected
                                     : Format(own.ErrCreateFolderFmt, {PathToUtf16(routeFolder)});
        const std::u16string drive = PathToUtf16(analyzer.drivePath);
        ShowError(ui, Format("%s\r\n%s\r\n%s", {text, drive, reason}), drive, text + u" " + reason);
        return TransferOutcome::kFailed;
    }
    if (!PathExists(routeFolder)) {
        CreateFolder(routeFolder);
    }
    std::vector<std::filesystem::path> existing;
    if (!ListSubfolders(routeFolder, existing)) {
        const std::u16string reason = LastFailureReason();
        TidyRouteWork(routeFolder, MissingRoute::kKeep);
        ShowError(
            ui,
            Format("%s\r\n%s\r\n%s", {own.ErrListRouteFolder, PathToUtf16(routeFolder), reason}),
            PathToUtf16(routeFolder), reason);
        return TransferOutcome::kFailed;
    }
    BDL::ContainerFile container;
    if (!container.Open(*routeFile)) {
        TidyRouteWork(routeFolder, MissingRoute::kKeep);
        ShowError(ui,
                  Format("%s\r\n%s\r\n%s",
                         {own.ErrReadRouteFile, PathToUtf16(*routeFile), container.LastError()}),
                  PathToUtf16(*routeFile), container.LastError());
        return TransferOutcome::kFailed;
    }
    if (!AnalyzerStillThere(analyzer)) {
        ShowAnalyzerGone(ui, analyzer);
        return TransferOutcome::kFailed;
    }
    // What an interrupted upload left is put right before anything new is stored.
    TidyRouteWork(routeFolder, MissingRoute::kRestore);
    const BDL::ProjectList& projects = container.GetProjectList();
    std::unique_ptr<TransferProgress> progress = OpenTransferProgress(ui);
    std::u16string uploaded;
    std::u16string notUploaded;
    bool struck = false;  // a file error: the rest is not tried
    TransferOutcome outcome = TransferOutcome::kDone;
    const double step = 100.0 / static_cast<double>(projects.projects.Count());
    double position = 0;
    uint64_t ahead = 0;
    for (const auto& project : projects.projects) {
        ahead += ProjectBytes(*project);
    }
    for (const auto& project : projects.projects) {
        const std::u16string& name = project->name;
        const uint64_t bytes = ProjectBytes(*project);
        ahead -= bytes;
        const auto record = [&](TransferOutcome itemOutcome, const std::u16string& reason) {
            ui.AddItem({name, project->type, bytes, itemOutcome, reason});
        };
        const auto refuse = [&] {
            AppendName(notUploaded, name);
            record(TransferOutcome::kRefused, {});
            if (outcome == TransferOutcome::kDone) {
                outcome = TransferOutcome::kRefused;
            }
        };
        const auto fail = [&](const std::u16string& reason) {
            AppendName(notUploaded, name + u" : " + reason);
            record(TransferOutcome::kFailed, reason);
        };
        // Stopped: this route and those after it are not stored, the old ones stay whole.
        const auto cancelled = [&](const std::filesystem::path& target) {
            const std::u16string reason = !target.empty() && PathExists(target)
                                              ? ProgressTextTable().RouteCancelledOldKept
                                              : ProgressTextTable().RouteCancelledNotStored;
            AppendName(notUploaded, name + u" : " + reason);
            record(TransferOutcome::kCancelled, reason);
            outcome = TransferOutcome::kCancelled;
        };
        StageStart unpacking;
        unpacking.stage = ProgressStage::kUnpacking;
        unpacking.item = name;
        unpacking.totalBytes = bytes;
        unpacking.aheadBytes = ahead;
        progress->BeginStage(unpacking);
        progress->SetText(name);
        progress->SetProgress(position);
        const double from = position;
        position += step;
        if (outcome == TransferOutcome::kCancelled || progress->CancelRequested()) {
            const auto folderName = IsPlainName(name) ? Utf16ToPath(name) : std::nullopt;
            cancelled(folderName ? routeFolder / *folderName : std::filesystem::path());
            continue;
        }
        // Only one plain name becomes a folder: "..", "a/b" or "" would land elsewhere.
        const auto folderName = IsPlainName(name) ? Utf16ToPath(name) : std::nullopt;
        if (struck || !folderName) {
            refuse();
            continue;
        }
        const std::filesystem::path target = routeFolder / *folderName;
        if (PathExists(target) && !AskYesNo(ui, Format(texts.OverwritePromptFmt, {name}))) {
            refuse();
            continue;
        }
        std::u16string error;
        // The question may have waited for minutes: the drive may have gone meanwhile.
        if (!AnalyzerStillThere(analyzer)) {
            fail(own.AnalyzerGone);
            outcome = TransferOutcome::kFailed;
            struck = true;
            continue;
        }
        // Replacing the folder would take the route file being read along with the old route.
        if (LiesWithin(*routeFile, target)) {
            fail(Format(own.RouteFileInRouteFolderFmt, {PathToUtf16(*routeFile)}));
            outcome = TransferOutcome::kFailed;
            continue;
        }
        try {
            if (StoreRoute(container, *project, routeFolder, *folderName, progress.get(), from,
                           position, error)) {
                AppendName(uploaded, name);
                record(TransferOutcome::kDone, {});
                continue;
            }
            if (progress->cancelled()) {
                cancelled(target);
                continue;
            }
        } catch (const FileError& failure) {
            // A full analyzer or a drive pulled out: the routes after this one are not tried.
            error = FileErrorText(failure);
            struck = true;
        } catch (const std::bad_alloc&) {
            error = own.NoMemoryToUnpackRoute;
            struck = true;
        }
        fail(error);
        if (outcome != TransferOutcome::kCancelled) {
            outcome = TransferOutcome::kFailed;
        }
    }
    if (outcome != TransferOutcome::kCancelled) {
        progress->SetProgress(100);
    }
    progress.reset();
    if (!AnalyzerStillThere(analyzer)) {
        // Tidying would work in the bare folder the drive left; the next upload does it.
        ShowClosingText(ui, uploaded, notUploaded, outcome);
        return outcome;
    }
    // The old copies of replaced routes and the empty work folder go; a route the messages
    // below say is kept there stays for the next upload or download to put back.
    TidyRouteWork(routeFolder, MissingRoute::kKeep);

    ShowClosingText(ui, uploaded, notUploaded, outcome);
    return outcome;
}

}  // namespace

TransferOutcome UploadToAnalyzer(ITransferUi& user, const DetectedInstrument& instrument) {
    return RunRecorded(user, TransferDirection::kUpload,
                       [&](TransferRecord& ui) { return Upload(ui, instrument); });
}

}  // namespace wl
