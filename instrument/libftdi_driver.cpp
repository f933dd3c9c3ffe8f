#include "instrument/libftdi_driver.h"

#include <libusb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>

namespace wl {
namespace {

using SteadyTime = std::chrono::steady_clock;

// libftdi1's answer for a context without a device.
constexpr int kUsbDeviceUnavailable = -666;

// What a failed transfer says of the converter: gone (pulled out), or an error on a converter
// that is still there.
FtStatus TransferFailure(int libusbError) {
    return libusbError == LIBUSB_ERROR_NO_DEVICE || libusbError == kUsbDeviceUnavailable
               ? ft::kDeviceNotFound
               : ft::kIoError;
}

}  // namespace

LibFtdiDriver::LibFtdiDriver(ILibFtdiCalls& calls) : calls_(calls) {}

LibFtdiDriver::~LibFtdiDriver() {
    for (auto& [handle, device] : devices_) {
        calls_.UsbClose(device.context);
        calls_.Free(device.context);
    }
}

LibFtdiDriver::Device* LibFtdiDriver::Find(FtHandle handle) {
    const auto it = devices_.find(handle);
    return it == devices_.end() ? nullptr : &it->second;
}

FtStatus LibFtdiDriver::OpenEx(const std::string& description, uint32_t flags, FtHandle& handle) {
    handle = 0;
    if (flags != ft::kOpenByDescription) {
        return ft::kInvalidParameter;
    }
    ftdi_context* context = calls_.New();
    if (context == nullptr) {
        return ft::kOtherError;
    }
    // libusb detaches ftdi_sio when the interface is claimed and binds it again when it is
    // released on close; without this the converter's tty stays gone until it is replugged.
    context->module_detach_mode = AUTO_DETACH_REATACH_SIO_MODULE;
    FtStatus status = ft::kDeviceNotFound;
    lastRefusal_.reset();
    for (int product : kProductIds) {
        const int result = calls_.UsbOpenDesc(context, kVendorFtdi, product, description.c_str());
        if (result == 0) {
            status = ft::kOk;
            lastRefusal_.reset();
            break;
        }
        // -3: no such device; anything else: found but could not be claimed. -5 is a converter
        // claimed by another program; the others come from a device the user may not open.
        if (result != -3) {
            status = ft::kDeviceNotOpened;
            char device[32];
            std::snprintf(device, sizeof device, "USB %04x:%04x", kVendorFtdi, product);
            lastRefusal_ = ConverterRefusal{device, result == -5 ? EBUSY : EACCES};
        }
    }
    if (status != ft::kOk) {
        calls_.Free(context);
        return status;
    }
    handle = nextHandle_++;
    devices_[handle] = Device{context, 0, 0};
    return ft::kOk;
}

FtStatus LibFtdiDriver::SetTimeouts(FtHandle handle, uint32_t readMs, uint32_t writeMs) {
    Device* device = Find(handle);
    if (device == nullptr) {
        return ft::kInvalidHandle;
    }
    device->readTimeoutMs = readMs;
    device->writeTimeoutMs = writeMs;
    // Each USB transfer waits at most this long; the read loop measures the whole time-out.
    device->context->usb_read_timeout = static_cast<int>(std::max<uint32_t>(readMs, 1));
    device->context->usb_write_timeout = static_cast<int>(std::max<uint32_t>(writeMs, 1));
    return ft::kOk;
}

FtStatus LibFtdiDriver::SetLatencyTimer(FtHandle handle, uint8_t milliseconds) {
    Device* device = Find(handle);
    if (device == nullptr) {
        return ft::kInvalidHandle;
    }
    return calls_.SetLatencyTimer(device->context, milliseconds) == 0 ? ft::kOk : ft::kIoError;
}

FtStatus LibFtdiDriver::SetDataCharacteristics(FtHandle handle, uint8_t bits, uint8_t stopBits,
                                               uint8_t parity) {
    Device* device = Find(handle);
    if (device == nullptr) {
        return ft::kInvalidHandle;
    }
    if ((bits != 7 && bits != 8) || stopBits > 2 || parity > 4) {
        return ft::kInvalidParameter;
    }
    const int result = calls_.SetLineProperty(device->context, static_cast<ftdi_bits_type>(bits),
                                              static_cast<ftdi_stopbits_type>(stopBits),
                                              static_cast<ftdi_parity_type>(parity));
    return result == 0 ? ft::kOk : ft::kIoError;
}

FtStatus LibFtdiDriver::SetBaudRate(FtHandle handle, uint32_t baud) {
    Device* device = Find(handle);
    if (device == nullptr) {
        return ft::kInvalidHandle;
    }
    return calls_.SetBaudrate(device->context, static_cast<int>(baud)) == 0 ? ft::kOk
                                                                            : ft::kInvalidBaudRate;
}

FtStatus LibFtdiDriver::Purge(FtHandle handle, uint32_t mask) {
    Device* device = Find(handle);
    if (device == nullptr) {
        return ft::kInvalidHandle;
    }
    int result = 0;
    if ((mask & ft::kPurgeReceive) != 0 && (mask & ft::kPurgeTransmit) != 0) {
        result = calls_.TcIoFlush(device->context);
    } else if ((mask & ft::kPurgeReceive) != 0) {
        result = calls_.TcIFlush(device->context);
    } else if ((mask & ft::kPurgeTransmit) != 0) {
        result = calls_.TcOFlush(device->context);
    }
    return result == 0 ? ft::kOk : ft::kIoError;
}

FtStatus LibFtdiDriver::ResetDevice(FtHandle handle) {
    Device* device = Find(handle);
    if (device == nullptr) {
        return ft::kInvalidHandle;
    }
    return calls_.UsbReset(device->context) == 0 ? ft::kOk : ft::kIoError;
}

FtStatus LibFtdiDriver::Read(FtHandle handle, void* buffer, uint32_t size, uint32_t& received) {
    received = 0;
    Device* device = Find(handle);
    if (device == nullptr) {
        return ft::kInvalidHandle;
    }
    auto* bytes = static_cast<unsigned char*>(buffer);
    const auto deadline = SteadyTime::now() + std::chrono::milliseconds(device->readTimeoutMs);
    while (received < size) {
        int got =
            calls_.ReadData(device->context, bytes + received, static_cast<int>(size - received));
        // A USB transfer that timed out brought nothing; the deadline decides when to stop.
        if (got == LIBUSB_ERROR_TIMEOUT) {
            got = 0;
        }
        if (got < 0) {
            return TransferFailure(got);
        }
        // No rest between reads: each USB transfer already waits for the chip, which answers at
        // the latest when its latency timer runs out, and a rest would delay every reply.
        received += static_cast<uint32_t>(got);
        if (received == size || SteadyTime::now() >= deadline) {
            break;
        }
    }
    return ft::kOk;
}

FtStatus LibFtdiDriver::Write(FtHandle handle, const void* data, uint32_t size, uint32_t& written) {
    written = 0;
    Device* device = Find(handle);
    if (device == nullptr) {
        return ft::kInvalidHandle;
    }
    const auto* bytes = static_cast<const unsigned char*>(data);
    // In the chunks libftdi1 writes in, but through libusb itself: ftdi_write_data() answers a
    // time-out as an error and drops the count of what went out.
    const uint32_t chunk = std::max(device->context->writebuffer_chunksize, 1u);
    while (written < size) {
        const int piece = static_cast<int>(std::min(size - written, chunk));
        int transferred = 0;
        const int result = calls_.BulkWrite(device->context, bytes + written, piece, transferred);
        written += static_cast<uint32_t>(std::clamp(transferred, 0, piece));
        if (result == LIBUSB_ERROR_TIMEOUT) {
            return ft::kOk;  // a short write: the converter stays open
        }
        if (result < 0) {
            return TransferFailure(result);
        }
        if (transferred <= 0) {
            return ft::kOk;  // nothing taken: short, as after a time-out
        }
    }
    return ft::kOk;
}

FtStatus LibFtdiDriver::Close(FtHandle handle) {
    Device* device = Find(handle);
    if (device == nullptr) {
        return ft::kInvalidHandle;
    }
    // Releasing the interface binds ftdi_sio to the converter again.
    const int result = calls_.UsbClose(device->context);
    calls_.Free(device->context);
    devices_.erase(handle);
    return result == 0 ? ft::kOk : ft::kIoError;
}

}  // namespace wl
