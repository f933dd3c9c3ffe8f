#pragma once
// Numbered jobs run on worker threads, taken up in the order of their numbers and finished in
// that order by the calling thread, which alone talks to the rest of the program (progress, the
// container file). Only standard C++ threads are used.
//
// The calling thread submits jobs 0, 1, 2, ... and waits for each in turn. A job that fails is
// told by the calling thread when its turn comes, so the first failure in job order is the one
// told, whatever order the threads ran in; the jobs after it are not started, and running ones
// are asked to stop. An exception a job throws is thrown again to the calling thread when it
// waits for that job.

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace wl {

// How many files to work on at once by default: one per core.
unsigned DefaultJobs();

class OrderedWork {
  public:
    // Runs `job` (index, worker number) for each submitted index. With `workers` below 2, or
    // when no thread can be started, every job runs on the calling thread as it is submitted.
    OrderedWork(unsigned workers, std::function<void(size_t, unsigned)> job);
    OrderedWork(const OrderedWork&) = delete;
    OrderedWork& operator=(const OrderedWork&) = delete;
    // Stops what still runs (see Stopping) and waits for every thread.
    ~OrderedWork();

    // True when worker threads run the jobs.
    bool parallel() const { return !threads_.empty(); }
    unsigned threads() const { return static_cast<unsigned>(threads_.size()); }

    // Makes the next job runnable (on the calling thread: runs it now).
    void Submit();
    size_t submitted() const { return submitted_; }

    // Waits until job `index` has finished (on the calling thread it has already), and throws
    // again what the job threw.
    void WaitFor(size_t index);

    // Jobs after `index` do not start from now on, and Stopping tells running ones so.
    void StopAfter(size_t index);
    // For a running job: true once it should give up.
    bool Stopping(size_t index);

    // Jobs and the calling thread may share more state under this lock, and wait for each other
    // with Wait and Notify; StoppingLocked and FinishedLocked answer while it is held.
    std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(mutex_); }
    bool StoppingLocked(size_t index) const { return closing_ || index > stopAfter_; }
    bool FinishedLocked(size_t index) const { return index < finished_.size() && finished_[index]; }
    template <typename Predicate>
    void Wait(std::unique_lock<std::mutex>& lock, Predicate ready) {
        changed_.wait(lock, ready);
    }
    void Notify() { changed_.notify_all(); }

  private:
    void Work(unsigned worker);
    // Runs one job, keeping what it throws; called without the lock.
    void Run(size_t index, unsigned worker);

    std::function<void(size_t, unsigned)> job_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::thread> threads_;
    std::vector<bool> finished_;
    // What the first job in order that threw threw: the only one ever thrown again, since no job
    // after it is waited for.
    size_t thrownBy_ = static_cast<size_t>(-1);
    std::exception_ptr thrown_;
    size_t submitted_ = 0;
    size_t taken_ = 0;
    size_t stopAfter_ = static_cast<size_t>(-1);
    bool closing_ = false;
};

}  // namespace wl
