// wayload-bench: how fast containers are packed, listed, extracted and verified with one and with
// several jobs, next to raw zlib working on the very same bytes on one thread, and how much
// memory each phase and each wayload-cli command needs. Every phase runs several times and the
// median is shown, wall time beside CPU time, so that a machine shared with other work still
// gives figures that can be judged. Built with the project, run by hand.

#include <zlib.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/baselines.h"
#include "bench/memory_probe.h"
#include "bench/phases.h"
#include "bench/report.h"
#include "bench/tree_generation.h"
#include "container/container_file.h"
#include "container/ordered_work.h"
#include "fs/file_ops.h"

namespace bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int64_t kMiB = 1024 * 1024;
constexpr double kMB = 1e6;
// The goals, as speed-ups on wall time over one thread running raw zlib on the same files.
constexpr double kPackGoal = 1.7;
// These goals reach PrintRatio only for job counts above one; the one-job rows pass 0 instead.
constexpr double kExtractGoal = 1.5;

// Each default here is also what --help shows, because every option registered in main captures
// its default string. An empty baseCli skips the comparison with an earlier wayload-cli. The flags
// baselines, commands and extract are set from the negated --no-* flags only after parsing.
struct Options {
    TreeOptions tree;
    int64_t bigFileMiB = 400;
    int runs = 3;
    unsigned jobs = wl::DefaultJobs();
    bool baselines = true;
    bool commands = true;
    bool extract = true;
    fs::path cli = WAYLOAD_CLI_PATH;
    fs::path baseCli;
    fs::path work;
};

// Status on stderr with the seconds since the start, so that a slow step outside the timed
// phases (generation, checking, clean-up) shows too.
void Status(const std::string& text) {
    // The static start is set on the first call, so the seconds count from the first status line,
    // not from the program's start.
    static const auto start = Clock::now();
    std::fprintf(stderr, "[%7.2f s] %s\n",
                 std::chrono::duration<double>(Clock::now() - start).count(), text.c_str());
}

// The medians of the phases of one job count.
struct JobFigures {
    // The extract figures stay empty when extraction is turned off, and the verify figures stay
    // empty for the big-file scenario, which does not verify.
    unsigned jobs = 1;
    Figures pack;
    Figures extract;
    Figures verify;
};

// items and containerBytes are overwritten by every pack, so they hold the last run's values.
// sameBytes and extractedMatches start true and are only ANDed, so a single mismatch sticks.
// extracted stays false until an extract phase runs, which lets the printout say "not extracted"
// rather than "yes".
struct TreeResults {
    TreeFacts facts;
    Baselines baselines;
    int64_t items = 0;
    int64_t containerBytes = 0;
    bool sameBytes = true;
    bool extracted = false;
    bool extractedMatches = true;
    Figures list;
    std::vector<JobFigures> byJobs;
};

// The list always starts with one job, and options.jobs is added only when it is above one. For
// example, --jobs 8 gives {1, 8}, while --jobs 1 gives {1}, and then PrintScaling prints nothing.
std::vector<unsigned> JobCounts(const Options& options) {
    std::vector<unsigned> counts = {1};
    if (options.jobs > 1) {
        counts.push_back(options.jobs);
    }
    return counts;
}

