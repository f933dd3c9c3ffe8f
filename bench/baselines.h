#pragma once
// What the phases are compared with: raw zlib on the very same files held in memory, one call per
// file on one thread (compress2 at level 1, uncompress), the same with one stream reset between
// files, and plain file I/O on the same files without zlib. Each loop is timed as a whole, wall
// and CPU, and repeated; the median is kept.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "bench/memory_probe.h"

namespace bench {

struct Baselines {
    int64_t files = 0;
    int64_t bytes = 0;
    int64_t imageBytes = 0;
    Figures compress2;
    Figures uncompress;
    Figures reusedDeflate;
    Figures reusedInflate;
    Figures readInputs;    // open, fstat, read and close each file
    Figures writeImages;   // every image into one file, as a container lays them out
    Figures readImages;    // and back
    Figures writeOutputs;  // mkdir or open, write and close each file
    bool roundTripOk = true;

    // One thread reading, compressing and writing every file; and reading, restoring and writing.
    Figures PackFloor() const;
    Figures ExtractFloor() const;
};

// Holds every file of `tree` in memory and times each loop `runs` times, working in `scratch`.
Baselines MeasureBaselines(const std::filesystem::path& tree, const std::filesystem::path& scratch,
                           int runs);

// One run of every loop, in a process of its own: the phases measured around it keep their
// memory, and the loops run in the same minutes as the phases they are compared with, whatever
// else the machine does meanwhile.
Baselines MeasureBaselinesApart(const std::filesystem::path& tree,
                                const std::filesystem::path& scratch);

// Each figure's median over the runs; the round trip holds when it held in every run.
Baselines MedianBaselines(const std::vector<Baselines>& runs);

// One compress2 and one uncompress over a whole file held in memory.
struct BigFileBaselines {
    Figures compress2;
    Figures uncompress;
    bool roundTripOk = false;
};
BigFileBaselines MeasureBigFileBaselines(const std::filesystem::path& file, int runs);

}  // namespace bench
