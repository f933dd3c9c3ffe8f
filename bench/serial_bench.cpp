// wayload-serial-bench: how long the serial download and upload take against wayload-instrument-sim
// on a pseudo-terminal, beside the protocol's own minimum: its pauses plus the time the bytes need
// on the line at the model's baud rate. Built with the project, run by hand.

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/format.h"
#include "common/utf16.h"
#include "instrument/t7300_instrument.h"
#include "instrument/trace.h"
#include "instrument/tty_driver.h"
#include "platform/clock.h"
#include "tests/support/sim_process.h"

namespace {

namespace fs = std::filesystem;
using SteadyTime = std::chrono::steady_clock;

// Start bit, 8 data bits, stop bit.
constexpr double kBitsPerByte = 10;
// What every command costs before it is written: the transport's pause, reset and purge.
constexpr double kCommandPauseSeconds = 2 * wl::FTDI::kCommandPauseMs / 1000.0;
// The piece size the simulator announces for an upload, and its acknowledgement.
constexpr size_t kPieceSize = 0x1000;
// Each acknowledgement is "ACK;", four bytes.
constexpr size_t kAckBytes = 4;

// The default sizes (1000, 100000 and 2 MiB) are each used for both blocks of a download and for
// the upload.
struct Options {
    std::vector<size_t> sizes = {1000, 100000, 2 * 1024 * 1024};
    std::string description = "T7300-IV";
    uint32_t baud = 1500000;
    bool paced = true;
    int runs = 1;
};

// Uppercase hexadecimal, as lengths travel on the line.
size_t HexDigits(size_t value) {
    // Counts the digits by formatting: 100000 becomes "186A0", 5 digits, and kPieceSize becomes
    // "1000", 4 digits.
    return wl::Utf16ToUtf8(wl::Format("%X", {value})).size();
}

// The protocol's pauses and its bytes on the line, both ways.
struct Minimum {
    double pauses = 0;
    size_t bytes = 0;

    // For example, 2032 bytes at 1500000 baud take 2032 * 10 / 1500000 ≈ 0.0135 s on the line,
    // added to the pauses.
    double Seconds(uint32_t baud) const { return pauses + bytes * kBitsPerByte / baud; }
};

// "TXR;" "BLK:<n>;" "ACK;" then the block, for each of the two blocks.
Minimum DownloadMinimum(size_t route, size_t data) {
    // Each block costs one pause and "TXR;" + "BLK:" + ";" + its hex length. A block of 0 bytes
    // stops there, with no ACK and no data. For 1000 bytes (0x3E8, 3 digits), each block takes 4 +
    // 5 + 3 + 4 + 1000 = 1016 bytes and two pauses, so a download takes 2032 bytes and four
    // pauses.
    Minimum minimum;
    for (const size_t block : {route, data}) {
        minimum.pauses += kCommandPauseSeconds;
        minimum.bytes += 4 + 5 + HexDigits(block);
        if (block > 0) {
            minimum.pauses += kCommandPauseSeconds;
            minimum.bytes += 4 + block;
        }
    }
    return minimum;
}

// "CLR;" "ACK;", "CLD;" "ACK;", "RXR:<n>;" "BLK:1000;", then the pieces, each acknowledged.
Minimum UploadMinimum(size_t block) {
    Minimum minimum;
    // Three commands (CLR, CLD, RXR) each pay one pause.
    minimum.pauses = 3 * kCommandPauseSeconds;
    minimum.bytes = 4 + 4 + 4 + 4 + (5 + HexDigits(block)) + (5 + HexDigits(kPieceSize));
    // Every started piece adds an acknowledgement. For 100000 bytes that is 25 pieces (24 * 4096 =
    // 98304), 100 acknowledgement bytes, and 35 command bytes, 100135 bytes in all.
    minimum.bytes += block + (block + kPieceSize - 1) / kPieceSize * kAckBytes;
    return minimum;
}

// Byte i is (i * 31 + seed) mod 256. Route and data use different seeds, so swapped or mixed-up
// blocks fail the comparison.
std::string Pattern(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 31 + seed) % 256);
    }
    return bytes;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    // Writes in binary mode so every byte of the pattern reaches the file unchanged.
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

double SecondsSince(SteadyTime::time_point start) {
    return std::chrono::duration<double>(SteadyTime::now() - start).count();
}

void PrintRow(const char* transfer, size_t size, const Minimum& minimum, uint32_t baud,
              double measured, bool ok) {
    // The printed ratio is measured over minimum, so 1.00 means the transfer took exactly the
    // protocol's minimum, and values above 1 mean longer.
    const double line = minimum.bytes * kBitsPerByte / baud;
    const double total = minimum.Seconds(baud);
    std::printf("| %s | %zu | %.3f | %.3f | %.3f | %.3f | %.3f |%s\n", transfer, size,
                minimum.pauses, line, total, measured, measured / total, ok ? "" : " FAILED");
}

