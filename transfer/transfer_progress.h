#pragma once
// The progress of one transfer: the sink the lower layers report to. It keeps the stage, the bytes
// and the bar, estimates the time left, puts the strip's line together in the user's language and
// shows it on the front end's strip; it passes the strip's Cancel on to the lower layers, asking
// first where stopping would leave the serial instrument erased.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "transfer/progress_strip.h"
#include "transfer/time_left.h"
#include "transfer/transfer_ui.h"

namespace wl {

class TransferProgress : public I_InfoWnd {
  public:
    TransferProgress(ITransferUi& ui, std::unique_ptr<IProgressStrip> strip);
    // Shows the last state, if the strip has not seen it, before the strip closes.
    ~TransferProgress() override;

    void SetText(const std::u16string& text) override;
    void SetProgress(double percent) override;
    void SetTextAndProgress(const std::u16string& text, double percent) override;
    void SetTitle(const std::u16string& title) override;
    void BeginStage(const StageStart& stage) override;
    void SetStageBytes(uint64_t done) override;
    bool CancelRequested() override;
    void SetStoppingLeavesInstrumentEmpty(bool leavesEmpty) override;

    // True once the user asked to stop (and confirmed it where that was asked).
    bool cancelled() const { return cancelled_; }
    // What is shown now.
    const ProgressState& state() const { return state_; }

  private:
    // Shows the state on the strip: at once when `now` says so, else at most every 50 ms.
    void Publish(bool now);

    ITransferUi& ui_;
    std::unique_ptr<IProgressStrip> strip_;
    Clock& clock_;
    TimeLeft timeLeft_;
    StageStart stage_;
    ProgressState state_;
    uint32_t lastPublished_ = 0;
    bool published_ = false;
    bool publishDue_ = false;
    // Something changed since the strip was last shown the state.
    bool changed_ = false;
    bool cancelled_ = false;
};

// Opens the Ui's strip for a transfer.
std::unique_ptr<TransferProgress> OpenTransferProgress(ITransferUi& ui);

// The strip's line for `state` (its text left out), in the user's language: the stage, the route
// or data set, the amount and, when known, the time left.
std::u16string ProgressLine(const ProgressState& state, uint32_t longestMs);

// "12.4 MB", "980 bytes": a byte count as the strip shows it, in the user's language.
std::u16string ByteAmount(uint64_t bytes);

}  // namespace wl
