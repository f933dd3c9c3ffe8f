#pragma once
// The journal of transfers: one append-only file of JSON lines in the user's state folder, the
// file before it kept beside it once it is rotated.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "journal/journal_entry.h"

namespace wl {

class TransferJournal {
  public:
    // Past this size the file is renamed to the older one, replacing it, and a new one begun.
    static constexpr uint64_t kRotateBytes = 10u * 1024 * 1024;

    explicit TransferJournal(std::filesystem::path folder, uint64_t rotateBytes = kRotateBytes);

    // Appends the entry as one line, with one write, flushed to the disk before it returns; two
    // programs appending at once never interleave their lines. Creates the folder when needed.
    // The reason when the entry could not be kept; nothing when it was.
    std::optional<std::u16string> Append(const JournalEntry& entry);

    // Every entry, oldest first: the older file's, then the current one's. A line that is not a
    // whole entry is passed over; a file that cannot be read gives its reason in `error` (when
    // given) and no entries, while the other file's are still read.
    std::vector<JournalEntry> ReadAll(std::u16string* error = nullptr) const;

    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path file() const;       // "transfers.jsonl"
    std::filesystem::path olderFile() const;  // "transfers.1.jsonl"

  private:
    std::filesystem::path folder_;
    uint64_t rotateBytes_;
};

// The user's journal folder: "wayload" in UserStateFolder(); empty when there is none.
std::filesystem::path DefaultJournalFolder();

}  // namespace wl
