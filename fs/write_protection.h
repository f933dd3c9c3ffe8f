#pragma once
// Whether a failed write was refused because the place cannot be written at all (a read-only
// file system, a write-protected medium, no permission), as opposed to a passing failure.

namespace wl {

// `systemError` as LastSystemError() gives it.
bool IsWriteProtection(int systemError);

}  // namespace wl
