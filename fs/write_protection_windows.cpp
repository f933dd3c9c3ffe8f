/*
 * Tells Windows errors for write-protected media or denied access apart.
 */
#include <windows.h>

#include "fs/write_protection.h"

namespace wl {

bool IsWriteProtection(int systemError) {
    return systemError == ERROR_WRITE_PROTECT || systemError == ERROR_ACCESS_DENIED;
}

}  // namespace wl
