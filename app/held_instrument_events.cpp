/*
 * Queues device notices while a transfer runs and replays them in arrival order on the first tick
 * after it ends, before that tick's poll; ticks during a transfer do nothing.
 */
#include "app/held_instrument_events.h"

#include <utility>

namespace wl {

void HeldInstrumentEvents::OnTick() {
    if (transferRunning_()) {
        return;
    }
    const std::vector<DeviceNotice> notices = std::exchange(held_, {});
    for (const DeviceNotice& notice : notices) {
        controller_.OnDeviceChange(&notice);
    }
    controller_.OnTimer();
}

void HeldInstrumentEvents::OnDeviceNotice(const DeviceNotice& notice) {
    if (transferRunning_()) {
        held_.push_back(notice);
        return;
    }
    controller_.OnDeviceChange(&notice);
}

}  // namespace wl
