/*
 * Measures the cost of a piece of work, either run in this process or as a separate program, by
 * combining wall time, per-process CPU time from getrusage, the machine-wide busy time from
 * /proc/stat, and the peak resident memory. An in-process measurement syncs and trims the heap,
 * resets the high-water mark through /proc/self/clear_refs, and takes differences around the call.
 * A program is measured by re-executing this same binary in RunMeasured mode: that small helper
 * forks the program, collects its rusage with wait4, and writes the figures as text into a pipe.
 * MeasureProgram reads those figures, waits for the helper, and keeps the program's stderr in an
 * unlinked temporary file so it can report what went wrong on failure.
 */
#include "bench/memory_probe.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string_view>

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

// Returns the number that follows a field name in /proc/self/status: for example, "VmHWM:   51234
// kB" gives 51234. It returns -1 when the field is absent.
int64_t StatusFieldKiB(std::string_view field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, field.size(), field) == 0) {
            return std::strtoll(line.c_str() + field.size(), nullptr, 10);
        }
    }
    return -1;
}

double Seconds(const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

}  // namespace

double MachineBusySeconds() {
    std::ifstream stat("/proc/stat");
    std::string cpu;
    long long user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0, softirq = 0, steal = 0;
    stat >> cpu >> user >> nice >> system >> idle >> iowait >> irq >> softirq >> steal;
    // The /proc/stat counters are in clock ticks, so dividing by _SC_CLK_TCK turns them into
    // seconds. idle and iowait are read but left out of the sum, because they are not busy time.
    const double ticks = static_cast<double>(::sysconf(_SC_CLK_TCK));
    return static_cast<double>(user + nice + system + irq + softirq + steal) / ticks;
}

Figures MemoryProbe::Measure(const std::function<void()>& work) {
    // What earlier phases wrote or removed goes to the disk now, not while this phase runs: the
    // kernel's writing back and discarding would otherwise take this phase's cores and time.
    ::sync();
    // Heap freed by an earlier phase would otherwise still count as resident.
    ::malloc_trim(0);
    {
        std::ofstream clear("/proc/self/clear_refs");
        clear << "5";
        clear.flush();
        // resettable_ only ever turns false. One refused reset, or a kernel without VmHWM,
        // switches every later measurement to the lifetime peak.
        resettable_ = resettable_ && clear.good() && StatusFieldKiB("VmHWM:") >= 0;
    }
    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    const double busyBefore = MachineBusySeconds();
    const auto start = Clock::now();
    work();
    Figures figures;
    figures.wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double busyAfter = MachineBusySeconds();
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    figures.user = Seconds(after.ru_utime) - Seconds(before.ru_utime);
    figures.system = Seconds(after.ru_stime) - Seconds(before.ru_stime);
    // This is machine-wide busy time minus this process's own CPU time. For example, 10 s busy
    // with 8 s of phase CPU gives 2 s of others. The result is clamped at 0 because the two
    // counters come from different sources.
    figures.others = std::max(0.0, busyAfter - busyBefore - figures.cpu());
    // When the high-water mark cannot be reset, the fallback is ru_maxrss, which Linux reports in
    // KiB.
    figures.peakKiB = resettable_ ? StatusFieldKiB("VmHWM:") : after.ru_maxrss;
    return figures;
}

