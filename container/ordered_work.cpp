#include "container/ordered_work.h"

#include <algorithm>
#include <system_error>

namespace wl {

unsigned DefaultJobs() {
    return std::max(1u, std::thread::hardware_concurrency());
}

OrderedWork::OrderedWork(unsigned workers, std::function<void(size_t, unsigned)> job, Taking taking)
    : job_(std::move(job)), taking_(taking) {
    if (workers < 2) {
        return;
    }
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
        if (index < thrownBy_) {
            thrownBy_ = index;
            thrown_ = std::current_exception();
        }
        stopAfter_ = std::min(stopAfter_, index);
    }
}

void OrderedWork::Submit() {
    const size_t index = submitted_;
    {
        const std::lock_guard lock(mutex_);
        ++submitted_;
        ++untaken_;
        taken_.push_back(false);
        finished_.push_back(false);
    }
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

size_t OrderedWork::TakeOldest() {
    while (taken_[oldestUntaken_]) {
        ++oldestUntaken_;
    }
    taken_[oldestUntaken_] = true;
    --untaken_;
    return oldestUntaken_++;
}

size_t OrderedWork::TakeNewest() {
    size_t index = submitted_ - 1;
    while (taken_[index]) {
        --index;
    }
    taken_[index] = true;
    --untaken_;
    return index;
}

void OrderedWork::Work(unsigned worker) {
    const bool newestFirst = taking_ == Taking::kFromBothEnds && worker % 2 == 1;
    std::unique_lock lock(mutex_);
    for (;;) {
        jobsReady_.wait(lock, [&] { return closing_ || untaken_ > 0; });
        if (closing_) {
            return;
        }
        const size_t index = newestFirst ? TakeNewest() : TakeOldest();
        if (index <= stopAfter_) {
            lock.unlock();
            Run(index, worker);
            lock.lock();
        }
        finished_[index] = true;
        jobDone_.notify_all();
    }
}

void OrderedWork::WaitFor(size_t index) {
    std::unique_lock lock(mutex_);
    jobDone_.wait(lock, [&] { return FinishedLocked(index); });
    if (index == thrownBy_) {
        std::rethrow_exception(thrown_);
    }
}

void OrderedWork::StopAfter(size_t index) {
    {
        const std::lock_guard lock(mutex_);
        stopAfter_ = std::min(stopAfter_, index);
    }
    callerDone_.notify_all();
}

bool OrderedWork::Stopping(size_t index) {
    const std::lock_guard lock(mutex_);
    return StoppingLocked(index);
}

}  // namespace wl
