#include "transfer/analyzer_download.h"

#include <algorithm>
#include <memory>

#include "common/format.h"
#include "common/utf16.h"
#include "container/container_file.h"
#include "fs/file_ops.h"
#include "fs/staged_file.h"
#include "locale/program_texts.h"
#include "locale/progress_texts.h"
#include "locale/string_table.h"
#include "transfer/analyzer_folders.h"
#include "transfer/analyzer_presence.h"
#include "transfer/data_set_fingerprint.h"
#include "transfer/export_file.h"
#include "transfer/instrument_report.h"
#include "transfer/route_replacement.h"
#include "transfer/transfer_messages.h"
#include "transfer/transfer_progress.h"
#include "transfer/transfer_record.h"

namespace wl {
namespace {

void AppendSubfolders(const std::filesystem::path& folder, int32_t kind,
                      std::vector<RouteEntry>& entries, std::vector<std::u16string>* unlisted) {
    std::vector<std::filesystem::path> names;
    if (folder.empty() || !PathExists(folder)) {
        return;
    }
    if (!ListSubfolders(folder, names)) {
        if (unlisted != nullptr) {
            const std::u16string reason = LastFailureReason();  // before anything else is asked
            unlisted->push_back(
                Format(ProgramTextTable().ErrListFolderFmt, {PathToUtf16(folder), reason}));
        }
        return;
    }
    for (const std::filesystem::path& name : names) {
        entries.push_back({PathToUtf16(name), PathToUtf16(folder / name), kind});
    }
}

// How packing the chosen folders ended: kDone when every folder is in the export file; otherwise
// a message was shown, and `failed` names the folder that failed, with `reason`.
struct Packing {
    TransferOutcome outcome = TransferOutcome::kDone;
    size_t failed = SIZE_MAX;
    std::u16string reason;
};

// Packs the chosen folders, of `sizes` bytes each, into the staged export file.
Packing PackFolders(ITransferUi& ui, BDL::ContainerFile& container, const StagedFile& staged,
                    const std::vector<RouteEntry>& entries, const std::vector<uint64_t>& sizes,
                    const std::u16string& shownPath, const DetectedInstrument& analyzer) {
    const strBDL& texts = StringTable();
    std::unique_ptr<TransferProgress> progress = OpenTransferProgress(ui);
    const double step = 100.0 / static_cast<double>(entries.size());
    double position = 0;
    uint64_t ahead = 0;
    for (const uint64_t size : sizes) {
        ahead += size;
    }
    size_t index = 0;
    try {
        for (; index < entries.size(); ++index) {
            const RouteEntry& entry = entries[index];
            ahead -= sizes[index];
            StageStart packing;
            packing.stage = ProgressStage::kPacking;
            packing.item = entry.name;
            packing.totalBytes = sizes[index];
            packing.aheadBytes = ahead;
            progress->BeginStage(packing);
            progress->SetText(entry.name);
            progress->SetProgress(position);
            if (progress->CancelRequested()) {
                break;
            }
            std::u16string error;
            const auto folder = Utf16ToPath(entry.path);
            // The bare mount folder a drive left behind is never packed as if it were the route.
            const bool there = AnalyzerStillThere(analyzer);
            if (!there) {
                error = ProgramTextTable().AnalyzerGone;
            }
            if (!there || !folder ||
                !container.AddFolder(entry.name, entry.kind, *folder, progress.get(), position,
                                     position + step, error)) {
                if (progress->cancelled()) {
                    break;
                }
                progress.reset();
                container.Close();
                ShowClosing(ui,
                            Format(texts.ErrSavingRoutesFmt, {shownPath}) + u"\r\n" + entry.name +
                                u" : " + error,
                            MessageIcon::kError);
                return {TransferOutcome::kFailed, index, error};
            }
            position += step;
        }
    } catch (const FileError& failure) {
        // A full disk, a drive pulled out or an unreadable file on the analyzer: the partial
        // export goes with the staged file.
        progress.reset();
        container.Close();
        const std::u16string reason = ExportFileErrorText(failure, staged, shownPath);
        ShowClosing(ui, Format(texts.ErrSavingRoutesFmt, {shownPath}) + u"\r\n" + reason,
                    MessageIcon::kError);
        return {TransferOutcome::kFailed, index, reason};
    }
    if (index < entries.size()) {
        // Stopped: the partial export goes with the staged file, an earlier one stays.
        progress.reset();
        container.Close();
        ShowClosing(ui, Format(ProgressTextTable().DownloadCancelledFmt, {shownPath}),
                    MessageIcon::kInformation);
        return {TransferOutcome::kCancelled, SIZE_MAX, {}};
    }
    progress->SetProgress(100);
    return {};
}

// Every entry of a download, with how the download ended for it.
void RecordEntries(TransferRecord& record, const std::vector<RouteEntry>& entries,
                   const std::vector<uint64_t>& sizes, const std::vector<std::string>& fingerprints,
                   TransferOutcome outcome, const Packing& packing) {
    for (size_t i = 0; i < entries.size(); ++i) {
        record.AddItem({entries[i].name, entries[i].kind, sizes[i], outcome,
                        i == packing.failed ? packing.reason : std::u16string(), fingerprints[i]});
    }
}

uint64_t FolderBytes(const std::filesystem::path& folder) {
    uint64_t bytes = 0;
    ListTree(folder, [&](const TreeEntry& entry) {
        if (entry.kind == EntryKind::kFile) {
            const int64_t size = FileSizeAt(entry.path);
            bytes += size > 0 ? static_cast<uint64_t>(size) : 0;
        }
    });
    return bytes;
}

}  // namespace

std::vector<RouteEntry> ListAnalyzerFolders(int32_t kind, const std::filesystem::path& base,
                                            std::vector<std::u16string>* unlisted) {
    // A route an interrupted upload left in the analyzer's work folder gets its folder back
    // before the folders are offered.
    TidyRouteWork(AnalyzerRouteFolder(kind, base), MissingRoute::kRestore);
    std::vector<RouteEntry> entries;
    AppendSubfolders(AnalyzerRouteFolder(kind, base), kRouteKindRoute, entries, unlisted);
    AppendSubfolders(AnalyzerDataFolder(kind, base), kRouteKindAnalyzer, entries, unlisted);
    // char16_t compares as an unsigned 16-bit number: an ordinal, case-sensitive order.
    std::stable_sort(entries.begin(), entries.end(), [](const RouteEntry& a, const RouteEntry& b) {
        return a.kind != b.kind ? a.kind < b.kind : a.name < b.name;
    });
    return entries;
}

namespace {

TransferOutcome Download(TransferRecord& ui, const DetectedInstrument& instrument) {
    const strBDL& texts = StringTable();
    // Taken now: the folders offered are this analyzer's, whatever a tick finds meanwhile.
    const DetectedInstrument analyzer = instrument;
    ui.report().instrument = AnalyzerInstrumentReport(analyzer);
    if (IsAnalyzerKind(analyzer.kind) && !AnalyzerStillThere(analyzer)) {
        ShowAnalyzerGone(ui, analyzer);
        return TransferOutcome::kFailed;
    }
    std::vector<std::u16string> unlisted;
    std::vector<RouteEntry> entries =
        ListAnalyzerFolders(analyzer.kind, analyzer.drivePath, &unlisted);
    // The window offers what it could list, as the system always has; a script is told the rest.
    for (const std::u16string& reason : unlisted) {
        ui.NoteSilentFailure(reason);
    }
    if (!ui.SelectRoutes(entries)) {
        return TransferOutcome::kCancelled;
    }
    if (entries.empty()) {
        ui.ShowMessage({texts.NoRotuesWereSelected, texts.Error, MessageIcon::kError,
                        MessageButtons::kOk, false});
        return TransferOutcome::kFailed;
    }
    const auto target = ui.ChooseFileToSave({u"Export (*.rdx)", u"*.rdx", u"*.rdx"});
    if (!target) {
        return TransferOutcome::kCancelled;
    }
    const std::u16string shownPath = PathToUtf16(*target);
    // The export would otherwise pack its own unfinished self.
    for (const RouteEntry& entry : entries) {
        const auto folder = Utf16ToPath(entry.path);
        if (folder && LiesWithin(*target, *folder)) {
            ShowError(ui, Format("%s\r\n%s\r\n%s", {texts.ErrorCreateBDL, shownPath,
                                                    ExportInsidePackedFolder(entry.path)}));
            return TransferOutcome::kFailed;
        }
    }
    // Written beside the target and renamed over it only when complete, so a failure leaves no
    // partial file and an earlier export of that name as it was.
    StagedFile staged(*target);
    BDL::ContainerFile container;
    container.SetWorkFolder(FolderOf(*target));
    if (!staged.ok() || !container.Create(staged.path())) {
        const std::u16string reason = staged.ok() ? container.LastError() : staged.error();
        ShowError(ui, Format("%s\r\n%s\r\n%s", {texts.ErrorCreateBDL, shownPath, reason}));
        return TransferOutcome::kFailed;
    }
    // The bytes of each folder, for the strip's amounts and the time left; and its fingerprint
    // as it is packed, by which the journal tells the same data set again.
    std::vector<uint64_t> sizes;
    std::vector<std::string> fingerprints;
    for (const RouteEntry& entry : entries) {
        const auto folder = Utf16ToPath(entry.path);
        sizes.push_back(folder ? FolderBytes(*folder) : 0);
        fingerprints.push_back(folder ? DataSetFingerprint(*folder) : std::string());
    }
    const Packing packing = PackFolders(ui, container, staged, entries, sizes, shownPath, analyzer);
    const TransferOutcome outcome = packing.outcome == TransferOutcome::kDone
                                        ? FinishExport(ui, container, staged, shownPath)
                                        : packing.outcome;
    RecordEntries(ui, entries, sizes, fingerprints, outcome, packing);
    return outcome;
}

}  // namespace

TransferOutcome DownloadFromAnalyzer(ITransferUi& user, const DetectedInstrument& instrument) {
    return RunRecorded(user, TransferDirection::kDownload,
                       [&](TransferRecord& ui) { return Download(ui, instrument); });
}

}  // namespace wl