// Every phase with every job count, run after run; the job counts alternate within a run, so
// that a change in the machine's load meets all of them alike.
TreeResults RunTree(const BenchFolder& folder, const Options& options, const fs::path& tree,
                    const TreeFacts& facts) {
    // The probe is shared by every phase here. Its resettable flag, once false, stays false for
    // the rest of the tree's phases.
    TreeResults results;
    results.facts = facts;
    MemoryProbe probe;
    const std::vector<unsigned> counts = JobCounts(options);
    // The outer index follows counts, and the inner vectors collect one Figures per run; medians
    // are taken only after every run has finished.
    std::vector<std::vector<Figures>> pack(counts.size());
    std::vector<std::vector<Figures>> extract(counts.size());
    std::vector<std::vector<Figures>> verify(counts.size());
    std::vector<Figures> list;
    std::vector<Baselines> baselines;
    for (int run = 0; run < options.runs; ++run) {
        if (options.baselines) {
            Status("run " + std::to_string(run + 1) + ": raw zlib and plain I/O on one thread");
            // The baselines are measured once per run, before the job counts, so they share the
            // same stretch of machine load.
            baselines.push_back(MeasureBaselinesApart(tree, folder.path()));
        }
        for (size_t j = 0; j < counts.size(); ++j) {
            const unsigned jobs = counts[j];
            // There is one container per job count, for example tree-4.rdx. Each run overwrites
            // it, and Run deletes all of them after this function returns.
            const fs::path container = folder / ("tree-" + std::to_string(jobs) + ".rdx");
            Status("run " + std::to_string(run + 1) + ", " + std::to_string(jobs) +
                   " jobs: packing");
            pack[j].push_back(
                probe.Measure([&] { results.items = PackTree(tree, container, jobs); }));
            results.containerBytes = static_cast<int64_t>(fs::file_size(container));
            // The byte and tree comparisons run in the first run only, because later runs rebuild
            // the same inputs with the same job counts.
            if (run == 0) {
                // The container must not depend on the number of jobs.
                Status("comparing the container's bytes");
                // counts[0] is always 1 and is packed first, so tree-1.rdx already exists here.
                // For j == 0 it is compared with itself, so only the larger job counts can clear
                // sameBytes.
                const fs::path first = folder / "tree-1.rdx";
                results.sameBytes = results.sameBytes && SameFile(first, container);
            }
            if (options.extract) {
                Status("extracting");
                const fs::path destination = FreshFolder(folder.path(), "out");
                extract[j].push_back(
                    probe.Measure([&] { ExtractContainer(container, destination, jobs); }));
                results.extracted = true;
                if (run == 0) {
                    Status("comparing the extracted tree");
                    results.extractedMatches =
                        results.extractedMatches && SameTree(tree, destination);
                }
            }
            Status("verifying");
            verify[j].push_back(probe.Measure([&] { VerifyContainer(container, jobs); }));
            // Listing takes no job count, so it runs once per run, alongside the first job count.
            if (j == 0) {
                Status("listing");
                Listing listing;
                list.push_back(probe.Measure([&] { listing = ListContainer(container); }));
                // The listing is checked against the item count from the last pack and the byte
                // total from generation. A mismatch throws, which ends the whole benchmark with
                // exit code 2 in main.
                if (listing.items != results.items || listing.bytes != results.facts.bytes()) {
                    throw std::runtime_error("the listing does not match what was packed");
                }
            }
        }
    }
    // Medians are taken per phase across runs; see the file's opening comment for why.
    results.list = Median(list);
    results.baselines = MedianBaselines(baselines);
    for (size_t j = 0; j < counts.size(); ++j) {
        results.byJobs.push_back(
            {counts[j], Median(pack[j]), Median(extract[j]), Median(verify[j])});
    }
    return results;
}

struct BigFileResults {
    int64_t bytes = 0;
    int64_t containerBytes = 0;
    bool matches = true;
    std::vector<JobFigures> byJobs;
    BigFileBaselines raw;
};

// One large text-like file: its image is one zlib stream, so one thread makes it whatever the
// job count; only its reading and writing can overlap with the compressing.
BigFileResults RunBigFile(const BenchFolder& folder, const Options& options) {
    // The bytes field holds the size in bytes, not MiB: the default 400 MiB becomes 419430400
    // bytes.
    BigFileResults results;
    results.bytes = options.bigFileMiB * kMiB;
    const fs::path tree = folder / "big-tree";
    MakeFolder(tree);
    Status("big file: generating");
    // The seed is offset by one from the tree's seed, so the big file's content is generated from
    // a seed other than the tree's.
    GenerateTextFile(tree / "big.txt", results.bytes, options.tree.seed + 1);
    MemoryProbe probe;
    for (const unsigned jobs : JobCounts(options)) {
        std::vector<Figures> pack;
        std::vector<Figures> extract;
        // A single container path serves every job count. It is overwritten by each pack and
        // deleted once that count's runs are done.
        const fs::path container = folder / "big.rdx";
        for (int run = 0; run < options.runs; ++run) {
            Status("big file: packing and extracting with " + std::to_string(jobs) + " jobs");
            pack.push_back(probe.Measure([&] { PackTree(tree, container, jobs); }));
            const fs::path destination = FreshFolder(folder.path(), "big-out");
            extract.push_back(
                probe.Measure([&] { ExtractContainer(container, destination, jobs); }));
            if (run == 0) {
                results.matches = results.matches && SameTree(tree, destination);
            }
            // Only the extracted file is removed; the destination folder comes from FreshFolder
            // again in the next run.
            wl::DeleteTree(destination / "big.txt");
        }
        // The size is read after the last run of this job count, before the container is deleted.
        results.containerBytes = static_cast<int64_t>(fs::file_size(container));
        wl::DeleteTree(container);
        // The verify slot is left empty because this scenario never verifies.
        results.byJobs.push_back({jobs, Median(pack), Median(extract), {}});
    }
    if (options.baselines) {
        Status("big file: raw zlib");
        // The raw zlib figures are measured once, after every job count, with the same number of
        // runs.
        results.raw = MeasureBigFileBaselines(tree / "big.txt", options.runs);
    }
    wl::DeleteTree(tree);
    return results;
}

