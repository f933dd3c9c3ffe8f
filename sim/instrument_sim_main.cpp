// wayload-instrument-sim: a serial instrument on a pseudo-terminal, for trying and testing the
// serial transfers without hardware. It prints the terminal's path and answers on real time until
// it is stopped; point the programs at it with WAYLOAD_PORT=<path>.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>
// The kernel's termios2 tells the line speed the PC set on the terminal's other side.
#include <asm/termbits.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "sim/line_noise.h"
#include "sim/paced_line.h"
#include "sim/simulated_instrument.h"

namespace {

// The signal handler only sets this flag, and the main loop tests it on each pass.
volatile sig_atomic_t stopRequested = 0;

void RequestStop(int) {
    stopRequested = 1;
}

// nullopt only when the file cannot be opened; an empty file still gives an empty block.
std::optional<std::string> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The speed and framing the PC set on the terminal; a master reports its slave's settings.
bool LineMatches(int master, uint32_t baud) {
    // termios2 holds the output speed as a plain number in c_ospeed, so any baud compares
    // directly.
    struct termios2 settings {};
    if (::ioctl(master, TCGETS2, &settings) != 0) {
        // When the settings cannot be read, the line counts as matching and bytes pass unchanged.
        return true;
    }
    // Eight data bits, no parity, one stop bit.
    const bool eightNoneOne = (settings.c_cflag & CSIZE) == CS8 &&
                              (settings.c_cflag & PARENB) == 0 && (settings.c_cflag & CSTOPB) == 0;
    return eightNoneOne && settings.c_ospeed == baud;
}

// The master is non-blocking: EAGAIN or EINTR waits up to 100 ms for room and then retries. Any
// other error returns false, which ends the main loop.
bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                pollfd out{fd, POLLOUT, 0};
                ::poll(&out, 1, 100);
                continue;
            }
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// How often a paced line hands on the bytes that have crossed it.
constexpr auto kPacedStep = std::chrono::milliseconds(1);

// Stands for a PC on the wrong speed or framing: each byte is replaced through wl::Spoil.
void SpoilAll(std::string& bytes) {
    for (char& c : bytes) {
        c = static_cast<char>(wl::Spoil(static_cast<uint8_t>(c)));
    }
}

}  // namespace

