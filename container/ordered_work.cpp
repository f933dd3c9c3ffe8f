#include "container/ordered_work.h"

#include <algorithm>
#include <system_error>

namespace wl {

unsigned DefaultJobs() {
    return std::max(1u, std::thread::hardware_concurrency());
}

OrderedWork::OrderedWork(unsigned workers, std::function<void(size_t, unsigned)> job)
    : job_(std::move(job)) {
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
    changed_.notify_all();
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
        finished_.push_back(false);
    }
    if (!parallel()) {
        if (!Stopping(index)) {
            Run(index, 0);
        }
        const std::lock_guard lock(mutex_);
        finished_[index] = true;
        return;
    }
    changed_.notify_all();
}

void OrderedWork::Work(unsigned worker) {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return closing_ || taken_ < submitted_; });
        if (closing_) {
            return;
        }
        const size_t index = taken_++;
        if (index <= stopAfter_) {
            lock.unlock();
            Run(index, worker);
            lock.lock();
        }
        finished_[index] = true;
        changed_.notify_all();
    }
}

void OrderedWork::WaitFor(size_t index) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return FinishedLocked(index); });
    if (index == thrownBy_) {
        std::rethrow_exception(thrown_);
    }
}

void OrderedWork::StopAfter(size_t index) {
    {
        const std::lock_guard lock(mutex_);
        stopAfter_ = std::min(stopAfter_, index);
    }
    changed_.notify_all();
}

bool OrderedWork::Stopping(size_t index) {
    const std::lock_guard lock(mutex_);
    return StoppingLocked(index);
}

}  // namespace wl
