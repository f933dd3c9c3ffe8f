#pragma once
// The converter driver of Windows: a COM port, found by the USB product string its converter
// reported (com_port_list_windows.h), or named by the explicit port setting ("COM5",
// "T7300-IV=COM5"). The port is opened for this program alone; the line goes through the device
// control block, the time-outs through COMMTIMEOUTS, so that a read returns when its bytes arrived
// or its time-out passed, as the converter maker's library does, and a write whose time-out passes
// is a short write. A port whose converter is gone answers ft::kDeviceNotFound.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "instrument/com_port_lookup.h"
#include "instrument/ftdi_driver.h"
#include "instrument/port_setting.h"

namespace wl {

class ComPortDriver : public IFtdiDriver {
  public:
    // With a port setting only its ports are opened: a port assigned a description for that
    // description alone, a bare port for the USB product string `ports` lists for it, or for every
    // description when it lists none (an on-board or virtual port).
    ComPortDriver(std::vector<PortAssignment> portSetting, std::unique_ptr<IComPortList> ports);
    ComPortDriver(const ComPortDriver&) = delete;
    ComPortDriver& operator=(const ComPortDriver&) = delete;
    // Closes every port still open.
    ~ComPortDriver() override;

    FtStatus OpenEx(const std::string& description, uint32_t flags, FtHandle& handle) override;
    FtStatus SetTimeouts(FtHandle handle, uint32_t readMs, uint32_t writeMs) override;
    FtStatus SetLatencyTimer(FtHandle handle, uint8_t milliseconds) override;
    FtStatus SetDataCharacteristics(FtHandle handle, uint8_t bits, uint8_t stopBits,
                                    uint8_t parity) override;
    FtStatus SetBaudRate(FtHandle handle, uint32_t baud) override;
    FtStatus Purge(FtHandle handle, uint32_t mask) override;
    FtStatus ResetDevice(FtHandle handle) override;
    FtStatus Read(FtHandle handle, void* buffer, uint32_t size, uint32_t& received) override;
    FtStatus Write(FtHandle handle, const void* data, uint32_t size, uint32_t& written) override;
    FtStatus Close(FtHandle handle) override;
    std::optional<ConverterRefusal> LastRefusal() const override { return lastRefusal_; }

  private:
    // The system's handle of an open port (a HANDLE), or nullptr.
    void* Find(FtHandle handle) const;
    FtStatus OpenPort(const std::string& path, FtHandle& handle);

    std::vector<PortAssignment> portSetting_;
    std::unique_ptr<IComPortList> ports_;
    std::map<FtHandle, void*> open_;
    FtHandle nextHandle_ = 1;
    std::optional<ConverterRefusal> lastRefusal_;
};

}  // namespace wl
