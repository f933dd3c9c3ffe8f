/*
 * Implements the progress sink the lower layers report to. Text and percent go straight to the
 * strip, while ProgressState keeps stage, item, bytes and cancel meaning. Publish builds the line
 * and time left from that state and shows it on the strip, at once on a stage or cancel-meaning
 * change and otherwise at most every 50 ms. CancelRequested turns the strip's Cancel into a sticky
 * flag, asking the user first whenever stopping would leave the instrument empty.
 */
#include "transfer/transfer_progress.h"

#include <cmath>
#include <utility>

#include "common/format.h"
#include "locale/progress_texts.h"
#include "transfer/transfer_messages.h"

namespace wl {
namespace {

// The strip is shown a new state at most this often, except at a change of stage or meaning.
constexpr uint32_t kPublishIntervalMs = 50;

// A divisor and the text that writes a number in that unit.
struct Unit {
    uint64_t size;
    const std::u16string* format;
};

// Units step by 1000, not 1024: 1,500,000 bytes is written in megabytes and 999 bytes in bytes.
Unit UnitFor(uint64_t bytes) {
    const ProgressTexts& texts = ProgressTextTable();
    if (bytes >= 1000ull * 1000 * 1000) {
        return {1000ull * 1000 * 1000, &texts.GigabytesFmt};
    }
    if (bytes >= 1000ull * 1000) {
        return {1000ull * 1000, &texts.MegabytesFmt};
    }
    if (bytes >= 1000) {
        return {1000, &texts.KilobytesFmt};
    }
    return {1, &texts.BytesFmt};
}

// `bytes` in `unit` with one decimal (none for bytes), in the language's way of writing it.
std::u16string Number(uint64_t bytes, const Unit& unit) {
    if (unit.size == 1) {
        return Format("%lld", {static_cast<long long>(bytes)});
    }
    // Rounds to the nearest tenth: for 12,450,000 bytes in megabytes, (124,500,000 + 500,000) /
    // 1,000,000 = 125 gives "12.5"; for 12,449,999 bytes it gives 124, written "12.4".
    const uint64_t tenths = (bytes * 10 + unit.size / 2) / unit.size;
    return Format("%lld", {static_cast<long long>(tenths / 10)}) +
           ProgressTextTable().DecimalSeparator +
           Format("%d", {static_cast<int>(tenths % 10)});
}

// "12.4 of 80.0 MB", or the bytes done alone while the total is unknown.
std::u16string Amount(uint64_t done, uint64_t total) {
    if (total == 0) {
        return ByteAmount(done);
    }
    // The unit comes from the total, so both figures share it: 900,000 done of 80,000,000 writes
    // "0.9" of "80.0 MB".
    const Unit unit = UnitFor(total);
    return Format(ProgressTextTable().AmountFmt, {Number(done, unit), ByteAmount(total)});
}

std::u16string TimeLeftText(double seconds) {
    const ProgressTexts& texts = ProgressTextTable();
    // Seconds go in steps of five and upwards, so that the figure does not flicker.
    const auto whole = static_cast<int64_t>(std::ceil(seconds));
    if (whole < 60) {
        const int64_t steps = (whole + 4) / 5 * 5;
        return Format(texts.SecondsLeftFmt, {static_cast<int>(steps < 5 ? 5 : steps)});
    }
    // Rounds to the nearest minute: 89 s gives 1 and 90 s gives 2; 3,599 s gives 60 minutes and so
    // is shown as 1 hour 0 minutes.
    const int64_t minutes = (whole + 30) / 60;
    if (minutes < 60) {
        return Format(texts.MinutesLeftFmt, {static_cast<int>(minutes)});
    }
    return Format(texts.HoursLeftFmt,
                  {static_cast<int>(minutes / 60), static_cast<int>(minutes % 60)});
}

}  // namespace

std::u16string ByteAmount(uint64_t bytes) {
    const Unit unit = UnitFor(bytes);
    return Format(*unit.format, {Number(bytes, unit)});
}

std::u16string ProgressLine(const ProgressState& state, uint32_t longestMs) {
    const ProgressTexts& texts = ProgressTextTable();
    const std::u16string amount = Amount(state.bytesDone, state.bytesTotal);
    // Rounds the erase maximum up to whole seconds: 1 ms gives 1 and 1,001 ms gives 2.
    const int longestSeconds = static_cast<int>((longestMs + 999) / 1000);
    std::u16string line;
    switch (state.stage) {
        case ProgressStage::kNone:
            line = state.item;
            break;
        case ProgressStage::kPacking:
            line = Format(texts.PackingFmt, {state.item, amount});
            break;
        case ProgressStage::kUnpacking:
            line = Format(texts.UnpackingFmt, {state.item, amount});
            break;
        case ProgressStage::kConnecting:
            line = texts.Connecting;
            break;
        case ProgressStage::kErasingRoutes:
            line = Format(texts.ErasingRoutesFmt, {longestSeconds});
            break;
        case ProgressStage::kErasingData:
            line = Format(texts.ErasingDataFmt, {longestSeconds});
            break;
        case ProgressStage::kSendingRoute:
            line = Format(texts.SendingRouteFmt, {state.item, amount});
            break;
        case ProgressStage::kReadingRoute:
            line = Format(texts.ReadingRouteFmt, {amount});
            break;
        case ProgressStage::kReadingData:
            line = Format(texts.ReadingDataFmt, {amount});
            break;
    }
    if (!state.secondsLeft) {
        return line;
    }
    return Format(texts.LineWithTimeLeftFmt, {line, TimeLeftText(*state.secondsLeft)});
}

TransferProgress::TransferProgress(ITransferUi& ui, std::unique_ptr<IProgressStrip> strip)
    : ui_(ui), strip_(std::move(strip)), clock_(ui.ProgressClock()) {}

void TransferProgress::SetText(const std::u16string& text) {
    // Not published: the text reaches the strip directly, and the stored item only appears in the
    // next published line.
    strip_->SetText(text);
    // A text set on its own names the next stage's route or data set.
    state_.item = text;
}

void TransferProgress::SetProgress(double percent) {
    strip_->SetProgress(percent);
    state_.percent = percent;
    Publish(false);
}

void TransferProgress::SetTextAndProgress(const std::u16string& text, double percent) {
    strip_->SetTextAndProgress(text, percent);
    state_.item = text;
    state_.percent = percent;
    Publish(false);
}

void TransferProgress::SetTitle(const std::u16string& title) {
    strip_->SetTitle(title);
}

void TransferProgress::BeginStage(const StageStart& stage) {
    stage_ = stage;
    state_.stage = stage.stage;
    // A stage without a name of its own (the instrument's) keeps the one the transfer set.
    if (!stage.item.empty()) {
        state_.item = stage.item;
    }
    // The byte count restarts with each stage, and a stage change is published at once.
    state_.bytesDone = 0;
    state_.bytesTotal = stage.totalBytes;
    timeLeft_.BeginStage(stage, clock_.TickCount());
    Publish(true);
}

void TransferProgress::SetStageBytes(uint64_t done) {
    state_.bytesDone = done;
    timeLeft_.SetStageBytes(done, clock_.TickCount());
    Publish(false);
}

bool TransferProgress::CancelRequested() {
    if (cancelled_) {
        return true;
    }
    // Without a pending Cancel from the strip nothing changes; a No to the question below drops
    // that request, so the user must press Cancel again.
    if (!strip_->TakeCancelRequest()) {
        return false;
    }
    // Stopping while the instrument is written leaves it erased: only a deliberate Yes does that.
    if (state_.cancel == CancelMeaning::kLeavesInstrumentEmpty &&
        !AskYesNo(ui_, ProgressTextTable().StopLeavesInstrumentEmpty)) {
        return false;
    }
    // Once set the flag stays true, and later calls return true without asking again.
    cancelled_ = true;
    return true;
}

void TransferProgress::SetStoppingLeavesInstrumentEmpty(bool leavesEmpty) {
    const CancelMeaning meaning =
        leavesEmpty ? CancelMeaning::kLeavesInstrumentEmpty : CancelMeaning::kStops;
    // Only a real change of meaning is published at once.
    if (meaning != state_.cancel) {
        state_.cancel = meaning;
        Publish(true);
    }
}

void TransferProgress::Publish(bool now) {
    const uint32_t tick = clock_.TickCount();
    // The first call always publishes. The unsigned subtraction still gives the elapsed time when
    // the tick count wraps.
    if (!now && published_ && tick - lastPublished_ < kPublishIntervalMs) {
        return;
    }
    published_ = true;
    lastPublished_ = tick;
    // The time left is worked out only when publishing, so TimeLeft smooths over the times the
    // strip is actually shown.
    state_.secondsLeft = timeLeft_.SecondsLeft(tick);
    state_.text = ProgressLine(state_, stage_.longestMs);
    strip_->ShowState(state_);
}

std::unique_ptr<TransferProgress> OpenTransferProgress(ITransferUi& ui) {
    return std::make_unique<TransferProgress>(ui, ui.OpenProgress());
}

}  // namespace wl
