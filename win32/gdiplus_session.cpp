#include "win32/gdiplus_session.h"

#include <windows.h>
// gdiplus.h needs IStream from objidl.h, which WIN32_LEAN_AND_MEAN leaves out of windows.h.
#include <objidl.h>

#include <gdiplus.h>

namespace wl {

GdiplusSession::GdiplusSession() {
    // Version 1, no debug handler, the background thread and the system's codecs as they come.
    const Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok) {
        token_ = token;
    }
}

GdiplusSession::~GdiplusSession() {
    if (token_ != 0) {
        Gdiplus::GdiplusShutdown(token_);
    }
}

}  // namespace wl
