/*
 * Uploads the one route held in an import file to a serial instrument, erasing what the instrument
 * held first. Upload checks the file, unpacks it into a work folder under the temporary folder,
 * reads its route.bdl and asks the user before connecting. It then checks that the route type
 * suits the instrument's model, sends the route, disconnects and ends with a closing message. Each
 * path that reaches the instrument adds one item to the TransferRecord. UploadToSerialInstrument
 * runs Upload inside RunRecorded, which keeps the report and shows the held closing message once
 * Upload has returned.
 */
#include "transfer/serial_upload.h"

#include <memory>
#include <string>
#include <vector>

#include "common/format.h"
#include "common/utf16.h"
#include "container/container_file.h"
#include "fs/file_ops.h"
#include "locale/program_texts.h"
#include "locale/progress_texts.h"
#include "locale/string_table.h"
#include "platform/file_error.h"
#include "transfer/instrument_report.h"
#include "transfer/transfer_messages.h"
#include "transfer/transfer_progress.h"
#include "transfer/transfer_record.h"
#include "transfer/work_folder.h"

namespace wl {
namespace {

constexpr int32_t kPellixRouteType = 1;
constexpr int32_t kGresaRouteType = kModelGresa;

// Why the instrument cannot take a route of this type; empty when it can.
std::u16string RefusalFor(int32_t modelCode, int32_t routeType) {
    const strBDL& texts = StringTable();
    const bool gresa = modelCode == kModelGresa;
    // A route of the instrument's own type is accepted: on a model kModelGresa instrument a route
    // of type kModelGresa gets the empty string, and on any other model a route of type 1 does.
    if (routeType == (gresa ? kGresaRouteType : kPellixRouteType)) {
        return {};
    }
    // The other known type gets a refusal naming the mismatch in each direction.
    if (routeType == (gresa ? kPellixRouteType : kGresaRouteType)) {
        return gresa ? texts.ErrPellixRouteGresaInstrument : texts.ErrGresaRoutePellixInstrument;
    }
    // Any type that is neither known one gets the wrong-format text followed by the type number.
    return Format("%s - 2(%d)", {texts.PellixWrongFormat, routeType});
}

// Unpacks the project into `folder`; false when a message was shown.
bool Unpack(ITransferUi& ui, BDL::ContainerFile& container, const BDL::Project& project,
            const std::filesystem::path& folder) {
    const strBDL& texts = StringTable();
    std::u16string error;
    // The work folder is the program's own business: its files are told by the route's name.
    container.ShowFolderAs(folder, Utf16ToPath(project.name).value_or(std::filesystem::path()));
    try {
        // True means the project was extracted with owner-only file access; false leaves the
        // reason in `error`, which is also filled when a FileError is thrown.
        if (container.ExtractProject(project, folder, nullptr, 0, 100, error,
                                     FileAccess::kOwnerOnly)) {
            return true;
        }
    } catch (const FileError& failure) {
        // A full disk or an unreadable import file: told like any other unpacking failure.
        error = FileErrorCauseText(static_cast<int>(failure.cause()));
    }
    // The third line stands where the system's own text used to be.
    ShowError(ui, Format("%s\r\n%s\r\nxxxx", {texts.ErrorCreateBDL, error}));
    return false;
}

TransferOutcome Upload(TransferRecord& ui, CT7300Instrument& instrument,
                       const std::filesystem::path& tempFolder) {
    // The report describes the instrument before any connection; it is filled again once the
    // hand-shake has succeeded.
    ui.report().instrument = SerialInstrumentReport(instrument, false);
    const strBDL& texts = StringTable();
    const auto routeFile = ui.ChooseFileToOpen({u"Import (*.rvi)", u"*.rvi", u"*.rvi"});
    // Closing the file dialog cancels before anything is recorded as an item or touched on disk.
    if (!routeFile) {
        return TransferOutcome::kCancelled;
    }
    const std::filesystem::path workFolder = tempFolder / "rvi";
    // The work folder is emptied first: a route file inside it would be deleted.
    if (!tempFolder.empty() && LiesWithin(*routeFile, workFolder)) {
        ShowError(ui, Format("%s\r\n%s", {texts.ErrorCreateBDL,
                                          Format(ProgramTextTable().RouteFileInWorkFolderFmt,
                                                 {PathToUtf16(workFolder)})}));
        return TransferOutcome::kFailed;
    }
    BDL::ContainerFile container;
    if (!container.Open(*routeFile)) {
        // This overload also passes "path: reason" as the one-line failure for scripts.
        ShowError(ui,
                  Format("%s\r\n%s\r\n%s", {ProgramTextTable().ErrReadRouteFile,
                                            PathToUtf16(*routeFile), container.LastError()}),
                  PathToUtf16(*routeFile), container.LastError());
        return TransferOutcome::kFailed;
    }
    const BDL::ProjectList& projects = container.GetProjectList();
    // An import file with no project or with several is refused, and the count is shown.
    if (projects.projects.Count() != 1) {
        ShowError(ui, Format("%s(%d)", {texts.PellixWrongFormat, projects.projects.Count()}));
        return TransferOutcome::kFailed;
    }
    const BDL::Project& project = *projects.projects.Get(0);

    if (!RecreateWorkFolder(tempFolder, workFolder)) {
        ShowError(ui, WorkFolderError(tempFolder, workFolder));
        return TransferOutcome::kFailed;
    }
    if (!Unpack(ui, container, project, workFolder)) {
        return TransferOutcome::kFailed;
    }
    const std::filesystem::path routePath = workFolder / "route.bdl";
    std::vector<uint8_t> block;
    uint32_t length = 0;
    std::u16string error;
    // The read is capped at kLargestSerialRoute bytes; the last argument names the file in
    // messages as "<route>\route.bdl" rather than by its temporary path.
    if (!ReadWholeFile(routePath, block, length, error, kLargestSerialRoute,
                       project.name + u"\\route.bdl")) {
        ShowError(ui,
                  Format("%s\r\n%s\r\n%s", {texts.ErrorCreateBDL, PathToUtf16(*routeFile), error}));
        return TransferOutcome::kFailed;
    }
    // Asked only after every local check has passed and before the instrument is touched; a No
    // cancels with no item recorded.
    if (!AskYesNo(ui, texts.PellixEraseMsg)) {
        return TransferOutcome::kCancelled;
    }

    // Adds the route as one item with its byte count; TransferRecord adds those bytes to the
    // report's total only for kDone.
    const auto record = [&](TransferOutcome outcome, const std::u16string& reason) {
        ui.AddItem({project.name, project.type, length, outcome, reason});
        return outcome;
    };
    std::unique_ptr<TransferProgress> progress = OpenTransferProgress(ui);
    // The route's name stays the strip's item for instrument stages that carry no name of their
    // own.
    progress->SetText(project.name);
    if (!instrument.Connect(progress.get())) {
        // The cancel flag is read before the reset, which destroys the progress object and closes
        // its strip ahead of the message.
        const bool cancelled = progress->cancelled();
        progress.reset();
        // A hand-shake that was stopped has ended communication mode and closed the converter.
        if (cancelled) {
            ShowClosing(ui, ProgressTextTable().SerialUploadCancelled, MessageIcon::kInformation);
            return record(TransferOutcome::kCancelled, {});
        }
        ShowError(ui, texts.PellixNotRunning);
        return record(TransferOutcome::kFailed, texts.PellixNotRunning);
    }
    // The report is refilled after the hand-shake so that it describes the connected instrument.
    ui.report().instrument = SerialInstrumentReport(instrument, true);
    // Refused before anything is erased. The instrument stays in communication mode: a later
    // hand-shake opens the converter anew.
    const std::u16string refusal = RefusalFor(instrument.ModelCode(), project.type);
    if (!refusal.empty()) {
        progress.reset();
        ShowError(ui, refusal);
        return record(TransferOutcome::kFailed, refusal);
    }
    const bool uploaded = instrument.UploadRoutes(block.data(), length, progress.get(), 30, 100);
    // Both flags are taken from the progress object before it is destroyed on the next line.
    const bool cancelled = progress->cancelled();
    // Whether the erase had begun when the user stopped: then the instrument is left empty.
    const bool erased = progress->state().cancel == CancelMeaning::kLeavesInstrumentEmpty;
    progress.reset();
    // Reached whether the upload succeeded, failed or was stopped, so that communication ends
    // before the closing message.
    instrument.Disconnect();
    if (cancelled) {
        const ProgressTexts& stopped = ProgressTextTable();
        const std::u16string& text =
            erased ? stopped.SerialUploadStoppedEmpty : stopped.SerialUploadCancelled;
        // A stop after the erase had begun is reported with an error icon, because the instrument
        // is left empty.
        ShowClosing(ui, text, erased ? MessageIcon::kError : MessageIcon::kInformation);
        return record(TransferOutcome::kCancelled, text);
    }
    if (!uploaded) {
        ShowClosing(ui, texts.PellixErrSavingRoute, MessageIcon::kError);
        return record(TransferOutcome::kFailed, texts.PellixErrSavingRoute);
    }
    ShowClosing(ui, Format(texts.PellixRouteSaved, {project.name}), MessageIcon::kInformation);
    return record(TransferOutcome::kDone, {});
}

}  // namespace

// The public entry point: the upload runs wrapped in a TransferRecord, so its duration, items and
// closing message are kept and reported after Upload returns, even when Upload throws.
TransferOutcome UploadToSerialInstrument(ITransferUi& user, CT7300Instrument& instrument,
                                         const std::filesystem::path& tempFolder) {
    return RunRecorded(user, TransferDirection::kUpload,
                       [&](TransferRecord& ui) { return Upload(ui, instrument, tempFolder); });
}

}  // namespace wl
