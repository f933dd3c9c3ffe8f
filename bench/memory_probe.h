#pragma once
// What one phase cost: wall time, the CPU time of every thread of the process in user and system
// mode, and the peak of its resident memory. A phase runs either in this process (with the
// resident set's high-water mark reset at its start) or as a program of its own, whose figures
// the kernel reports when it ends.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

struct Figures {
    double wall = 0;
    double user = 0;
    double system = 0;
    int64_t peakKiB = 0;
    // CPU time the rest of the machine used meanwhile: how much the phase had to share.
    double others = 0;

    double cpu() const { return user + system; }
};

// CPU time the whole machine has used (every core, every process), from /proc/stat.
double MachineBusySeconds();

class MemoryProbe {
  public:
    // Runs `work` in this process. The peak is the resident set's high-water mark since the
    // phase began (reset by writing 5 to /proc/self/clear_refs); where the kernel refuses,
    // it is the process's lifetime peak, which `resettable` tells.
    Figures Measure(const std::function<void()>& work);
    bool resettable() const { return resettable_; }

  private:
    bool resettable_ = true;
};

// Runs `program` with `arguments` (stdout to /dev/null, stderr kept) and answers its figures, its
// peak being its maximum resident set. Throws with what it said when it fails.
Figures MeasureProgram(const std::filesystem::path& program,
                       const std::vector<std::string>& arguments,
                       const std::vector<std::string>& environment = {});

// The benchmark run as `wayload-bench --run-measured FD PROGRAM ARGUMENTS...`: runs the program
// and writes its figures and exit code to descriptor FD. MeasureProgram starts programs so.
inline constexpr std::string_view kRunMeasured = "--run-measured";
int RunMeasured(int figuresFd, char** programArgv);

}  // namespace bench
