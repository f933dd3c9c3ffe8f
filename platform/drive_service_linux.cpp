// The drive service on Linux: UDisks2 over the system bus, talked to by a worker thread of its
// own, so that the caller only ever copies what the worker last published.

#include <thread>

#include "platform/drive_service.h"
#include "platform/drive_service_mailbox_linux.h"
#include "platform/udisks_drive_service_linux.h"

namespace wl {
namespace {

class UdisksDriveService : public IDriveService {
  public:
    explicit UdisksDriveService(const UdisksTimings& timings)
        : mailbox_(std::make_shared<DriveServiceMailbox>()) {
        worker_ =
            std::thread([mailbox = mailbox_, timings] { UdisksWorker(mailbox, timings).Run(); });
    }
    ~UdisksDriveService() override {
        mailbox_->Stop();
        worker_.join();
    }
    UdisksDriveService(const UdisksDriveService&) = delete;
    UdisksDriveService& operator=(const UdisksDriveService&) = delete;

    DriveServiceStatus Status() override { return mailbox_->Status(); }
    std::vector<ServiceVolume> Volumes() override { return mailbox_->Volumes(); }
    bool CanMount() const override { return true; }

    uint64_t StartMount(const std::string& volumeId) override {
        DriveRequest request;
        request.kind = DriveRequest::Kind::kMount;
        request.volumeId = volumeId;
        return mailbox_->Post(request);
    }
    uint64_t StartRemoval(const RemovalTarget& target) override {
        DriveRequest request;
        request.kind = DriveRequest::Kind::kRemoval;
        request.target = target;
        return mailbox_->Post(request);
    }
    std::optional<DriveRequestResult> Answer(uint64_t ticket) override {
        return mailbox_->Take(ticket);
    }

  private:
    std::shared_ptr<DriveServiceMailbox> mailbox_;
    std::thread worker_;
};

}  // namespace

std::unique_ptr<IDriveService> MakeUdisksDriveService(const UdisksTimings& timings) {
    return std::make_unique<UdisksDriveService>(timings);
}

std::unique_ptr<IDriveService> MakeSystemDriveService() {
    return MakeUdisksDriveService(UdisksTimings{});
}

}  // namespace wl
