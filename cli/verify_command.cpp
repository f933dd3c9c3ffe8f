/*
 * Opens the container file with the given number of jobs, then verifies its projects one after
 * another under a progress line labelled with the file's name, and prints one summary line of
 * projects, files and bytes on stdout. Each failure, whether the open fails, VerifyProject returns
 * false or a FileError is thrown, reports the file with its reason and returns kExitFailure.
 */
#include <cstdio>

#include "cli/cli_output.h"
#include "cli/commands.h"
#include "cli/progress_line.h"
#include "common/utf16.h"
#include "container/container_file.h"
#include "platform/file_error.h"

namespace wl::cli {

int RunVerify(const std::filesystem::path& file, unsigned jobs) {
    BDL::ContainerFile container;
    container.SetJobs(jobs);
    if (!container.Open(file)) {
        ReportFailure(file, container.LastError());
        return kExitFailure;
    }
    const auto& projects = container.GetProjectList().projects;
    ProgressLine progress("Verifying " + PathToUtf8(file.filename()));
    // Each project gets an equal share of 0 to 100: with 4 projects the step is 25, so project 2
    // draws from 50 to 75. With no projects the step is 0 and the loop never runs, so nothing is
    // divided by zero.
    const double step = projects.Count() == 0 ? 0 : 100.0 / projects.Count();
    int64_t files = 0;
    int64_t bytes = 0;
    for (int32_t i = 0; i < projects.Count(); ++i) {
        const BDL::Project& project = *projects.Get(i);
        std::u16string error;
        try {
            if (!container.VerifyProject(project, &progress, step * i, step * (i + 1), error)) {
                // The line is finished before the failure is reported, so the message starts on a
                // clean line.
                progress.Finish();
                ReportFailure(file, error);
                return kExitFailure;
            }
        } catch (const FileError& failure) {
            progress.Finish();
            ReportFailure(file, failure.reason());
            return kExitFailure;
        }
        // Counted only after the project verified, and only items of type kFile; for example, 2
        // files of 10 and 30 bytes add 2 files and 40 bytes.
        for (const auto& item : project.items) {
            if (item->type == BDL::ProjectItem::kFile) {
                ++files;
                bytes += item->size;
            }
        }
    }
    progress.Finish();
    // The counts are cast to long long to match %lld.
    std::printf("%s: %d projects, %lld files, %lld bytes restored\n", PathToUtf8(file).c_str(),
                projects.Count(), static_cast<long long>(files), static_cast<long long>(bytes));
    return kExitSuccess;
}

}  // namespace wl::cli
