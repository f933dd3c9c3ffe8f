#pragma once
// Where the caller of the drive service and its worker thread meet: the caller posts requests
// and reads the snapshot and the answers without ever waiting on the service; the worker takes
// the requests, publishes what it learnt, and is woken through an eventfd.

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/drive_service.h"

namespace wl {

struct DriveRequest {
    enum class Kind { kMount, kRemoval };
    Kind kind = Kind::kMount;
    uint64_t ticket = 0;
    std::string volumeId;
    RemovalTarget target;
};

class DriveServiceMailbox {
  public:
    DriveServiceMailbox();
    ~DriveServiceMailbox();
    DriveServiceMailbox(const DriveServiceMailbox&) = delete;
    DriveServiceMailbox& operator=(const DriveServiceMailbox&) = delete;

    // The caller's side; each holds the lock only to copy.
    DriveServiceStatus Status();
    std::vector<ServiceVolume> Volumes();
    uint64_t Post(DriveRequest request);
    std::optional<DriveRequestResult> Take(uint64_t ticket);
    void Stop();

    // The worker's side.
    int WakeFd() const { return wakeFd_; }
    // Clears the wake-up; called before looking at what woke the worker.
    void DrainWake();
    void Wake();
    bool Stopping();
    std::vector<DriveRequest> TakeRequests();
    void Publish(DriveServiceStatus status, std::vector<ServiceVolume> volumes);
    void Answer(uint64_t ticket, DriveRequestResult result);
    // Flushes of the file system that finished (on their own threads), by ticket, with the
    // system's error number when the flush failed (0 when it did not).
    struct FinishedFlush {
        uint64_t ticket;
        int error;
    };
    void FlushFinished(uint64_t ticket, int error);
    std::vector<FinishedFlush> TakeFinishedFlushes();

  private:
    std::mutex mutex_;
    int wakeFd_ = -1;
    bool stopping_ = false;
    uint64_t nextTicket_ = 1;
    DriveServiceStatus status_;
    std::vector<ServiceVolume> volumes_;
    std::deque<DriveRequest> requests_;
    std::map<uint64_t, DriveRequestResult> answers_;
    std::vector<FinishedFlush> finishedFlushes_;
};

}  // namespace wl
