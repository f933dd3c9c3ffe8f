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
};

struct TransferReport {
    TransferDirection direction = TransferDirection::kDownload;
    TransferOutcome outcome = TransferOutcome::kDone;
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
