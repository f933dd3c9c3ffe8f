#pragma once
// The four transfers behind the window's two buttons, talking to the user through one Ui.

#include <filesystem>
#include <functional>

#include "instrument/t7300_instrument.h"
#include "platform/drive_service.h"
#include "transfer/transfer_hooks.h"
#include "transfer/transfer_outcome.h"
#include "transfer/transfer_ui.h"

namespace wl {

// Runs one transfer. Should memory run out, the transfer ends with a message saying so and the
// program goes on; what the transfer staged is gone by then.
TransferOutcome RunWithinMemory(ITransferUi& ui, const std::function<TransferOutcome()>& transfer);

class TransferSequences : public ITransferHooks {
  public:
    // `tempFolder` holds the serial transfers' work folders: the user's own temporary folder.
    // With a drive service, an analyzer found unmounted is mounted first, and the closing message
    // offers to remove the analyzer's drive safely.
    TransferSequences(ITransferUi& ui, CT7300Instrument& instrument,
                      std::filesystem::path tempFolder, IDriveService* driveService = nullptr);

    void UploadToAnalyzer(const DetectedInstrument& instrument) override;
    void DownloadFromAnalyzer(const DetectedInstrument& instrument) override;
    void UploadToSerialInstrument() override;
    void DownloadFromSerialInstrument() override;

  private:
    // Runs an analyzer transfer on the analyzer made ready (mounted), with the removal offered.
    void RunOnAnalyzer(const DetectedInstrument& found,
                       TransferOutcome (*transfer)(ITransferUi&, const DetectedInstrument&));

    ITransferUi& ui_;
    CT7300Instrument& instrument_;
    std::filesystem::path tempFolder_;
    IDriveService* driveService_;
};

// The analyzer a transfer works on: as found, or mounted first when it was found unmounted;
// nothing when it could not be mounted (told already).
std::optional<DetectedInstrument> ReadyAnalyzer(ITransferUi& ui, IDriveService* driveService,
                                                const DetectedInstrument& found);

}  // namespace wl
