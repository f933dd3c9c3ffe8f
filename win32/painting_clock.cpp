/*
 * Waits in slices of at most 50 ms, dispatching the thread's pending paint messages whenever 50 ms
 * have passed since the last dispatch.
 */
#include "win32/painting_clock.h"

#include <windows.h>

#include <algorithm>

#include "win32/paint_pump.h"

namespace wl {
namespace {

constexpr uint32_t kPaintInterval = 50;

}  // namespace

uint32_t PaintingClock::TickCount() {
    return GetTickCount();
}

void PaintingClock::Sleep(uint32_t milliseconds) {
    const uint32_t start = TickCount();
    for (;;) {
        const uint32_t now = TickCount();
        // Unsigned differences: right across the wrap of the tick count.
        if (now - lastPainted_ >= kPaintInterval) {
            lastPainted_ = now;
            DispatchPendingPaint();
        }
        // Read after painting, so a slow paint counts toward the wait: 120 ms with instant paints
        // sleeps 50, 50, then 20.
        const uint32_t spent = TickCount() - start;
        if (spent >= milliseconds) {
            return;
        }
        ::Sleep(std::min(milliseconds - spent, kPaintInterval));
    }
}

}  // namespace wl
