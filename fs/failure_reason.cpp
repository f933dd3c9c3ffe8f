// The reason of the last failed file operation.

#include "fs/file_ops.h"
#include "platform/file_error.h"

namespace wl {

std::u16string LastFailureReason() {
    return FileErrorReason(LastSystemError());
}

}  // namespace wl
