// The drive service on Linux: UDisks2 over the system bus, talked to by a worker thread of its
// own, so that the caller only ever copies what the worker last published. The worker starts on
// first use: a program that never asks (wayload-cli on an --analyzer folder, the serial commands)
// never touches the system bus.

#include <mutex>
#include <thread>

#include "platform/drive_service.h"
#include "platform/drive_service_mailbox_linux.h"
#include "platform/udisks_drive_service_linux.h"

namespace wl {
namespace {

class UdisksDriveService : public IDriveService {
  public:
    explicit UdisksDriveService(const UdisksTimings& timings)
        : mailbox_(std::make_shared<DriveServiceMailbox>()), timings_(timings) {}
    ~UdisksDriveService() override {
        mailbox_->Stop();
        if (worker_.joinable()) {
            worker_.join();
        }
    }
    UdisksDriveService(const UdisksDriveService&) = delete;
    UdisksDriveService& operator=(const UdisksDriveService&) = delete;

    DriveServiceStatus Status() override {
        Start();
        return mailbox_->Status();
    }
    std::vector<ServiceVolume> Volumes() override {
        Start();
        return mailbox_->Volumes();
    }
    bool CanMount() const override { return true; }

    uint64_t StartMount(const std::string& volumeId) override {
        DriveRequest request;
        request.kind = DriveRequest::Kind::kMount;
        request.volumeId = volumeId;
        Start();
        return mailbox_->Post(request);
    }
    uint64_t StartRemoval(const RemovalTarget& target) override {
        DriveRequest request;
        request.kind = DriveRequest::Kind::kRemoval;
        request.target = target;
        Start();
        return mailbox_->Post(request);
    }
    std::optional<DriveRequestResult> Answer(uint64_t ticket) override {
        return mailbox_->Take(ticket);
    }

  private:
    void Start() {
        std::call_once(started_, [this] {
            worker_ = std::thread(
                [mailbox = mailbox_, timings = timings_] { UdisksWorker(mailbox, timings).Run(); });
        });
    }

    std::shared_ptr<DriveServiceMailbox> mailbox_;
    const UdisksTimings timings_;
    std::once_flag started_;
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
