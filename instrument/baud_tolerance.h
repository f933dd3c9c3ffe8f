#pragma once
// Whether a port runs at the speed it was asked for. A speed this far from it means the adapter
// fell back to another rate without saying so (ftdi_sio answers 9600 for one its chip cannot
// divide down to; wine sets 38400 for one that has no constant of its own on a pseudo-terminal),
// and the instrument would hear nothing but noise.

#include <cstdint>

namespace wl {

inline constexpr uint32_t kBaudTolerancePercent = 3;

inline bool BaudRateTaken(uint32_t asked, uint32_t running) {
    const uint64_t deviation = running > asked ? running - asked : asked - running;
    return deviation * 100 <= uint64_t{asked} * kBaudTolerancePercent;
}

}  // namespace wl
