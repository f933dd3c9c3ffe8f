// The drive service on Windows: the system mounts every drive itself the moment it is plugged in
// and gives it a letter, so there is nothing to list or mount; a safe removal goes to the Plug
// and Play manager (see safe_removal_windows.h).

#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/drive_service.h"
#include "platform/safe_removal_windows.h"

namespace wl {
namespace {

class WindowsDriveService : public IDriveService {
  public:
    WindowsDriveService() = default;
    WindowsDriveService(const WindowsDriveService&) = delete;
    WindowsDriveService& operator=(const WindowsDriveService&) = delete;

    // Waits for the removals under way: one cut off would leave the drive half removed.
    ~WindowsDriveService() override {
        for (std::thread& removal : removals_) {
            removal.join();
        }
    }

    DriveServiceStatus Status() override { return {DriveServiceState::kAvailable, {}}; }
    std::vector<ServiceVolume> Volumes() override { return {}; }
    bool CanMount() const override { return false; }
    // Windows lists no file systems here, so the snapshot cannot say: any local disk drive.
    bool CanRemove(const std::filesystem::path& mountPoint) override {
        return CanAskForRemoval(mountPoint);
    }

    uint64_t StartMount(const std::string& /*volumeId*/) override {
        DriveRequestResult refused;
        refused.outcome = DriveRequestOutcome::kFailed;
        refused.detail = "Windows mounts every drive itself when it is plugged in";
        std::lock_guard lock(mutex_);
        const uint64_t ticket = nextTicket_++;
        answers_.emplace(ticket, std::move(refused));
        return ticket;
    }

    // The eject runs on a thread of its own: Windows asks every program that uses the drive
    // first, which can take seconds, and the caller's window must go on answering meanwhile.
    uint64_t StartRemoval(const RemovalTarget& target) override {
        std::lock_guard lock(mutex_);
        const uint64_t ticket = nextTicket_++;
        if (target.mountPoint.empty()) {
            // Windows knows its drives by their letters; this service names no volume otherwise.
            DriveRequestResult unnamed;
            unnamed.outcome = DriveRequestOutcome::kFailed;
            unnamed.detail = "Windows removes a drive by its letter, and none was given";
            answers_.emplace(ticket, std::move(unnamed));
            return ticket;
        }
        removals_.emplace_back([this, ticket, root = target.mountPoint] {
            DriveRequestResult answer = RemoveDriveSafely(root, ProgramClock());
            std::lock_guard answered(mutex_);
            answers_.emplace(ticket, std::move(answer));
        });
        return ticket;
    }

    std::optional<DriveRequestResult> Answer(uint64_t ticket) override {
        std::lock_guard lock(mutex_);
        const auto found = answers_.find(ticket);
        if (found == answers_.end()) {
            return std::nullopt;
        }
        DriveRequestResult answer = std::move(found->second);
        answers_.erase(found);
        return answer;
    }

  private:
    std::mutex mutex_;
    uint64_t nextTicket_ = 1;
    std::map<uint64_t, DriveRequestResult> answers_;
    std::vector<std::thread> removals_;
};

}  // namespace

std::unique_ptr<IDriveService> MakeSystemDriveService() {
    return std::make_unique<WindowsDriveService>();
}

}  // namespace wl
