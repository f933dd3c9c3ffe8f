#pragma once
// A journal entry with something in every field, for the tests to vary.

#include <string>

#include "journal/journal_entry.h"

namespace wl::test {

inline JournalEntry SampleEntry(const std::u16string& itemName = u"Route A") {
    JournalEntry entry;
    entry.time = {1797253385123, 60};  // 2026-12-14 13:03:05.123 UTC, Berlin in winter
    TransferReport& report = entry.report;
    report.direction = TransferDirection::kDownload;
    report.outcome = TransferOutcome::kDone;
    report.instrument = {"analyzer", "TKB", u"TKBMax", u"TKB_0001", ""};
    report.file = "/home/op/exports/plant.rdx";
    report.items.push_back({itemName, 2, 4096, TransferOutcome::kDone, u"", "5f3a0c9e2b7d41aa"});
    report.bytes = 4096;
    report.seconds = 1.5;
    report.closingText = u"1 data set was exported.";
    return entry;
}

// The names of the first item of each entry, in order.
inline std::vector<std::u16string> FirstItemNames(const std::vector<JournalEntry>& entries) {
    std::vector<std::u16string> names;
    for (const JournalEntry& entry : entries) {
        names.push_back(entry.report.items.empty() ? u"" : entry.report.items.front().name);
    }
    return names;
}

}  // namespace wl::test
