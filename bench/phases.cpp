#include "bench/phases.h"

#include <stdexcept>

#include "bench/tree_generation.h"
#include "common/utf16.h"
#include "container/container_file.h"
#include "fs/file_ops.h"

namespace bench {
namespace {

namespace fs = std::filesystem;

std::string Narrow(const std::u16string& text) {
    return wl::Utf16ToUtf8(text);
}

void OpenContainer(BDL::ContainerFile& file, const fs::path& container) {
    if (!file.Open(container)) {
        throw std::runtime_error("cannot open the container: " + Narrow(file.LastError()));
    }
}

const BDL::Project& OnlyProject(BDL::ContainerFile& file) {
    const BDL::Project* project = file.GetProjectList().projects.Get(0);
    if (project == nullptr) {
        throw std::runtime_error("the container holds no project");
    }
    return *project;
}

}  // namespace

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
    const int64_t items = project->items.Count();
    int cause = 0;
    if (!file.Finish(cause) || !file.Close()) {
        throw std::runtime_error("finishing the container failed, cause " + std::to_string(cause));
    }
    return items;
}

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

std::vector<CommandRun> RunCommands(const fs::path& cli, const fs::path& tree, const fs::path& work,
                                    const std::vector<unsigned>& jobs) {
    std::vector<CommandRun> runs;
    const auto run = [&](const std::string& command, unsigned jobCount,
                         const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment = {}) {
        runs.push_back({command, jobCount, MeasureProgram(cli, arguments, environment)});
    };
    const fs::path container = work / "cli.rdx";
    for (const unsigned count : jobs) {
        const std::string jobsText = std::to_string(count);
        run("pack", count, {"pack", "--jobs", jobsText, container.string(), tree.string()});
        run("verify", count, {"verify", "--jobs", jobsText, container.string()});
        run("extract", count,
            {"extract", "--jobs", jobsText, container.string(),
             FreshFolder(work, "cli-out").string()});
    }
    run("list", 0, {"list", container.string()});
    run("list --json", 0, {"list", "--json", container.string()});

    // An analyzer whose measured data is the tree, as a folder laid out as a TKB drive.
    const fs::path analyzer = FreshFolder(work, "analyzer");
    MakeFolder(analyzer / "TKBanalyser");
    MakeFolder(analyzer / "TKBRoute");
    fs::create_directory_symlink(fs::absolute(tree), analyzer / "TKBanalyser" / "D1");
    const fs::path exported = work / "export.rdx";
    run("download (analyzer)", 0,
        {"--analyzer", analyzer.string(), "--yes", "download", "--select", "D1", "--",
         exported.string()});
    run("upload (analyzer)", 0,
        {"--analyzer", analyzer.string(), "--yes", "upload", exported.string()});
    run("download (serial, demo instrument)", 0,
        {"--demo", "--serial", "--yes", "download", (work / "serial.rvx").string()},
        {"XDG_DATA_HOME=" + (work / "demo").string()});
    // The analyzer's folders stay until the end, as every extracted tree does (see FreshFolder).
    wl::DeleteTree(container);
    wl::DeleteTree(exported);
    return runs;
}

}  // namespace bench
