#include "container/ordered_restore.h"

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "container/ordered_work.h"

namespace wl {
namespace {

// Files a thread may take up ahead of the item whose turn it is.
constexpr size_t kJobsAheadPerThread = 64;

struct RestoreJob {
    size_t item = 0;
    std::filesystem::path target;
    bool restored = false;
    std::u16string error;
};

}  // namespace

bool RestoreInOrder(size_t count, unsigned jobs, ImageRestorer& ownRestorer,
                    const RestoreSteps& steps, I_InfoWnd* progress, double from, double to,
                    std::u16string& error) {
    std::vector<RestoreJob> slots;
    std::vector<std::unique_ptr<ImageRestorer>> restorers;
    size_t window = 1;
    // Threads restore files of different folders where they can: the kernel lets only one thread
    // at a time create files in a folder.
    OrderedWork work(
        jobs,
        [&](size_t index, unsigned thread) {
            RestoreJob& job = slots[index % window];
            ImageRestorer& restorer = restorers.empty() ? ownRestorer : *restorers[thread];
            job.restored = steps.restore(job.item, job.target, restorer, job.error);
        },
        OrderedWork::Taking::kApartByGroup);
    if (work.parallel()) {
        window = kJobsAheadPerThread * work.threads();
        for (unsigned i = 0; i < work.threads(); ++i) {
            restorers.push_back(std::make_unique<ImageRestorer>());
        }
    }
    slots.resize(window);

    size_t prepared = 0;
    size_t retired = 0;                // jobs whose turn has come
    std::deque<size_t> itemsWithJobs;  // the items of the jobs submitted and not yet retired
    bool prepareFailed = false;
    std::u16string prepareError;
    uint64_t restoredBytes = 0;
    for (size_t i = 0; i < count; ++i) {
        ReportItemProgress(progress, from, to, i, count);
        if (progress != nullptr && steps.size) {
            progress->SetStageBytes(restoredBytes);
            restoredBytes += steps.size(i);
        }
        // Files being restored now are finished whole; none after them is begun.
        if (StopAsked(progress)) {
            error.clear();
            return false;
        }
        // Prepared in order, as far ahead as the threads may run; refilled in batches of half the
        // window, so that a thread that ran out of work is woken once a batch, not once a file.
        const size_t fillTo =
            work.submitted() <= retired + window / 2 ? retired + window : work.submitted();
        while (!prepareFailed && prepared < count &&
               (prepared <= i || (work.parallel() && work.submitted() < fillTo))) {
            bool restore = false;
            std::filesystem::path target;
            if (!steps.prepare(prepared, restore, target, prepareError)) {
                prepareFailed = true;
                break;
            }
            if (restore) {
                const size_t folder =
                    std::hash<std::filesystem::path::string_type>()(target.parent_path().native());
                RestoreJob& job = slots[work.submitted() % window];
                job = RestoreJob{prepared, std::move(target), false, {}};
                itemsWithJobs.push_back(prepared);
                work.Submit(folder);
            }
            ++prepared;
        }
        if (prepareFailed && i == prepared) {
            error = std::move(prepareError);
            return false;
        }
        if (!itemsWithJobs.empty() && itemsWithJobs.front() == i) {
            work.WaitFor(retired);  // throws again what the job threw
            RestoreJob& job = slots[retired % window];
            if (!job.restored) {
                error = std::move(job.error);
                return false;
            }
            itemsWithJobs.pop_front();
            ++retired;
        }
    }
    return true;
}

}  // namespace wl
