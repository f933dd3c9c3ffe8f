#include <gtest/gtest.h>

#include "tests/support/sim_process.h"

namespace wl::test {

// There is no simulator to start: a case that gets here forgot to skip itself.
SimProcess::SimProcess(std::vector<std::string>) {
    ADD_FAILURE() << kNoSimulatorOnWindows;
}

SimProcess::~SimProcess() = default;

}  // namespace wl::test
