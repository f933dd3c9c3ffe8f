#pragma once
// The one JSON object download and upload print on stdout at their end with --json: how the
// transfer ended, its file, each route or data set with its own outcome, the bytes and the time.

#include <string>

#include "transfer/transfer_report.h"

namespace wl::cli {

// "done", "refused", "failed", "cancelled".
const char* OutcomeName(TransferOutcome outcome);

// {"outcome", "direction", "file" (null when none was chosen), "items": [{"name", "kind",
// "bytes", "outcome", "reason" (null when it was moved)}], "bytes", "seconds", "message" (null
// when the transfer closed without one)}.
std::string ClosingJson(const TransferReport& report);

}  // namespace wl::cli
