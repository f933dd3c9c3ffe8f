/*
 * Runs numbered jobs on worker threads while the caller collects their results in submission
 * order. Submit appends a job with a group key, and workers take untaken jobs either oldest first
 * or, with kApartByGroup, the oldest whose group no worker is running. WaitFor blocks until one
 * index is finished and rethrows that job's exception. All shared state is guarded by mutex_.
 */
#include "container/ordered_work.h"

#include <algorithm>
#include <system_error>

namespace wl {

unsigned DefaultJobs() {
    // hardware_concurrency may report 0 when the count is unknown, so at least one job is used.
    return std::max(1u, std::thread::hardware_concurrency());
}

OrderedWork::OrderedWork(unsigned workers, std::function<void(size_t, unsigned)> job, Taking taking)
    : job_(std::move(job)), taking_(taking) {
    if (workers < 2) {
        return;
    }
    runningGroups_.assign(workers, kNoJob);
    for (unsigned worker = 0; worker < workers; ++worker) {
        try {
            threads_.emplace_back(&OrderedWork::Work, this, worker);
        } catch (const std::system_error&) {
            break;  // no room for another thread (a limit on memory or processes): fewer work
        }
    }
}

OrderedWork::~OrderedWork() {
    {
        const std::lock_guard lock(mutex_);
        // closing_ is set under the lock so that no worker misses it between its check and its
        // wait. Workers leave even when jobs are still untaken.
        closing_ = true;
    }
    jobsReady_.notify_all();
    callerDone_.notify_all();
    for (std::thread& thread : threads_) {
        thread.join();
    }
}

void OrderedWork::Run(size_t index, unsigned worker) {
    try {
        job_(index, worker);
    } catch (...) {
        const std::lock_guard lock(mutex_);
        // When several jobs throw, the lowest index keeps its exception, and WaitFor rethrows that
        // one when its turn comes.
        if (index < thrownBy_) {
            thrownBy_ = index;
            thrown_ = std::current_exception();
        }
        // Lowering stopAfter_ makes workers skip every later job they take from now on, while
        // earlier jobs still run.
        stopAfter_ = std::min(stopAfter_, index);
    }
}

void OrderedWork::Submit(size_t group) {
    // submitted_ is changed only here in Submit.
    const size_t index = submitted_;
    {
        const std::lock_guard lock(mutex_);
        ++submitted_;
        ++untaken_;
        taken_.push_back(false);
        finished_.push_back(false);
        groups_.push_back(group);
    }
    // Without threads the job is taken, so that the flags and counts match the threaded case. It
    // then runs on the calling thread as worker 0 and is finished before Submit returns.
    if (!parallel()) {
        {
            const std::lock_guard lock(mutex_);
            TakeOldest();
        }
        if (!Stopping(index)) {
            Run(index, 0);
        }
        const std::lock_guard lock(mutex_);
        finished_[index] = true;
        return;
    }
    jobsReady_.notify_one();
}

size_t OrderedWork::Take(size_t index) {
    taken_[index] = true;
    --untaken_;
    // TakeApart takes jobs out of order, so oldestUntaken_ may jump past several taken jobs at
    // once.
    while (oldestUntaken_ < submitted_ && taken_[oldestUntaken_]) {
        ++oldestUntaken_;
    }
    return index;
}

size_t OrderedWork::TakeOldest() {
    // Callers hold the lock and have untaken_ above zero, so an untaken index exists before
    // submitted_.
    while (taken_[oldestUntaken_]) {
        ++oldestUntaken_;
    }
    return Take(oldestUntaken_);
}

size_t OrderedWork::TakeApart() {
    const auto busy = [&](size_t group) {
        return std::find(runningGroups_.begin(), runningGroups_.end(), group) !=
               runningGroups_.end();
    };
    // Suppose jobs 5 and 6 belong to group A, job 7 to group B, and a worker is running group A:
    // then job 7 is taken first.
    for (size_t index = oldestUntaken_; index < submitted_; ++index) {
        if (!taken_[index] && !busy(groups_[index])) {
            return Take(index);
        }
    }
    // When every waiting job's group is busy, the oldest is taken anyway rather than leaving the
    // worker idle.
    return TakeOldest();
}

void OrderedWork::Work(unsigned worker) {
    std::unique_lock lock(mutex_);
    for (;;) {
        // A worker wakes on closing even with work left, so the destructor does not wait for
        // queued jobs.
        jobsReady_.wait(lock, [&] { return closing_ || untaken_ > 0; });
        if (closing_) {
            return;
        }
        const size_t index = taking_ == Taking::kApartByGroup ? TakeApart() : TakeOldest();
        // Jobs past stopAfter_ are taken but not run. They are still marked finished, so a WaitFor
        // on them returns.
        if (index <= stopAfter_) {
            // The group is recorded only while the job runs with the lock released, which is what
            // TakeApart checks as busy.
            runningGroups_[worker] = groups_[index];
            lock.unlock();
            Run(index, worker);
            lock.lock();
            runningGroups_[worker] = kNoJob;
        }
        finished_[index] = true;
        if (index == callerWaitsFor_) {
            jobDone_.notify_one();
        }
    }
}

void OrderedWork::WaitFor(size_t index) {
    std::unique_lock lock(mutex_);
    WaitForJobs(lock, index, [&] { return FinishedLocked(index); });
    // Only the earliest index that threw rethrows; WaitFor on any other index returns normally.
    if (index == thrownBy_) {
        std::rethrow_exception(thrown_);
    }
}

void OrderedWork::StopAfter(size_t index) {
    {
        const std::lock_guard lock(mutex_);
        // stopAfter_ is only ever lowered, so a later call cannot bring skipped jobs back.
        stopAfter_ = std::min(stopAfter_, index);
    }
    callerDone_.notify_all();
}

bool OrderedWork::Stopping(size_t index) {
    const std::lock_guard lock(mutex_);
    return StoppingLocked(index);
}

}  // namespace wl
