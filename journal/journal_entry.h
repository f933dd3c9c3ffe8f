#pragma once
// One transfer as the journal keeps it: one JSON object on one line.

#include <optional>
#include <string>
#include <string_view>

#include "platform/local_time.h"
#include "transfer/transfer_report.h"

namespace wl {

struct JournalEntry {
    WallTime time;  // when the transfer ended
    TransferReport report;
};

// The entry as one line of JSON, without the line break; texts and paths in UTF-8.
std::string EncodeJournalLine(const JournalEntry& entry);

// The entry of one line; nothing for a line that is not a whole entry (torn by a power cut,
// not JSON, or without the fields every entry has).
std::optional<JournalEntry> DecodeJournalLine(std::string_view line);

}  // namespace wl
