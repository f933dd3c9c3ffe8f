/*
 * Samples the screen at a fixed pace while a progress strip is shown, and keeps for each grab the
 * progress bar's width, how much of the main window is non-white or coloured, and a cropped
 * picture. SampleWhileStripShown stops at the time limit or at the first grab after the strip has
 * gone. BarWidths turns the samples into one line of widths, and SaveSomeSamples saves six
 * screenshots spread over the run from first to last.
 */
#include "tests/desktop/strip_sampler.h"

#include "tests/desktop/screen_pictures.h"

namespace wl::desktop {

std::vector<StripSample> SampleWhileStripShown(const Desktop& desktop, const ShownWindow& strip,
                                               const QRect& mainWindow, milliseconds interval,
                                               milliseconds limit) {
    std::vector<StripSample> samples;
    // The crop is the bounding rectangle of strip and main window, grown by 20 pixels on each
    // side, so every saved picture shows both with a margin.
    const QRect looked = (strip.rect | mainWindow).adjusted(-20, -20, 20, 20);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        // The next start is taken before the grab, so the interval runs from the start of each
        // pass and the time spent grabbing and measuring counts against it.
        const auto next = std::chrono::steady_clock::now() + interval;
        const QImage screen = GrabScreen();
        // Asked after the grab: a screen taken while the strip was still up is kept.
        if (!desktop.IsShown(strip.id)) {
            break;
        }
        // The strip grows in height once it carries its Cancel button, and stays centred.
        const QRect stripNow = desktop.WindowRect(strip.id).value_or(strip.rect);
        StripSample sample;
        sample.barWidth = ProgressBarWidth(screen, stripNow);
        sample.mainWindowNonWhite = NonWhiteShare(screen, mainWindow, stripNow);
        sample.mainWindowColoured = ColouredPixels(screen, mainWindow);
        sample.picture = screen.copy(looked);
        samples.push_back(sample);
        const auto left =
            std::chrono::duration_cast<milliseconds>(next - std::chrono::steady_clock::now());
        // A pass that took longer than the interval gives a negative remainder, clamped to zero so
        // the next grab starts at once.
        Pause(std::max(left, milliseconds(0)));
    }
    return samples;
}

std::string BarWidths(const std::vector<StripSample>& samples) {
    std::string widths;
    for (const StripSample& sample : samples) {
        // Widths go space-separated with no leading space: widths 0, 12 and 40 give "0 12 40".
        widths += (widths.empty() ? "" : " ") + std::to_string(sample.barWidth);
    }
    return widths;
}

void SaveSomeSamples(const std::vector<StripSample>& samples, const std::string& name) {
    constexpr size_t kSaved = 6;
    // Without this, samples.size() - 1 would wrap around on an empty vector and index far out of
    // range.
    if (samples.empty()) {
        return;
    }
    for (size_t i = 0; i < kSaved; ++i) {
        // Spreads six indexes over the samples with both ends included: 11 samples give 0, 2, 4,
        // 6, 8, 10; 3 samples give 0, 0, 0, 1, 1, 2; a single sample is saved six times under six
        // names.
        const size_t at = i * (samples.size() - 1) / (kSaved - 1);
        SaveScreenshot(samples[at].picture, name + "_sample_" + std::to_string(i + 1));
    }
}

}  // namespace wl::desktop
