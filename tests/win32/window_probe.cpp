/*
 * Helpers that read back what windows and drawing produced: window texts, menu items, and pixels
 * from GDI+ bitmaps or from drawing into a memory device context. DrawnPixels and Rgb both give
 * colours as 0xRRGGBB, so tests can compare drawn pixels with COLORREF values. PumpMessages
 * dispatches the queued messages, so a window's reaction is complete before it is read.
 */
#include "tests/win32/window_probe.h"

// gdiplus.h needs IStream from objidl.h, which WIN32_LEAN_AND_MEAN leaves out of windows.h.
#include <objidl.h>

#include <gdiplus.h>

#include <algorithm>
#include <cstring>

namespace wl::test {

std::u16string WindowText(HWND window) {
    const int length = ::GetWindowTextLengthW(window);
    // The buffer has one extra unit for the terminator that GetWindowTextW writes, and the resize
    // drops it again. An empty title gives length 0 and an empty string.
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    ::GetWindowTextW(window, reinterpret_cast<wchar_t*>(text.data()), length + 1);
    text.resize(static_cast<size_t>(length));
    return text;
}

std::vector<MenuItem> MenuItems(HMENU menu) {
    std::vector<MenuItem> items;
    const int count = ::GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        wchar_t text[256] = {};
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_ID | MIIM_STRING | MIIM_FTYPE | MIIM_STATE;
        info.dwTypeData = text;
        info.cch = 256;
        // Items are looked up by position (TRUE). An item whose info cannot be read is left out,
        // so an index in the result may differ from the item's menu position. Texts are cut at 255
        // characters.
        if (::GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info)) {
            items.push_back({std::u16string(reinterpret_cast<const char16_t*>(text)), info.wID,
                             (info.fType & MFT_RADIOCHECK) != 0, (info.fState & MFS_CHECKED) != 0});
        }
    }
    return items;
}

std::unique_ptr<Gdiplus::Bitmap> MakePicture(int width, int height,
                                             const std::function<uint32_t(int, int)>& colour) {
    auto picture = std::make_unique<Gdiplus::Bitmap>(width, height, PixelFormat32bppARGB);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Gdiplus::Color takes the 32-bit value as ARGB, so alpha comes from the top byte.
            picture->SetPixel(x, y, Gdiplus::Color(colour(x, y)));
        }
    }
    return picture;
}

bool SamePixels(Gdiplus::Bitmap* a, Gdiplus::Bitmap* b) {
    if (a == nullptr || b == nullptr || a->GetWidth() != b->GetWidth() ||
        a->GetHeight() != b->GetHeight()) {
        return false;
    }
    for (UINT y = 0; y < a->GetHeight(); ++y) {
        for (UINT x = 0; x < a->GetWidth(); ++x) {
            Gdiplus::Color first;
            Gdiplus::Color second;
            a->GetPixel(static_cast<INT>(x), static_cast<INT>(y), &first);
            b->GetPixel(static_cast<INT>(x), static_cast<INT>(y), &second);
            // The full ARGB values are compared, alpha included.
            if (first.GetValue() != second.GetValue()) {
                return false;
            }
        }
    }
    return true;
}

int Pixels::count(uint32_t colour) const {
    return static_cast<int>(std::count(rgb.begin(), rgb.end(), colour));
}

Pixels DrawnPixels(int width, int height, const std::function<void(HDC)>& draw) {
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = width;
    // A negative height makes row 0 the top row, so rgb[y * width + x] is pixel (x, y).
    format.bmiHeader.biHeight = -height;  // top-down
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HDC dc = ::CreateCompatibleDC(nullptr);
    const HBITMAP bitmap = ::CreateDIBSection(dc, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ before = ::SelectObject(dc, bitmap);
    draw(dc);
    ::GdiFlush();
    Pixels pixels{width, height, std::vector<uint32_t>(static_cast<size_t>(width * height))};
    std::memcpy(pixels.rgb.data(), bits, pixels.rgb.size() * 4);
    for (uint32_t& pixel : pixels.rgb) {
        // A 32-bit BI_RGB DIB stores each pixel as 0x00RRGGBB with blue in the low byte, and the
        // mask clears the unused top byte. For example, a red pixel reads as 0xFF0000, the same
        // value Rgb gives for the red COLORREF 0x0000FF.
        pixel &= 0xFFFFFF;
    }
    ::SelectObject(dc, before);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    return pixels;
}

// A COLORREF keeps red in the low byte, so the bytes are swapped here to put red in the high byte,
// as the DIB pixels have it.
uint32_t Rgb(COLORREF colour) {
    return (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
}

void PumpMessages() {
    MSG message{};
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

}  // namespace wl::test
