#pragma once
// What one transfer did, told to its Ui when it ends, however it ends: wayload-cli prints it as
// JSON, and a journal may keep it.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "transfer/transfer_outcome.h"

namespace wl {

enum class TransferDirection { kDownload, kUpload };

// One route or data set of a transfer.
struct ItemReport {
    std::u16string name;
    int32_t kind = 0;  // 1 route, 2 measured data; the project type for a serial route file
    uint64_t bytes = 0;
    TransferOutcome outcome = TransferOutcome::kDone;
    std::u16string reason;  // why it was not moved; empty when it was
    // An analyzer folder's fingerprint (DataSetFingerprint), by which the same set is told again
    // later; empty for what did not come from an analyzer folder.
    std::string fingerprint = {};
};

// The instrument a transfer worked with, as far as it got to know it.
struct InstrumentReport {
    std::string kind;       // "analyzer" or "serial"
    std::string model;      // "TKA", "TKB", "TKC"; "Pellix S" or "Gresa"; empty when not known
    std::u16string name;    // the analyzer's display name; the serial instrument's version text
    std::u16string label;   // the analyzer's volume label
    std::string converter;  // the USB description of the serial instrument's converter
};

struct TransferReport {
    TransferDirection direction = TransferDirection::kDownload;
    TransferOutcome outcome = TransferOutcome::kDone;
    InstrumentReport instrument;
    // The file chosen: the export file of a download, the route file of an upload; empty when
    // the chooser was cancelled.
    std::filesystem::path file;
    std::vector<ItemReport> items;
    uint64_t bytes = 0;  // moved, in all
    double seconds = 0;
    // The closing message's text, as shown; empty when the transfer ended without one.
    std::u16string closingText;
};

}  // namespace wl
