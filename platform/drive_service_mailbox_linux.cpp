/*
 * One mutex guards the mailbox's fields, each taken only long enough to copy or move them, while
 * the eventfd is what wakes the worker. Post, Stop and FlushFinished write to it after the lock is
 * released. The worker drains it before taking requests, finished flushes and the stop flag, so
 * nothing that arrives after the drain goes unseen. Tickets count from 1 under the lock, so each
 * posted request has its own.
 */
#include "platform/drive_service_mailbox_linux.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <stdexcept>
#include <utility>

namespace wl {

// Non-blocking, so DrainWake returns at once when nothing is pending; without an eventfd the
// worker could never be woken, so construction throws instead.
DriveServiceMailbox::DriveServiceMailbox() : wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (wakeFd_ < 0) {
        throw std::runtime_error("eventfd failed");
    }
}

DriveServiceMailbox::~DriveServiceMailbox() {
    ::close(wakeFd_);
}

DriveServiceStatus DriveServiceMailbox::Status() {
    std::lock_guard lock(mutex_);
    return status_;
}

std::vector<ServiceVolume> DriveServiceMailbox::Volumes() {
    std::lock_guard lock(mutex_);
    return volumes_;
}

uint64_t DriveServiceMailbox::Post(DriveRequest request) {
    {
        std::lock_guard lock(mutex_);
        // The ticket is stamped on the request before it is queued, so the worker answers under
        // the same number the caller gets back.
        request.ticket = nextTicket_++;
        requests_.push_back(request);
    }
    Wake();
    return request.ticket;
}

std::optional<DriveRequestResult> DriveServiceMailbox::Take(uint64_t ticket) {
    std::lock_guard lock(mutex_);
    const auto found = answers_.find(ticket);
    if (found == answers_.end()) {
        return std::nullopt;
    }
    // Moved out and erased, so an answer is given once: a second Take with the same ticket returns
    // nothing.
    DriveRequestResult result = std::move(found->second);
    answers_.erase(found);
    return result;
}

void DriveServiceMailbox::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    Wake();
}

void DriveServiceMailbox::DrainWake() {
    eventfd_t count = 0;
    // Non-blocking: reads the whole count at once, or nothing when there was no wake-up.
    eventfd_read(wakeFd_, &count);
}

void DriveServiceMailbox::Wake() {
    // A full counter still wakes the worker, so a failed write loses nothing.
    eventfd_write(wakeFd_, 1);
}

bool DriveServiceMailbox::Stopping() {
    std::lock_guard lock(mutex_);
    return stopping_;
}

std::vector<DriveRequest> DriveServiceMailbox::TakeRequests() {
    std::lock_guard lock(mutex_);
    std::vector<DriveRequest> taken(requests_.begin(), requests_.end());
    requests_.clear();
    return taken;
}

void DriveServiceMailbox::Publish(DriveServiceStatus status, std::vector<ServiceVolume> volumes) {
    std::lock_guard lock(mutex_);
    status_ = std::move(status);
    volumes_ = std::move(volumes);
}

void DriveServiceMailbox::Answer(uint64_t ticket, DriveRequestResult result) {
    std::lock_guard lock(mutex_);
    answers_[ticket] = std::move(result);
}

void DriveServiceMailbox::FlushFinished(uint64_t ticket, int error) {
    {
        std::lock_guard lock(mutex_);
        finishedFlushes_.push_back({ticket, error});
    }
    Wake();
}

std::vector<DriveServiceMailbox::FinishedFlush> DriveServiceMailbox::TakeFinishedFlushes() {
    std::lock_guard lock(mutex_);
    return std::exchange(finishedFlushes_, {});
}

}  // namespace wl