// Starts a new simulator for each size, serving that size's route and data files, and connects to
// it through a TtyDriver that maps the description to the simulator's port. Each run downloads
// both blocks and compares them with what was written, then uploads the route and disconnects. A
// failed transfer is printed as FAILED and the loop goes on, but a simulator that does not start
// or a failed hand-shake returns false at once.
bool Run(const Options& options, const fs::path& folder) {
    wl::DiscardingTrace trace;
    bool allOk = true;
    for (const size_t size : options.sizes) {
        const std::string route = Pattern(size, 1);
        const std::string data = Pattern(size, 2);
        WriteFile(folder / "route.bdl", route);
        WriteFile(folder / "data.bdl", data);
        std::vector<std::string> args = {"--description", options.description,
                                         "--baud",        std::to_string(options.baud),
                                         "--route",       (folder / "route.bdl").string(),
                                         "--data",        (folder / "data.bdl").string()};
        if (options.paced) {
            args.push_back("--paced");
        }
        wl::test::SimProcess sim(args);
        if (sim.port().empty()) {
            std::fprintf(stderr, "wayload-serial-bench: the simulator did not start\n");
            return false;
        }
        // The description is the key the driver maps to the pseudo-terminal, so it must match the
        // one the simulator was given.
        wl::TtyDriver driver("/sys", {{options.description, sim.port()}});
        wl::CT7300Instrument instrument(driver, wl::ProgramClock(), trace);
        for (int run = 0; run < options.runs; ++run) {
            if (!instrument.Connect(nullptr)) {
                std::fprintf(stderr, "wayload-serial-bench: no hand-shake\n");
                return false;
            }
            std::vector<uint8_t> gotRoute;
            std::vector<uint8_t> gotData;
            auto start = SteadyTime::now();
            // A download counts as ok only if the call succeeds and both blocks equal the patterns
            // byte for byte.
            bool ok = instrument.DownloadData(gotRoute, gotData, nullptr, 30, 70) &&
                      std::string(gotRoute.begin(), gotRoute.end()) == route &&
                      std::string(gotData.begin(), gotData.end()) == data;
            PrintRow("download", size, DownloadMinimum(size, size), options.baud,
                     SecondsSince(start), ok);
            allOk = allOk && ok;

            start = SteadyTime::now();
            ok = instrument.UploadRoutes(reinterpret_cast<const uint8_t*>(route.data()),
                                         static_cast<uint32_t>(route.size()), nullptr, 0, 100);
            PrintRow("upload", size, UploadMinimum(size), options.baud, SecondsSince(start), ok);
            allOk = allOk && ok;
            // Disconnecting at the end of each run lets the next run start again with Connect.
            instrument.Disconnect();
        }
    }
    return allOk;
}

}  // namespace

// Parses the options with CLI11, prints the table header, runs the transfers in a temporary folder
// and exits with 0 only if every transfer succeeded.
int main(int argc, char** argv) {
    Options options;
    bool instant = false;
    CLI::App app{"Times the serial download and upload against wayload-instrument-sim.",
                 "wayload-serial-bench"};
    app.add_option("--sizes", options.sizes, "Block sizes in bytes")->capture_default_str();
    app.add_option("--description", options.description,
                   "The simulated converter's USB description (decides the model row)")
        ->capture_default_str();
    app.add_option("--baud", options.baud, "The model's line speed")->capture_default_str();
    app.add_flag("--instant", instant,
                 "Let the pseudo-terminal carry bytes at its own speed instead of the line's");
    app.add_option("--runs", options.runs, "Transfers of each size")->capture_default_str();
    CLI11_PARSE(app, argc, argv);
    // --instant inverts the simulator's pacing, so by default bytes move at the line speed.
    options.paced = !instant;

    // The process id in the folder name keeps benches running at the same time from sharing files.
    const fs::path folder =
        fs::temp_directory_path() / ("wayload-serial-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::printf("%s at %u baud, %s\n\n", options.description.c_str(), options.baud,
                options.paced ? "bytes paced at the line speed" : "bytes at the terminal's speed");
    std::printf(
        "| transfer | block bytes | pauses s | line s | minimum s | measured s | ratio |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    const bool ok = Run(options, folder);
    // The folder is removed whether Run succeeded or returned early.
    fs::remove_all(folder);
    return ok ? 0 : 1;
}
