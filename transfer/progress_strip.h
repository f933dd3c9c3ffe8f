#pragma once
// What a front end shows while a transfer runs: the strip of the window programs, the progress
// line or JSON lines of wayload-cli. The transfer's own progress (transfer/transfer_progress.h)
// turns the lower layers' reports into this state, with the text already in the user's language,
// and asks the strip whether its user pressed Cancel.

#include <cstdint>
#include <optional>
#include <string>

#include "common/info_wnd.h"

namespace wl {

// What the strip's Cancel button stands for.
enum class CancelMeaning {
    kStops,                  // stopping now loses nothing: "Cancel"
    kLeavesInstrumentEmpty,  // the instrument is being written: stopping leaves it erased
};

struct ProgressState {
    ProgressStage stage = ProgressStage::kNone;
    std::u16string item;
    uint64_t bytesDone = 0;
    uint64_t bytesTotal = 0;  // 0 while unknown
    double percent = 0;       // the bar, 0 to 100
    // For the whole transfer; nothing while no honest estimate can be made.
    std::optional<double> secondsLeft;
    // The strip's line: the stage, the route or data set, the bytes and the time left.
    std::u16string text;
    CancelMeaning cancel = CancelMeaning::kStops;
};

// The strip of one transfer, open until destroyed. SetText, SetProgress and SetTextAndProgress
// keep their meaning for a strip used on its own (the bar and one line of text).
class IProgressStrip : public I_InfoWnd {
  public:
    // The whole state, each time something worth showing changed (at most every 50 ms, and at
    // every change of stage or of the Cancel button's meaning). The window strips draw the text
    // and the bar; wayload-cli prints the figures.
    virtual void ShowState(const ProgressState& state) {
        SetTextAndProgress(state.text, state.percent);
    }
    // True once for each request to stop made since the last call (the Cancel button, Escape,
    // Ctrl-C); a window strip lets its own input through first.
    virtual bool TakeCancelRequest() { return false; }
};

}  // namespace wl
