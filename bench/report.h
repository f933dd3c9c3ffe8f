#pragma once
// The benchmark's report: medians of repeated runs, tables of phases and baselines with wall and
// CPU time side by side, and the ratios between them on both.

#include <cstdint>
#include <string>
#include <vector>

#include "bench/memory_probe.h"

namespace bench {

// Each figure's median over the runs (the peak's too).
Figures Median(std::vector<Figures> runs);

// "0.52 0.61 0.70": how busy the machine was, from /proc/loadavg.
std::string LoadAverage();

// A table of phases or loops: name, jobs (0: none), wall, user, sys, CPU, throughput and time per
// item where given (0: left empty), peak memory (negative: left empty).
void PrintFiguresHeader(const char* first);
void PrintFigures(const std::string& name, unsigned jobs, const Figures& figures, int64_t bytes,
                  int64_t items, bool showPeak = true);

// One line of ratios: reference / phase on wall time and on CPU time, and whether the wall ratio
// reaches `goal` (0: no goal).
void PrintRatioHeader();
void PrintRatio(const std::string& what, const Figures& phase, const Figures& reference,
                double goal = 0);

}  // namespace bench
