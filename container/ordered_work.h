#pragma once
// Numbered jobs run on worker threads, taken up in the order of their numbers (or the oldest of a
// group no other thread works on) and finished in that order by the calling thread, which alone
// talks to the rest of the program (progress, the container file). Only standard C++ threads are
// used.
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
    // Which submitted job a thread takes up next: the oldest; or the oldest whose group (a folder,
    // say) no other thread is working in, so that two threads seldom create files in one folder,
    // which the kernel lets only one thread at a time do.
    enum class Taking { kOldestFirst, kApartByGroup };

    // Runs `job` (index, worker number) for each submitted index. With `workers` below 2, or
    // when no thread can be started, every job runs on the calling thread as it is submitted.
    OrderedWork(unsigned workers, std::function<void(size_t, unsigned)> job,
                Taking taking = Taking::kOldestFirst);
    OrderedWork(const OrderedWork&) = delete;
    OrderedWork& operator=(const OrderedWork&) = delete;
    // Stops what still runs (see Stopping) and waits for every thread.
    ~OrderedWork();

    // True when worker threads run the jobs.
    bool parallel() const { return !threads_.empty(); }
    unsigned threads() const { return static_cast<unsigned>(threads_.size()); }

    // Makes the next job runnable (on the calling thread: runs it now); `group` matters to
    // Taking::kApartByGroup only.
    void Submit(size_t group = 0);
    size_t submitted() const { return submitted_; }

    // Waits until job `index` has finished (on the calling thread it has already), and throws
    // again what the job threw.
    void WaitFor(size_t index);

    // Jobs after `index` do not start from now on, and Stopping tells running ones so.
    void StopAfter(size_t index);
    // For a running job: true once it should give up.
    bool Stopping(size_t index);

    // Jobs and the calling thread may share more state under this lock; StoppingLocked and
    // FinishedLocked answer while it is held. The calling thread waits for what job `index` does
    // with WaitForJobs, which NotifyCaller and the end of that job end; jobs wait for the calling
    // thread with WaitForCaller, which NotifyJobs and stopping end. Each side is woken only by
    // the other, not by its own kind, and the calling thread only by the job it waits for: with
    // many small files, waking it for every other job would cost more than the files.
    std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(mutex_); }
    bool StoppingLocked(size_t index) const { return closing_ || index > stopAfter_; }
    bool FinishedLocked(size_t index) const { return index < finished_.size() && finished_[index]; }
    template <typename Predicate>
    void WaitForJobs(std::unique_lock<std::mutex>& lock, size_t index, Predicate ready) {
        callerWaitsFor_ = index;
        jobDone_.wait(lock, ready);
        callerWaitsFor_ = kNoJob;
    }
    void NotifyCaller() { jobDone_.notify_all(); }
    template <typename Predicate>
    void WaitForCaller(std::unique_lock<std::mutex>& lock, Predicate ready) {
        callerDone_.wait(lock, ready);
    }
    void NotifyJobs() { callerDone_.notify_all(); }

  private:
    void Work(unsigned worker);
    // The next job a thread takes up; under the lock, with an untaken job there.
    size_t TakeOldest();
    size_t TakeApart();
    size_t Take(size_t index);
    // Runs one job, keeping what it throws; called without the lock.
    void Run(size_t index, unsigned worker);

    static constexpr size_t kNoJob = static_cast<size_t>(-1);

    std::function<void(size_t, unsigned)> job_;
    Taking taking_;
    std::mutex mutex_;
    // Idle threads wait for a job; the calling thread for jobs; jobs for the calling thread.
    std::condition_variable jobsReady_;
    std::condition_variable jobDone_;
    std::condition_variable callerDone_;
    std::vector<std::thread> threads_;
    std::vector<bool> taken_;
    std::vector<bool> finished_;
    std::vector<size_t> groups_;
    // The group of the job each thread runs, kNoJob when idle.
    std::vector<size_t> runningGroups_;
    // What the first job in order that threw threw: the only one ever thrown again, since no job
    // after it is waited for.
    size_t thrownBy_ = kNoJob;
    std::exception_ptr thrown_;
    size_t submitted_ = 0;
    size_t untaken_ = 0;
    size_t oldestUntaken_ = 0;  // no job before it is untaken
    size_t stopAfter_ = kNoJob;
    // The job whose end the calling thread waits for, if it waits.
    size_t callerWaitsFor_ = kNoJob;
    bool closing_ = false;
};

}  // namespace wl