void PrintHeader(const BenchFolder& folder, const Options& options, const MemoryProbe& probe,
                 const std::string& loadBefore) {
    std::printf(
        "wayload-bench: containers packed, listed, extracted and verified, next to raw zlib\n");
#ifdef __OPTIMIZE__
    // __OPTIMIZE__ is defined by GCC and Clang when optimisation is enabled, which is why the
    // build label depends on it.
    const char* build = "optimised";
#else
    const char* build = "NOT optimised (figures are not representative)";
#endif
    std::printf("  build %s; zlib %s; %u hardware threads; jobs compared: 1", build, zlibVersion(),
                std::thread::hardware_concurrency());
    if (options.jobs > 1) {
        std::printf(" and %u", options.jobs);
    }
    std::printf("; %d runs of each, medians shown\n", options.runs);
    // LoadAverage is called again here, at print time after every phase has finished, and that
    // call supplies the "after" figure.
    std::printf("  load average (1, 5, 15 min) before: %s; after: %s\n", loadBefore.c_str(),
                LoadAverage().c_str());
    std::printf("  work folder %s (removed at the end)\n", folder.path().c_str());
    std::printf(
        "  Inputs were just written and containers just made: reads come from the page cache,\n"
        "  so the figures are CPU and file-system costs, not disk speed. cpu = user + sys of\n"
        "  all threads (getrusage); others = CPU time the rest of the machine used meanwhile\n"
        "  (/proc/stat), which the phase had to share its cores with. MB = 10^6 bytes,\n"
        "  throughput in uncompressed bytes per second of wall time. Peak: the resident set's\n"
        "  high-water mark during the phase%s.\n",
        probe.resettable() ? " (VmHWM, reset at its start)" : " (lifetime peak: no reset)");
}

void PrintTree(const Options& options, const TreeResults& results) {
    const TreeFacts& facts = results.facts;
    std::printf(
        "\nTree: %lld small files (%.1f MB, %lld..%lld bytes) + %lld large files (%.1f MB) in "
        "%lld folders;\n",
        static_cast<long long>(facts.smallFiles), static_cast<double>(facts.smallBytes) / kMB,
        static_cast<long long>(options.tree.smallMin),
        static_cast<long long>(options.tree.smallMax), static_cast<long long>(facts.largeFiles),
        static_cast<double>(facts.largeBytes) / kMB, static_cast<long long>(facts.folders));
    std::printf("  half text-like, half random; %lld items, %.1f MB in all, generated in %.1f s.\n",
                static_cast<long long>(results.items), static_cast<double>(facts.bytes()) / kMB,
                facts.seconds);
    std::printf(
        "  Container %.1f MB (%.3f of the input); the same bytes with every job count: %s; "
        "extracted tree identical: %s\n\n",
        static_cast<double>(results.containerBytes) / kMB,
        static_cast<double>(results.containerBytes) /
            static_cast<double>(std::max<int64_t>(1, facts.bytes())),
        results.sameBytes ? "yes" : "NO",
        !results.extracted         ? "not extracted"
        : results.extractedMatches ? "yes"
                                   : "NO");
    PrintFiguresHeader("phase");
    for (const JobFigures& jobs : results.byJobs) {
        PrintFigures("pack", jobs.jobs, jobs.pack, facts.bytes(), results.items);
    }
    // The list row gets job count 0 and byte count 0, since listing has no job count and reads no
    // file contents.
    PrintFigures("list", 0, results.list, 0, results.items);
    for (const JobFigures& jobs : results.byJobs) {
        if (results.extracted) {
            PrintFigures("extract", jobs.jobs, jobs.extract, facts.bytes(), results.items);
        }
    }
    for (const JobFigures& jobs : results.byJobs) {
        PrintFigures("verify", jobs.jobs, jobs.verify, facts.bytes(), results.items);
    }
}

