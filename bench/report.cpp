/*
 * Turns repeated measurements into medians and prints them as fixed-width tables with printf.
 * Median takes each field's median independently, so a median Figures may mix values from
 * different runs. PrintFigures derives throughput, time per item and peak MiB, and prints "-"
 * where a column does not apply. PrintRatio divides a reference by a phase on wall and CPU time
 * and can check the wall ratio against a goal.
 */
#include "bench/report.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace bench {
namespace {

// Throughput uses decimal megabytes (10^6 bytes), while the peak column uses MiB (KiB / 1024).
constexpr double kMB = 1e6;

// The vector arrives by value, so sorting leaves the caller's copy untouched. An empty list yields
// a value-initialised Value. An even count averages the two middle values: {3, 1, 4, 2} sorts to 1
// 2 3 4 and gives 2.5 as double but 2 as int64_t, since integer division truncates.
template <typename Value>
Value MedianOf(std::vector<Value> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    if (n == 0) {
        return Value{};
    }
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

// Every field gets its own median, so the returned wall and peak need not come from the same run.
Figures Median(std::vector<Figures> runs) {
    std::vector<double> wall;
    std::vector<double> user;
    std::vector<double> system;
    std::vector<int64_t> peak;
    std::vector<double> others;
    for (const Figures& run : runs) {
        wall.push_back(run.wall);
        user.push_back(run.user);
        system.push_back(run.system);
        peak.push_back(run.peakKiB);
        others.push_back(run.others);
    }
    return {MedianOf(wall), MedianOf(user), MedianOf(system), MedianOf(peak), MedianOf(others)};
}

std::string LoadAverage() {
    std::ifstream loadavg("/proc/loadavg");
    std::string one;
    std::string five;
    std::string fifteen;
    // Reads the first three whitespace-separated fields, the 1-, 5- and 15-minute averages; if the
    // file cannot be read, they stay empty.
    loadavg >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

void PrintFiguresHeader(const char* first) {
    std::printf("  %-40s %4s %8s %8s %8s %8s %8s %8s %8s %8s\n", first, "jobs", "wall s", "user s",
                "sys s", "cpu s", "others s", "MB/s", "us/item", "peak MiB");
}

void PrintFigures(const std::string& name, unsigned jobs, const Figures& figures, int64_t bytes,
                  int64_t items, bool showPeak) {
    // A zero job count prints "-", meaning the command takes no --jobs.
    char jobsText[16] = "-";
    if (jobs > 0) {
        std::snprintf(jobsText, sizeof jobsText, "%u", jobs);
    }
    char throughput[16] = "-";
    // For example, 400000000 bytes in 2 s of wall time prints 200.0.
    if (bytes > 0 && figures.wall > 0) {
        std::snprintf(throughput, sizeof throughput, "%.1f",
                      static_cast<double>(bytes) / kMB / figures.wall);
    }
    char perItem[16] = "-";
    // For example, 0.5 s of wall time over 10000 items prints 50.00 microseconds per item.
    if (items > 0) {
        std::snprintf(perItem, sizeof perItem, "%.2f",
                      figures.wall * 1e6 / static_cast<double>(items));
    }
    char peak[16] = "-";
    if (showPeak) {
        // peakKiB is in KiB, so 204800 prints as 200.0.
        std::snprintf(peak, sizeof peak, "%.1f", static_cast<double>(figures.peakKiB) / 1024);
    }
    std::printf("  %-40s %4s %8.3f %8.3f %8.3f %8.3f %8.3f %8s %8s %8s\n", name.c_str(), jobsText,
                figures.wall, figures.user, figures.system, figures.cpu(), figures.others,
                throughput, perItem, peak);
}

void PrintRatioHeader() {
    std::printf("  %-54s %8s %8s  %s\n", "reference time / phase time (above 1: phase faster)",
                "on wall", "on CPU", "");
}

void PrintRatio(const std::string& what, const Figures& phase, const Figures& reference,
                double goal) {
    // A zero phase time yields a ratio of 0 instead of dividing by zero. For example, a 3.0 s
    // reference over a 1.5 s phase gives 2.00.
    const double onWall = phase.wall > 0 ? reference.wall / phase.wall : 0;
    const double onCpu = phase.cpu() > 0 ? reference.cpu() / phase.cpu() : 0;
    char verdict[64] = "";
    // Only the wall ratio is checked against the goal; a goal of 1.5 against a ratio of 2.00
    // prints "met".
    if (goal > 0) {
        std::snprintf(verdict, sizeof verdict, "goal %.2f on wall: %s", goal,
                      onWall >= goal ? "met" : "NOT met");
    }
    std::printf("  %-54s %8.2f %8.2f  %s\n", what.c_str(), onWall, onCpu, verdict);
}

}  // namespace bench
