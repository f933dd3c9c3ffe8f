#pragma once
// Whether the analyzer a transfer works with is still where it was found. A drive that went away
// may leave its mount folder behind, empty, on the PC's own disk: whatever was stored there would
// be lost while the closing message said it was uploaded. So a transfer asks before it writes or
// reads anything on the drive.

#include "common/instrument_kind.h"
#include "transfer/transfer_ui.h"

namespace wl {

// True while the drive's root lies on the file system the analyzer was found on, and for an
// analyzer whose file system is not known.
bool AnalyzerStillThere(const DetectedInstrument& analyzer);

// Tells in one error box that the analyzer is gone, with its drive's root.
void ShowAnalyzerGone(ITransferUi& ui, const DetectedInstrument& analyzer);

}  // namespace wl
