// The progress strip: its size and place, the bar's pixels, the repaint throttle on a virtual
// clock, and the owner it holds disabled while it lives.

#include "win32/info_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tests/support/virtual_clock.h"
#include "tests/win32/when_modal.h"

namespace wl {
namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

// A plain top-level window to own strips.
class OwnerWindow {
  public:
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
    MemoryBitmap(int width, int height) : width_(width), height_(height) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;  // top-down
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
        old_ = SelectObject(dc_, bitmap_);
    }
    ~MemoryBitmap() {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    HDC dc() const { return dc_; }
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

HFONT ArialTwelve() {
    return CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY,
                       DEFAULT_PITCH, L"Arial");
}

// The first column of row `y` that is not grey: where the bar ends.
int BarEnd(const MemoryBitmap& bitmap, int y) {
    int x = 0;
    while (x < bitmap.width() && bitmap.Pixel(x, y) == CMyInfoWindow::kBarColour) {
        ++x;
    }
    return x;
}

// Bounds of the dark pixels: where the text was drawn. Empty (left > right) without text.
RECT InkBounds(const MemoryBitmap& bitmap) {
    RECT bounds = {bitmap.width(), bitmap.height(), -1, -1};
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) {
            const COLORREF pixel = bitmap.Pixel(x, y);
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
    HFONT font = ArialTwelve();
    for (const Case& c : cases) {
        MemoryBitmap bitmap(600, 20);
        CMyInfoWindow::Paint(bitmap.dc(), RECT{0, 0, 600, 20}, c.percent, u"", font, true);
        for (int y : {0, 19}) {
            EXPECT_EQ(BarEnd(bitmap, y), c.barEnd) << c.percent << "% row " << y;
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
    CMyInfoWindow::Paint(centred.dc(), RECT{0, 0, 600, 24}, 40, u"Packing", font, true);
    const RECT middle = InkBounds(centred);
    ASSERT_LE(middle.left, middle.right);
    EXPECT_NEAR((middle.left + middle.right) / 2.0, 300, 3);
    EXPECT_NEAR((middle.top + middle.bottom) / 2.0, 12, 3);

    MemoryBitmap left(600, 24);
    CMyInfoWindow::Paint(left.dc(), RECT{0, 0, 600, 24}, 40, u"Packing", font, false);
    const RECT corner = InkBounds(left);
    ASSERT_LE(corner.left, corner.right);
    EXPECT_GE(corner.left, 5);
    EXPECT_LE(corner.left, 7);
    EXPECT_GE(corner.top, 5);
    // The bar is not painted over the text: grey under it stays grey where there is no ink.
    EXPECT_EQ(left.Pixel(2, 2), CMyInfoWindow::kBarColour);
    DeleteObject(font);
}

TEST_F(InfoWindowTest, StripIsCentredOverItsOwnerWhichIsDisabledMeanwhile) {
    OwnerWindow owner(100, 80, 700, 500);
    test::VirtualClock clock;
    RECT strip = {};
    {
        CMyInfoWindow window(owner.get(), clock, u"", u"", true);
        EXPECT_EQ(CMyInfoWindow::openCount(), 1);
        EXPECT_FALSE(IsWindowEnabled(owner.get()));
        ASSERT_TRUE(IsWindowVisible(window.window()));
        EXPECT_EQ(GetWindow(window.window(), GW_OWNER), owner.get());
        // Caption-less, with a dialog frame, 600 px at the screen's 96 dpi.
        EXPECT_EQ(GetWindowLongW(window.window(), GWL_STYLE) & WS_CAPTION, 0);
        EXPECT_NE(GetWindowLongW(window.window(), GWL_EXSTYLE) & WS_EX_DLGMODALFRAME, 0);
        GetWindowRect(window.window(), &strip);
        EXPECT_EQ(strip.right - strip.left,
                  MulDiv(600, static_cast<int>(GetDpiForWindow(owner.get())), 96));
        EXPECT_GT(strip.bottom - strip.top, 12);
        EXPECT_LT(strip.bottom - strip.top, 60);
        EXPECT_GE(window.paintCount(), 1);  // painted as it opened
    }
    EXPECT_EQ(CMyInfoWindow::openCount(), 0);
    EXPECT_TRUE(IsWindowEnabled(owner.get()));
    RECT ownerRect = {};
    GetWindowRect(owner.get(), &ownerRect);
    EXPECT_NEAR((strip.left + strip.right) / 2.0, (ownerRect.left + ownerRect.right) / 2.0, 1);
    EXPECT_NEAR((strip.top + strip.bottom) / 2.0, (ownerRect.top + ownerRect.bottom) / 2.0, 1);
}

TEST_F(InfoWindowTest, StripWithoutOwnerIsCentredOnTheScreen) {
    test::VirtualClock clock;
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
    const int opened = window.paintCount();
    struct Step {
        uint32_t advance;
        bool repaints;
    };
    // More than 50 ms since the last repaint; a change within them waits for the next report.
    const std::vector<Step> steps = {{10, false}, {40, false}, {1, true},  {10, false},
                                     {41, true},  {51, true},  {50, false}};
    int expected = opened;
    double percent = 0;
    for (const Step& step : steps) {
        clock.Advance(step.advance);
        percent += 5;
        window.SetProgress(percent);
        expected += step.repaints ? 1 : 0;
        EXPECT_EQ(window.paintCount(), expected) << "after " << step.advance << " ms";
    }
    clock.Advance(51);
    window.SetText(u"Saving");
    EXPECT_EQ(window.paintCount(), expected + 1);
    clock.Advance(51);
    window.SetTextAndProgress(u"Saved", 100);
    EXPECT_EQ(window.paintCount(), expected + 2);
}

TEST_F(InfoWindowTest, ClosingIsLeftToItsTransfer) {
    test::VirtualClock clock;
    CMyInfoWindow window(nullptr, clock, u"", u"", true);
    SendMessageW(window.window(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(window.window()));
}

}  // namespace
}  // namespace wl
