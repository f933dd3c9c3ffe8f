#pragma once
// The tip a list view asks for when the pointer rests on a row (LVS_EX_INFOTIP).

#include <windows.h>
// After windows.h, whose types it uses.
#include <commctrl.h>

#include <string>

namespace wl {

// Puts `text` in place of the tip's own, cut to the room the list view gives.
void WriteInfoTip(NMLVGETINFOTIPW& tip, const std::u16string& text);

}  // namespace wl
