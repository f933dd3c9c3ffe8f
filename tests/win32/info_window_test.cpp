// The progress strip: its size and place, the bar's pixels, the repaint throttle on a virtual
// clock, and the owner it holds disabled while it lives; shown a transfer's state, its line, its
// Cancel button and the requests to stop it takes, with nothing reaching the main window.

#include "win32/info_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cwchar>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "locale/progress_texts.h"
#include "tests/support/virtual_clock.h"
#include "tests/win32/when_modal.h"

namespace wl {
namespace {

// Pixels compare as COLORREF (0x00BBGGRR), which is why MemoryBitmap::Pixel reorders the DIB's
// bytes.
constexpr COLORREF kWhite = RGB(255, 255, 255);

// A plain top-level window to own strips.
class OwnerWindow {
  public:
    // A visible STATIC window at a fixed place and size. The centring tests compare the strip's
    // centre against this window's rectangle, e.g. x from 100 to 800 centres at 450.
    OwnerWindow(int x, int y, int width, int height) {
        window_ =
            CreateWindowExW(0, L"STATIC", L"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, y, width,
                            height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    ~OwnerWindow() { DestroyWindow(window_); }
    HWND get() const { return window_; }

  private:
    HWND window_;
};

// A 32-bit memory bitmap to paint the strip into and read back.
class MemoryBitmap {
  public:
    // A DIB section selected into a memory DC: GDI draws straight into bits_, which Pixel then
    // reads without any copy.
    MemoryBitmap(int width, int height) : width_(width), height_(height) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;  // top-down
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        // Created compatible with the screen, while the selected DIB section fixes the 32 bits per
        // pixel whatever the display uses.
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
        // The DC's original bitmap is kept so that the destructor can select it back; a bitmap
        // still selected into a DC cannot be deleted.
        old_ = SelectObject(dc_, bitmap_);
    }
    ~MemoryBitmap() {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    HDC dc() const { return dc_; }
    // Each 32-bit entry holds blue in its low byte and red in bits 16–23. Because the height is
    // negative, row y starts at y × width, and the bytes are reordered into a COLORREF to compare
    // with RGB() values.
    COLORREF Pixel(int x, int y) const {
        const uint32_t bgr = static_cast<const uint32_t*>(bits_)[y * width_ + x];
        return RGB((bgr >> 16) & 0xFF, (bgr >> 8) & 0xFF, bgr & 0xFF);
    }
    int width() const { return width_; }
    int height() const { return height_; }

  private:
    int width_;
    int height_;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_;
    void* bits_ = nullptr;
};

HFONT Arial(int height) {
    // A negative height asks GDI for this character height rather than this cell height.
    // Non-antialiased quality keeps each pixel either ink or background, so InkBounds sees no grey
    // fringe.
    return CreateFontW(-height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY,
                       DEFAULT_PITCH, L"Arial");
}

HFONT ArialTwelve() {
    return Arial(12);
}

// The first column of row `y` that is not grey: where the bar ends.
int BarEnd(const MemoryBitmap& bitmap, int y) {
    int x = 0;
    // Counts from column 0 while the pixel is bar-coloured. A row that is grey all the way returns
    // the bitmap's width, e.g. 600 at 100%.
    while (x < bitmap.width() && bitmap.Pixel(x, y) == CMyInfoWindow::kBarColour) {
        ++x;
    }
    return x;
}

// Bounds of the dark pixels: where the text was drawn. Empty (left > right) without text.
RECT InkBounds(const MemoryBitmap& bitmap) {
    // Starts inverted (left at the width, right at −1) so that the first dark pixel sets all four
    // sides; with none the result stays empty, which the tests check with ASSERT_LE.
    RECT bounds = {bitmap.width(), bitmap.height(), -1, -1};
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) {
            const COLORREF pixel = bitmap.Pixel(x, y);
            // Dark means the channels sum below 384, i.e. average below 128: black text counts,
            // while grey bar pixels and white do not.
            if (GetRValue(pixel) + GetGValue(pixel) + GetBValue(pixel) < 3 * 128) {
                bounds.left = std::min<LONG>(bounds.left, x);
                bounds.top = std::min<LONG>(bounds.top, y);
                bounds.right = std::max<LONG>(bounds.right, x);
                bounds.bottom = std::max<LONG>(bounds.bottom, y);
            }
        }
    }
    return bounds;
}

class InfoWindowTest : public ::testing::Test {
  protected:
    // Only the TEST_F cases open real windows; the plain TEST cases paint into memory bitmaps and
    // run without a display.
    void SetUp() override {
        if (!test::HaveDisplay()) {
            GTEST_SKIP() << "wine makes no windows without an X display";
        }
    }
};

TEST(InfoWindowPaint, BarCoversThePercentageOfTheWidthInGreyOnWhite) {
    struct Case {
        double percent;
        int barEnd;
    };
    // Truncated like an integer cast; out-of-range and NaN percentages stay inside the strip.
    const std::vector<Case> cases = {
        {0, 0},     {1, 6},      {33.3, 199},
        {50, 300},  {99.9, 599}, {100, 600},
        {150, 600}, {-5, 0},     {std::numeric_limits<double>::quiet_NaN(), 0}};
    // The caller owns the font and deletes it after the loop; Paint only borrows it.
    HFONT font = ArialTwelve();
    for (const Case& c : cases) {
        MemoryBitmap bitmap(600, 20);
        // Empty text, so every pixel is bar or background and only the bar's end is measured; the
        // last argument is the centring flag used in the next test.
        CMyInfoWindow::Paint(bitmap.dc(), RECT{0, 0, 600, 20}, c.percent, u"", font, true);
        // Both the top and the bottom row are checked, so the bar must fill the strip's full
        // height.
        for (int y : {0, 19}) {
            EXPECT_EQ(BarEnd(bitmap, y), c.barEnd) << c.percent << "% row " << y;
            // At 100% and above the bar reaches column 600, where there is no white left to check.
            if (c.barEnd < 600) {
                EXPECT_EQ(bitmap.Pixel(c.barEnd, y), kWhite) << c.percent << "%";
                EXPECT_EQ(bitmap.Pixel(599, y), kWhite) << c.percent << "%";
            }
        }
    }
    DeleteObject(font);
}

TEST(InfoWindowPaint, TextIsCentredOrStartsFiveFromTheCorner) {
    HFONT font = ArialTwelve();
    MemoryBitmap centred(600, 24);
    // The text is centred; at 40% the grey reaches column 240, under its left part.
    CMyInfoWindow::Paint(centred.dc(), RECT{0, 0, 600, 24}, 40, u"Packing", font, true);
    const RECT middle = InkBounds(centred);
    ASSERT_LE(middle.left, middle.right);
    // Ink centred within 3 px of the middle of 600 × 24, i.e. (300, 12).
    EXPECT_NEAR((middle.left + middle.right) / 2.0, 300, 3);
    EXPECT_NEAR((middle.top + middle.bottom) / 2.0, 12, 3);

    MemoryBitmap left(600, 24);
    // Same call with the flag false: the text goes to the top-left corner instead.
    CMyInfoWindow::Paint(left.dc(), RECT{0, 0, 600, 24}, 40, u"Packing", font, false);
    const RECT corner = InkBounds(left);
    ASSERT_LE(corner.left, corner.right);
    // The ink starts 5 to 7 px from the left; glyph side bearings explain the slack.
    EXPECT_GE(corner.left, 5);
    EXPECT_LE(corner.left, 7);
    EXPECT_GE(corner.top, 5);
    // The bar is not painted over the text: grey under it stays grey where there is no ink.
    EXPECT_EQ(left.Pixel(2, 2), CMyInfoWindow::kBarColour);
    DeleteObject(font);
}

TEST_F(InfoWindowTest, StripIsCentredOverItsOwnerWhichIsDisabledMeanwhile) {
    // Centred at (450, 330): x from 100 to 800 and y from 80 to 580.
    OwnerWindow owner(100, 80, 700, 500);
    test::VirtualClock clock;
    RECT strip = {};
    {
        // Opening the strip disables the owner and counts it as open; leaving the block destroys
        // it, which must undo both.
        CMyInfoWindow window(owner.get(), clock, u"", u"", true);
        EXPECT_EQ(CMyInfoWindow::openCount(), 1);
        EXPECT_FALSE(IsWindowEnabled(owner.get()));
        ASSERT_TRUE(IsWindowVisible(window.window()));
        EXPECT_EQ(GetWindow(window.window(), GW_OWNER), owner.get());
        // Caption-less, with a dialog frame, 600 px at the screen's 96 dpi.
        EXPECT_EQ(GetWindowLongW(window.window(), GWL_STYLE) & WS_CAPTION, 0);
        EXPECT_NE(GetWindowLongW(window.window(), GWL_EXSTYLE) & WS_EX_DLGMODALFRAME, 0);
        GetWindowRect(window.window(), &strip);
        // At 96 dpi this is 600 px; at 144 dpi MulDiv gives 600 × 144 / 96 = 900.
        EXPECT_EQ(strip.right - strip.left,
                  MulDiv(600, static_cast<int>(GetDpiForWindow(owner.get())), 96));
        EXPECT_GT(strip.bottom - strip.top, 12);
        EXPECT_LT(strip.bottom - strip.top, 60);
        EXPECT_GE(window.paintCount(), 1);  // painted as it opened
    }
    // Checked after destruction: the count falls back to 0 and the owner is enabled again.
    EXPECT_EQ(CMyInfoWindow::openCount(), 0);
    EXPECT_TRUE(IsWindowEnabled(owner.get()));
    RECT ownerRect = {};
    GetWindowRect(owner.get(), &ownerRect);
    // The rectangle was saved while the strip lived and is compared with the owner's centre within
    // 1 px.
    EXPECT_NEAR((strip.left + strip.right) / 2.0, (ownerRect.left + ownerRect.right) / 2.0, 1);
    EXPECT_NEAR((strip.top + strip.bottom) / 2.0, (ownerRect.top + ownerRect.bottom) / 2.0, 1);
}

TEST_F(InfoWindowTest, StripWithoutOwnerIsCentredOnTheScreen) {
    test::VirtualClock clock;
    // With no owner, the reference is the work area of the monitor the strip lies on, i.e. the
    // screen less the taskbar.
    CMyInfoWindow window(nullptr, clock, u"Title", u"", true);
    RECT strip = {};
    GetWindowRect(window.window(), &strip);
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(window.window(), MONITOR_DEFAULTTOPRIMARY), &monitor);
    EXPECT_NEAR((strip.left + strip.right) / 2.0,
                (monitor.rcWork.left + monitor.rcWork.right) / 2.0, 1);
    EXPECT_NEAR((strip.top + strip.bottom) / 2.0,
                (monitor.rcWork.top + monitor.rcWork.bottom) / 2.0, 1);
    // The title is the window's own text, never drawn.
    wchar_t title[16] = {};
    // The buffer of 16 characters holds both titles with room for the terminator.
    GetWindowTextW(window.window(), title, 16);
    EXPECT_STREQ(title, L"Title");
    window.SetTitle(u"Other");
    GetWindowTextW(window.window(), title, 16);
    EXPECT_STREQ(title, L"Other");
}

TEST_F(InfoWindowTest, RepaintsAtMostOncePer50Milliseconds) {
    OwnerWindow owner(100, 80, 700, 500);
    test::VirtualClock clock;
    CMyInfoWindow window(owner.get(), clock, u"", u"", true);
    // The paint made while opening counts as the last repaint at clock time 0.
    const int opened = window.paintCount();
    struct Step {
        uint32_t advance;
        bool repaints;
    };
    // More than 50 ms since the last repaint; a change within them waits for the next report.
    const std::vector<Step> steps = {{10, false}, {40, false}, {1, true},  {10, false},
                                     {41, true},  {51, true},  {50, false}};
    // Trace: 10 ms, then 50 ms since the last repaint (no repaint), 51 (repaint), 10, 51
    // (repaint), 51 (repaint), 50 (no repaint). Exactly 50 ms is not enough.
    int expected = opened;
    double percent = 0;
    for (const Step& step : steps) {
        clock.Advance(step.advance);
        // Every step changes the percentage, so a missing repaint is due to the throttle alone.
        percent += 5;
        window.SetProgress(percent);
        expected += step.repaints ? 1 : 0;
        EXPECT_EQ(window.paintCount(), expected) << "after " << step.advance << " ms";
    }
    // 101 ms since the last repaint, so the text change repaints at once.
    clock.Advance(51);
    window.SetText(u"Saving");
    EXPECT_EQ(window.paintCount(), expected + 1);
    clock.Advance(51);
    // Setting text and percentage together repaints only once, not once for each value.
    window.SetTextAndProgress(u"Saved", 100);
    EXPECT_EQ(window.paintCount(), expected + 2);
}

TEST_F(InfoWindowTest, ClosingIsLeftToItsTransfer) {
    test::VirtualClock clock;
    CMyInfoWindow window(nullptr, clock, u"", u"", true);
    // SendMessageW delivers WM_CLOSE synchronously, so the window must still exist as soon as the
    // call returns.
    SendMessageW(window.window(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(window.window()));
}

TEST(InfoWindowPaint, WithButtonTheLineIsCentredInTheBarAndEndsInAnEllipsis) {
    HFONT font = ArialTwelve();
    // The client is 600 px wide and the bar takes its left 400, leaving the right 200 px to the
    // button's column.
    const RECT client = {0, 0, 600, 30};
    const RECT bar = {0, 0, 400, 30};
    MemoryBitmap shortLine(600, 30);
    // At 50% the grey reaches 200, half of the bar's width rather than half of the client's.
    CMyInfoWindow::PaintWithButton(shortLine.dc(), client, bar, 50, u"Connecting", font);
    // Half of the bar is grey; the bar's rest and the button's column are white.
    EXPECT_EQ(BarEnd(shortLine, 0), 200);
    EXPECT_EQ(shortLine.Pixel(200, 0), kWhite);
    // The bottom-right point sits in the button's column, which PaintWithButton leaves white.
    EXPECT_EQ(shortLine.Pixel(500, 29), kWhite);
    const RECT middle = InkBounds(shortLine);
    ASSERT_LE(middle.left, middle.right);
    // The line is centred on the bar's middle (200, 15), not the client's (300, 15).
    EXPECT_NEAR((middle.left + middle.right) / 2.0, 200, 3);
    EXPECT_NEAR((middle.top + middle.bottom) / 2.0, 15, 3);

    MemoryBitmap longLine(600, 30);
    // 200 W's are far wider than 400 px in a 12-px font, so the line must be cut.
    const std::u16string text(200, u'W');
    CMyInfoWindow::PaintWithButton(longLine.dc(), client, bar, 0, text, font);
    const RECT cut = InkBounds(longLine);
    ASSERT_LE(cut.left, cut.right);
    EXPECT_GE(cut.left, 5);
    // The cut line keeps a margin of 5 px at both ends of the bar, from 5 to 395.
    EXPECT_LE(cut.right, 395);
    // The ellipsis: dots on the line's foot at its end, where a W would reach higher.
    int inkAtTopNearEnd = 0;
    // Scans the last 7 ink columns along the ink's top row; the dots of an ellipsis sit low and
    // leave that row empty.
    for (int x = cut.right - 6; x <= cut.right; ++x) {
        inkAtTopNearEnd += longLine.Pixel(x, cut.top) != kWhite ? 1 : 0;
    }
    EXPECT_EQ(inkAtTopNearEnd, 0) << "the line ends in a W, not in dots";
    DeleteObject(font);
}

// Splits at each "\r\n". Text without one gives a single element, and empty text gives one empty
// string.
std::vector<std::u16string> LinesOf(const std::u16string& text) {
    std::vector<std::u16string> lines;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(u"\r\n", start);
        // When end is npos, substr takes everything from start to the end of the text.
        lines.push_back(text.substr(start, end - start));
        if (end == std::u16string::npos) {
            return lines;
        }
        start = end + 2;
    }
}

std::u16string Joined(const std::vector<std::u16string>& lines) {
    std::u16string joined;
    for (const std::u16string& line : lines) {
        // Joins with single spaces. Comparing the result with the original proves that the wrap
        // broke lines only at spaces and put one break in place of each.
        joined += (joined.empty() ? u"" : u" ") + line;
    }
    return joined;
}

// Up to three times the font the DPI asks for: a word wider than half the strip would not fit.
TEST(InfoWindowLayout, LineAndButtonFitAtEveryFontSize) {
    struct Case {
        int fontHeight;
        UINT dpi;
        int clientWidth;
    };
    // The client widths scale with the dpi (594, 891 = 594 × 1.5, 1188 = 594 × 2), while the 30-
    // and 36-px fonts at 96 dpi exceed what the dpi asks for.
    const std::vector<Case> cases = {
        {12, 96, 594}, {18, 144, 891}, {24, 192, 1188}, {30, 96, 594}, {36, 96, 594}};
    const std::vector<std::u16string> texts = {u"Cancel", u"Stop (leaves instrument empty)",
                                               u"Abbrechen", u"Anhalten (Instrument bleibt leer)"};
    // A memory DC is enough: LayOut and the checks only measure text and draw nothing.
    HDC dc = CreateCompatibleDC(nullptr);
    for (const Case& c : cases) {
        for (const std::u16string& text : texts) {
            HFONT font = Arial(c.fontHeight);
            const StripLayout layout =
                CMyInfoWindow::LayOut(dc, font, c.clientWidth, 10, c.dpi, text);
            const RECT& button = layout.button;
            const HGDIOBJ old = SelectObject(dc, font);
            SIZE line = {};
            // The height of "X" in this font serves as the height of one line.
            GetTextExtentPoint32W(dc, L"X", 1, &line);
            // The text's lines, each inside the button less a margin of its own at either side.
            const std::vector<std::u16string> lines = LinesOf(layout.buttonText);
            int textWidth = 0;
            for (const std::u16string& each : lines) {
                SIZE extent = {};
                GetTextExtentPoint32W(dc, reinterpret_cast<const wchar_t*>(each.c_str()),
                                      static_cast<int>(each.size()), &extent);
                textWidth = std::max<int>(textWidth, extent.cx);
            }
            SelectObject(dc, old);
            DeleteObject(font);
            const std::string name = std::to_string(c.fontHeight) + " px at " +
                                     std::to_string(c.dpi) + " dpi, " +
                                     std::to_string(text.size()) + " characters";
            EXPECT_EQ(Joined(lines), text) << name;
            // The button inside the strip, its lines inside it.
            EXPECT_GE(button.top, 0) << name;
            EXPECT_LE(button.bottom, layout.clientHeight) << name;
            EXPECT_LE(button.right, c.clientWidth) << name;
            // The widest line plus a margin of 12 px at 96 dpi on each side (18 at 144, 24 at 192)
            // must fit the button's width.
            EXPECT_LE(textWidth + 2 * MulDiv(12, c.dpi, 96), button.right - button.left) << name;
            // Height: one line height per line plus 10 px scaled by the dpi.
            EXPECT_GE(button.bottom - button.top,
                      static_cast<int>(lines.size()) * line.cy + MulDiv(10, c.dpi, 96))
                << name;
            // Short texts stay on one line; long ones leave the line most of the strip.
            if (text.size() < 10) {
                EXPECT_EQ(lines.size(), 1u) << name;
            }
            // The button never takes more than half of the client width, however long its label.
            EXPECT_LE(button.right - button.left, c.clientWidth / 2) << name;
            // The bar takes the rest, as high as the strip: its line fits above and below.
            EXPECT_EQ(layout.bar.left, 0) << name;
            EXPECT_LT(layout.bar.right, button.left) << name;
            // The bar reaches to at least 10 px short of the middle, and its right end stays left
            // of the button.
            EXPECT_GE(layout.bar.right, c.clientWidth / 2 - 10) << name;
            EXPECT_EQ(layout.bar.bottom - layout.bar.top, layout.clientHeight) << name;
            EXPECT_GE(layout.clientHeight, line.cy + 10) << name;
        }
    }
    DeleteDC(dc);
}

// An owner that counts the presses it is handed: none must reach it while a strip is open.
class CountingOwner {
  public:
    // The subclass is installed once the owner window exists, and the user-data pointer is stored
    // first so that Proc finds this object from the first message it handles.
    CountingOwner() : window_(100, 80, 700, 500) {
        SetWindowLongPtrW(window_.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        // SetWindowLongPtrW returns the STATIC class's procedure, which Proc forwards to, so the
        // owner still behaves as before.
        original_ = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
            window_.get(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingOwner::Proc)));
    }
    HWND get() const { return window_.get(); }
    int input() const { return input_; }

