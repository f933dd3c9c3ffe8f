/*
 * Counts presses in one atomic and hands them out one at a time through a second; CountInterrupt
 * reports only the first press.
 */
#include "platform/interrupt_count.h"

#include <atomic>

#include "platform/console.h"

namespace wl {
namespace {

std::atomic<int> pressed{0};
std::atomic<int> taken{0};

}  // namespace

bool CountInterrupt() {
    return pressed.fetch_add(1) == 0;
}

bool TakeInterrupt() {
    int seen = taken.load();
    while (seen < pressed.load()) {
        // On failure compare_exchange_weak reloads `seen`, so the loop retries against the fresh
        // count.
        if (taken.compare_exchange_weak(seen, seen + 1)) {
            return true;
        }
    }
    return false;
}

bool WasInterrupted() {
    return pressed.load() > 0;
}

}  // namespace wl
