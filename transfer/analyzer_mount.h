#pragma once
// Mounting an analyzer that is plugged in but not mounted, when a transfer needs its folders.

#include "common/instrument_kind.h"
#include "platform/drive_service.h"
#include "transfer/transfer_ui.h"

namespace wl {

// Mounts the analyzer's file system through the drive service, with a strip while it works. On
// success the analyzer's folder and file system are those of the new mount; a failure is told in
// one error box, and false answered.
bool MountAnalyzer(ITransferUi& ui, IDriveService& service, DetectedInstrument& analyzer);

}  // namespace wl