Figures MeasureProgram(const std::filesystem::path& program,
                       const std::vector<std::string>& arguments,
                       const std::vector<std::string>& environment) {
    // The file is unlinked right after creation. The open descriptor still lets the child write to
    // it and lets the parent read it back with pread.
    char errPattern[] = "/tmp/wayload-bench-stderr-XXXXXX";
    const int errFd = ::mkstemp(errPattern);
    if (errFd < 0) {
        throw std::runtime_error("cannot make a file for the program's messages");
    }
    ::unlink(errPattern);
    int figuresPipe[2];
    if (::pipe(figuresPipe) != 0) {
        ::close(errFd);
        throw std::runtime_error("cannot make a pipe");
    }
    // The program is started by this benchmark anew, in the mode of RunMeasured: a program's
    // peak as the kernel reports it includes that of the process it was started from, and this
    // one holds far more than the program measured.
    std::vector<std::string> words = {"wayload-bench", std::string(kRunMeasured),
                                      std::to_string(figuresPipe[1]), program.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    // The strings are copied because putenv keeps the pointer it is given rather than copying the
    // string.
    std::vector<std::string> settings = environment;

    ::sync();
    const double busyBefore = MachineBusySeconds();
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(errFd);
        throw std::runtime_error("cannot start " + program.string());
    }
    if (child == 0) {
        ::close(figuresPipe[0]);
        // The program's stdout is discarded and stdin reads from /dev/null, while stderr goes to
        // the temporary file.
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(errFd, STDERR_FILENO);
        for (std::string& setting : settings) {
            ::putenv(setting.data());
        }
        ::execv("/proc/self/exe", argv.data());
        ::_exit(127);
    }
    ::close(figuresPipe[1]);
    std::string reply;
    char buffer[256];
    // The loop reads until end of file, which comes only after the helper closes its write end.
    // Because the write end was closed in this process first, the loop cannot wait on its own
    // copy. Interrupted reads are retried, and any other error ends the loop with what has arrived
    // so far.
    for (ssize_t n; (n = ::read(figuresPipe[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0) {
            reply.append(buffer, static_cast<size_t>(n));
        } else if (errno != EINTR) {
            break;
        }
    }
    ::close(figuresPipe[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    const double busyAfter = MachineBusySeconds();
    Figures figures;
    int programStatus = -1;
    // The reply must have exactly five fields; a short or empty reply leaves read false, which is
    // treated as a failure.
    const bool read =
        std::sscanf(reply.c_str(), "%lf %lf %lf %lld %d", &figures.wall, &figures.user,
                    &figures.system, reinterpret_cast<long long*>(&figures.peakKiB),
                    &programStatus) == 5;
    // The helper's own start and end count as others' work: a few milliseconds.
    figures.others = std::max(0.0, busyAfter - busyBefore - figures.cpu());
    // On failure, up to 4096 bytes of the program's stderr are read from the start of the
    // temporary file and put into the exception message.
    if (!read || programStatus != 0) {
        std::string said(4096, '\0');
        const ssize_t n = ::pread(errFd, said.data(), said.size(), 0);
        said.resize(n > 0 ? static_cast<size_t>(n) : 0);
        ::close(errFd);
        throw std::runtime_error(program.filename().string() + " " + arguments.front() +
                                 " failed: " + said);
    }
    ::close(errFd);
    return figures;
}

// The timer starts before the fork, so the wall time includes starting the program.
int RunMeasured(int figuresFd, char** programArgv) {
    const auto start = Clock::now();
    const pid_t child = ::fork();
    if (child < 0) {
        return 127;
    }
    if (child == 0) {
        ::close(figuresFd);
        ::execv(programArgv[0], programArgv);
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4 gives the usage of this single child alone, so the figures exclude this helper's own
    // memory and CPU time.
    while (::wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    // A program killed by a signal reports 128, which MeasureProgram treats as a failure like any
    // nonzero code.
    const int exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    const std::string reply = std::to_string(wall) + " " + std::to_string(Seconds(usage.ru_utime)) +
                              " " + std::to_string(Seconds(usage.ru_stime)) + " " +
                              std::to_string(usage.ru_maxrss) + " " + std::to_string(exitCode);
    const ssize_t written = ::write(figuresFd, reply.data(), reply.size());
    ::close(figuresFd);
    // A short write makes the helper exit with 1. The figures that did arrive then fail to parse,
    // and MeasureProgram reports the failure.
    return written == static_cast<ssize_t>(reply.size()) ? 0 : 1;
}

}  // namespace bench
