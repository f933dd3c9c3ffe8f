#pragma once
// wayload-instrument-sim as a separate process on its own pseudo-terminal, for end-to-end tests
// of the serial link (WAYLOAD_INSTRUMENT_SIM is the program's path). Pseudo-terminals are
// Linux's: on Windows the cases that need the simulator skip themselves.

#include <string>
#include <vector>

namespace wl::test {

inline constexpr const char* kNoSimulatorOnWindows =
    "wayload-instrument-sim serves a pseudo-terminal, which only Linux has";

// Running with the given arguments; its first line of output is the terminal's path. Stopped
// when it goes out of scope.
class SimProcess {
  public:
    explicit SimProcess(std::vector<std::string> args);
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;
    ~SimProcess();

    const std::string& port() const { return port_; }

  private:
    long pid_ = -1;
    std::string port_;
};

}  // namespace wl::test
