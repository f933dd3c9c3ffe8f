#pragma once
// The whole serial path on real time against wayload-instrument-sim in its own process: the
// instrument protocol over one of the platform's converter drivers, on the port the simulator
// serves (a pseudo-terminal on Linux, a COM port under wine).

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "instrument/ftdi_driver.h"
#include "instrument/t7300_instrument.h"
#include "instrument/trace.h"
#include "platform/clock.h"
#include "tests/support/sim_process.h"
#include "tests/support/temp_folder.h"

namespace wl::test {

using DriverForPort = std::function<std::unique_ptr<IFtdiDriver>(const std::string& port)>;

// A T7300-IV whose version says "ML" is connected as model code 5, hands out its route and data
// blocks, and receives the route block uploaded into it. The blocks lie in `folder`; `simArgs`
// are added to the simulator's arguments.
inline void ExpectHandShakeDownloadAndUpload(const std::filesystem::path& folder,
                                             const std::vector<std::string>& simArgs,
                                             const DriverForPort& driverFor) {
    std::filesystem::create_directories(folder);
    const std::string route = RandomBytes(5000, 1);
    const std::string data = RandomBytes(70000, 2);
    WriteFile(folder / "route.bdl", route);
    WriteFile(folder / "data.bdl", data);
    const std::filesystem::path received = folder / "received.bdl";
    std::vector<std::string> args = {"--description",  "T7300-IV",
                                     "--version-text", "V4.2 ML",
                                     "--route",        (folder / "route.bdl").string(),
                                     "--data",         (folder / "data.bdl").string(),
                                     "--received",     received.string()};
    args.insert(args.end(), simArgs.begin(), simArgs.end());
    SimProcess sim(args);
    ASSERT_FALSE(sim.port().empty());

    const std::unique_ptr<IFtdiDriver> driver = driverFor(sim.port());
    DiscardingTrace trace;
    CT7300Instrument instrument(*driver, ProgramClock(), trace);
    ASSERT_TRUE(instrument.IsConnected());
    ASSERT_TRUE(instrument.Connect(nullptr));
    EXPECT_EQ(instrument.ModelCode(), 5);

    std::vector<uint8_t> gotRoute;
    std::vector<uint8_t> gotData;
    ASSERT_TRUE(instrument.DownloadData(gotRoute, gotData, nullptr, 30, 70));
    EXPECT_TRUE(std::string(gotRoute.begin(), gotRoute.end()) == route);
    EXPECT_TRUE(std::string(gotData.begin(), gotData.end()) == data);

    const std::string upload = RandomBytes(10000, 3);
    ASSERT_TRUE(instrument.UploadRoutes(reinterpret_cast<const uint8_t*>(upload.data()),
                                        static_cast<uint32_t>(upload.size()), nullptr, 0, 100));
    EXPECT_TRUE(instrument.Disconnect());
    // The simulator writes what it received once the upload is complete.
    for (int i = 0; i < 50 && !std::filesystem::exists(received); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(ReadFile(received) == upload);
}

}  // namespace wl::test
