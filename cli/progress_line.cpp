/*
 * Draws a one-line progress display on stderr when it is a terminal. Each setter stores its part
 * and redraws, and ProgressLineText composes and cuts the line. Finish, which the destructor also
 * calls, clears the line.
 */
#include "cli/progress_line.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "cli/cli_output.h"
#include "platform/console.h"

namespace wl::cli {

std::string ProgressLineText(const std::string& label, int percent, const std::string& text,
                             int columns) {
    char figure[16];
    std::snprintf(figure, sizeof figure, " %3d%%", percent);
    std::string line = label + figure + (text.empty() ? "" : " ") + text;
    if (columns <= 1) {
        return line;
    }
    // Characters, not bytes: a UTF-8 sequence counts once and is never cut in two.
    size_t characters = 0;
    // Only bytes that are not UTF-8 continuation bytes start a character. The line is cut at the
    // first one beyond columns minus one, so a width of 10 keeps nine characters.
    for (size_t i = 0; i < line.size(); ++i) {
        if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80 &&
            ++characters > static_cast<size_t>(columns - 1)) {
            line.resize(i);
            break;
        }
    }
    return line;
}

ProgressLine::ProgressLine(std::string label)
    : active_(IsTerminal(StandardStream::kError)), label_(std::move(label)) {}

ProgressLine::~ProgressLine() {
    Finish();
}

void ProgressLine::SetText(const std::u16string& text) {
    text_ = Printable(text);
    Draw();
}

void ProgressLine::SetProgress(double percent) {
    // Floored and held to 0..100: 42.9 shows as 42, and -5 as 0.
    percent_ = static_cast<int>(std::clamp(std::floor(percent), 0.0, 100.0));
    Draw();
}

void ProgressLine::SetTextAndProgress(const std::u16string& text, double percent) {
    text_ = Printable(text);
    SetProgress(percent);
}

void ProgressLine::SetTitle(const std::u16string&) {}

void ProgressLine::SetLabel(std::string label) {
    label_ = std::move(label);
}

void ProgressLine::Draw() {
    if (!active_) {
        return;
    }
    // Redrawn only when the shown line changes: a hundred thousand items cost a hundred lines.
    std::string whole = ProgressLineText(label_, percent_, text_, 0);
    if (whole == shown_) {
        return;
    }
    shown_ = std::move(whole);
    const std::string line = ProgressLineText(label_, percent_, text_,
                                              TerminalColumns(StandardStream::kError).value_or(0));
    // The carriage return and the erase-to-end-of-line escape overwrite the previous line in
    // place.
    std::fprintf(stderr, "\r\033[K%s", line.c_str());
    std::fflush(stderr);
}

void ProgressLine::Finish() {
    if (!shown_.empty()) {
        std::fprintf(stderr, "\r\033[K");
        std::fflush(stderr);
        shown_.clear();
    }
}

}  // namespace wl::cli
