#pragma once
// The phases measured: a tree packed into a container, listed, extracted and verified through the
// container library in this process, with a chosen number of jobs; and the same work done by
// wayload-cli as an operator runs it, including the analyzer and serial transfers, for the
// memory each command needs.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/memory_probe.h"

namespace bench {

// Packs `tree` as one project; answers its number of items.
int64_t PackTree(const std::filesystem::path& tree, const std::filesystem::path& container,
                 unsigned jobs);

struct Listing {
    int64_t items = 0;
    int64_t files = 0;
    int64_t bytes = 0;
};
Listing ListContainer(const std::filesystem::path& container);

void ExtractContainer(const std::filesystem::path& container,
                      const std::filesystem::path& destination, unsigned jobs);
void VerifyContainer(const std::filesystem::path& container, unsigned jobs);

struct CommandRun {
    std::string command;
    unsigned jobs = 0;  // 0: the command has no --jobs
    Figures figures;
    bool onTree = true;  // works on the tree's items (the serial download does not)
};

// Runs wayload-cli's pack, list, list --json, verify, extract, analyzer download and upload on
// `tree` (each command that takes --jobs once per entry of `jobs`), and a serial download from
// wayload-instrument-sim on a pseudo-terminal, all working in `work`.
std::vector<CommandRun> RunCommands(const std::filesystem::path& cli,
                                    const std::filesystem::path& tree,
                                    const std::filesystem::path& work,
                                    const std::vector<unsigned>& jobs);

// The same commands run by an earlier wayload-cli (`baseCli`, which knows no --jobs) and by this
// one with --jobs 1, alternating, `runs` times each: one job must be no slower than before.
struct BaseComparison {
    std::string command;
    Figures base;
    Figures jobsOne;
};
struct BaseComparisons {
    std::vector<BaseComparison> commands;
    bool sameBytes = true;  // both programs made the same container
};
BaseComparisons CompareWithBase(const std::filesystem::path& cli,
                                const std::filesystem::path& baseCli,
                                const std::filesystem::path& tree,
                                const std::filesystem::path& work, int runs);

}  // namespace bench
