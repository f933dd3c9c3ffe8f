#pragma once
// wayload-cli's progress for scripts (--progress json): one JSON object per line on stderr
// instead of the progress line, for every change worth telling and at most ten a second. A change
// of stage or of what Cancel would mean is always told, and so is the last state.

#include <cstdio>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "transfer/progress_strip.h"

namespace wl::cli {

// "packing", "reading_data": a stage's name in the lines; "none" before any stage was named.
const char* StageName(ProgressStage stage);

// The line for `state`: {"stage", "item", "bytes_done", "bytes_total" (null while unknown),
// "percent", "seconds_left" (null while unknown), "cancel"}.
std::string ProgressJson(const ProgressState& state);

class ProgressJsonLines {
  public:
    // Lines go to `out` with the time measured by `clock`.
    ProgressJsonLines(Clock& clock, std::FILE* out);

    void Show(const ProgressState& state);
    // Tells the last state if it was held back.
    void Finish();

  private:
    void Tell(const std::string& line, const ProgressState& state);

    Clock& clock_;
    std::FILE* out_;
    std::optional<ProgressState> told_;
    std::string toldLine_;
    uint32_t toldAtMs_ = 0;
    // The newest state not yet told, and its line.
    std::optional<ProgressState> held_;
    std::string heldLine_;
};

}  // namespace wl::cli
