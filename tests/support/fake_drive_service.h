#pragma once
// The desktop's drive service as a test scripts it: its state and snapshot are set, every
// request is recorded, and each is answered at once, after a number of polls, or never.

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/drive_service.h"

namespace wl::test {

class FakeDriveService : public IDriveService {
  public:
    struct Request {
        enum Kind { kMount, kRemoval } kind;
        std::string volumeId;              // a mount's, or a removal's by id
        std::filesystem::path mountPoint;  // a removal's by mount point
    };
    // How the next request is answered: the result, after how many polls of Answer.
    struct Scripted {
        DriveRequestResult result;
        int pollsBefore = 0;
        bool never = false;
    };

    DriveServiceStatus Status() override {
        ++statusCalls;
        return status;
    }
    std::vector<ServiceVolume> Volumes() override {
        ++volumeCalls;
        // A snapshot that has not caught up with the system yet.
        if (volumeCalls <= volumesLagBehindCalls) {
            return {};
        }
        return volumes;
    }
    bool CanMount() const override { return canMount; }
    uint64_t StartMount(const std::string& volumeId) override {
        requests.push_back({Request::kMount, volumeId, {}});
        return Enqueue();
    }
    uint64_t StartRemoval(const RemovalTarget& target) override {
        requests.push_back({Request::kRemoval, target.volumeId, target.mountPoint});
        return Enqueue();
    }
    std::optional<DriveRequestResult> Answer(uint64_t ticket) override {
        const auto pending = pending_.find(ticket);
        if (pending == pending_.end()) {
            return std::nullopt;
        }
        Scripted& scripted = pending->second;
        if (scripted.never || scripted.pollsBefore-- > 0) {
            return std::nullopt;
        }
        DriveRequestResult result = scripted.result;
        pending_.erase(pending);
        return result;
    }

    // The snapshot of an available service holding one file system.
    static ServiceVolume Volume(std::string id, std::string label,
                                std::vector<std::filesystem::path> mountPoints = {}) {
        return {std::move(id), "/dev/" + label, std::move(label), std::move(mountPoints)};
    }

    DriveServiceStatus status{DriveServiceState::kAvailable, {}};
    std::vector<ServiceVolume> volumes;
    bool canMount = true;
    // The answers of the coming requests, in order; a request with none left answers kDone.
    std::deque<Scripted> script;
    std::vector<Request> requests;
    // How many looks at the snapshot find it empty before `volumes` shows.
    int volumesLagBehindCalls = 0;
    int statusCalls = 0;
    int volumeCalls = 0;

  private:
    uint64_t Enqueue() {
        Scripted next{{DriveRequestOutcome::kDone, {}, {}, true}, 0, false};
        if (!script.empty()) {
            next = script.front();
            script.pop_front();
        }
        pending_[++lastTicket_] = next;
        return lastTicket_;
    }

    std::map<uint64_t, Scripted> pending_;
    uint64_t lastTicket_ = 0;
};

}  // namespace wl::test
