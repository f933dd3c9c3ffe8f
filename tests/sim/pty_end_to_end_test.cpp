// The whole serial path on real time: the instrument protocol over the kernel tty driver, on a
// pseudo-terminal, against wayload-instrument-sim in its own process.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>

#include "instrument/t7300_instrument.h"
#include "instrument/tty_driver.h"
#include "tests/support/sim_process.h"
#include "tests/support/temp_folder.h"

namespace wl {
namespace {

namespace fs = std::filesystem;
using test::SimProcess;

// Each byte is (i * 31 + seed) mod 256, so seed 1 gives 1, 32, 63, … and each value appears once
// in every 256 bytes, because 31 is odd; different seeds give route, data and upload different
// contents, so swapped or shifted blocks fail the comparison.
std::string Pattern(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 31 + seed) % 256);
    }
    return bytes;
}

// The instrument hands back blocks as byte vectors, so the expected strings are converted to
// compare element by element.
std::vector<uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// Each test gets a fresh temporary folder for the simulator's files, and a trace that the
// instrument writes to but nothing reads.
class PtyEndToEnd : public ::testing::Test {
  protected:
    test::TempFolder temp;
    DiscardingTrace trace;
};

// With the terminal's own speed, and with bytes paced at the line speed as on a real line.
TEST_F(PtyEndToEnd, HandShakeDownloadAndUpload) {
    const std::string route = Pattern(5000, 1);
    const std::string data = Pattern(70000, 2);
    test::WriteFile(temp / "route.bdl", route);
    test::WriteFile(temp / "data.bdl", data);
    // Both passes use the same route and data files; the received file has a different name per
    // pass, so the wait below cannot be met by the first pass's file.
    for (const bool paced : {false, true}) {
        SCOPED_TRACE(paced ? "paced" : "at the terminal's speed");
        const fs::path received = temp / (paced ? "received-paced.bdl" : "received.bdl");
        std::vector<std::string> args = {"--description",  "T7300-IV",
                                         "--version-text", "V4.2 ML",
                                         "--route",        (temp / "route.bdl").string(),
                                         "--data",         (temp / "data.bdl").string(),
                                         "--received",     received.string()};
        if (paced) {
            args.push_back("--paced");
        }
        // The simulator runs in its own process and reports the pseudo-terminal it serves; an
        // empty port means it gave none, and nothing else in the test can work.
        SimProcess sim(args);
        ASSERT_FALSE(sim.port().empty());

        // A single row with no description and the simulator's terminal as its path.
        TtyDriver driver("/sys", {{std::nullopt, sim.port()}});
        CT7300Instrument instrument(driver, ProgramClock(), trace);
        ASSERT_TRUE(instrument.IsConnected());
        ASSERT_TRUE(instrument.Connect(nullptr));
        EXPECT_EQ(instrument.ModelCode(), 5);  // a T7300-IV whose version says "ML"

        std::vector<uint8_t> gotRoute;
        std::vector<uint8_t> gotData;
        // Route and data must both come back byte for byte and each in its own vector.
        ASSERT_TRUE(instrument.DownloadData(gotRoute, gotData, nullptr, 30, 70));
        EXPECT_TRUE(gotRoute == Bytes(route));
        EXPECT_TRUE(gotData == Bytes(data));

        const std::string upload = Pattern(10000, 3);
        ASSERT_TRUE(instrument.UploadRoutes(reinterpret_cast<const uint8_t*>(upload.data()),
                                            static_cast<uint32_t>(upload.size()), nullptr, 0, 100));
        // Disconnect comes before the wait, and the received file only appears later, so its
        // existence is polled.
        EXPECT_TRUE(instrument.Disconnect());
        // The simulator writes what it received once the upload is complete.
        for (int i = 0; i < 50 && !fs::exists(received); ++i) {
            // At most 50 waits of 20 ms, so about one second before the comparison runs on
            // whatever the file holds.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_TRUE(test::ReadFile(received) == upload);
    }
}

// A Gresa on a pseudo-terminal: assigned its description, the walk opens the terminal for the
// Gresa's row alone; as a bare path it is tried from the first row on, where it answers.
TEST_F(PtyEndToEnd, ThePortSettingDecidesTheModelRowsAPathServes) {
    SimProcess sim({"--description", "T7310"});
    ASSERT_FALSE(sim.port().empty());
    struct Case {
        std::optional<std::string> description;
        int32_t modelCode;
    };
    // One simulator serves both cases in turn; with the description assigned the model code is 5,
    // as a bare path it is 1.
    for (const Case& c : {Case{"T7310", 5}, Case{std::nullopt, 1}}) {
        SCOPED_TRACE(c.description.value_or("bare path"));
        TtyDriver driver("/sys", {{c.description, sim.port()}});
        CT7300Instrument instrument(driver, ProgramClock(), trace);
        ASSERT_TRUE(instrument.Connect(nullptr));
        EXPECT_EQ(instrument.ModelCode(), c.modelCode);
        EXPECT_TRUE(instrument.Disconnect());
    }
}

// Each fault gets its own simulator process, started with the data file plus the fault's own
// options.
TEST_F(PtyEndToEnd, InjectedFaultsFailTheTransfer) {
    test::WriteFile(temp / "data.bdl", Pattern(3000, 4));
    struct Case {
        const char* what;
        std::vector<std::string> args;
        bool download;  // else upload
    };
    const Case cases[] = {
        {"silence within a block", {"--silence-after", "100"}, true},
        {"missing acknowledgement", {"--missing-ack", "1", "--piece-size", "100"}, false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--data", (temp / "data.bdl").string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SimProcess sim(args);
        ASSERT_FALSE(sim.port().empty());
        TtyDriver driver("/sys", {{std::nullopt, sim.port()}});
        CT7300Instrument instrument(driver, ProgramClock(), trace);
        // Connecting must still succeed, so the failure checked below lies in the transfer itself.
        ASSERT_TRUE(instrument.Connect(nullptr)) << c.what;
        if (c.download) {
            std::vector<uint8_t> route;
            std::vector<uint8_t> data;
            EXPECT_FALSE(instrument.DownloadData(route, data, nullptr, 30, 70)) << c.what;
            // A failed download leaves the data vector empty rather than holding a partial block.
            EXPECT_TRUE(data.empty()) << c.what;
        } else {
            const std::string upload = Pattern(1000, 5);
            EXPECT_FALSE(instrument.UploadRoutes(reinterpret_cast<const uint8_t*>(upload.data()),
                                                 1000, nullptr, 0, 100))
                << c.what;
        }
        // The result is not checked here, because only the transfer's failure is under test.
        instrument.Disconnect();
    }
}

}  // namespace
}  // namespace wl