int main(int argc, char** argv) {
    wl::SimulatedInstrumentConfig config;
    std::string routeFile;
    std::string dataFile;
    std::string receivedFile;
    std::string linkPath;
    std::string fault;
    size_t silenceAfter = 0;
    size_t missingAck = 0;

    CLI::App app("A simulated serial instrument on a pseudo-terminal.", "wayload-instrument-sim");
    app.add_option("--description", config.usbDescription,
                   "USB description of its converter: T7300-III, T7300-IV, T7300-EX, T7310")
        ->capture_default_str();
    app.add_option("--baud", config.baud, "The only line speed it understands")
        ->capture_default_str();
    app.add_option("--version-text", config.versionText, "Answer to VER;")->capture_default_str();
    app.add_option("--route", routeFile, "File whose bytes it hands out as its route block");
    app.add_option("--data", dataFile, "File whose bytes it hands out as its data block");
    app.add_option("--received", receivedFile, "Where a route block it receives is written");
    app.add_option("--piece-size", config.pieceSize, "Piece size announced for an upload")
        ->capture_default_str();
    app.add_option("--clr-busy-ms", config.clrBusyMs, "How long it answers BSY; to CLR;");
    app.add_option("--cld-busy-ms", config.cldBusyMs, "How long it answers BSY; to CLD;");
    app.add_option("--fault", fault, "no-answer, garbage or cut-short")
        ->check(CLI::IsMember({"no-answer", "garbage", "cut-short"}));
    app.add_option("--silence-after", silenceAfter, "Stop a block after this many bytes");
    app.add_option("--missing-ack", missingAck, "Acknowledge no uploaded piece from this one on");
    app.add_option("--link", linkPath, "Also make this symbolic link to the terminal");
    bool paced = false;
    app.add_flag("--paced", paced,
                 "Carry bytes both ways no faster than the line speed (--baud) allows, as a real "
                 "serial line does");
    CLI11_PARSE(app, argc, argv);

    // A given route or data file replaces the config's block; an unreadable one ends the program
    // with status 1.
    for (auto [file, block] :
         {std::pair{&routeFile, &config.routeBlock}, std::pair{&dataFile, &config.dataBlock}}) {
        if (!file->empty()) {
            auto bytes = ReadAll(*file);
            if (!bytes) {
                std::fprintf(stderr, "wayload-instrument-sim: %s: cannot be read\n", file->c_str());
                return 1;
            }
            *block = std::move(*bytes);
        }
    }
    // The option admits one fault only; without it all three stay off.
    config.faults.noAnswer = fault == "no-answer";
    config.faults.garbage = fault == "garbage";
    config.faults.cutReplyShort = fault == "cut-short";
    // Zero means the option was not given, so the config keeps its own setting.
    if (silenceAfter > 0) {
        config.faults.silenceAfterBytes = silenceAfter;
    }
    if (missingAck > 0) {
        config.faults.missingAck = missingAck;
    }

    // Non-blocking, so the read after ppoll returns at once when nothing came.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        std::perror("wayload-instrument-sim: pseudo-terminal");
        return 1;
    }
    const std::string slave = ::ptsname(master);
    if (!linkPath.empty()) {
        ::unlink(linkPath.c_str());
        if (::symlink(slave.c_str(), linkPath.c_str()) != 0) {
            std::perror("wayload-instrument-sim: --link");
            return 1;
        }
    }
    // Holding the slave open keeps the master readable while the PC closes and reopens it.
    const int keepOpen = ::open(slave.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    // Flushed at once so a process reading this program's output learns the path before any
    // transfer.
    std::printf("%s\n", slave.c_str());
    std::fflush(stdout);

    ::signal(SIGINT, RequestStop);
    ::signal(SIGTERM, RequestStop);
    ::signal(SIGPIPE, SIG_IGN);

    wl::SteadyClock clock;
    wl::SimulatedInstrument instrument(config, clock);
    // Without pacing, bytes cross as fast as the terminal carries them.
    wl::PacedLine toInstrument(config.baud);
    wl::PacedLine toPc(config.baud);
    bool receivedWritten = false;
    // Each pass waits for input or the next due moment, then reads, feeds the instrument and
    // writes its answer.
    while (stopRequested == 0) {
        const auto due = instrument.MillisecondsUntilNextOutput();
        const auto start = std::chrono::steady_clock::now();
        // Capped at 100 ms so a stop request is noticed soon; e.g. output due in 30 ms wakes at
        // 30, none due at 100.
        auto wakeAt = start + std::chrono::milliseconds(due ? std::min<uint32_t>(*due, 100) : 100);
        // Bytes on a paced line are handed on about every millisecond, and the last of them at
        // the very moment it has crossed: a reply waits for the end of what it answers.
        for (const wl::PacedLine* line : {&toInstrument, &toPc}) {
            // Wake no sooner than 1 ms for the next byte, but at the latest when the last byte
            // arrives: next at +0.2 ms and last at +0.5 ms give +0.5 ms.
            if (const auto next = line->NextByteAt()) {
                wakeAt =
                    std::min({wakeAt, std::max(*next, start + kPacedStep), *line->LastByteAt()});
            }
        }
        pollfd in{master, POLLIN, 0};
        const auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::max(wakeAt - start, std::chrono::steady_clock::duration::zero()));
        // Split into seconds and nanoseconds, e.g. 1.5 s gives {1, 500000000}.
        const timespec timeout{static_cast<time_t>(wait.count() / 1'000'000'000),
                               static_cast<long>(wait.count() % 1'000'000'000)};
        ::ppoll(&in, 1, &timeout, nullptr);
        uint8_t buffer[4096];
        // Read whether or not ppoll saw input; on a timeout n is not positive and the input stays
        // empty.
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        // Checked on every pass because the PC may change its settings at any time; a mismatch
        // spoils both directions.
        const bool matches = LineMatches(master, config.baud);
        std::string input;
        if (n > 0) {
            input.assign(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n));
            if (!matches) {
                SpoilAll(input);
            }
        }
        const auto now = std::chrono::steady_clock::now();
        // With pacing, bytes enter the line stamped now and only those that have crossed by now go
        // on.
        if (paced) {
            toInstrument.Put(input, now);
            input = toInstrument.Take(now);
        }
        if (!input.empty()) {
            instrument.Receive(std::span<const uint8_t>(
                reinterpret_cast<const uint8_t*>(input.data()), input.size()));
        }
        // Takes every byte the instrument has pending.
        std::string output = instrument.TakeOutput(instrument.PendingOutput());
        if (!matches) {
            SpoilAll(output);
        }
        if (paced) {
            toPc.Put(output, now);
            output = toPc.Take(now);
        }
        // A failed write ends the loop as a stop request would.
        if (!output.empty() && !WriteAll(master, output)) {
            break;
        }
        // Written once per completed upload; the flag resets when uploadComplete turns false, so a
        // later upload is written too.
        if (!receivedFile.empty() && instrument.uploadComplete() && !receivedWritten) {
            std::ofstream out(receivedFile, std::ios::binary | std::ios::trunc);
            const std::string& block = instrument.receivedRouteBlock();
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
            receivedWritten = true;
        }
        if (!instrument.uploadComplete()) {
            receivedWritten = false;
        }
    }
    // After stopping, the instrument's logged complaints go to stderr.
    for (const std::string& complaint : instrument.log()) {
        std::fprintf(stderr, "wayload-instrument-sim: %s\n", complaint.c_str());
    }
    // Removes the link so it does not point at a terminal that no longer exists.
    if (!linkPath.empty()) {
        ::unlink(linkPath.c_str());
    }
    if (keepOpen >= 0) {
        ::close(keepOpen);
    }
    ::close(master);
    return 0;
}
