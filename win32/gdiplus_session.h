#pragma once
// GDI+, started once for the process's life: the picture buttons decode and draw with it.

#include <cstdint>

namespace wl {

class GdiplusSession {
  public:
    GdiplusSession();
    ~GdiplusSession();
    GdiplusSession(const GdiplusSession&) = delete;
    GdiplusSession& operator=(const GdiplusSession&) = delete;

    bool started() const { return token_ != 0; }

  private:
    uintptr_t token_ = 0;
};

}  // namespace wl
