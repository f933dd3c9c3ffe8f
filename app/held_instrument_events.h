#pragma once
// The polling tick and the device notices of a window, held back while a transfer holds the
// instruments: the serial link is never probed from two places at once, and a removal that came
// meanwhile is taken, in its order, by the first tick after the transfer.

#include <functional>
#include <utility>
#include <vector>

#include "app/device_notice.h"
#include "app/main_window_controller.h"

namespace wl {

class HeldInstrumentEvents {
  public:
    // `transferRunning` tells whether a transfer holds the instruments now (its progress strip is
    // open).
    HeldInstrumentEvents(MainWindowController& controller, std::function<bool()> transferRunning)
        : controller_(controller), transferRunning_(std::move(transferRunning)) {}

    void OnTick();
    void OnDeviceNotice(const DeviceNotice& notice);

  private:
    MainWindowController& controller_;
    std::function<bool()> transferRunning_;
    std::vector<DeviceNotice> held_;
};

}  // namespace wl
