/*
 * Paints an owner-drawn push button from PNG pictures kept as resources, one for the enabled state
 * and one for the disabled state. DecodePngResource copies a resource into a movable global block
 * and decodes it with GDI+ through a stream. OwnedCopy then copies the pixels out, so the picture
 * outlives that block. Attach subclasses the button window. SubclassProc turns Enter into a click
 * and drops mouse presses for the span set by IgnorePressesFor. DrawItem paints the face from the
 * DRAWITEMSTRUCT it is given.
 */
#include "win32/image_button.h"

#include <commctrl.h>
// gdiplus.h needs IStream from objidl.h, which WIN32_LEAN_AND_MEAN leaves out of windows.h.
#include <objidl.h>

#include <gdiplus.h>

#include <cstring>

namespace wl {
namespace {

// Attach and the destructor both pass this id, so together with SubclassProc it names exactly this
// subclass.
constexpr UINT_PTR kSubclassId = 1;

// A copy of the decoded picture that owns its pixels: a bitmap decoded from a stream may go on
// reading the stream, whose memory is freed once loading is done.
std::unique_ptr<Gdiplus::Bitmap> OwnedCopy(Gdiplus::Bitmap& decoded) {
    const INT width = static_cast<INT>(decoded.GetWidth());
    const INT height = static_cast<INT>(decoded.GetHeight());
    // In 32bpp ARGB a row's pixels take exactly width * 4 bytes, which is the count the copy loop
    // moves.
    auto copy = std::make_unique<Gdiplus::Bitmap>(width, height, PixelFormat32bppARGB);
    if (copy->GetLastStatus() != Gdiplus::Ok) {
        return nullptr;
    }
    Gdiplus::Rect whole(0, 0, width, height);
    Gdiplus::BitmapData source{};
    Gdiplus::BitmapData target{};
    if (decoded.LockBits(&whole, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &source) !=
        Gdiplus::Ok) {
        return nullptr;
    }
    const bool locked = copy->LockBits(&whole, Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB,
                                       &target) == Gdiplus::Ok;
    if (locked) {
        // The copy goes row by row because each bitmap's Stride may differ from width * 4.
        for (INT row = 0; row < height; ++row) {
            std::memcpy(static_cast<char*>(target.Scan0) + row * target.Stride,
                        static_cast<const char*>(source.Scan0) + row * source.Stride,
                        static_cast<size_t>(width) * 4);
        }
        copy->UnlockBits(&target);
    }
    // The source is unlocked whether or not locking the target succeeded.
    decoded.UnlockBits(&source);
    return locked ? std::move(copy) : nullptr;
}

std::unique_ptr<Gdiplus::Bitmap> DecodePngResource(int number) {
    const HMODULE module = ::GetModuleHandleW(nullptr);
    const HRSRC resource = ::FindResourceW(module, MAKEINTRESOURCEW(number), L"PNG");
    if (resource == nullptr) {
        return nullptr;
    }
    const DWORD size = ::SizeofResource(module, resource);
    const HGLOBAL loaded = ::LoadResource(module, resource);
    const void* bytes = loaded != nullptr ? ::LockResource(loaded) : nullptr;
    if (size == 0 || bytes == nullptr) {
        return nullptr;
    }
    // CreateStreamOnHGlobal needs a movable block, so the resource bytes are copied into one
    // rather than streamed in place.
    const HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, size);
    if (block == nullptr) {
        return nullptr;
    }
    std::unique_ptr<Gdiplus::Bitmap> picture;
    if (void* copy = ::GlobalLock(block); copy != nullptr) {
        std::memcpy(copy, bytes, size);
        IStream* stream = nullptr;
        // The stream leaves the block alone; it is freed below.
        if (::CreateStreamOnHGlobal(block, FALSE, &stream) == S_OK) {
            // `decoded` reads from the stream and dies at the end of this scope, so OwnedCopy must
            // be taken before the stream is released.
            Gdiplus::Bitmap decoded(stream);
            if (decoded.GetLastStatus() == Gdiplus::Ok) {
                picture = OwnedCopy(decoded);
            }
            stream->Release();
        }
        ::GlobalUnlock(block);
    }
    ::GlobalFree(block);
    return picture;
}

}  // namespace

CImageButton::CImageButton() = default;

CImageButton::~CImageButton() {
    // The button window may already be destroyed by the time this object goes, and then there is
    // no subclass left to remove.
    if (button_ != nullptr && ::IsWindow(button_)) {
        ::RemoveWindowSubclass(button_, &CImageButton::SubclassProc, kSubclassId);
    }
}

void CImageButton::Attach(HWND button) {
    // `this` becomes the subclass's reference data, so the object must stay at this address while
    // the button is attached.
    button_ = button;
    ::SetWindowSubclass(button_, &CImageButton::SubclassProc, kSubclassId,
                        reinterpret_cast<DWORD_PTR>(this));
}

