#include "win32/info_window.h"

#include <cmath>
#include <utility>

#include "win32/paint_pump.h"
#include "win32/wide_text.h"

namespace wl {
namespace {

// Faster updates only cost time in the transfer that reports them.
constexpr uint32_t kRepaintInterval = 50;
constexpr int kTextMargin = 5;
constexpr int kFontHeight = 12;
constexpr wchar_t kClassName[] = L"WayloadProgressStrip";

void RegisterStripClass() {
    static const bool registered = [] {
        WNDCLASSEXW windowClass = {};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = DefWindowProcW;  // replaced per window, which carries `this`
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = LoadCursorW(nullptr, IDC_WAIT);
        windowClass.lpszClassName = kClassName;
        return RegisterClassExW(&windowClass) != 0;
    }();
    (void)registered;
}

UINT DpiOf(HWND owner) {
    const UINT dpi = owner != nullptr ? GetDpiForWindow(owner) : GetDpiForSystem();
    return dpi != 0 ? dpi : USER_DEFAULT_SCREEN_DPI;
}

// The rectangle the strip is centred in: the owner's window, else the work area of the screen.
RECT CentreArea(HWND owner) {
    RECT area = {};
    if (owner != nullptr && GetWindowRect(owner, &area)) {
        return area;
    }
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTOPRIMARY), &monitor);
    return monitor.rcWork;
}

}  // namespace

int CMyInfoWindow::openCount_ = 0;

CMyInfoWindow::CMyInfoWindow(HWND owner, Clock& clock, std::u16string title, std::u16string text,
                             bool centred)
    : clock_(clock),
      owner_(owner),
      text_(std::move(text)),
      centred_(centred),
      lastRepaint_(clock.TickCount()) {
    const UINT dpi = DpiOf(owner);
    font_ = CreateFontW(-MulDiv(kFontHeight, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI), 0, 0,
                        0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Arial");
    int lineHeight = kFontHeight;
    if (HDC screen = GetDC(nullptr)) {
        const HGDIOBJ old = SelectObject(screen, font_);
        SIZE extent = {};
        if (GetTextExtentPoint32W(screen, L"X", 1, &extent)) {
            lineHeight = extent.cy;
        }
        SelectObject(screen, old);
        ReleaseDC(nullptr, screen);
    }
    const int width = MulDiv(kStripWidth, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI);
    const int height = GetSystemMetricsForDpi(SM_CYFRAME, dpi) + 8 + lineHeight;

    RegisterStripClass();
    const RECT area = CentreArea(owner);
    const int left = area.left + (area.right - area.left - width) / 2;
    const int top = area.top + (area.bottom - area.top - height) / 2;
    window_ = CreateWindowExW(WS_EX_DLGMODALFRAME, kClassName, Wide(title), WS_POPUP, left, top,
                              width, height, owner, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (window_ != nullptr) {
        SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowProc));
    }
    ++openCount_;
    // The owner takes no clicks while the transfer runs; the strip is shown before, so that the
    // activation passes to it and not to another program.
    if (window_ != nullptr) {
        ShowWindow(window_, SW_SHOW);
    }
    if (owner != nullptr && IsWindowEnabled(owner)) {
        EnableWindow(owner, FALSE);
        ownerDisabled_ = true;
    }
    if (window_ != nullptr) {
        UpdateWindow(window_);
        PumpPaintOnly(window_);
    }
    DispatchPendingPaint();
}

CMyInfoWindow::~CMyInfoWindow() {
    // The owner first, so that the activation returns to it when the strip goes.
    if (ownerDisabled_) {
        EnableWindow(owner_, TRUE);
    }
    if (window_ != nullptr) {
        DestroyWindow(window_);
    }
    --openCount_;
    // What the strip covered is painted again before the transfer goes on to its message.
    if (owner_ != nullptr) {
        UpdateWindow(owner_);
    }
    DispatchPendingPaint();
    DeleteObject(font_);
}

LRESULT CALLBACK CMyInfoWindow::WindowProc(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
    auto* strip = reinterpret_cast<CMyInfoWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
        case WM_ERASEBKGND:
            return 1;  // the paint covers every pixel
        case WM_PAINT:
            strip->OnPaint();
            return 0;
        case WM_CLOSE:
            return 0;  // only its transfer closes the strip
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

void CMyInfoWindow::OnPaint() {
    ++paintCount_;
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window_, &paint);
    RECT client;
    GetClientRect(window_, &client);
    Paint(dc, client, percent_, text_, font_, centred_);
    EndPaint(window_, &paint);
}

void CMyInfoWindow::Paint(HDC dc, const RECT& client, double percent, const std::u16string& text,
                          HFONT font, bool centred) {
    const int width = client.right - client.left;
    // Truncated like an integer cast; out-of-range and NaN percentages stay inside the bar.
    const double bar = width * percent / 100;
    const int filled = bar >= width ? width : bar > 0 ? static_cast<int>(bar) : 0;
    const RECT grey = {client.left, client.top, client.left + filled, client.bottom};
    const RECT white = {client.left + filled, client.top, client.right, client.bottom};
    HBRUSH greyBrush = CreateSolidBrush(kBarColour);
    FillRect(dc, &grey, greyBrush);
    DeleteObject(greyBrush);
    FillRect(dc, &white, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));

    const HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    RECT textRect = client;
    UINT format = DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP;
    if (centred) {
        InflateRect(&textRect, -kTextMargin, -kTextMargin);
        format |= DT_CENTER | DT_VCENTER;
    } else {
        textRect.left += kTextMargin;
        textRect.top += kTextMargin;
    }
    DrawTextW(dc, Wide(text), static_cast<int>(text.size()), &textRect, format);
    SelectObject(dc, oldFont);
}

void CMyInfoWindow::SetText(const std::u16string& text) {
    text_ = text;
    RepaintWhenDue();
}

void CMyInfoWindow::SetProgress(double percent) {
    percent_ = percent;
    RepaintWhenDue();
}

void CMyInfoWindow::SetTextAndProgress(const std::u16string& text, double percent) {
    text_ = text;
    percent_ = percent;
    RepaintWhenDue();
}

void CMyInfoWindow::SetTitle(const std::u16string& title) {
    if (window_ != nullptr) {
        SetWindowTextW(window_, Wide(title));
    }
}

void CMyInfoWindow::RepaintWhenDue() {
    const uint32_t now = clock_.TickCount();
    // Unsigned difference: right across the wrap of the tick count.
    if (now - lastRepaint_ <= kRepaintInterval || window_ == nullptr) {
        return;
    }
    lastRepaint_ = now;
    RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    PumpPaintOnly(window_);
    // The main window and a question shown over the strip stay painted too.
    DispatchPendingPaint();
}

}  // namespace wl
