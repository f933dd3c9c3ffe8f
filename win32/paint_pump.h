#pragma once
// While a transfer holds the window thread, the windows must still paint: these pumps pass on the
// paint messages waiting in the thread's queue and nothing else, so that no click or key starts
// anything meanwhile.

#include <windows.h>

namespace wl {

// Dispatches the pending paint messages of every window of the thread; all other messages stay
// queued.
void DispatchPendingPaint();

// Takes every pending message addressed to `window` out of the queue, passes on only its paint
// messages and drops the rest (clicks and keys on a strip that only shows progress).
void PumpPaintOnly(HWND window);

}  // namespace wl