bool CImageButton::LoadPngResource(int number, PictureSlot slot) {
    // A failed decode stores null, which clears the slot, so no older picture is left behind.
    SetPicture(slot, DecodePngResource(number));
    return picture(slot) != nullptr;
}

void CImageButton::SetPicture(PictureSlot slot, std::unique_ptr<Gdiplus::Bitmap> picture) {
    (slot == PictureSlot::kEnabled ? enabledPicture_ : disabledPicture_) = std::move(picture);
}

Gdiplus::Bitmap* CImageButton::picture(PictureSlot slot) const {
    return (slot == PictureSlot::kEnabled ? enabledPicture_ : disabledPicture_).get();
}

void CImageButton::DrawItem(const DRAWITEMSTRUCT& item) const {
    RECT face{};
    ::GetClientRect(item.hwndItem, &face);
    const HDC dc = item.hDC;
    ::FillRect(dc, &face, ::GetSysColorBrush(COLOR_MENU));
    RECT edge = face;
    // A pressed button is drawn with a sunken edge; otherwise the edge is etched.
    const bool pressed = (item.itemState & ODS_SELECTED) != 0;
    ::DrawEdge(dc, &edge, pressed ? EDGE_SUNKEN : EDGE_ETCHED, BF_RECT);

    Gdiplus::Bitmap* shown =
        picture(::IsWindowEnabled(item.hwndItem) ? PictureSlot::kEnabled : PictureSlot::kDisabled);
    if (shown != nullptr) {
        const INT width = static_cast<INT>(shown->GetWidth());
        const INT height = static_cast<INT>(shown->GetHeight());
        // Centred and never scaled; a face smaller than the picture cuts it.
        const INT x = (face.left + face.right) / 2 - width / 2;
        const INT y = (face.top + face.bottom) / 2 - height / 2;
        Gdiplus::ImageAttributes attributes;
        // The low and high keys are the same colour, so only that exact colour is drawn
        // transparent.
        attributes.SetColorKey(Gdiplus::Color(kPictureColourKey), Gdiplus::Color(kPictureColourKey),
                               Gdiplus::ColorAdjustTypeBitmap);
        Gdiplus::Graphics graphics(dc);
        graphics.DrawImage(shown, Gdiplus::Rect(x, y, width, height), 0, 0, width, height,
                           Gdiplus::UnitPixel, &attributes);
    }
    // The frame shows whenever the button has the focus, not only after a key moved it there:
    // the window gives the first button the focus when it opens.
    if ((item.itemState & ODS_FOCUS) != 0) {
        RECT frame = face;
        ::InflateRect(&frame, -kFocusFrameInset, -kFocusFrameInset);
        ::DrawFocusRect(dc, &frame);
    }
}

void CImageButton::IgnorePressesFor(unsigned milliseconds) {
    // Milliseconds on the 64-bit tick count, which does not wrap during the program's life.
    ignoreUntil_ = ::GetTickCount64() + milliseconds;
}

bool CImageButton::IgnoresPresses() const {
    return ::GetTickCount64() < ignoreUntil_;
}

LRESULT CALLBACK CImageButton::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                            UINT_PTR, DWORD_PTR self) {
    const auto* button = reinterpret_cast<const CImageButton*>(self);
    const bool isEnter =
        (message == WM_KEYDOWN && wParam == VK_RETURN) || (message == WM_CHAR && wParam == L'\r');
    switch (message) {
        case WM_GETDLGCODE: {
            // Enter is the button's own, not the dialog's: the dialog would end the program.
            const auto* key = reinterpret_cast<const MSG*>(lParam);
            const bool enterKey =
                key != nullptr && ((key->message == WM_KEYDOWN && key->wParam == VK_RETURN) ||
                                   (key->message == WM_CHAR && key->wParam == L'\r'));
            // The default code is kept, and DLGC_WANTMESSAGE is added only when the pending key is
            // Enter.
            return ::DefSubclassProc(window, message, wParam, lParam) |
                   (enterKey ? DLGC_WANTMESSAGE : 0);
        }
        case WM_KEYDOWN:
        case WM_CHAR:
            if (isEnter) {
                // Only the key-down sends BN_CLICKED to the parent, carrying the button's id. The
                // Enter character that follows is swallowed too, so one press makes exactly one
                // click.
                if (message == WM_KEYDOWN) {
                    ::SendMessageW(::GetParent(window), WM_COMMAND,
                                   MAKEWPARAM(::GetDlgCtrlID(window), BN_CLICKED),
                                   reinterpret_cast<LPARAM>(window));
                }
                return 0;
            }
            break;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            // Only left mouse presses are dropped; Enter and other keys still reach the button
            // during the span.
            if (button->IgnoresPresses()) {
                return 0;
            }
            break;
        default:
            break;
    }
    return ::DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace wl
