#pragma once
// The progress sink. Packing, unpacking and the instrument protocol report through it; every caller
// accepts a null sink, which reports nothing.
//
// Beyond the bar and its text, the lower layers name each stage of their work (what, which route
// or data set, how many bytes) so that the strip can say what is happening and how long it will
// still take, and they ask between pieces of work whether the user wants to stop.

#include <cstddef>
#include <cstdint>
#include <string>

namespace wl {

// What a transfer is doing; the strip names it in the user's language.
enum class ProgressStage {
    kNone,
    kPacking,        // a route or data set packed into the export file
    kUnpacking,      // a route unpacked onto the analyzer
    kConnecting,     // the hand-shake with the serial instrument
    kErasingRoutes,  // the serial instrument erases its routes
    kErasingData,    // the serial instrument erases its measured data
    kSendingRoute,   // the route block goes to the serial instrument
    kReadingRoute,   // the route block comes from the serial instrument
    kReadingData,    // the data block comes from the serial instrument
};

// A stage of work beginning, and what is known of the work after it, for the time left.
struct StageStart {
    ProgressStage stage = ProgressStage::kNone;
    // The route or data set worked on; empty where there is none.
    std::u16string item;
    // Bytes this stage moves; 0 while unknown (or for a stage timed against `longestMs`).
    uint64_t totalBytes = 0;
    // A step the instrument takes on its own (an erase): its longest duration.
    uint32_t longestMs = 0;
    // The speed the bytes move at where it is known beforehand (the serial line's own); 0 where
    // only measuring tells.
    double bytesPerSecond = 0;
    // The work after this stage: false while it cannot be known (a block not yet announced).
    bool aheadKnown = true;
    // Bytes still to move after this stage, at `aheadBytesPerSecond` (0: at the rate measured).
    uint64_t aheadBytes = 0;
    double aheadBytesPerSecond = 0;
    // Steps timed against their longest duration after this stage (erases still ahead).
    uint32_t aheadLongestMs = 0;
};

class I_InfoWnd {
  public:
    virtual ~I_InfoWnd() = default;
    virtual void SetText(const std::u16string& text) = 0;
    // A percentage, 0 to 100.
    virtual void SetProgress(double percent) = 0;
    virtual void SetTextAndProgress(const std::u16string& text, double percent) = 0;
    virtual void SetTitle(const std::u16string& title) = 0;

    // A stage begins; its bytes done start at 0.
    virtual void BeginStage(const StageStart& /*stage*/) {}
    // Bytes of the current stage done so far.
    virtual void SetStageBytes(uint64_t /*done*/) {}
    // True once the user asked to stop and stopping loses nothing (or was confirmed): the work
    // ends at its next safe point, never inside a write whose half would be left.
    virtual bool CancelRequested() { return false; }
    // From here on stopping would leave the serial instrument erased (true), or again loses
    // nothing (false).
    virtual void SetStoppingLeavesInstrumentEmpty(bool /*leavesEmpty*/) {}
};

// Tells `progress` (when given) that item `i` of `n` has its turn, spread evenly from `from` to
// `to`.
inline void ReportItemProgress(I_InfoWnd* progress, double from, double to, size_t i, size_t n) {
    if (progress != nullptr) {
        progress->SetProgress(from +
                              static_cast<double>(i) * ((to - from) / static_cast<double>(n)));
    }
}

// True when `progress` is given and its user asked to stop.
inline bool StopAsked(I_InfoWnd* progress) {
    return progress != nullptr && progress->CancelRequested();
}

}  // namespace wl
