#include "win32/paint_pump.h"

namespace wl {
namespace {

// A window that never validates its update region would be handed WM_PAINT for ever.
constexpr int kMostPaintsPerPump = 256;

bool IsPaintMessage(UINT message) {
    return message == WM_PAINT || message == WM_NCPAINT || message == WM_ERASEBKGND;
}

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

void PumpPaintOnly(HWND window) {
    MSG message;
    for (int i = 0; i < kMostPaintsPerPump && PeekMessageW(&message, window, 0, 0, PM_REMOVE);
         ++i) {
        if (IsPaintMessage(message.message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

}  // namespace wl
