#pragma once
// Removing the analyzer's drive safely when a transfer is done: every file closed, the file
// system flushed and unmounted, the drive powered off; only then may it be unplugged.

#include <optional>
#include <string>

#include "common/instrument_kind.h"
#include "platform/drive_service.h"
#include "transfer/forwarding_ui.h"

namespace wl {

// Removes the drive safely, with a strip while the service works, and tells in one message how it
// went: "The analyzer can be unplugged now." or why not. A drive in use is tried again for as long
// as the operator answers Yes, where `askToRetry` (the window; a script answering every question
// Yes would never end). True when it can be unplugged.
bool RemoveAnalyzerSafely(ITransferUi& ui, IDriveService& service, const RemovalTarget& target,
                          const std::u16string& shownName, bool askToRetry = false);

// The mount point of an analyzer's drive, as a removal names it.
std::filesystem::path AnalyzerMountPoint(const DetectedInstrument& analyzer);

enum class RemovalOffer {
    kAsk,     // the closing message asks whether to remove the drive (the window)
    kAlways,  // the removal follows the closing message (wayload-cli's --eject)
};

// The Ui of an analyzer transfer. Its closing message, when it tells of something done or
// cancelled (not of an error), offers the drive's safe removal, or is followed by it; only where
// the service can remove that drive now.
class SafeRemovalOffer : public ForwardingUi {
  public:
    SafeRemovalOffer(ITransferUi& ui, IDriveService* service, const DetectedInstrument& analyzer,
                     RemovalOffer offer);

    MessageAnswer ShowMessage(const Message& message) override;

    // Whether the drive was removed; nothing when no removal was made.
    std::optional<bool> removed() const { return removed_; }

  private:
    // How long a removal asked for by a script waits for the service to know the drive.
    static constexpr uint32_t kSnapshotCatchUpMs = 2000;

    bool RemovableNow();

    IDriveService* service_;
    std::filesystem::path mountPoint_;
    RemovalOffer offer_;
    bool offered_ = false;
    std::optional<bool> removed_;
};

}  // namespace wl
