#include "cli/progress_json.h"

#include "cli/json_writer.h"
#include "common/utf16.h"

namespace wl::cli {
namespace {

// At most ten lines a second: a script reads them as they come.
constexpr uint32_t kLineIntervalMs = 100;

const char* CancelName(CancelMeaning meaning) {
    return meaning == CancelMeaning::kStops ? "stops" : "leaves_instrument_empty";
}

}  // namespace

const char* StageName(ProgressStage stage) {
    switch (stage) {
        case ProgressStage::kNone:
            break;
        case ProgressStage::kPacking:
            return "packing";
        case ProgressStage::kUnpacking:
            return "unpacking";
        case ProgressStage::kConnecting:
            return "connecting";
        case ProgressStage::kErasingRoutes:
            return "erasing_routes";
        case ProgressStage::kErasingData:
            return "erasing_data";
        case ProgressStage::kSendingRoute:
            return "sending_route";
        case ProgressStage::kReadingRoute:
            return "reading_route";
        case ProgressStage::kReadingData:
            return "reading_data";
    }
    return "none";
}

std::string ProgressJson(const ProgressState& state) {
    JsonObject line;
    line.Text("stage", AsciiToUtf16(StageName(state.stage)))
        .Text("item", state.item)
        .Integer("bytes_done", state.bytesDone)
        .Integer("bytes_total",
                 state.bytesTotal == 0 ? std::nullopt : std::optional<uint64_t>(state.bytesTotal))
        .Number("percent", state.percent, 1)
        .Number("seconds_left", state.secondsLeft, 1)
        .Text("cancel", AsciiToUtf16(CancelName(state.cancel)));
    return line.Written();
}

ProgressJsonLines::ProgressJsonLines(Clock& clock, std::FILE* out) : clock_(clock), out_(out) {}

void ProgressJsonLines::Show(const ProgressState& state) {
    std::string line = ProgressJson(state);
    if (told_ && line == toldLine_) {
        held_.reset();  // nothing new: what was held back is no longer the last state
        return;
    }
    // A new route or data set is no turn: a download of a thousand small folders would
    // otherwise print a thousand lines a second.
    const bool turn = !told_ || state.stage != told_->stage || state.cancel != told_->cancel;
    const uint32_t now = clock_.TickCount();
    if (turn || static_cast<uint32_t>(now - toldAtMs_) >= kLineIntervalMs) {
        Tell(line, state);
        return;
    }
    held_ = state;
    heldLine_ = std::move(line);
}

void ProgressJsonLines::Finish() {
    if (held_) {
        const ProgressState state = *held_;
        Tell(heldLine_, state);
    }
}

void ProgressJsonLines::Tell(const std::string& line, const ProgressState& state) {
    std::fprintf(out_, "%s\n", line.c_str());
    std::fflush(out_);
    told_ = state;
    toldLine_ = line;
    toldAtMs_ = clock_.TickCount();
    held_.reset();
}

}  // namespace wl::cli