  private:
    // Counts only mouse presses and key presses on their way through; everything, counted or not,
    // still goes to the original procedure.
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<CountingOwner*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (message == WM_KEYDOWN || message == WM_LBUTTONDOWN) {
            ++self->input_;
        }
        return CallWindowProcW(self->original_, window, message, wParam, lParam);
    }

    OwnerWindow window_;
    WNDPROC original_ = nullptr;
    int input_ = 0;
};

std::u16string TextOf(HWND window) {
    wchar_t text[128] = {};
    GetWindowTextW(window, text, 128);
    // The wchar_t characters are copied one by one into char16_t, both 16 bits on Windows; at most
    // 127 characters are read.
    return std::u16string(text, text + wcslen(text));
}

// A fixed route-sending state at 20%, differing only in what cancelling means.
ProgressState StateMeaning(CancelMeaning cancel) {
    ProgressState state;
    state.stage = ProgressStage::kSendingRoute;
    state.text = u"Sending the route Route: 4.0 of 20.0 KB";
    state.percent = 20;
    state.cancel = cancel;
    return state;
}

TEST_F(InfoWindowTest, ShownAStateItGrowsAButtonThatSaysWhatStoppingMeans) {
    OwnerWindow owner(100, 80, 700, 500);
    test::VirtualClock clock;
    CMyInfoWindow window(owner.get(), clock, u"", u"", true);
    RECT plain = {};
    GetWindowRect(window.window(), &plain);
    // Before a state the strip keeps its plain look: the bar alone.
    EXPECT_FALSE(IsWindowVisible(window.cancelButton()));

    // The third case returns to kStops, to check that the button shrinks back rather than keeping
    // its widest size.
    struct Case {
        CancelMeaning cancel;
        std::u16string label;
    };
    const std::vector<Case> cases = {
        {CancelMeaning::kStops, ProgressTextTable().BtnCancel},
        {CancelMeaning::kLeavesInstrumentEmpty, ProgressTextTable().BtnStopLeavesEmpty},
        {CancelMeaning::kStops, ProgressTextTable().BtnCancel}};
    std::vector<LONG> widths;
    for (const Case& c : cases) {
        // 100 ms, past the repaint throttle, so each state is taken in full.
        clock.Advance(100);
        window.ShowState(StateMeaning(c.cancel));
        EXPECT_TRUE(IsWindowVisible(window.cancelButton()));
        // The label may be wrapped over lines; joined again it must equal the table's text.
        EXPECT_EQ(Joined(LinesOf(TextOf(window.cancelButton()))), c.label);
        RECT button = {};
        GetWindowRect(window.cancelButton(), &button);
        widths.push_back(button.right - button.left);
    }
    // As wide as its text needs: the line keeps the rest.
    EXPECT_GT(widths[1], widths[0]);
    // Back to the same label, back to the same width.
    EXPECT_EQ(widths[2], widths[0]);
    // Still 600 px wide and centred over its owner, as high as the button needs.
    RECT grown = {};
    GetWindowRect(window.window(), &grown);
    // The strip's width stays fixed; only its height may grow, and its vertical centre stays over
    // the owner.
    EXPECT_EQ(grown.right - grown.left, plain.right - plain.left);
    EXPECT_GE(grown.bottom - grown.top, plain.bottom - plain.top);
    RECT ownerRect = {};
    GetWindowRect(owner.get(), &ownerRect);
    EXPECT_NEAR((grown.top + grown.bottom) / 2.0, (ownerRect.top + ownerRect.bottom) / 2.0, 1);
    RECT client = {};
    GetClientRect(window.window(), &client);
    RECT button = {};
    GetWindowRect(window.cancelButton(), &button);
    // Converts the button's screen rectangle into the strip's client coordinates, both corners in
    // one call.
    MapWindowPoints(nullptr, window.window(), reinterpret_cast<POINT*>(&button), 2);
    EXPECT_GE(button.top, 0);
    EXPECT_LE(button.bottom, client.bottom);
    EXPECT_LE(button.right, client.right);
    // The button's left edge is at or beyond the middle of the client, i.e. it takes at most the
    // right half.
    EXPECT_GT(button.left, client.right / 2 - 1);
}