void PrintBaselines(const TreeResults& results, const Baselines& base) {
    std::printf("\n  One thread on the same %lld files (raw images %.1f MB, round trip %s):\n",
                static_cast<long long>(base.files), static_cast<double>(base.imageBytes) / kMB,
                base.roundTripOk ? "exact" : "FAILED");
    PrintFiguresHeader("loop");
    // Only the zlib rows are given the uncompressed byte total; the plain I/O rows get 0.
    const int64_t bytes = base.bytes;
    PrintFigures("compress2 loop: read, compress2, write", 0, base.compress2Loop, bytes, 0, false);
    PrintFigures("uncompress loop: read, uncompress, write", 0, base.uncompressLoop, bytes, 0,
                 false);
    PrintFigures("compress2 level 1 alone, in memory", 0, base.compress2, bytes, 0, false);
    PrintFigures("uncompress alone, in memory", 0, base.uncompress, bytes, 0, false);
    PrintFigures("deflate, one stream reset between files", 0, base.reusedDeflate, bytes, 0, false);
    PrintFigures("inflate, one stream reset between files", 0, base.reusedInflate, bytes, 0, false);
    PrintFigures("read every input", 0, base.readInputs, 0, 0, false);
    PrintFigures("write every image into one file", 0, base.writeImages, 0, 0, false);
    PrintFigures("read every image back", 0, base.readImages, 0, 0, false);
    PrintFigures("write every output (mkdir/open/write)", 0, base.writeOutputs, 0, 0, false);

    std::printf("\n");
    PrintRatioHeader();
    for (const JobFigures& jobs : results.byJobs) {
        const std::string suffix = " (" + std::to_string(jobs.jobs) + " jobs)";
        const bool parallel = jobs.jobs > 1;
        // Only the parallel rows carry a goal, which is the speed-up pack must reach over the
        // single-threaded compress2 loop.
        PrintRatio("compress2 loop / pack" + suffix, jobs.pack, base.compress2Loop,
                   parallel ? kPackGoal : 0);
        PrintRatio("compress2 alone / pack" + suffix, jobs.pack, base.compress2);
        if (results.extracted) {
            PrintRatio("uncompress loop / extract" + suffix, jobs.extract, base.uncompressLoop,
                       parallel ? kExtractGoal : 0);
            PrintRatio("uncompress alone / extract" + suffix, jobs.extract, base.uncompress);
        }
        PrintRatio("uncompress alone / verify" + suffix, jobs.verify, base.uncompress);
    }
}

void PrintScaling(const TreeResults& results) {
    // With a single entry, which happens when --jobs is 1, there is nothing to compare against, so
    // no scaling table is printed.
    if (results.byJobs.size() < 2) {
        return;
    }
    const JobFigures& one = results.byJobs.front();
    const JobFigures& many = results.byJobs.back();
    const std::string name = std::to_string(many.jobs) + " jobs";
    std::printf("\n  Thread scaling (1 job / %s):\n", name.c_str());
    PrintRatioHeader();
    // As in the baseline ratios, the figures being judged come first and the reference second,
    // which here is the one-job figures.
    PrintRatio("pack with 1 job / pack with " + name, many.pack, one.pack);
    if (results.extracted) {
        PrintRatio("extract with 1 job / extract with " + name, many.extract, one.extract);
    }
    PrintRatio("verify with 1 job / verify with " + name, many.verify, one.verify);
}

