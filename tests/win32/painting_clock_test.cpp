// The window program's clock: its waits let paint messages through and nothing else.

#include "win32/painting_clock.h"

#include <gtest/gtest.h>

#include "tests/win32/when_modal.h"

namespace wl {
namespace {

// A private message above WM_APP; if the wait dispatched anything but paints, this message would
// reach the window and raise `probes`.
constexpr UINT kProbeMessage = WM_APP + 7;

// A window that counts its paints and the probe messages it is handed.
struct CountingWindow {
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        // The pointer is zero until the constructor stores `this`, so messages during creation go
        // to DefWindowProcW uncounted.
        auto* self = reinterpret_cast<CountingWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self != nullptr && message == WM_PAINT) {
            ++self->paints;
            PAINTSTRUCT paint;
            // BeginPaint validates the window; without it, WM_PAINT would keep arriving.
            BeginPaint(window, &paint);
            EndPaint(window, &paint);
            return 0;
        }
        if (self != nullptr && message == kProbeMessage) {
            ++self->probes;
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    CountingWindow() {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = &Proc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"WayloadCountingWindow";
        RegisterClassW(&windowClass);
        window = CreateWindowExW(0, L"WayloadCountingWindow", L"", WS_POPUP | WS_VISIBLE, 10, 10,
                                 100, 100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        // The first paint happens here, before `before` is read, so the test counts only the paint
        // that the wait delivers.
        UpdateWindow(window);
    }
    ~CountingWindow() { DestroyWindow(window); }

    HWND window;
    int paints = 0;
    int probes = 0;
};

TEST(PaintingClock, WaitPaintsTheWindowsButDispatchesNothingElse) {
    if (!test::HaveDisplay()) {
        GTEST_SKIP() << "wine makes no windows without an X display";
    }
    CountingWindow counting;
    PaintingClock clock;
    const int before = counting.paints;
    // An invalidated window and a posted probe give the wait one paint to let through and one
    // message to leave alone.
    InvalidateRect(counting.window, nullptr, TRUE);
    PostMessageW(counting.window, kProbeMessage, 0, 0);

    const uint32_t start = clock.TickCount();
    clock.Sleep(120);
    EXPECT_GE(clock.TickCount() - start, 120u);
    // Exactly one paint during the wait.
    EXPECT_EQ(counting.paints, before + 1);
    EXPECT_EQ(counting.probes, 0);

    // The posted message waited in the queue.
    MSG message;
    ASSERT_TRUE(PeekMessageW(&message, counting.window, kProbeMessage, kProbeMessage, PM_REMOVE));
}

TEST(PaintingClock, ShortWaitsAreKept) {
    PaintingClock clock;
    const uint32_t start = clock.TickCount();
    clock.Sleep(30);
    const uint32_t spent = clock.TickCount() - start;
    EXPECT_GE(spent, 30u);
    // Waits at least the time asked; the upper bound catches a wait that sleeps far too long.
    EXPECT_LT(spent, 500u);
}

}  // namespace
}  // namespace wl
