/*
 * Moves a window, without resizing, restacking or activating it, so that it sits centred in its
 * monitor's work area.
 */
#include "win32/window_placement.h"

namespace wl {

void CentreOnWorkArea(HWND window) {
    RECT bounds{};
    ::GetWindowRect(window, &bounds);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& work = monitor.rcWork;
    // Half the spare width past the left edge: a 1920-wide area and an 800-wide window give 560.
    const int x = work.left + (work.right - work.left - (bounds.right - bounds.left)) / 2;
    const int y = work.top + (work.bottom - work.top - (bounds.bottom - bounds.top)) / 2;
    ::SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace wl