// What the window shows on the screen, read back from the top left of its client area.
void CopyShown(HWND window, const MemoryBitmap& bitmap) {
    // GetDC returns the client area's DC, so the copy starts at the client's top-left corner and
    // shows only what is actually on screen there.
    HDC dc = GetDC(window);
    BitBlt(bitmap.dc(), 0, 0, bitmap.width(), bitmap.height(), dc, 0, 0, SRCCOPY);
    ReleaseDC(window, dc);
}

TEST_F(InfoWindowTest, TheStateIsDrawnAndARouteNameSetAloneDoesNotReplaceItsLine) {
    OwnerWindow owner(100, 80, 700, 500);
    test::VirtualClock clock;
    CMyInfoWindow window(owner.get(), clock, u"", u"", true);
    ProgressState state = StateMeaning(CancelMeaning::kStops);
    state.percent = 50;
    state.text = u"Sending the route Route: 10.0 of 20.0 KB - about 5 s left";
    window.ShowState(state);
    RECT button = {};
    GetWindowRect(window.cancelButton(), &button);
    MapWindowPoints(nullptr, window.window(), reinterpret_cast<POINT*>(&button), 2);
    RECT client = {};
    GetClientRect(window.window(), &client);
    const MemoryBitmap shown(client.right, client.bottom);
    CopyShown(window.window(), shown);
    // The bar ends halfway to the button's margin; the line lies on it, left of the button.
    const int barWidth = BarEnd(shown, 0) * 2;
    // At 50% the grey covers half the bar, so twice its end gives the bar's width, about 4 px
    // short of the button's left edge.
    EXPECT_NEAR(barWidth, button.left - 4, 2);
    // Right of the button nothing is painted: white.
    EXPECT_EQ(shown.Pixel(button.right + 1, 0), kWhite);
    // A copy only as wide as the bar, so InkBounds sees the line and not the button's label.
    const MemoryBitmap bar(barWidth, client.bottom);
    CopyShown(window.window(), bar);
    const RECT line = InkBounds(bar);
    ASSERT_LE(line.left, line.right);
    EXPECT_NEAR((line.left + line.right) / 2.0, barWidth / 2.0, 3);

    // Each call comes 100 ms after the last, so neither is held back by the throttle.
    clock.Advance(100);
    window.SetText(u"North hall fans");
    clock.Advance(100);
    // The repaint after SetProgress must still show the state's line, not the route name.
    window.SetProgress(50);
    const MemoryBitmap barAfter(barWidth, client.bottom);
    CopyShown(window.window(), barAfter);
    const RECT same = InkBounds(barAfter);
    // Same left and right ink edges: the route name did not replace the line.
    EXPECT_EQ(same.left, line.left);
    EXPECT_EQ(same.right, line.right);
}

