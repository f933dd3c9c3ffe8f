/*
 * Measures the benchmark's phases in two ways. The first is packing, listing, extracting and
 * verifying a tree through BDL::ContainerFile inside this process, each phase turning a library
 * failure into std::runtime_error. The second is timing wayload-cli runs with MeasureProgram and
 * comparing this program against an earlier one. Every library phase builds its own ContainerFile
 * and sets the job count before Create or Open. The CLI runs depend on order: pack writes the
 * container that verify, extract and list then read, and the analyzer download writes the file the
 * upload sends.
 */
#include "bench/phases.h"

#include <array>
#include <stdexcept>

#include "bench/report.h"
#include "bench/tree_generation.h"
#include "common/utf16.h"
#include "container/container_file.h"
#include "fs/file_ops.h"
#include "tests/support/sim_process.h"

namespace bench {
namespace {

namespace fs = std::filesystem;

// The library reports errors as UTF-16; std::runtime_error needs narrow text, so each message goes
// through UTF-8.
std::string Narrow(const std::u16string& text) {
    return wl::Utf16ToUtf8(text);
}

// Turns a failed Open into an exception carrying the container's own LastError text, so callers
// only see success or a throw.
void OpenContainer(BDL::ContainerFile& file, const fs::path& container) {
    if (!file.Open(container)) {
        throw std::runtime_error("cannot open the container: " + Narrow(file.LastError()));
    }
}

// Only the project at index 0 is used. PackTree adds one folder, so containers made here hold one
// project, and any further projects are ignored by extract and verify.
const BDL::Project& OnlyProject(BDL::ContainerFile& file) {
    const BDL::Project* project = file.GetProjectList().projects.Get(0);
    if (project == nullptr) {
        throw std::runtime_error("the container holds no project");
    }
    return *project;
}

// The size of each block the simulated serial instrument hands out.
constexpr int64_t kSerialBlockBytes = 1024 * 1024;

}  // namespace

// The job count is set before Create so that AddFolder packs with it.
int64_t PackTree(const fs::path& tree, const fs::path& container, unsigned jobs) {
    BDL::ContainerFile file;
    file.SetJobs(jobs);
    if (!file.Create(container)) {
        throw std::runtime_error("cannot create the container: " + Narrow(file.LastError()));
    }
    std::u16string error;
    const BDL::Project* project = file.AddFolder(u"bench", 2, tree, nullptr, 0, 100, error);
    if (project == nullptr) {
        throw std::runtime_error("packing failed: " + Narrow(error));
    }
    // The count is read from the project AddFolder returned while the file is still open, before
    // Finish and Close.
    const int64_t items = project->items.Count();
    int cause = 0;
    // Close runs only after Finish succeeds. When Close is the one that fails, the message carries
    // whatever cause Finish left.
    if (!file.Finish(cause) || !file.Close()) {
        throw std::runtime_error("finishing the container failed, cause " + std::to_string(cause));
    }
    return items;
}

// Unlike extract and verify, listing sums over every project. Items counts every entry, folders
// included, while files and bytes count only kFile entries.
Listing ListContainer(const fs::path& container) {
    BDL::ContainerFile file;
    OpenContainer(file, container);
    Listing listing;
    for (const auto& project : file.GetProjectList().projects) {
        for (const auto& item : project->items) {
            ++listing.items;
            if (item->type == BDL::ProjectItem::kFile) {
                ++listing.files;
                listing.bytes += item->size;
            }
        }
    }
    return listing;
}

void ExtractContainer(const fs::path& container, const fs::path& destination, unsigned jobs) {
    BDL::ContainerFile file;
    file.SetJobs(jobs);
    OpenContainer(file, container);
    std::u16string error;
    if (!file.ExtractProject(OnlyProject(file), destination, nullptr, 0, 100, error)) {
        throw std::runtime_error("extracting failed: " + Narrow(error));
    }
}

void VerifyContainer(const fs::path& container, unsigned jobs) {
    BDL::ContainerFile file;
    file.SetJobs(jobs);
    OpenContainer(file, container);
    std::u16string error;
    if (!file.VerifyProject(OnlyProject(file), nullptr, 0, 100, error)) {
        throw std::runtime_error("verifying failed: " + Narrow(error));
    }
}

// Every call to `run` appends one measured CommandRun, so the result keeps the order in which the
// commands ran.
std::vector<CommandRun> RunCommands(const fs::path& cli, const fs::path& tree, const fs::path& work,
                                    const std::vector<unsigned>& jobs) {
    std::vector<CommandRun> runs;
    const auto run = [&](const std::string& command, unsigned jobCount,
                         const std::vector<std::string>& arguments, bool onTree = true) {
        runs.push_back({command, jobCount, MeasureProgram(cli, arguments), onTree});
    };
    // One container path serves every job count, so each pack overwrites the previous one, and
    // verify and extract in the same pass read what that pack just wrote.
    const fs::path container = work / "cli.rdx";
    for (const unsigned count : jobs) {
        const std::string jobsText = std::to_string(count);
        run("pack", count, {"pack", "--jobs", jobsText, container.string(), tree.string()});
        run("verify", count, {"verify", "--jobs", jobsText, container.string()});
        // Each extract gets its own new folder (cli-out-1, cli-out-2, ...), so one run never lands
        // on files left by an earlier one.
        run("extract", count,
            {"extract", "--jobs", jobsText, container.string(),
             FreshFolder(work, "cli-out").string()});
    }
    // These run after the loop, on the container left by the last job count, with 0 jobs because
    // they take no --jobs.
    run("list", 0, {"list", container.string()});
    run("list --json", 0, {"list", "--json", container.string()});

    // An analyzer whose measured data is the tree, as a folder laid out as a TKB drive.
    const fs::path analyzer = FreshFolder(work, "analyzer");
    MakeFolder(analyzer / "TKBanalyser");
    MakeFolder(analyzer / "TKBRoute");
    // D1 is a symlink to the tree rather than a copy. The target is made absolute because a
    // relative symlink target would resolve against the link's own folder.
    fs::create_directory_symlink(fs::absolute(tree), analyzer / "TKBanalyser" / "D1");
    const fs::path exported = work / "export.rdx";
    // The download writes `exported`, and the upload that follows sends that same file, so the two
    // must stay in this order.
    run("download (analyzer)", 0,
        {"--analyzer", analyzer.string(), "--yes", "download", "--select", "D1", "--",
         exported.string()});
    run("upload (analyzer)", 0,
        {"--analyzer", analyzer.string(), "--yes", "upload", exported.string()});
    // A serial instrument: wayload-instrument-sim on a pseudo-terminal, reached through the tty
    // driver as a real converter's tty would be, handing out a route and a data block.
    GenerateTextFile(work / "sim-route.bdl", kSerialBlockBytes, 2);
    // A different seed from the route file gives the data block different contents.
    GenerateTextFile(work / "sim-data.bdl", kSerialBlockBytes, 3);
    {
        // The block confines the simulator to this one serial download.
        wl::test::SimProcess sim({"--route", (work / "sim-route.bdl").string(), "--data",
                                  (work / "sim-data.bdl").string()});
        if (sim.port().empty()) {
            throw std::runtime_error("wayload-instrument-sim did not start");
        }
        // Passing false marks this row as not working on the tree's items.
        run("download (serial, simulated instrument)", 0,
            {"--port", sim.port(), "--driver", "tty", "--serial", "--yes", "download",
             (work / "serial.rvx").string()},
            false);
    }
    // The analyzer's folders stay until the end, as every extracted tree does (see FreshFolder).
    wl::DeleteTree(container);
    wl::DeleteTree(exported);
    wl::DeleteTree(work / "serial.rvx");
    return runs;
}

BaseComparisons CompareWithBase(const fs::path& cli, const fs::path& baseCli, const fs::path& tree,
                                const fs::path& work, int runs) {
    const fs::path baseContainer = work / "base.rdx";
    const fs::path container = work / "jobs-1.rdx";
    // Each command's arguments for the earlier program and for this one.
    const auto argumentsOf = [&](const std::string& command, bool base) {
        // For example, argumentsOf("extract", false) gives {"extract", "--jobs", "1",
        // work/jobs-1.rdx, work/out-N}, and argumentsOf("pack", true) gives {"pack",
        // work/base.rdx, tree}. The list command never gets --jobs.
        const fs::path& file = base ? baseContainer : container;
        std::vector<std::string> arguments = {command};
        if (!base && command != "list") {
            arguments.insert(arguments.end(), {"--jobs", "1"});
        }
        if (command == "pack") {
            arguments.insert(arguments.end(), {file.string(), tree.string()});
        } else if (command == "extract") {
            arguments.insert(
                arguments.end(),
                {file.string(), FreshFolder(work, base ? "base-out" : "out").string()});
        } else {
            arguments.push_back(file.string());
        }
        return arguments;
    };
    // Pack comes first in every run, so list, extract and verify in that run read containers the
    // same run just packed.
    const std::array<std::string, 4> commands = {"pack", "list", "extract", "verify"};
    std::vector<std::vector<Figures>> base(commands.size());
    std::vector<std::vector<Figures>> jobsOne(commands.size());
    BaseComparisons result;
    for (int run = 0; run < runs; ++run) {
        for (size_t c = 0; c < commands.size(); ++c) {
            // Which program goes first changes from run to run.
            for (const bool isBase : {run % 2 == 0, run % 2 != 0}) {
                const Figures figures =
                    MeasureProgram(isBase ? baseCli : cli, argumentsOf(commands[c], isBase));
                (isBase ? base : jobsOne)[c].push_back(figures);
            }
            // The two containers are compared once, right after the first run's pack.
            if (run == 0 && commands[c] == "pack") {
                result.sameBytes = SameFile(baseContainer, container);
            }
        }
    }
    for (size_t c = 0; c < commands.size(); ++c) {
        // Each command's figures are reduced to the median over all runs, separately for each
        // program.
        result.commands.push_back({commands[c], Median(base[c]), Median(jobsOne[c])});
    }
    wl::DeleteTree(baseContainer);
    wl::DeleteTree(container);
    return result;
}

}  // namespace bench
