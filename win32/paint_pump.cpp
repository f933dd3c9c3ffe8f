#include "win32/paint_pump.h"

namespace wl {
namespace {

// A window that never validates its update region would be handed WM_PAINT for ever.
constexpr int kMostPaintsPerPump = 256;

bool DispatchOne(UINT first, UINT last) {
    MSG message;
    if (!PeekMessageW(&message, nullptr, first, last, PM_REMOVE)) {
        return false;
    }
    DispatchMessageW(&message);
    return true;
}

}  // namespace

void DispatchPendingPaint() {
    for (int i = 0; i < kMostPaintsPerPump; ++i) {
        const bool any = DispatchOne(WM_PAINT, WM_PAINT) | DispatchOne(WM_NCPAINT, WM_NCPAINT) |
                         DispatchOne(WM_ERASEBKGND, WM_ERASEBKGND);
        if (!any) {
            return;
        }
    }
}

void PumpOwnMessages(HWND window, const std::function<bool(const MSG&)>& takeFirst) {
    MSG message;
    // A filter by window takes its children's messages too: the strip's button among them.
    for (int i = 0; i < kMostPaintsPerPump && PeekMessageW(&message, window, 0, 0, PM_REMOVE);
         ++i) {
        if (takeFirst && takeFirst(message)) {
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

}  // namespace wl
