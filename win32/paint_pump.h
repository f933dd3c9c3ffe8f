#pragma once
// While a transfer holds the window thread, the windows must still paint: these pumps pass on the
// paint messages waiting in the thread's queue, and the progress strip's own input, and nothing
// else, so that no click or key on the main window starts anything meanwhile.

#include <windows.h>

#include <functional>

namespace wl {

// Dispatches the pending paint messages of every window of the thread; all other messages stay
// queued.
void DispatchPendingPaint();

// Takes every pending message addressed to `window` or one of its children out of the queue and
// passes it on: paint, mouse and keys alike. `takeFirst` sees each one before and keeps those it
// answers true for from being dispatched. The messages of the thread's other windows stay
// queued.
void PumpOwnMessages(HWND window, const std::function<bool(const MSG&)>& takeFirst);

}  // namespace wl
