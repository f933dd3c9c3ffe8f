#pragma once
// What Windows' error codes mean for a COM port, in the driver interface's terms. Plain numbers,
// so that the rules are tested on every platform; the COM-port driver applies them.

#include <cstdint>

#include "instrument/ftdi_driver.h"

namespace wl {

namespace win_error {
inline constexpr uint32_t kFileNotFound = 2;
inline constexpr uint32_t kPathNotFound = 3;
inline constexpr uint32_t kAccessDenied = 5;
inline constexpr uint32_t kNotReady = 21;
inline constexpr uint32_t kBadCommand = 22;
inline constexpr uint32_t kGenFailure = 31;
inline constexpr uint32_t kSharingViolation = 32;
inline constexpr uint32_t kDevNotExist = 55;
inline constexpr uint32_t kSemTimeout = 121;
inline constexpr uint32_t kInvalidName = 123;
inline constexpr uint32_t kWaitTimeout = 258;
inline constexpr uint32_t kNoSuchDevice = 433;
inline constexpr uint32_t kOperationAborted = 995;
inline constexpr uint32_t kCounterTimeout = 1121;
inline constexpr uint32_t kDeviceNotConnected = 1167;
inline constexpr uint32_t kTimeout = 1460;
inline constexpr uint32_t kDeviceRemoved = 1617;
}  // namespace win_error

// A port that could not be opened: ft::kDeviceNotFound when there is no such port, otherwise
// ft::kDeviceNotOpened (it is there, but refused).
FtStatus ComOpenFailure(uint32_t error);

// Why a port that is there was refused. Windows opens a COM port for one program at a time and
// answers any other with "access denied", so that and a sharing violation mean another program
// holds it.
RefusalCause ComRefusalCause(uint32_t error);

// A read or write that failed on an open port: ft::kDeviceNotFound when the converter is gone
// (pulled out: the USB drivers answer "bad command", "access denied", "device removed" or "not
// connected", or abort the transfer; wine answers "not ready" for a pseudo-terminal whose other
// side closed), else ft::kIoError.
FtStatus ComTransferFailure(uint32_t error);

// A write that failed because its time-out passed: a short write, not an error.
bool ComWriteTimedOut(uint32_t error);

}  // namespace wl