TEST_F(InfoWindowTest, ALargeFontGrowsTheStripAndItsButtonAlike) {
    test::VirtualClock clock;
    // The last argument gives the strip 144 dpi, so its width is 600 × 144 / 96 = 900.
    CMyInfoWindow window(nullptr, clock, u"", u"", true, 144);
    window.ShowState(StateMeaning(CancelMeaning::kLeavesInstrumentEmpty));
    RECT strip = {};
    GetWindowRect(window.window(), &strip);
    EXPECT_EQ(strip.right - strip.left, 900);
    RECT client = {};
    GetClientRect(window.window(), &client);
    RECT button = {};
    GetClientRect(window.cancelButton(), &button);
    // The button's lines, in the strip's font at 144 dpi, fit inside it.
    HDC dc = GetDC(window.cancelButton());
    const HGDIOBJ old = SelectObject(
        dc, reinterpret_cast<HFONT>(SendMessageW(window.cancelButton(), WM_GETFONT, 0, 0)));
    const std::vector<std::u16string> lines = LinesOf(TextOf(window.cancelButton()));
    EXPECT_EQ(Joined(lines), ProgressTextTable().BtnStopLeavesEmpty);
    int height = 0;
    for (const std::u16string& line : lines) {
        SIZE extent = {};
        GetTextExtentPoint32W(dc, reinterpret_cast<const wchar_t*>(line.c_str()),
                              static_cast<int>(line.size()), &extent);
        EXPECT_GE(extent.cy, 17);  // an 18-pixel font
        // Each line is narrower than the button's client width less 8 px.
        EXPECT_LT(extent.cx, button.right - 8);
        height += extent.cy;
    }
    SelectObject(dc, old);
    ReleaseDC(window.cancelButton(), dc);
    // All lines stacked fit the button's height, and the button fits within the strip's client
    // area.
    EXPECT_LT(height, button.bottom);
    EXPECT_GE(client.bottom, button.bottom);
}

