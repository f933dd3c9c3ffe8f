/*
 * Sorts Windows error numbers into the driver interface's outcomes, one membership test per
 * question: a failed open, why an open was refused, a failed transfer, and a write time-out.
 */
#include "instrument/com_port_errors.h"

#include <algorithm>
#include <initializer_list>

namespace wl {
namespace {

// A linear search of a short literal list; an error that is in no list matches nothing.
bool OneOf(uint32_t error, std::initializer_list<uint32_t> codes) {
    return std::find(codes.begin(), codes.end(), error) != codes.end();
}

}  // namespace

FtStatus ComOpenFailure(uint32_t error) {
    using namespace win_error;
    // Access denied is not in this list, so a port held by another program comes out as not
    // opened, and ComRefusalCause then says why.
    return OneOf(error, {kFileNotFound, kPathNotFound, kInvalidName, kDevNotExist, kNoSuchDevice,
                         kDeviceNotConnected, kDeviceRemoved})
               ? ft::kDeviceNotFound
               : ft::kDeviceNotOpened;
}

RefusalCause ComRefusalCause(uint32_t error) {
    using namespace win_error;
    return OneOf(error, {kAccessDenied, kSharingViolation}) ? RefusalCause::HeldByProgram
                                                            : RefusalCause::Other;
}

FtStatus ComTransferFailure(uint32_t error) {
    using namespace win_error;
    return OneOf(error,
                 {kFileNotFound, kAccessDenied, kNotReady, kBadCommand, kGenFailure, kDevNotExist,
                  kNoSuchDevice, kOperationAborted, kDeviceNotConnected, kDeviceRemoved})
               ? ft::kDeviceNotFound
               : ft::kIoError;
}

bool ComWriteTimedOut(uint32_t error) {
    using namespace win_error;
    return OneOf(error, {kSemTimeout, kWaitTimeout, kCounterTimeout, kTimeout});
}

}  // namespace wl