void PrintBigFile(const Options& options, const BigFileResults& big) {
    std::printf(
        "\nOne text-like file of %lld MiB: container %.1f MB; extracted file identical: %s\n",
        static_cast<long long>(options.bigFileMiB), static_cast<double>(big.containerBytes) / kMB,
        big.matches ? "yes" : "NO");
    PrintFiguresHeader("phase");
    for (const JobFigures& jobs : big.byJobs) {
        PrintFigures("pack", jobs.jobs, jobs.pack, big.bytes, 0);
        PrintFigures("extract", jobs.jobs, jobs.extract, big.bytes, 0);
    }
    // Without baselines, the big file's raw zlib figures were never measured, so only the phase
    // rows are printed.
    if (!options.baselines) {
        return;
    }
    PrintFigures("compress2 level 1, one call, in memory", 0, big.raw.compress2, big.bytes, 0,
                 false);
    PrintFigures("uncompress, one call, in memory", 0, big.raw.uncompress, big.bytes, 0, false);
    std::printf("  raw round trip %s\n", big.raw.roundTripOk ? "exact" : "FAILED");
    PrintRatioHeader();
    for (const JobFigures& jobs : big.byJobs) {
        const std::string suffix = " (" + std::to_string(jobs.jobs) + " jobs)";
        PrintRatio("compress2 / pack" + suffix, jobs.pack, big.raw.compress2);
        PrintRatio("uncompress / extract" + suffix, jobs.extract, big.raw.uncompress);
    }
}

void PrintCommands(const std::vector<CommandRun>& runs, const TreeResults& results) {
    std::printf(
        "\n  wayload-cli on the same tree, one run each (peak: the process's largest resident "
        "set;\n  pack and extract include bringing their files onto the disk):\n");
    PrintFiguresHeader("command");
    for (const CommandRun& run : runs) {
        // Only commands that ran on the generated tree get the tree's item count.
        PrintFigures(run.command, run.jobs, run.figures, 0, run.onTree ? results.items : 0);
    }
}

void PrintBaseComparison(const Options& options, const BaseComparisons& comparison,
                         const TreeResults& results) {
    std::printf(
        "\n  An earlier wayload-cli (%s) and this one with --jobs 1, the same commands\n"
        "  alternating, %d runs each, medians; the same container from both: %s\n",
        options.baseCli.c_str(), options.runs, comparison.sameBytes ? "yes" : "NO");
    PrintFiguresHeader("command");
    for (const BaseComparison& command : comparison.commands) {
        // The earlier program's rows have job count 0, because that program takes no --jobs
        // option.
        PrintFigures(command.command + " (earlier)", 0, command.base, 0, results.items);
        PrintFigures(command.command + " (this, --jobs 1)", 1, command.jobsOne, 0, results.items);
    }
    PrintRatioHeader();
    for (const BaseComparison& command : comparison.commands) {
        PrintRatio("earlier / this with --jobs 1: " + command.command, command.jobsOne,
                   command.base);
    }
}

