/*
 * Drives one converter through an IFtdiDriver. Open finds it by USB description and sets
 * time-outs, latency, framing and baud rate, then purges; Read and Send move data, and SendCommand
 * clears the line before writing a command. One handle_ is held at a time, with 0 meaning closed,
 * and each driver call leaves its result in lastStatus_. A read or write that fails with device
 * not found closes the handle and sets gone_, which the next successful Open clears.
 */
#include "instrument/ftdi.h"

#include <cstring>

#include <algorithm>
#include <span>

#include "common/format.h"

namespace wl {

FTDI::FTDI(IFtdiDriver& driver, Clock& clock, ITraceSink& trace)
    : driver_(driver), clock_(clock), trace_(trace) {}

// Closing here releases an open handle when the object goes away.
FTDI::~FTDI() {
    Close();
}

void FTDI::TraceLine(const std::u16string& line, const void* bytes, uint32_t length) {
    trace_.Trace(line, std::span<const uint8_t>(static_cast<const uint8_t*>(bytes), length));
}

bool FTDI::Close() {
    if (handle_ == 0) {
        return true;
    }
    lastStatus_ = driver_.Close(handle_);
    // The handle is dropped even when the close failed, so a second Close does nothing.
    handle_ = 0;
    if (lastStatus_ != ft::kOk) {
        TraceLine(Format("%hS: ERROR FT_Close (%d)", {Narrow{description_}, lastStatus_}));
        return false;
    }
    TraceLine(Format("%hS: FT_Close OK", {Narrow{description_}}));
    return true;
}

bool FTDI::FailOpen(const char* format) {
    TraceLine(Format(format, {Narrow{description_}, lastStatus_}));
    // Every caller has already opened the handle, so this close releases a half-configured
    // converter; the format takes the description and lastStatus_.
    Close();
    return false;
}

void FTDI::CloseAfterError() {
    // Any other failing status leaves gone_ false.
    gone_ = lastStatus_ == ft::kDeviceNotFound;
    Close();
}

bool FTDI::Open(const std::optional<std::string>& description, int32_t baud) {
    Close();
    // Cleared before the check, so a call without a description leaves nothing open and no stale
    // name in later trace lines.
    description_.clear();
    if (!description) {
        return false;
    }
    description_ = *description;
    lastStatus_ = driver_.OpenEx(description_, ft::kOpenByDescription, handle_);
    if (lastStatus_ != ft::kOk) {
        TraceLine(Format("%hS: ERROR FT_OpenEx (%d)", {Narrow{description_}, lastStatus_}));
        if (const auto refusal = driver_.LastRefusal()) {
            TraceLine(Format("%hS: %hS cannot be opened: %hS (errno %d)",
                             {Narrow{description_}, Narrow{refusal->device},
                              Narrow{std::strerror(refusal->error)}, refusal->error}));
        }
        // Reset so that Read, Send and Close treat the object as closed, whatever the driver left
        // in the handle.
        handle_ = 0;
        return false;
    }
    lastStatus_ = driver_.SetTimeouts(handle_, kReadTimeoutMs, kWriteTimeoutMs);
    if (lastStatus_ != ft::kOk) {
        return FailOpen("%hS: ERROR FT_SetTimeouts (%d)");
    }
    lastStatus_ = driver_.SetLatencyTimer(handle_, kLatencyMs);
    if (lastStatus_ != ft::kOk) {
        return FailOpen("%hS: ERROR FT_SetLatencyTimer (%d)");
    }
    // A baud of 0 or less skips setting both the framing and the rate.
    if (baud > 0) {
        lastStatus_ =
            driver_.SetDataCharacteristics(handle_, ft::kBits8, ft::kStopBits1, ft::kParityNone);
        if (lastStatus_ != ft::kOk) {
            return FailOpen("%hS: ERROR FT_SetDataCharacteristics (%d)");
        }
        lastStatus_ = driver_.SetBaudRate(handle_, static_cast<uint32_t>(baud));
        if (lastStatus_ != ft::kOk) {
            return FailOpen("%hS: ERROR FT_SetBaudRate (%d)");
        }
    }
    lastStatus_ = driver_.Purge(handle_, ft::kPurgeReceive | ft::kPurgeTransmit);
    if (lastStatus_ != ft::kOk) {
        return FailOpen("%hS: ERROR FT_Purge (%d)");
    }
    TraceLine(Format("%hS: FT_OpenEx (baudrate = %d) OK", {Narrow{description_}, baud}));
    gone_ = false;
    return true;
}

bool FTDI::Read(void* buffer, uint32_t size, uint32_t& received) {
    received = 0;
    if (handle_ == 0) {
        return false;
    }
    lastStatus_ = driver_.Read(handle_, buffer, size, received);
    if (lastStatus_ != ft::kOk) {
        TraceLine(Format("%hS: FTDI::Read ERROR (%d)", {Narrow{description_}, lastStatus_}));
        CloseAfterError();
        return false;
    }
    return true;
}

bool FTDI::Send(const void* data, uint32_t length) {
    if (handle_ == 0) {
        return false;
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    uint32_t sent = 0;
    // The first piece is always written, so an empty block is one write of 0 bytes.
    do {
        // Each write carries at most kWritePiece bytes; a block of two and a half pieces takes
        // three writes, the last of them half a piece.
        const uint32_t piece = std::min(length - sent, kWritePiece);
        uint32_t written = 0;
        lastStatus_ = driver_.Write(handle_, bytes + sent, piece, written);
        if (lastStatus_ != ft::kOk) {
            TraceLine(Format("%hS: FTDI::Send ERROR (%d)", {Narrow{description_}, lastStatus_}));
            CloseAfterError();
            return false;
        }
        if (written != piece) {
            TraceLine(Format("%hS: FTDI::Send ERROR len (len = %d, written = %d, cnt = %d)",
                             {Narrow{description_}, piece, written, sent}));
            // A short write fails the send but, unlike a driver error, leaves the handle open and
            // gone_ unchanged.
            return false;
        }
        sent += written;
    } while (sent < length);
    return true;
}

bool FTDI::SendCommand(const void* data, uint32_t length) {
    if (handle_ == 0) {
        return false;
    }
    // Whatever the instrument sent before the command is discarded.
    clock_.Sleep(kCommandPauseMs);
    // The reset and purge statuses are not checked, and lastStatus_ keeps its earlier value until
    // the write.
    driver_.ResetDevice(handle_);
    driver_.Purge(handle_, ft::kPurgeReceive | ft::kPurgeTransmit);
    driver_.ResetDevice(handle_);
    clock_.Sleep(kCommandPauseMs);
    uint32_t written = 0;
    // The command goes out as one write, not in pieces as Send does.
    lastStatus_ = driver_.Write(handle_, data, length, written);
    if (lastStatus_ != ft::kOk) {
        TraceLine(Format("%hS: FTDI::SendCommand ERROR (%d)", {Narrow{description_}, lastStatus_}),
                  data, length);
        CloseAfterError();
        return false;
    }
    if (written != length) {
        TraceLine(Format("%hS: FTDI::SendCommand ERROR len (len = %d, written = %d)",
                         {Narrow{description_}, length, written}),
                  data, length);
        return false;
    }
    TraceLine(Format("%hS: FTDI::SendCommand OK", {Narrow{description_}}), data, length);
    return true;
}

}  // namespace wl
