#pragma once
// The rules of Windows file names, as a pure function: extraction refuses a name Windows would
// read as something else (another drive, an alternate data stream, a device) or could not hold.
// Applied on Windows; testable anywhere.

#include <string>
#include <string_view>

namespace wl {

// Why one component of a path cannot be a Windows file or folder name; empty when it can. Refused:
// a colon (a drive or a stream), one of < > " | ? *, a control character, a trailing dot or blank,
// and the device names CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0-9 and LPT0-9 (also with ¹²³),
// in any letter case, alone or with an extension ("nul.txt").
std::u16string WindowsNameFlaw(std::u16string_view name);

}  // namespace wl
