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
#include "locale/string_table.h"
#include "platform/file_error.h"
#include "transfer/analyzer_folders.h"
#include "transfer/analyzer_presence.h"
#include "transfer/route_replacement.h"
#include "transfer/transfer_messages.h"

namespace wl {
namespace {

void AppendName(std::u16string& list, const std::u16string& name) {
    if (!list.empty()) {
        list += u"\r\n";
    }
    list += name;
}

// The closing message: the routes stored, then those that were not.
void ShowClosingText(ITransferUi& ui, const std::u16string& uploaded,
                     const std::u16string& notUploaded, TransferOutcome outcome) {
    const strBDL& texts = StringTable();
    std::u16string closing;
    if (!uploaded.empty()) {
        closing = texts.RoutesUploaded + uploaded;
    }
    if (!notUploaded.empty()) {
        if (!closing.empty()) {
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

}  // namespace

TransferOutcome UploadToAnalyzer(ITransferUi& ui, const DetectedInstrument& instrument) {
    const strBDL& texts = StringTable();
    const ProgramTexts& own = ProgramTextTable();
    const auto routeFile = ui.ChooseFileToOpen({u"Import (*.rdi)", u"*.rdi", u"*.rdi"});
    if (!routeFile) {
        return TransferOutcome::kCancelled;
    }
    // Taken now: the analyzer may have gone, or changed, while the chooser was open.
    const DetectedInstrument analyzer = instrument;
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
    std::unique_ptr<I_InfoWnd> progress = ui.OpenProgress();
    std::u16string uploaded;
    std::u16string notUploaded;
    bool struck = false;  // a file error: the rest is not tried
    TransferOutcome outcome = TransferOutcome::kDone;
    const double step = 100.0 / static_cast<double>(projects.projects.Count());
    double position = 0;
    for (const auto& project : projects.projects) {
        const std::u16string& name = project->name;
        const auto refuse = [&] {
            AppendName(notUploaded, name);
            if (outcome == TransferOutcome::kDone) {
                outcome = TransferOutcome::kRefused;
            }
        };
        progress->SetText(name);
        progress->SetProgress(position);
        const double from = position;
        position += step;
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
            AppendName(notUploaded, name + u" : " + own.AnalyzerGone);
            outcome = TransferOutcome::kFailed;
            struck = true;
            continue;
        }
        // Replacing the folder would take the route file being read along with the old route.
        if (LiesWithin(*routeFile, target)) {
            AppendName(
                notUploaded,
                name + u" : " + Format(own.RouteFileInRouteFolderFmt, {PathToUtf16(*routeFile)}));
            outcome = TransferOutcome::kFailed;
            continue;
        }
        try {
            if (StoreRoute(container, *project, routeFolder, *folderName, progress.get(), from,
                           position, error)) {
                AppendName(uploaded, name);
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
        AppendName(notUploaded, name + u" : " + error);
        outcome = TransferOutcome::kFailed;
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

}  // namespace wl
