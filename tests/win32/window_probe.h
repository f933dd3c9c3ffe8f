#pragma once
// Looks into the windows under test: their texts, menus, and the pixels a button draws.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Gdiplus {
class Bitmap;
}

namespace wl::test {

std::u16string WindowText(HWND window);

struct MenuItem {
    std::u16string text;
    UINT id = 0;
    bool radio = false;
    bool checked = false;
};
std::vector<MenuItem> MenuItems(HMENU menu);

// A picture of `width` x `height` whose pixel (x, y) is colour(x, y), as 0xAARRGGBB.
std::unique_ptr<Gdiplus::Bitmap> MakePicture(int width, int height,
                                             const std::function<uint32_t(int, int)>& colour);
// Whether two pictures have the same size and pixels.
bool SamePixels(Gdiplus::Bitmap* a, Gdiplus::Bitmap* b);

// The pixels that `draw` paints on a device context of that size, 0x00RRGGBB, row by row.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> rgb;
    uint32_t at(int x, int y) const { return rgb[static_cast<size_t>(y * width + x)]; }
    int count(uint32_t colour) const;
};
Pixels DrawnPixels(int width, int height, const std::function<void(HDC)>& draw);

// A COLORREF as the pixels above hold it.
uint32_t Rgb(COLORREF colour);

// Runs the thread's pending messages.
void PumpMessages();

}  // namespace wl::test
