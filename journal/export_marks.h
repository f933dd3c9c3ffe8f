#pragma once
// What the journal tells of folders exported before: for each fingerprint, the latest completed
// download that packed that very folder.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "journal/journal_entry.h"
#include "transfer/route_selection.h"

namespace wl {

class ExportMarks {
  public:
    // From the journal's entries, oldest first. Only downloads that were done count, and in them
    // only the items that were packed.
    explicit ExportMarks(const std::vector<JournalEntry>& entries);

    std::optional<ExportMark> Find(const std::string& fingerprint) const;

    // Marks each entry whose folder's fingerprint the journal holds; clears the others' marks.
    void MarkEntries(std::vector<RouteEntry>& entries) const;

  private:
    std::map<std::string, ExportMark> marks_;
};

}  // namespace wl
