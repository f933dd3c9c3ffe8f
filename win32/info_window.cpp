#include "win32/info_window.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "locale/progress_texts.h"
#include "win32/paint_pump.h"
#include "win32/wide_text.h"

namespace wl {
namespace {

// Faster updates only cost time in the transfer that reports them.
constexpr uint32_t kRepaintInterval = 50;
constexpr int kTextMargin = 5;
constexpr int kFontHeight = 12;
constexpr wchar_t kClassName[] = L"WayloadProgressStrip";
// The button's measures at 96 dpi: room around it, around its text, and its least width (the
// usual 75 of a dialog's buttons).
constexpr int kButtonMargin = 4;
constexpr int kButtonTextPaddingX = 12;
constexpr int kButtonTextPaddingY = 5;
constexpr int kButtonLeastWidth = 75;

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

int Scaled(int pixels, UINT dpi) {
    return MulDiv(pixels, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI);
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

SIZE TextExtent(HDC dc, const std::u16string& text) {
    SIZE extent = {};
    GetTextExtentPoint32W(dc, Wide(text), static_cast<int>(text.size()), &extent);
    return extent;
}

// The bar for `percent` of `area`'s width in grey, the rest of it white.
void FillBar(HDC dc, const RECT& area, double percent) {
    const int width = area.right - area.left;
    // Truncated like an integer cast; out-of-range and NaN percentages stay inside the bar.
    const double bar = width * percent / 100;
    const int filled = bar >= width ? width : bar > 0 ? static_cast<int>(bar) : 0;
    const RECT grey = {area.left, area.top, area.left + filled, area.bottom};
    const RECT white = {area.left + filled, area.top, area.right, area.bottom};
    HBRUSH greyBrush = CreateSolidBrush(CMyInfoWindow::kBarColour);
    FillRect(dc, &grey, greyBrush);
    DeleteObject(greyBrush);
    FillRect(dc, &white, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
}

void DrawLine(HDC dc, RECT area, const std::u16string& text, HFONT font, UINT format) {
    const HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    DrawTextW(dc, Wide(text), static_cast<int>(text.size()), &area, format);
    SelectObject(dc, oldFont);
}

bool IsFirstPress(const MSG& message) {
    return (message.lParam & (1 << 30)) == 0;  // not the key's auto-repeat
}

}  // namespace

std::vector<CMyInfoWindow*> CMyInfoWindow::open_;

CMyInfoWindow::CMyInfoWindow(HWND owner, Clock& clock, std::u16string title, std::u16string text,
                             bool centred, UINT dpi)
    : clock_(clock),
      owner_(owner),
      text_(std::move(text)),
      centred_(centred),
      dpi_(dpi != 0 ? dpi : DpiOf(owner)),
      lastRepaint_(clock.TickCount()) {
    font_ = CreateFontW(-Scaled(kFontHeight, dpi_), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                        DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                        DEFAULT_PITCH, L"Arial");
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
    const int width = Scaled(kStripWidth, dpi_);
    const int height = GetSystemMetricsForDpi(SM_CYFRAME, dpi_) + 8 + lineHeight;

    RegisterStripClass();
    const RECT area = CentreArea(owner);
    const int left = area.left + (area.right - area.left - width) / 2;
    const int top = area.top + (area.bottom - area.top - height) / 2;
    // Clipping its children: the strip's paint covers every pixel but the button's.
    window_ = CreateWindowExW(WS_EX_DLGMODALFRAME, kClassName, Wide(title),
                              WS_POPUP | WS_CLIPCHILDREN, left, top, width, height, owner, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    if (window_ != nullptr) {
        SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowProc));
        // Hidden until the strip is shown a transfer's state: before, it keeps its plain look.
        button_ =
            CreateWindowExW(0, L"BUTTON", Wide(ProgressTextTable().BtnCancel),
                            WS_CHILD | WS_TABSTOP | BS_DEFPUSHBUTTON | BS_MULTILINE, 0, 0, 0, 0,
                            window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDCANCEL)),
                            GetModuleHandleW(nullptr), nullptr);
        SendMessageW(button_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    }
    open_.push_back(this);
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
        PumpOwnInput();
    }
    DispatchPendingPaint();
}

