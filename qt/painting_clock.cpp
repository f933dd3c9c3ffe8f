/*
 * Waits on the steady clock, first letting the windows paint while an info window is open, at most
 * once per kPaintInterval, and counting that painting as part of the wait.
 */
#include "qt/painting_clock.h"

#include "qt/info_window.h"

namespace wl {
namespace {

constexpr uint32_t kPaintInterval = 50;

}  // namespace

void PaintingClock::Sleep(uint32_t milliseconds) {
    const uint32_t start = steady_.TickCount();
    if (CMyInfoWindow::openCount() > 0 && start - lastPainted_ >= kPaintInterval) {
        lastPainted_ = start;
        CMyInfoWindow::LetWindowsPaint();
    }
    // What painting took counts towards the wait.
    const uint32_t spent = steady_.TickCount() - start;
    // If painting took longer than the wait, no sleep follows at all.
    if (spent < milliseconds) {
        steady_.Sleep(milliseconds - spent);
    }
}

}  // namespace wl
