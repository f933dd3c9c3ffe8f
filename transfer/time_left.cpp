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
constexpr double kFollowSeconds = 1.0;

double Seconds(uint32_t ms) {
    return static_cast<double>(ms) / 1000.0;
}

}  // namespace

bool TimeLeft::Measured() const {
    return stage_.bytesPerSecond <= 0 && stage_.longestMs == 0 &&
           stage_.stage != ProgressStage::kConnecting;
}

void TimeLeft::BeginStage(const StageStart& stage, uint32_t nowMs) {
    if (!started_) {
        started_ = true;
        firstStartMs_ = nowMs;
    }
    // What a measured stage did after its last bytes (flushing a route to the device, renaming
    // it into place) is part of its pace.
    if (origin_ && Measured()) {
        measuredSeconds_ += Seconds(nowMs - lastBytesMs_);
    }
    // An erase that ended before its maximum is news the figure takes at once.
    if (stage_.longestMs != 0) {
        shown_.reset();
    }
    stage_ = stage;
    stageStartMs_ = nowMs;
    lastBytesMs_ = nowMs;
    stageDone_ = 0;
    origin_.reset();
}

void TimeLeft::SetStageBytes(uint64_t done, uint32_t nowMs) {
    // A stage's pace counts from its first report: what came before it (an overwrite question
    // waiting for its answer, an instrument preparing its block) is not the pace of the rest.
    if (!origin_) {
        origin_ = Origin{nowMs, done};
    } else if (done > stageDone_ && Measured()) {
        // Only bytes that move at a speed not known beforehand teach the measured one.
        measuredBytes_ += done - stageDone_;
        measuredSeconds_ += Seconds(nowMs - lastBytesMs_);
    }
    if (done != stageDone_ || lastBytesMs_ == stageStartMs_) {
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

std::optional<double> TimeLeft::Estimate(uint32_t nowMs, double& floorSeconds,
                                         bool& fromMeasurement) const {
    fromMeasurement = true;
    const uint32_t stageElapsed = nowMs - stageStartMs_;
    const bool stageRanLongEnough = stageElapsed >= kStageRateMs;
    floorSeconds = Seconds(stage_.aheadLongestMs);
    if (stage_.longestMs != 0) {
        floorSeconds += Seconds(stage_.longestMs - std::min(stage_.longestMs, stageElapsed));
    }
    if (!stage_.aheadKnown || stage_.stage == ProgressStage::kConnecting) {
        return std::nullopt;  // the instrument has not said yet what there is to move
    }
    double seconds = 0;
    std::optional<double> stageRate;
    if (stage_.longestMs != 0) {
        if (!stageRanLongEnough) {
            return std::nullopt;
        }
        seconds += Seconds(stage_.longestMs - std::min(stage_.longestMs, stageElapsed));
    } else {
        // The stage's own speed once it has run a second; before that the speed measured on the
        // stages before, when they ran long enough to tell it.
        const std::optional<double> measured = MeasuredRate(nowMs);
        if (origin_ && nowMs - origin_->ms >= kStageRateMs && stageDone_ > origin_->done) {
            stageRate =
                static_cast<double>(stageDone_ - origin_->done) / Seconds(nowMs - origin_->ms);
        } else if (measured && measuredSeconds_ >= Seconds(kStageRateMs)) {
            stageRate = measured;
        } else if (stage_.bytesPerSecond > 0) {
            // The line's own speed until the stage's bytes have told theirs.
            stageRate = stage_.bytesPerSecond;
            fromMeasurement = false;
        } else {
            return std::nullopt;
        }
        const uint64_t left = stage_.totalBytes > stageDone_ ? stage_.totalBytes - stageDone_ : 0;
        seconds += static_cast<double>(left) / *stageRate;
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
    bool fromMeasurement = true;
    const std::optional<double> estimate = Estimate(nowMs, floorSeconds, fromMeasurement);
    const double passed = Seconds(nowMs - shownAtMs_);
    if (!estimate) {
        // A stage that cannot tell yet keeps the figure running down, where there was one; the
        // work ahead that became unknown (a block not yet announced) takes it away.
        if (!shown_ || !stage_.aheadKnown || stage_.stage == ProgressStage::kConnecting) {
            shown_.reset();
            return std::nullopt;
        }
        shown_ = std::max(0.0, *shown_ - passed);
    } else if (!shown_ || (fromMeasurement && !shownFromMeasurement_)) {
        // The first figure, or the first one the bytes' own speed tells: taken as it is.
        shown_ = *estimate;
    } else {
        // Where the last figure stands by now, moved towards the new estimate by how much time
        // has passed.
        const double predicted = std::max(0.0, *shown_ - passed);
        const double follow = std::min(1.0, passed / kFollowSeconds);
        shown_ = predicted + (*estimate - predicted) * follow;
    }
    shown_ = std::max(*shown_, floorSeconds);
    shownAtMs_ = nowMs;
    if (estimate) {
        shownFromMeasurement_ = fromMeasurement;
    }
    return shown_;
}

}  // namespace wl
