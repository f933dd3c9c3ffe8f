#include "instrument/com_port_driver_windows.h"

#include <windows.h>

#include <algorithm>
#include <utility>

#include "common/utf16.h"
#include "instrument/baud_tolerance.h"
#include "instrument/com_port_errors.h"

namespace wl {
namespace {

// The program's own settings on every open, whatever another program left on the port: raw bytes,
// 8N1, no flow control of any kind. DTR and RTS are raised and stay raised while the port is open,
// as the kernel's tty keeps them on Linux; no call of the program moves them.
bool PrepareLine(HANDLE port) {
    DCB line{};
    line.DCBlength = sizeof line;
    if (!::GetCommState(port, &line)) {
        return false;
    }
    line.fBinary = TRUE;
    line.fParity = FALSE;
    line.fOutxCtsFlow = FALSE;
    line.fOutxDsrFlow = FALSE;
    line.fDtrControl = DTR_CONTROL_ENABLE;
    line.fDsrSensitivity = FALSE;
    line.fTXContinueOnXoff = TRUE;
    line.fOutX = FALSE;
    line.fInX = FALSE;
    line.fErrorChar = FALSE;
    line.fNull = FALSE;
    line.fRtsControl = RTS_CONTROL_ENABLE;
    // A framing or parity error must not fail every later read and write until it is cleared.
    line.fAbortOnError = FALSE;
    line.ByteSize = 8;
    line.Parity = NOPARITY;
    line.StopBits = ONESTOPBIT;
    if (!::SetCommState(port, &line)) {
        return false;
    }
    // Until SetTimeouts, reads take what has arrived and never wait.
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.WriteTotalTimeoutConstant = 1;
    return ::SetCommTimeouts(port, &timeouts) != 0;
}

// Windows keeps a read of a port whose converter went away, or whose pseudo-terminal under wine
// closed, as quiet as one that timed out; asking for the port's state tells the two apart.
bool Gone(HANDLE port) {
    DWORD errors = 0;
    COMSTAT state{};
    if (::ClearCommError(port, &errors, &state)) {
        return false;
    }
    return ComTransferFailure(::GetLastError()) == ft::kDeviceNotFound;
}

FtStatus LastTransferFailure() {
    return ComTransferFailure(::GetLastError());
}

}  // namespace

ComPortDriver::ComPortDriver(std::vector<PortAssignment> portSetting,
                             std::unique_ptr<IComPortList> ports)
    : portSetting_(std::move(portSetting)), ports_(std::move(ports)) {}

ComPortDriver::~ComPortDriver() {
    while (!open_.empty()) {
        Close(open_.begin()->first);
    }
}

void* ComPortDriver::Find(FtHandle handle) const {
    const auto it = open_.find(handle);
    return it == open_.end() ? nullptr : it->second;
}

FtStatus ComPortDriver::OpenEx(const std::string& description, uint32_t flags, FtHandle& handle) {
    handle = 0;
    lastRefusal_.reset();
    if (flags != ft::kOpenByDescription) {
        return ft::kInvalidParameter;
    }
    if (portSetting_.empty()) {
        const std::optional<std::string> port = FindComPortByProduct(ports_->List(), description);
        return port ? OpenPort(*port, handle) : ft::kDeviceNotFound;
    }
    // The system's list is asked only for a bare port, which serves what its device says it is.
    std::optional<std::vector<ComPort>> listed;
    for (const PortAssignment& entry : portSetting_) {
        std::optional<std::string> product;
        if (!entry.description) {
            if (!listed) {
                listed = ports_->List();
            }
            product = UsbProductAt(*listed, entry.path);
        }
        if (!EntryServes(entry, product, description)) {
            continue;
        }
        const FtStatus status = OpenPort(entry.path, handle);
        // A port that is there but refused is told, not passed over for the next one.
        if (status != ft::kDeviceNotFound) {
            return status;
        }
    }
    return ft::kDeviceNotFound;
}

FtStatus ComPortDriver::OpenPort(const std::string& path, FtHandle& handle) {
    const std::u16string device = Utf8ToUtf16(ComDevicePath(path));
    // No sharing: a COM port is one program's at a time.
    const HANDLE port =
        ::CreateFileW(reinterpret_cast<const wchar_t*>(device.c_str()),
                      GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (port == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        const FtStatus status = ComOpenFailure(error);
        if (status == ft::kDeviceNotOpened) {
            // There, but not ours to use: the user is told why, not "no instrument".
            lastRefusal_ = ConverterRefusal{path, ComRefusalCause(error), static_cast<int>(error)};
        }
        return status;
    }
    if (!PrepareLine(port)) {
        // Something that is no serial port, or one that refuses the settings.
        const DWORD error = ::GetLastError();
        ::CloseHandle(port);
        lastRefusal_ = ConverterRefusal{path, RefusalCause::Other, static_cast<int>(error)};
        return ft::kDeviceNotOpened;
    }
    handle = nextHandle_++;
    open_.emplace(handle, port);
    return ft::kOk;
}

FtStatus ComPortDriver::SetTimeouts(FtHandle handle, uint32_t readMs, uint32_t writeMs) {
    void* port = Find(handle);
    if (port == nullptr) {
        return ft::kInvalidHandle;
    }
    COMMTIMEOUTS timeouts{};
    // A read returns when all its bytes arrived or readMs passed; 0 takes what is there at once.
    if (readMs == 0) {
        timeouts.ReadIntervalTimeout = MAXDWORD;
    } else {
        timeouts.ReadTotalTimeoutConstant = readMs;
    }
    // Windows reads a write time-out of 0 as none at all: the shortest wait stands for it.
    timeouts.WriteTotalTimeoutConstant = std::max<uint32_t>(writeMs, 1);
    return ::SetCommTimeouts(port, &timeouts) ? ft::kOk : LastTransferFailure();
}

FtStatus ComPortDriver::SetLatencyTimer(FtHandle handle, uint8_t) {
    // A COM port has no latency timer to set: the converter's driver keeps its own (FTDI's in the
    // port's advanced settings). It only decides how soon short replies come through, never
    // whether they do.
    return Find(handle) == nullptr ? ft::kInvalidHandle : ft::kOk;
}

FtStatus ComPortDriver::SetDataCharacteristics(FtHandle handle, uint8_t bits, uint8_t stopBits,
                                               uint8_t parity) {
    void* port = Find(handle);
    if (port == nullptr) {
        return ft::kInvalidHandle;
    }
    // The device control block numbers stop bits and parity as the driver interface does: 0 one
    // stop bit, 2 two; parity 0 none to 4 space. One and a half stop bits go with 5 data bits
    // only.
    if ((bits != 7 && bits != 8) || (stopBits != 0 && stopBits != 2) || parity > 4) {
        return ft::kInvalidParameter;
    }
    DCB line{};
    line.DCBlength = sizeof line;
    if (!::GetCommState(port, &line)) {
        return LastTransferFailure();
    }
    line.ByteSize = bits;
    line.StopBits = stopBits;
    line.Parity = parity;
    return ::SetCommState(port, &line) ? ft::kOk : LastTransferFailure();
}

FtStatus ComPortDriver::SetBaudRate(FtHandle handle, uint32_t baud) {
    void* port = Find(handle);
    if (port == nullptr) {
        return ft::kInvalidHandle;
    }
    DCB line{};
    line.DCBlength = sizeof line;
    if (baud == 0 || !::GetCommState(port, &line)) {
        return ft::kInvalidBaudRate;
    }
    line.BaudRate = baud;
    if (!::SetCommState(port, &line) || !::GetCommState(port, &line)) {
        return ft::kInvalidBaudRate;
    }
    return BaudRateTaken(baud, line.BaudRate) ? ft::kOk : ft::kInvalidBaudRate;
}

FtStatus ComPortDriver::Purge(FtHandle handle, uint32_t mask) {
    void* port = Find(handle);
    if (port == nullptr) {
        return ft::kInvalidHandle;
    }
    DWORD flags = 0;
    if ((mask & ft::kPurgeReceive) != 0) {
        flags |= PURGE_RXCLEAR | PURGE_RXABORT;
    }
    if ((mask & ft::kPurgeTransmit) != 0) {
        flags |= PURGE_TXCLEAR | PURGE_TXABORT;
    }
    if (flags == 0) {
        return ft::kOk;
    }
    return ::PurgeComm(port, flags) ? ft::kOk : LastTransferFailure();
}

FtStatus ComPortDriver::ResetDevice(FtHandle handle) {
    void* port = Find(handle);
    if (port == nullptr) {
        return ft::kInvalidHandle;
    }
    // A COM port cannot reset the chip behind it; emptying both queues is what is left of a reset.
    ::PurgeComm(port, PURGE_RXCLEAR | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_TXABORT);
    return ft::kOk;
}

FtStatus ComPortDriver::Read(FtHandle handle, void* buffer, uint32_t size, uint32_t& received) {
    received = 0;
    void* port = Find(handle);
    if (port == nullptr) {
        return ft::kInvalidHandle;
    }
    DWORD count = 0;
    const BOOL read = ::ReadFile(port, buffer, size, &count, nullptr);
    received = count;
    if (!read) {
        return LastTransferFailure();
    }
    // Fewer bytes than asked for: the time-out passed, or the converter is gone.
    return count < size && Gone(port) ? ft::kDeviceNotFound : ft::kOk;
}

FtStatus ComPortDriver::Write(FtHandle handle, const void* data, uint32_t size, uint32_t& written) {
    written = 0;
    void* port = Find(handle);
    if (port == nullptr) {
        return ft::kInvalidHandle;
    }
    DWORD count = 0;
    const BOOL done = ::WriteFile(port, data, size, &count, nullptr);
    written = count;
    if (done) {
        return ft::kOk;  // fewer bytes than asked for: nobody took the rest in time
    }
    const DWORD error = ::GetLastError();
    return ComWriteTimedOut(error) ? ft::kOk : ComTransferFailure(error);
}

FtStatus ComPortDriver::Close(FtHandle handle) {
    const auto it = open_.find(handle);
    if (it == open_.end()) {
        return ft::kInvalidHandle;
    }
    const BOOL closed = ::CloseHandle(it->second);
    open_.erase(it);
    return closed ? ft::kOk : ft::kIoError;
}

}  // namespace wl
