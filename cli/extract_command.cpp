/*
 * Extracts a container's projects into folders below a destination, one folder per project, named
 * after it. First every chosen project is checked: it must have a plain name, no name may repeat,
 * and with --type at least one must match. Then the destination is created, each project is
 * extracted with its share of one progress line, and the device is flushed before success is
 * reported. Any failure finishes the progress line, reports once and exits 1.
 */
#include <unordered_set>

#include "cli/cli_output.h"
#include "cli/commands.h"
#include "cli/progress_line.h"
#include "common/format.h"
#include "common/utf16.h"
#include "container/container_file.h"
#include "fs/device_flush.h"
#include "fs/file_ops.h"
#include "platform/file_error.h"

namespace wl::cli {

int RunExtract(const std::filesystem::path& file, const std::filesystem::path& destination,
               std::optional<int> type, unsigned jobs) {
    BDL::ContainerFile container;
    container.SetJobs(jobs);
    if (!container.Open(file)) {
        ReportFailure(file, container.LastError());
        return kExitFailure;
    }
    // Every project's folder name is checked before anything is written.
    std::vector<const BDL::Project*> chosen;
    std::unordered_set<std::u16string> names;
    for (const auto& project : container.GetProjectList().projects) {
        // With --type only projects of that type are chosen; without it, every project is.
        if (type && project->type != *type) {
            continue;
        }
        if (!IsPlainName(project->name)) {
            ReportFailure(
                file, Format("project name '%s' is not one plain folder name", {project->name}));
            return kExitFailure;
        }
        // Two projects with one name would extract into the same folder. Projects of other types
        // are skipped before this check, so it sees only the names of the chosen ones.
        if (!names.insert(project->name).second) {
            ReportFailure(file, Format("project name '%s' occurs more than once; extract one "
                                       "type at a time with --type",
                                       {project->name}));
            return kExitFailure;
        }
        chosen.push_back(project.get());
    }
    // Without --type, an empty container extracts nothing and still succeeds.
    if (type && chosen.empty()) {
        ReportFailure(file, Format("holds no project of type %d", {*type}));
        return kExitFailure;
    }
    // Taken before anything is written, so that a write-back failure meanwhile is seen too.
    DeviceFlush device(destination);
    if (!CreateFolderPath(destination)) {
        ReportFailure(destination, u"cannot create this folder - " + LastFailureReason());
        return kExitFailure;
    }

    ProgressLine progress("Extracting " + PathToUtf8(file.filename()));
    // Each project gets an equal slice of 0 to 100. With 4 projects, step is 25 and the third
    // project runs from 50 to 75.
    const double step = chosen.empty() ? 0 : 100.0 / static_cast<double>(chosen.size());
    for (size_t i = 0; i < chosen.size(); ++i) {
        const std::filesystem::path target = destination / *Utf16ToPath(chosen[i]->name);
        std::u16string error;
        try {
            const double from = step * static_cast<double>(i);
            if (!CreateFolderPath(target)) {
                const std::u16string reason = LastFailureReason();
                progress.Finish();
                ReportFailure(target, u"cannot create this folder - " + reason);
                return kExitFailure;
            }
            if (!container.ExtractProject(*chosen[i], target, &progress, from, from + step,
                                          error)) {
                progress.Finish();
                ReportFailure(file, error);
                return kExitFailure;
            }
        } catch (const FileError& failure) {
            progress.Finish();
            ReportFailure(failure.path(), failure.reason());
            return kExitFailure;
        }
    }
    progress.Finish();
    // Success only once the files are on the device: the drive may be pulled out right after.
    std::u16string reason;
    if (!device.Flush(reason)) {
        ReportFailure(destination,
                      u"the extracted files could not be written to the device - " + reason);
        return kExitFailure;
    }
    return kExitSuccess;
}

}  // namespace wl::cli
