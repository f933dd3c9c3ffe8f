#pragma once
// The rows of the window's history list, the same in every front end: newest first, in the
// operator's language.

#include <filesystem>
#include <string>
#include <vector>

#include "journal/journal_entry.h"

namespace wl {

struct HistoryRow {
    std::u16string time;           // local time, "2026-12-14 14:03:05"
    std::u16string direction;      // "From the instrument" / "To the instrument"
    std::u16string instrument;     // "TKBMax TKB_0001", "Pellix S T7300-IV"
    std::u16string file;           // the file's full path; empty when none was chosen
    std::u16string outcome;        // "Done", "Cancelled", "Partly refused", "Failed"
    std::filesystem::path folder;  // the file's folder; empty when none was chosen
};

// The instrument as a row names it: "TKBMax TKB_0001", "Pellix S (T7300-IV)".
std::u16string HistoryInstrumentText(const InstrumentReport& instrument);

// The rows of `entries` (oldest first), newest first.
std::vector<HistoryRow> HistoryRows(const std::vector<JournalEntry>& entries);

}  // namespace wl
