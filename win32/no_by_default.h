#pragma once
// Questions whose Yes destroys or replaces data are answered by a deliberate Yes only. While a
// NoByDefault lives, every message box with Yes and No that opens on the thread (a transfer's own
// question, the file chooser's overwrite question) has the focus on No, so Enter answers No, and
// Escape and its close box answer No too: the system's Yes/No box would otherwise ignore both.

#include <windows.h>

namespace wl {

class NoByDefault {
  public:
    NoByDefault();
    ~NoByDefault();
    NoByDefault(const NoByDefault&) = delete;
    NoByDefault& operator=(const NoByDefault&) = delete;

  private:
    HHOOK hook_;
};

}  // namespace wl
