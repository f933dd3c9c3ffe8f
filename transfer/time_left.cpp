#include "transfer/time_left.h"

#include <algorithm>

namespace wl {
namespace {

// Nothing is estimated before the transfer has run this long.
constexpr uint32_t kFirstEstimateMs = 1000;
// A stage's own rate is trusted once it has run this long.
constexpr uint32_t kStageRateMs = 1000;
// How fast the shown figure follows a new estimate: about this many seconds to close most of a
// gap, so that a short stall or a burst does not make it jump.
constexpr double kFollowSeconds = 2.0;

double Seconds(uint32_t ms) {
    return static_cast<double>(ms) / 1000.0;
}

}  // namespace

void TimeLeft::BeginStage(const StageStart& stage, uint32_t nowMs) {
    if (!started_) {
        started_ = true;
        firstStartMs_ = nowMs;
    }
    stage_ = stage;
    stageStartMs_ = nowMs;
    lastBytesMs_ = nowMs;
    stageDone_ = 0;
}

void TimeLeft::SetStageBytes(uint64_t done, uint32_t nowMs) {
    // Only bytes that move at a rate not known beforehand teach the measured rate; the time spent
    // on them counts from the stage's start or its last report.
    if (stage_.bytesPerSecond <= 0 && stage_.longestMs == 0 && done > stageDone_) {
        measuredBytes_ += done - stageDone_;
        measuredSeconds_ += Seconds(nowMs - lastBytesMs_);
    }
    if (done != stageDone_) {
        lastBytesMs_ = nowMs;
    }
    stageDone_ = done;
}

std::optional<double> TimeLeft::MeasuredRate(uint32_t /*nowMs*/) const {
    if (measuredBytes_ == 0 || measuredSeconds_ <= 0) {
        return std::nullopt;
    }
    return static_cast<double>(measuredBytes_) / measuredSeconds_;
}

std::optional<double> TimeLeft::Estimate(uint32_t nowMs, double& floorSeconds) const {
    const uint32_t stageElapsed = nowMs - stageStartMs_;
    floorSeconds = Seconds(stage_.aheadLongestMs);
    double seconds = 0;
    std::optional<double> stageRate;
    if (stage_.longestMs != 0) {
        const double left = Seconds(stage_.longestMs - std::min(stage_.longestMs, stageElapsed));
        floorSeconds += left;
        seconds += left;
    } else if (stage_.stage == ProgressStage::kConnecting) {
        return std::nullopt;  // the instrument has not said yet what there is to move
    } else {
        // The stage's own speed once it has run long enough; before that the line's known one,
        // or the one measured on the stages before.
        if (stageElapsed >= kStageRateMs && stageDone_ > 0) {
            stageRate = static_cast<double>(stageDone_) / Seconds(stageElapsed);
        } else if (stage_.bytesPerSecond > 0) {
            stageRate = stage_.bytesPerSecond;
        } else {
            stageRate = MeasuredRate(nowMs);
        }
        if (stage_.totalBytes == 0 && stageDone_ == 0 && !stage_.aheadKnown) {
            return std::nullopt;
        }
        const uint64_t left = stage_.totalBytes > stageDone_ ? stage_.totalBytes - stageDone_ : 0;
        if (left > 0) {
            if (!stageRate || *stageRate <= 0) {
                return std::nullopt;
            }
            seconds += static_cast<double>(left) / *stageRate;
        }
    }
    if (!stage_.aheadKnown) {
        return std::nullopt;
    }
    if (stage_.aheadBytes > 0) {
        std::optional<double> rate;
        if (stage_.aheadBytesPerSecond > 0) {
            rate = stage_.aheadBytesPerSecond;
        } else if (const auto measured = MeasuredRate(nowMs)) {
            rate = measured;
        } else {
            rate = stageRate;
        }
        if (!rate || *rate <= 0) {
            return std::nullopt;
        }
        seconds += static_cast<double>(stage_.aheadBytes) / *rate;
    }
    seconds += Seconds(stage_.aheadLongestMs);
    return std::max(seconds, floorSeconds);
}

std::optional<double> TimeLeft::SecondsLeft(uint32_t nowMs) {
    if (!started_ || nowMs - firstStartMs_ < kFirstEstimateMs) {
        return std::nullopt;
    }
    double floorSeconds = 0;
    const std::optional<double> estimate = Estimate(nowMs, floorSeconds);
    if (!estimate) {
        shown_.reset();
        return std::nullopt;
    }
    if (!shown_) {
        shown_ = *estimate;
    } else {
        // Where the last figure stands by now, moved towards the new estimate by how much time
        // has passed.
        const double passed = Seconds(nowMs - shownAtMs_);
        const double predicted = std::max(0.0, *shown_ - passed);
        const double follow = std::min(1.0, passed / kFollowSeconds);
        shown_ = predicted + (*estimate - predicted) * follow;
    }
    shown_ = std::max(*shown_, floorSeconds);
    shownAtMs_ = nowMs;
    return shown_;
}

}  // namespace wl