TEST_F(InfoWindowTest, EachPressOfCancelIsOneRequest) {
    struct Case {
        const char* name;
        std::function<void(const CMyInfoWindow&)> press;
        bool requests;
    };
    // Builds a press that posts a key's down and up to the button. The up message's lParam has
    // repeat count 1 and bits 30 and 31 set, as a release carries.
    const auto key = [](WORD virtualKey, LPARAM state) {
        return [=](const CMyInfoWindow& strip) {
            PostMessageW(strip.cancelButton(), WM_KEYDOWN, virtualKey, state);
            PostMessageW(strip.cancelButton(), WM_KEYUP, virtualKey, 1 | (3u << 30));
        };
    };
    // Nothing here dispatches the posted messages, so a true result for them means
    // TakeCancelRequest itself handles what is waiting in the queue.
    const std::vector<Case> cases = {
        {"nothing", [](const CMyInfoWindow&) {}, false},
        {"BM_CLICK",
         [](const CMyInfoWindow& strip) { SendMessageW(strip.cancelButton(), BM_CLICK, 0, 0); },
         true},
        {"mouse on the button",
         [](const CMyInfoWindow& strip) {
             PostMessageW(strip.cancelButton(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
             PostMessageW(strip.cancelButton(), WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
         },
         true},
        {"mouse on the bar",
         [](const CMyInfoWindow& strip) {
             PostMessageW(strip.window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 5));
             PostMessageW(strip.window(), WM_LBUTTONUP, 0, MAKELPARAM(20, 5));
         },
         false},
        {"Escape", key(VK_ESCAPE, 1), true},
        {"Escape on the bar",
         [](const CMyInfoWindow& strip) { PostMessageW(strip.window(), WM_KEYDOWN, VK_ESCAPE, 1); },
         true},
        {"Enter", key(VK_RETURN, 1), true},
        {"Space", key(VK_SPACE, 1), true},
        {"Escape held down", key(VK_ESCAPE, 1 | (1u << 30)), false},
        {"Tab", key(VK_TAB, 1), false},
        {"two clicks before they are taken",
         [](const CMyInfoWindow& strip) {
             SendMessageW(strip.cancelButton(), BM_CLICK, 0, 0);
             SendMessageW(strip.cancelButton(), BM_CLICK, 0, 0);
         },
         true},
    };
    // One strip serves all cases in order; each case must leave no request behind for the next.
    OwnerWindow owner(100, 80, 700, 500);
    test::VirtualClock clock;
    CMyInfoWindow window(owner.get(), clock, u"", u"", true);
    window.ShowState(StateMeaning(CancelMeaning::kStops));
    for (const Case& c : cases) {
        c.press(window);
        // Taking a request clears it, so a second take right after must always be false.
        EXPECT_EQ(window.TakeCancelRequest(), c.requests) << c.name;
        EXPECT_FALSE(window.TakeCancelRequest()) << c.name << ", taken twice";
    }
}

// A click of the left button at x, y of the screen, moved there and pressed in one go (the
// pointer's own place may lag).
void ClickAt(int x, int y) {
    INPUT clicks[3] = {};
    for (INPUT& input : clicks) {
        input.type = INPUT_MOUSE;
        // Absolute mouse coordinates run from 0 to 65535 across the primary screen: on a
        // 1920-px-wide screen x = 959 gives 959 × 65535 / 1919 ≈ 32750.
        input.mi.dx = MulDiv(x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
        input.mi.dy = MulDiv(y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    }
    clicks[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    clicks[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_ABSOLUTE;
    clicks[2].mi.dwFlags = MOUSEEVENTF_LEFTUP | MOUSEEVENTF_ABSOLUTE;
    // One SendInput call inserts the move, press and release together, without other input between
    // them.
    SendInput(3, clicks, sizeof(INPUT));
}

// The coordinates are handed back so that a failure message can show where the click went.
void ClickAtMiddleOf(HWND window, int& x, int& y) {
    RECT rect = {};
    GetWindowRect(window, &rect);
    x = (rect.left + rect.right) / 2;
    y = (rect.top + rect.bottom) / 2;
    ClickAt(x, y);
}

TEST_F(InfoWindowTest, AClickOfThePointerOnTheButtonIsARequest) {
    OwnerWindow owner(100, 80, 700, 500);
    test::VirtualClock clock;
    CMyInfoWindow window(owner.get(), clock, u"", u"", true);
    window.ShowState(StateMeaning(CancelMeaning::kStops));
    // The system hands a click on in its own time, and a busy machine may see the window
    // settle late: a click that came to nothing within a second is made again.
    bool requested = false;
    int x = 0;
    int y = 0;
    // Up to 3 clicks, each followed by a poll of up to 100 × 10 ms, so at most about 3 s in all.
    for (int attempt = 0; attempt < 3 && !requested; ++attempt) {
        ClickAtMiddleOf(window.cancelButton(), x, y);
        for (int i = 0; i < 100 && !requested; ++i) {
            Sleep(10);
            requested = window.TakeCancelRequest();
        }
    }
    POINT cursor = {};
    GetCursorPos(&cursor);
    EXPECT_TRUE(requested) << "clicked at " << x << "," << y << ", the pointer at " << cursor.x
                           << "," << cursor.y << ", the button there: "
                           << (WindowFromPoint(POINT{x, y}) == window.cancelButton());
    // One click gives one request; after it has been taken nothing is left.
    EXPECT_FALSE(window.TakeCancelRequest());
}

TEST_F(InfoWindowTest, NoInputReachesTheOwnerWhileTheStripTakesItsOwn) {
    CountingOwner owner;
    test::VirtualClock clock;
    {
        CMyInfoWindow window(owner.get(), clock, u"", u"", true);
        window.ShowState(StateMeaning(CancelMeaning::kStops));
        // Posted straight to the owner, so they sit in the thread's queue while the strip is open.
        PostMessageW(owner.get(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 30));
        PostMessageW(owner.get(), WM_KEYDOWN, VK_RETURN, 1);
        PostMessageW(window.cancelButton(), WM_KEYDOWN, VK_ESCAPE, 1);
        // And a click of the pointer on the owner, beside the strip.
        RECT ownerRect = {};
        GetWindowRect(owner.get(), &ownerRect);
        // A real click on the owner's area beside the strip; the owner is disabled at this time.
        ClickAt(ownerRect.left + 40, ownerRect.top + 60);
        for (int i = 0; i < 10; ++i) {
            Sleep(10);
            // 60 ms per round, past the throttle, so each ShowState is handled in full while the
            // thread keeps running.
            clock.Advance(60);
            window.ShowState(StateMeaning(CancelMeaning::kStops));
            window.TakeCancelRequest();
        }
        // Nothing was counted while the strip lived, yet the posted key press is still waiting in
        // the owner's queue.
        EXPECT_EQ(owner.input(), 0);
        MSG waiting;
        EXPECT_TRUE(PeekMessageW(&waiting, owner.get(), WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE));
    }
    // What waited reaches it once the transfer has given the thread back.
    MSG message;
    // Dispatches everything queued once the strip is gone and the owner is enabled again.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessageW(&message);
    }
    // Two: the posted button press and key press; the pointer click made while the owner was
    // disabled adds nothing.
    EXPECT_EQ(owner.input(), 2);
}

}  // namespace
}  // namespace wl
