// history: the transfer journal, one line per transfer, or its records for a script.

#include <cstdio>
#include <system_error>

#include "cli/cli_output.h"
#include "cli/closing_json.h"
#include "cli/commands.h"
#include "common/utf16.h"
#include "journal/history_rows.h"
#include "journal/journal_time.h"
#include "journal/transfer_journal.h"

namespace wl::cli {
namespace {

const char* DirectionWord(TransferDirection direction) {
    return direction == TransferDirection::kDownload ? "download" : "upload";
}

// The file as the journal has it and as the command line names it, each made absolute and
// plain, so that "./x.rdx" finds "/home/op/x.rdx".
std::filesystem::path Comparable(const std::filesystem::path& file) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(file, error);
    // When absolute fails, the path as given is normalised instead, so the comparison still takes
    // place, though it may not match.
    return (error ? file : absolute).lexically_normal();
}

// "2026-12-14 14:03:05 +01:00  download  done  TKBMax TKB_0001  /home/op/day.rdx"
std::string HistoryLine(const JournalEntry& entry) {
    const TransferReport& report = entry.report;
    std::string line = LocalText(entry.time) + " " + OffsetText(entry.time.offsetMinutes) + "  " +
                       DirectionWord(report.direction) + "  " + OutcomeName(report.outcome) + "  " +
                       Printable(HistoryInstrumentText(report.instrument));
    // A report without a file shows "-" so that the columns stay in place.
    line += "  " + (report.file.empty() ? std::string("-") : Printable(PathToUtf16(report.file)));
    return line;
}

}  // namespace

int RunHistory(const HistoryOptions& options) {
    std::optional<int64_t> since;
    if (!options.since.empty()) {
        // Parsed with the current wall-clock offset. A text that cannot be parsed ends the command
        // with exit 2 before the journal is read.
        since = ParseSince(options.since, WallClockNow().offsetMinutes);
        if (!since) {
            std::fprintf(stderr,
                         "wayload-cli: --since: '%s' is no date (YYYY-MM-DD) nor ISO 8601 time\n",
                         Printable(Utf8ToUtf16(options.since)).c_str());
            return 2;
        }
    }
    const std::filesystem::path folder = DefaultJournalFolder();
    if (folder.empty()) {
        ReportFailure("history", "the user has no state folder (neither XDG_STATE_HOME nor HOME)");
        return kExitFailure;
    }
    const TransferJournal journal(folder);
    std::u16string error;
    // Whatever entries are returned are printed even when error is set. The error is reported only
    // after them, ending with exit 1.
    const std::vector<JournalEntry> entries = journal.ReadAll(&error);
    const std::optional<std::filesystem::path> file =
        options.file ? std::optional(Comparable(*options.file)) : std::nullopt;
    for (const JournalEntry& entry : entries) {
        // Entries older than --since are skipped; both sides are compared in Unix milliseconds.
        if (since && entry.time.unixMillis < *since) {
            continue;
        }
        // With a file filter, entries that have no file never match. The others are compared after
        // the same Comparable treatment, so "./x.rdx" and its absolute form count as the same
        // file.
        if (file && (entry.report.file.empty() || Comparable(entry.report.file) != *file)) {
            continue;
        }
        const std::string line = options.json ? EncodeJournalLine(entry) : HistoryLine(entry);
        std::printf("%s\n", line.c_str());
    }
    // stdout is flushed before any error goes to stderr, so the listed lines come first.
    std::fflush(stdout);
    if (!error.empty()) {
        ReportFailure(journal.file(), error);
        return kExitFailure;
    }
    return kExitSuccess;
}

}  // namespace wl::cli