CMyInfoWindow::~CMyInfoWindow() {
    // The owner first, so that the activation returns to it when the strip goes.
    if (ownerDisabled_) {
        EnableWindow(owner_, TRUE);
    }
    if (window_ != nullptr) {
        DestroyWindow(window_);  // and its button with it
    }
    open_.erase(std::remove(open_.begin(), open_.end(), this), open_.end());
    // What the strip covered is painted again before the transfer goes on to its message.
    if (owner_ != nullptr) {
        UpdateWindow(owner_);
    }
    DispatchPendingPaint();
    DeleteObject(font_);
}

HWND CMyInfoWindow::newestOpenWindow() {
    return open_.empty() ? nullptr : open_.back()->window_;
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
        case WM_SETFOCUS:
            // Space and Enter are the button's, once it is there.
            if (strip->showsState_) {
                SetFocus(strip->button_);
            }
            return 0;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDCANCEL && HIWORD(wParam) == BN_CLICKED) {
                strip->cancelPressed_ = true;
            }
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
    if (showsState_) {
        PaintWithButton(dc, client, layout_.bar, percent_, stateLine_, font_);
    } else {
        Paint(dc, client, percent_, text_, font_, centred_);
    }
    EndPaint(window_, &paint);
}

void CMyInfoWindow::Paint(HDC dc, const RECT& client, double percent, const std::u16string& text,
                          HFONT font, bool centred) {
    FillBar(dc, client, percent);
    RECT textRect = client;
    UINT format = DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP;
    if (centred) {
        InflateRect(&textRect, -kTextMargin, -kTextMargin);
        format |= DT_CENTER | DT_VCENTER;
    } else {
        textRect.left += kTextMargin;
        textRect.top += kTextMargin;
    }
    DrawLine(dc, textRect, text, font, format);
}

void CMyInfoWindow::PaintWithButton(HDC dc, const RECT& client, const RECT& bar, double percent,
                                    const std::u16string& text, HFONT font) {
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    FillBar(dc, bar, percent);
    RECT textRect = bar;
    // Only sideways: a font taller than the bar still shows its line whole.
    InflateRect(&textRect, -kTextMargin, 0);
    DrawLine(dc, textRect, text, font,
             DT_SINGLELINE | DT_NOPREFIX | DT_CENTER | DT_VCENTER | DT_END_ELLIPSIS);
}

StripLayout CMyInfoWindow::LayOut(HDC dc, HFONT font, int clientWidth, int minClientHeight,
                                  UINT dpi, const std::u16string& buttonText) {
    const int paddingX = Scaled(kButtonTextPaddingX, dpi);
    const int paddingY = Scaled(kButtonTextPaddingY, dpi);
    const int leastWidth = Scaled(kButtonLeastWidth, dpi);
    // A text wider than a fifth of the strip is broken into lines: "Stop (leaves instrument
    // empty)" on one line would take the room the line needs for its time left as the erase runs.
    // The lines are broken here, not by the button, whose own margins are its system's.
    const int lineRoom = std::max(leastWidth, clientWidth / 5) - 2 * paddingX;
    const HGDIOBJ oldFont = SelectObject(dc, font);
    const int lineHeight = TextExtent(dc, u"X").cy;
    StripLayout layout;
    int lines = 0;
    int textWidth = 0;
    size_t start = 0;
    while (start < buttonText.size()) {
        // As many words as fit, at least one.
        size_t end = buttonText.find(u' ', start);
        end = end == std::u16string::npos ? buttonText.size() : end;
        for (;;) {
            size_t next = buttonText.find(u' ', end + 1);
            next = next == std::u16string::npos ? buttonText.size() : next;
            if (end == buttonText.size() ||
                TextExtent(dc, buttonText.substr(start, next - start)).cx > lineRoom) {
                break;
            }
            end = next;
        }
        const std::u16string line = buttonText.substr(start, end - start);
        textWidth = std::max<int>(textWidth, TextExtent(dc, line).cx);
        layout.buttonText += (lines++ > 0 ? u"\r\n" : u"") + line;
        start = end + 1;
    }
    SelectObject(dc, oldFont);

    const int margin = Scaled(kButtonMargin, dpi);
    // As wide as its text needs, at most half the strip, which keeps the other half for the line.
    const int buttonWidth =
        std::min(clientWidth / 2, std::max(leastWidth, textWidth + 2 * paddingX));
    const int buttonHeight = std::max(lines, 1) * lineHeight + 2 * paddingY;
    layout.clientHeight =
        std::max({minClientHeight, buttonHeight + 2 * margin, lineHeight + 2 * kTextMargin});
    const int top = (layout.clientHeight - buttonHeight) / 2;
    layout.button = {clientWidth - margin - buttonWidth, top, clientWidth - margin,
                     top + buttonHeight};
    layout.bar = {0, 0, layout.button.left - margin, layout.clientHeight};
    return layout;
}

