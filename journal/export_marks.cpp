/*
 * Folds the journal into a map from data-set fingerprint to the time and file of its export, then
 * answers lookups from it and stamps route entries. Entries are taken in the order given, so a
 * later write for the same fingerprint replaces an earlier one.
 */
#include "journal/export_marks.h"

#include "common/utf16.h"
#include "journal/journal_time.h"
#include "transfer/data_set_fingerprint.h"

namespace wl {

ExportMarks::ExportMarks(const std::vector<JournalEntry>& entries) {
    for (const JournalEntry& entry : entries) {
        const TransferReport& report = entry.report;
        // A download that did not finish left no export file behind.
        if (report.direction != TransferDirection::kDownload ||
            report.outcome != TransferOutcome::kDone) {
            continue;
        }
        for (const ItemReport& item : report.items) {
            // An item counts only when it was itself done, so a failed item inside a finished
            // download gives its set no mark.
            if (item.outcome == TransferOutcome::kDone && !item.fingerprint.empty()) {
                // Oldest first: a later export of the same set takes its place.
                marks_[item.fingerprint] =
                    ExportMark{Utf8ToUtf16(LocalText(entry.time, false)), report.file};
            }
        }
    }
}

std::optional<ExportMark> ExportMarks::Find(const std::string& fingerprint) const {
    const auto found = marks_.find(fingerprint);
    if (fingerprint.empty() || found == marks_.end()) {
        return std::nullopt;
    }
    return found->second;
}

void ExportMarks::MarkEntries(std::vector<RouteEntry>& entries) const {
    for (RouteEntry& entry : entries) {
        const auto folder = Utf16ToPath(entry.path);
        // With no marks at all, no folder is fingerprinted; a path that cannot be turned into a
        // filesystem path gets no mark either.
        entry.exported =
            marks_.empty() || !folder ? std::nullopt : Find(DataSetFingerprint(*folder));
    }
}

}  // namespace wl
