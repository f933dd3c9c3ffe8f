#pragma once
// Where the program's own top-level windows open.

#include <windows.h>

namespace wl {

// Centres the window on the work area of the screen it lies on (the primary one when it lies
// on none), as the templates give no place of their own.
void CentreOnWorkArea(HWND window);

}  // namespace wl