int Run(const Options& options) {
    // This is the size of each large file if the total is split evenly: for example, 400 MiB over
    // 4 files gives 104857600 bytes each, and 0 large files gives 0. The check runs before
    // anything is generated, so an oversized request fails at once.
    const int64_t largest =
        options.tree.largeFiles > 0 ? options.tree.largeMiB * kMiB / options.tree.largeFiles : 0;
    if (largest > BDL::ContainerFile::kLargestFile ||
        options.bigFileMiB * kMiB > BDL::ContainerFile::kLargestFile) {
        throw std::runtime_error("a file would exceed the largest file a container takes");
    }
    // The load average is taken before the work folder and the tree exist, so it reflects the
    // machine before the benchmark's own load.
    const std::string loadBefore = LoadAverage();
    BenchFolder folder(options.work);
    const fs::path tree = folder / "tree";
    Status("generating the tree");
    const TreeResults results = RunTree(folder, options, tree, GenerateTree(tree, options.tree));
    // Only the containers are deleted. The generated tree stays, because the comparison and
    // command steps below pack and extract it again.
    for (const unsigned jobs : JobCounts(options)) {
        wl::DeleteTree(folder / ("tree-" + std::to_string(jobs) + ".rdx"));
    }

    BaseComparisons comparison;
    if (!options.baseCli.empty()) {
        Status("an earlier wayload-cli beside this one with --jobs 1");
        comparison =
            CompareWithBase(options.cli, options.baseCli, tree, folder.path(), options.runs);
    }
    std::vector<CommandRun> commands;
    if (options.commands) {
        Status("wayload-cli commands");
        commands = RunCommands(options.cli, tree, folder.path(), JobCounts(options));
    }
    BigFileResults big;
    if (options.bigFileMiB > 0) {
        big = RunBigFile(folder, options);
    }

    // This probe is made fresh for the header, which reads its resettable flag.
    MemoryProbe probe;
    PrintHeader(folder, options, probe, loadBefore);
    PrintTree(options, results);
    if (options.baselines) {
        PrintBaselines(results, results.baselines);
    }
    PrintScaling(results);
    if (!options.baseCli.empty()) {
        PrintBaseComparison(options, comparison, results);
    }
    if (options.commands) {
        PrintCommands(commands, results);
    }
    if (options.bigFileMiB > 0) {
        PrintBigFile(options, big);
    }
    // Flushing stdout first keeps the report ahead of the status line on stderr when both go to
    // the same terminal.
    std::fflush(stdout);
    Status("removing the work folder");
    // A mismatched container, tree, or big file, or a failed round trip, makes the exit code 1.
    // The big file's raw round trip counts only when its baselines ran, meaning baselines were on
    // and the big file was not skipped.
    const bool ok = results.sameBytes && results.extractedMatches && comparison.sameBytes &&
                    results.baselines.roundTripOk && big.matches &&
                    (big.raw.roundTripOk || !options.baselines || options.bigFileMiB == 0);
    return ok ? 0 : 1;
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
    // Helper mode is recognised before CLI parsing, because the words after the pipe descriptor
    // are the measured program's own arguments and must not be parsed here. argv[1] is compared as
    // a string_view, so the comparison is by content.
    if (argc >= 4 && argv[1] == bench::kRunMeasured) {
        return bench::RunMeasured(std::atoi(argv[2]), argv + 3);
    }
    bench::Options options;
    CLI::App app{
        "Times packing, listing, extracting and verifying containers with one and with several "
        "jobs against raw zlib on one thread, and the peak memory of each phase and each "
        "wayload-cli command."};
    app.add_option("--small", options.tree.smallFiles, "Number of small files")
        ->check(CLI::NonNegativeNumber)
        ->capture_default_str();
    app.add_option("--small-min", options.tree.smallMin, "Smallest size of a small file")
        ->check(CLI::NonNegativeNumber)
        ->capture_default_str();
    app.add_option("--small-max", options.tree.smallMax, "Largest size of a small file")
        ->check(CLI::NonNegativeNumber)
        ->capture_default_str();
    app.add_option("--files-per-folder", options.tree.filesPerFolder, "Small files per folder")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    app.add_option("--large-mib", options.tree.largeMiB, "Total size of the large files in MiB")
        ->check(CLI::NonNegativeNumber)
        ->capture_default_str();
    app.add_option("--large-count", options.tree.largeFiles, "Number of large files")
        ->check(CLI::NonNegativeNumber)
        ->capture_default_str();
    app.add_option("--big-file-mib", options.bigFileMiB,
                   "Size of the single big file scenario in MiB; 0 skips it")
        ->check(CLI::NonNegativeNumber)
        ->capture_default_str();
    app.add_option("--seed", options.tree.seed, "Seed of the generated content");
    app.add_option("--runs", options.runs, "Runs of each phase; the median is shown")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    app.add_option("--jobs", options.jobs, "Jobs compared with one job")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    app.add_option("--cli", options.cli, "The wayload-cli whose commands are measured")
        ->capture_default_str();
    app.add_option("--base-cli", options.baseCli,
                   "An earlier wayload-cli (without --jobs) to compare with this one's --jobs 1");
    app.add_option("--work", options.work,
                   "Where the benchmark's folder is made (default: $TMPDIR or /tmp/wayload-UID); "
                   "best away from folders where other programs create and delete many files");
    // CLI11 flags set true when present, so the "no" flags are inverted into Options after
    // parsing.
    bool noBaselines = false;
    bool noCommands = false;
    bool noExtract = false;
    app.add_flag("--no-baselines", noBaselines, "No raw zlib and plain I/O comparison");
    app.add_flag("--no-commands", noCommands, "No wayload-cli commands");
    app.add_flag("--no-extract", noExtract,
                 "No extract phase (for trees too large to unpack more than once)");
    CLI11_PARSE(app, argc, argv);
    options.baselines = !noBaselines;
    options.commands = !noCommands;
    options.extract = !noExtract;
    // Any exception thrown during the run, such as a listing mismatch or a failed command, is
    // reported on stderr and gives exit code 2, which is distinct from the 1 returned for
    // mismatched results.
    try {
        return bench::Run(options);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "wayload-bench: %s\n", failure.what());
        return 2;
    }
}
