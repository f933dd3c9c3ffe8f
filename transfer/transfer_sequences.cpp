/*
 * Carries out the four transfers behind ITransferHooks. Each one runs inside RunWithinMemory, so
 * running out of memory ends only that transfer: an error message is shown and kFailed is
 * returned. The analyzer transfers first go through ReadyAnalyzer, which mounts an analyzer found
 * unmounted. They then run with a SafeRemovalOffer wrapped around the Ui. The serial transfers use
 * the instrument and temporary folder given at construction. Each outcome is dropped, since the
 * hooks return nothing.
 */
#include "transfer/transfer_sequences.h"

#include <new>
#include <utility>

#include "locale/program_texts.h"
#include "transfer/analyzer_download.h"
#include "transfer/analyzer_mount.h"
#include "transfer/analyzer_upload.h"
#include "transfer/safe_removal.h"
#include "transfer/serial_download.h"
#include "transfer/serial_upload.h"
#include "transfer/transfer_messages.h"

namespace wl {

TransferOutcome RunWithinMemory(ITransferUi& ui, const std::function<TransferOutcome()>& transfer) {
    try {
        return transfer();
    } catch (const std::bad_alloc&) {
        // The transfer's memory is released by now, so the message can be shown.
        ShowError(ui, ProgramTextTable().NoMemoryToFinishTransfer);
        return TransferOutcome::kFailed;
    }
}

std::optional<DetectedInstrument> ReadyAnalyzer(ITransferUi& ui, IDriveService* driveService,
                                                const DetectedInstrument& found) {
    // A copy, so that MountAnalyzer works on it and the caller's `found` is left as it was.
    DetectedInstrument analyzer = found;
    if (analyzer.unmountedVolumeId.empty()) {
        return analyzer;
    }
    // Detection finds an unmounted analyzer only through a service that mounts.
    if (driveService == nullptr || !MountAnalyzer(ui, *driveService, analyzer)) {
        return std::nullopt;
    }
    return analyzer;
}

TransferSequences::TransferSequences(ITransferUi& ui, CT7300Instrument& instrument,
                                     std::filesystem::path tempFolder, IDriveService* driveService)
    : ui_(ui),
      instrument_(instrument),
      tempFolder_(std::move(tempFolder)),
      driveService_(driveService) {}

void TransferSequences::RunOnAnalyzer(const DetectedInstrument& found,
                                      TransferOutcome (*transfer)(ITransferUi&,
                                                                  const DetectedInstrument&)) {
    const std::optional<DetectedInstrument> analyzer = ReadyAnalyzer(ui_, driveService_, found);
    if (!analyzer) {
        return;
    }
    // This wrapper, not ui_, is handed to the transfer, so all of its messages pass through the
    // removal offer; it shadows the member's name from here on.
    SafeRemovalOffer ui(ui_, driveService_, *analyzer, RemovalOffer::kAsk);
    // The lambda captures by reference, which holds because the transfer runs to its end within
    // this call.
    RunWithinMemory(ui, [&] { return transfer(ui, *analyzer); });
}

void TransferSequences::UploadToAnalyzer(const DetectedInstrument& instrument) {
    RunOnAnalyzer(instrument, &wl::UploadToAnalyzer);
}

void TransferSequences::DownloadFromAnalyzer(const DetectedInstrument& instrument) {
    RunOnAnalyzer(instrument, &wl::DownloadFromAnalyzer);
}

void TransferSequences::UploadToSerialInstrument() {
    RunWithinMemory(ui_,
                    [&] { return wl::UploadToSerialInstrument(ui_, instrument_, tempFolder_); });
}

void TransferSequences::DownloadFromSerialInstrument() {
    RunWithinMemory(
        ui_, [&] { return wl::DownloadFromSerialInstrument(ui_, instrument_, tempFolder_); });
}

}  // namespace wl
