/*
 * Tells Linux errors for read-only media or missing permission apart.
 */
#include <cerrno>

#include "fs/write_protection.h"

namespace wl {

bool IsWriteProtection(int systemError) {
    return systemError == EROFS || systemError == EACCES || systemError == EPERM;
}

}  // namespace wl
