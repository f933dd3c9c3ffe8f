/*
 * Implements the converter driver calls over a SimulatedInstrument and a shared Clock. Each handle
 * call first passes Check, which turns a pulled-out converter into kDeviceNotFound and any handle
 * other than the open one into kInvalidHandle. OpenEx hands out a fresh handle and resets the line
 * to kDefaultBaud, 8N1 and a zero read time-out. SetBaudRate and SetDataCharacteristics then
 * decide, through LineMatches, whether bytes pass unchanged or through Spoil, in Read and Write
 * alike. Read polls the instrument and sleeps on the clock in steps until the buffer is full, the
 * time-out is spent or the unplug tick passes.
 */
#include "sim/simulated_ftdi_driver.h"

#include "sim/line_noise.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

namespace wl {

SimulatedFtdiDriver::SimulatedFtdiDriver(SimulatedInstrument& instrument, Clock& clock)
    : instrument_(instrument), clock_(clock) {}

void SimulatedFtdiDriver::Replug() {
    unplugged_ = false;
    unplugAt_.reset();
    // Clearing handle_ without issuing a new one makes every earlier handle fail Check;
    // lastHandle_ keeps counting, so the next OpenEx hands out a new number.
    handle_ = 0;
}

bool SimulatedFtdiDriver::Unplugged() {
    // The difference is read as signed so the test survives the tick counter wrapping: with
    // unplugAt_ 0xFFFFFFF0 and a tick of 0x10 the difference is 0x20, not negative, so the
    // converter counts as gone. Once set, unplugged_ stays set until Replug.
    if (unplugAt_ && static_cast<int32_t>(clock_.TickCount() - *unplugAt_) >= 0) {
        unplugged_ = true;
    }
    return unplugged_;
}

FtStatus SimulatedFtdiDriver::Check(FtHandle handle) {
    if (Unplugged()) {
        return ft::kDeviceNotFound;
    }
    // Zero is never a valid handle, so a call made before any open fails here even though handle_
    // is zero too.
    if (handle == 0 || handle != handle_) {
        return ft::kInvalidHandle;
    }
    return ft::kOk;
}

bool SimulatedFtdiDriver::LineMatches() const {
    return eightNoneOne_ && baud_ == instrument_.config().baud;
}

FtStatus SimulatedFtdiDriver::OpenEx(const std::string& description, uint32_t flags,
                                     FtHandle& handle) {
    handle = 0;
    if (Unplugged()) {
        return ft::kDeviceNotFound;
    }
    // Only opening by description is understood, and only the instrument's own USB description
    // finds it; anything else looks like no device at all.
    if (flags != ft::kOpenByDescription || description != instrument_.config().usbDescription) {
        return ft::kDeviceNotFound;
    }
    if (handle_ != 0) {
        // One opener at a time, as with the real chip.
        return ft::kDeviceNotOpened;
    }
    handle_ = ++lastHandle_;
    handle = handle_;
    // Every open starts from the chip's defaults, so settings from an earlier session never carry
    // over.
    baud_ = kDefaultBaud;
    eightNoneOne_ = true;
    readTimeoutMs_ = 0;
    return ft::kOk;
}

FtStatus SimulatedFtdiDriver::SetTimeouts(FtHandle handle, uint32_t readMs, uint32_t) {
    if (const FtStatus status = Check(handle); status != ft::kOk) {
        return status;
    }
    readTimeoutMs_ = readMs;
    return ft::kOk;
}

FtStatus SimulatedFtdiDriver::SetLatencyTimer(FtHandle handle, uint8_t) {
    return Check(handle);
}

FtStatus SimulatedFtdiDriver::SetDataCharacteristics(FtHandle handle, uint8_t bits,
                                                     uint8_t stopBits, uint8_t parity) {
    if (const FtStatus status = Check(handle); status != ft::kOk) {
        return status;
    }
    // Any combination other than eight data bits, one stop bit and no parity counts as mismatched,
    // whatever the baud.
    eightNoneOne_ = bits == ft::kBits8 && stopBits == ft::kStopBits1 && parity == ft::kParityNone;
    return ft::kOk;
}

FtStatus SimulatedFtdiDriver::SetBaudRate(FtHandle handle, uint32_t baud) {
    if (const FtStatus status = Check(handle); status != ft::kOk) {
        return status;
    }
    // A zero baud is refused and the previous speed is kept.
    if (baud == 0) {
        return ft::kInvalidBaudRate;
    }
    baud_ = baud;
    return ft::kOk;
}

FtStatus SimulatedFtdiDriver::Purge(FtHandle handle, uint32_t mask) {
    if (const FtStatus status = Check(handle); status != ft::kOk) {
        return status;
    }
    // Writes reach the instrument at once, so only the receive side holds anything.
    if ((mask & ft::kPurgeReceive) != 0) {
        instrument_.DiscardOutput();
    }
    return ft::kOk;
}

FtStatus SimulatedFtdiDriver::ResetDevice(FtHandle handle) {
    if (const FtStatus status = Check(handle); status != ft::kOk) {
        return status;
    }
    instrument_.DiscardOutput();
    return ft::kOk;
}

FtStatus SimulatedFtdiDriver::Read(FtHandle handle, void* buffer, uint32_t size,
                                   uint32_t& received) {
    received = 0;
    if (const FtStatus status = Check(handle); status != ft::kOk) {
        return status;
    }
    auto* bytes = static_cast<uint8_t*>(buffer);
    uint32_t waited = 0;
    for (;;) {
        // Asks for at most the room still left in the caller's buffer.
        const std::string arrived = instrument_.TakeOutput(size - received);
        for (const char c : arrived) {
            const auto byte = static_cast<uint8_t>(c);
            bytes[received++] = LineMatches() ? byte : Spoil(byte);
        }
        // With a zero time-out, the value after open, this returns after the first look with
        // whatever had arrived, possibly nothing; a short read still returns kOk.
        if (received == size || waited >= readTimeoutMs_) {
            return ft::kOk;
        }
        // Wake when the instrument speaks on its own, as the real read returns on arrival, or
        // when the converter is pulled out.
        uint32_t step = readTimeoutMs_ - waited;
        if (const std::optional<uint32_t> next = instrument_.MillisecondsUntilNextOutput()) {
            step = std::clamp<uint32_t>(*next, 1, step);
        }
        if (unplugAt_) {
            // The unplug tick is still ahead here, since Check or the test after the previous
            // sleep would have returned otherwise, so the unsigned difference is the time left to
            // it.
            step = std::clamp<uint32_t>(*unplugAt_ - clock_.TickCount(), 1, step);
        }
        clock_.Sleep(step);
        waited += step;
        // An unplug during the wait ends the read with kDeviceNotFound, while received still
        // counts any bytes already copied into the buffer.
        if (Unplugged()) {
            return ft::kDeviceNotFound;
        }
    }
}

FtStatus SimulatedFtdiDriver::Write(FtHandle handle, const void* data, uint32_t size,
                                    uint32_t& written) {
    written = 0;
    if (const FtStatus status = Check(handle); status != ft::kOk) {
        return status;
    }
    const std::span<const uint8_t> bytes(static_cast<const uint8_t*>(data), size);
    if (LineMatches()) {
        instrument_.Receive(bytes);
    } else {
        // The caller's bytes are const, so spoiling works on a copy.
        std::vector<uint8_t> spoilt(bytes.begin(), bytes.end());
        std::transform(spoilt.begin(), spoilt.end(), spoilt.begin(), Spoil);
        instrument_.Receive(spoilt);
    }
    // The whole size counts as written because the instrument has taken every byte already.
    written = size;
    return ft::kOk;
}

FtStatus SimulatedFtdiDriver::Close(FtHandle handle) {
    if (const FtStatus status = Check(handle); status != ft::kOk) {
        // A converter pulled out takes its handle with it.
        if (status == ft::kDeviceNotFound && handle == handle_) {
            handle_ = 0;
        }
        return status;
    }
    handle_ = 0;
    // Bytes still on their way to the PC have no one to receive them.
    instrument_.DiscardOutput();
    return ft::kOk;
}

}  // namespace wl
