#pragma once
// The presses of Ctrl-C the console's handler counts and the transfer takes, one by one. Only
// lock-free atomics: the count is kept inside a signal handler.

namespace wl {

// Counts one press; true for the first, which the work itself takes.
bool CountInterrupt();

}  // namespace wl
