#pragma once
// wayload-instrument-sim as a separate process on its own pseudo-terminal, for end-to-end tests
// of the serial link (WAYLOAD_INSTRUMENT_SIM is the program's path). It is a Linux program: the
// Windows tests, run under wine, start the Linux build's simulator, which links its terminal into
// the wine prefix as a COM port (dosdevices/comN). On Windows itself there is none.

#include <optional>
#include <string>
#include <vector>

namespace wl::test {

// Why there is no simulator to start here; nothing where there is one.
std::optional<std::string> SimulatorUnavailable();

// Running with the given arguments until it goes out of scope. Under wine, arguments that are
// paths of this machine's drives reach the simulator as the Unix paths wine maps them to.
class SimProcess {
  public:
    explicit SimProcess(std::vector<std::string> args);
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;
    ~SimProcess();

    // The terminal's path on Linux, "COMn" under wine; empty when the simulator did not start.
    const std::string& port() const { return port_; }

    // Stops the simulator, so that it takes no byte off the line, and lets it go on; each returns
    // once the simulator is in that state.
    void Pause();
    void Resume();

  private:
    long pid_ = -1;
    // Under wine: the link that makes the terminal a COM port.
    std::string link_;
    std::string port_;
};

}  // namespace wl::test
