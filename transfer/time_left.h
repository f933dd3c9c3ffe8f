#pragma once
// The time a transfer still takes: the bytes still to move at the rate measured so far (or the
// serial line's own speed, known beforehand), plus the longest durations of the instrument's
// erase steps still ahead. Nothing is estimated before the transfer has run a second, nor while
// the work ahead is unknown. The figure is smoothed, so that it does not jump about, and never
// falls below the erase steps' remaining maxima.

#include <cstdint>
#include <optional>

#include "common/info_wnd.h"

namespace wl {

class TimeLeft {
  public:
    void BeginStage(const StageStart& stage, uint32_t nowMs);
    void SetStageBytes(uint64_t done, uint32_t nowMs);
    // The seconds left at `nowMs`; nothing while no estimate can be made.
    std::optional<double> SecondsLeft(uint32_t nowMs);

  private:
    // True for a stage whose speed only measuring tells.
    bool Measured() const;
    // The raw estimate and its floor (the erase maxima still ahead), in seconds.
    // `fromMeasurement` tells whether it rests on speeds measured, or on the line's known one.
    std::optional<double> Estimate(uint32_t nowMs, double& floorSeconds,
                                   bool& fromMeasurement) const;
    // Bytes per second measured over the stages that move bytes at a rate not known beforehand.
    std::optional<double> MeasuredRate(uint32_t nowMs) const;

    StageStart stage_;
    bool started_ = false;
    uint32_t firstStartMs_ = 0;
    uint32_t stageStartMs_ = 0;
    uint64_t stageDone_ = 0;
    // The stage's first report: where its pace is measured from.
    struct Origin {
        uint32_t ms;
        uint64_t done;
    };
    std::optional<Origin> origin_;
    // Measured work of the stages that ended, and of the current one up to its last report.
    uint64_t measuredBytes_ = 0;
    double measuredSeconds_ = 0;
    uint32_t lastBytesMs_ = 0;
    std::optional<double> shown_;
    uint32_t shownAtMs_ = 0;
    bool shownFromMeasurement_ = false;
};

}  // namespace wl
