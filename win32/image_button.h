#pragma once
// A push button that shows a picture instead of text: one picture while enabled, another while
// disabled, centred on a menu-coloured face with an etched edge (sunken while pressed), never
// scaled; pixels of exactly opaque magenta are not drawn. The button is owner-drawn: its dialog
// hands WM_DRAWITEM to DrawItem. With the keyboard's focus it shows a dotted frame inside its
// edge, and Space or Enter press it.

#include <windows.h>

#include <cstdint>
#include <memory>

#include "app/main_window_port.h"

namespace Gdiplus {
class Bitmap;
}

namespace wl {

// Pixels of exactly this colour (opaque magenta) are not drawn.
inline constexpr uint32_t kPictureColourKey = 0xFFFF00FF;
// How far inside the face the focus frame is drawn: clear of the two-pixel edge.
inline constexpr int kFocusFrameInset = 3;

class CImageButton {
  public:
    CImageButton();
    ~CImageButton();
    CImageButton(const CImageButton&) = delete;
    CImageButton& operator=(const CImageButton&) = delete;

    // Takes over the dialog's button control: Enter presses it, and presses of the mouse can be
    // held back for a while.
    void Attach(HWND button);
    HWND hwnd() const { return button_; }

    // Decodes the "PNG" resource `number` of the program into the slot; false, with the slot
    // empty, when it cannot.
    bool LoadPngResource(int number, PictureSlot slot);
    void SetPicture(PictureSlot slot, std::unique_ptr<Gdiplus::Bitmap> picture);
    Gdiplus::Bitmap* picture(PictureSlot slot) const;

    void DrawItem(const DRAWITEMSTRUCT& item) const;

    // Presses of the mouse on the button are ignored for that long from now: the second click
    // of a double click that closed a box over the button is not a press of the button.
    void IgnorePressesFor(unsigned milliseconds);

  private:
    static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR id, DWORD_PTR self);
    bool IgnoresPresses() const;

    HWND button_ = nullptr;
    uint64_t ignoreUntil_ = 0;  // GetTickCount64's time up to which presses are ignored
    std::unique_ptr<Gdiplus::Bitmap> enabledPicture_;
    std::unique_ptr<Gdiplus::Bitmap> disabledPicture_;
};

}  // namespace wl
