#pragma once
// What the phases are compared with, on the very same files, one thread: the plain programs a
// container could be made and unpacked with, a loop that reads each file, compresses it with one
// compress2 call at level 1 and appends the image to one file, and a loop that reads each image,
// restores it with one uncompress call and writes its file; then their parts alone: raw zlib on
// the files held in memory (one call per file, and one stream reset between files) and the plain
// file I/O without zlib. Each loop is timed as a whole, wall and CPU, and repeated; the median is
// kept.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "bench/memory_probe.h"

namespace bench {

struct Baselines {
    int64_t files = 0;
    int64_t bytes = 0;
    int64_t imageBytes = 0;
    // The whole loops, file I/O included.
    Figures compress2Loop;
    Figures uncompressLoop;
    // zlib alone, on the files held in memory.
    Figures compress2;
    Figures uncompress;
    Figures reusedDeflate;
    Figures reusedInflate;
    Figures readInputs;    // open, fstat, read and close each file
    Figures writeImages;   // every image into one file, as a container lays them out
    Figures readImages;    // and back
    Figures writeOutputs;  // mkdir or open, write and close each file
    bool roundTripOk = true;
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
    // The whole loops, file I/O included.
    Figures compress2Loop;
    Figures uncompressLoop;
    // zlib alone, on the files held in memory.
    Figures compress2;
    Figures uncompress;
    bool roundTripOk = false;
};
BigFileBaselines MeasureBigFileBaselines(const std::filesystem::path& file, int runs);

}  // namespace bench
