#pragma once
// The window program's clock: the steady clock, except that a wait (a hand-shake pause of the
// serial link, an erase of up to 80 s) lets the windows paint, at most once per 50 ms, so that
// nothing on the screen goes blank while the transfer holds the window thread. Only paint
// messages pass: a click meanwhile starts nothing.

#include <cstdint>

#include "platform/clock.h"

namespace wl {

class PaintingClock : public Clock {
  public:
    uint32_t TickCount() override;
    void Sleep(uint32_t milliseconds) override;

  private:
    uint32_t lastPainted_ = 0;
};

}  // namespace wl