void CMyInfoWindow::ShowButton(const std::u16string& label) {
    RECT client = {};
    GetClientRect(window_, &client);
    if (HDC dc = GetDC(window_)) {
        layout_ = LayOut(dc, font_, client.right, client.bottom, dpi_, label);
        ReleaseDC(window_, dc);
    }
    SetWindowTextW(button_, Wide(layout_.buttonText));
    // Grown by what the client area lacks, and centred again.
    RECT frame = {};
    GetWindowRect(window_, &frame);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top + (layout_.clientHeight - client.bottom);
    const RECT area = CentreArea(owner_);
    SetWindowPos(window_, nullptr, area.left + (area.right - area.left - width) / 2,
                 area.top + (area.bottom - area.top - height) / 2, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    const RECT& button = layout_.button;
    MoveWindow(button_, button.left, button.top, button.right - button.left,
               button.bottom - button.top, FALSE);
    ShowWindow(button_, SW_SHOWNA);
    showsState_ = true;
    if (GetFocus() == window_) {
        SetFocus(button_);
    }
}

void CMyInfoWindow::ShowState(const ProgressState& state) {
    if (window_ == nullptr) {
        return;
    }
    const bool newShape = !showsState_ || state.cancel != cancel_;
    const bool newStage = state.stage != stage_;
    cancel_ = state.cancel;
    stage_ = state.stage;
    stateLine_ = state.text;
    percent_ = state.percent;
    if (newShape) {
        // The button as wide as its text needs, the line the rest: the strip takes its new
        // shape at once, painted whole.
        ShowButton(cancel_ == CancelMeaning::kLeavesInstrumentEmpty
                       ? ProgressTextTable().BtnStopLeavesEmpty
                       : ProgressTextTable().BtnCancel);
        lastRepaint_ = clock_.TickCount();
        RedrawWindow(window_, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        PumpOwnInput();
        DispatchPendingPaint();
        return;
    }
    // A new stage is shown by the next paint even when it came within the 50 ms: an erase that
    // follows may report nothing for a while, but the windows are painted meanwhile.
    if (newStage) {
        InvalidateRect(window_, nullptr, FALSE);
    }
    RepaintWhenDue();
}

bool CMyInfoWindow::TakeCancelRequest() {
    if (window_ != nullptr) {
        PumpOwnInput();
    }
    // Looking at the queue takes in what the display reports (a window uncovered): whatever that
    // left to paint is painted now, not at the next report of progress.
    DispatchPendingPaint();
    return std::exchange(cancelPressed_, false);
}

void CMyInfoWindow::PumpOwnInput() {
    PumpOwnMessages(window_, [this](const MSG& message) { return TakeKey(message); });
}

// Escape asks to stop wherever the strip's focus is; Enter where the button is there to be
// pressed. Space presses the button itself.
bool CMyInfoWindow::TakeKey(const MSG& message) {
    if (message.message != WM_KEYDOWN) {
        return false;
    }
    const bool escape = message.wParam == VK_ESCAPE;
    const bool enter = message.wParam == VK_RETURN && showsState_;
    if (!escape && !enter) {
        return false;
    }
    if (IsFirstPress(message)) {
        cancelPressed_ = true;
    }
    return true;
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
    PumpOwnInput();
    // The main window and a question shown over the strip stay painted too.
    DispatchPendingPaint();
}

}  // namespace wl
