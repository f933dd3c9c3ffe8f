/*
 * Backs the program's Clock with the steady clock's milliseconds and thread sleeps, with one
 * shared instance.
 */
#include "platform/clock.h"

#include <chrono>
#include <thread>

namespace wl {

uint32_t SteadyClock::TickCount() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // Cut to 32 bits, so the count wraps after 2^32 ms, about 49.7 days.
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void SteadyClock::Sleep(uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

Clock& ProgramClock() {
    static SteadyClock clock;
    return clock;
}

}  // namespace wl
