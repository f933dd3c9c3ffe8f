// Decodes arbitrary bytes as a line of the transfer journal. Nothing may crash or throw, and an
// entry that decodes must come back the same through its own line: encode, decode, encode gives
// that line again.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "journal/journal_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::optional<wl::JournalEntry> entry =
        wl::DecodeJournalLine(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!entry) {
        return 0;
    }
    const std::string line = wl::EncodeJournalLine(*entry);
    const std::optional<wl::JournalEntry> again = wl::DecodeJournalLine(line);
    if (!again || wl::EncodeJournalLine(*again) != line) {
        std::abort();
    }
    return 0;
}
