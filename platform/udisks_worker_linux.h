#pragma once
// The thread that talks to UDisks2: it owns the system-bus connection, keeps the snapshot of the
// file systems current, and carries mounts and safe removals through, one bus call at a time
// each, without ever waiting on the bus (poll over the bus and the mailbox's eventfd).

#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/bus_call_linux.h"
#include "platform/drive_service_mailbox_linux.h"
#include "platform/udisks_snapshot_linux.h"

namespace wl {

// How long the worker waits for what; the tests shorten the retry.
struct UdisksTimings {
    // How often an absent bus or service is asked again.
    uint64_t retryUsec = 3'000'000;
    // Signals come in bursts (a plugged stick adds a drive, a block and a partition): one
    // snapshot after them all.
    uint64_t coalesceUsec = 50'000;
    // The first call starts UDisks2 by D-Bus activation, which may take a few seconds on a busy
    // machine; a service that has not answered by then is taken as hung.
    uint64_t snapshotTimeoutUsec = 15'000'000;
    // Mounting may wait on the user typing a password into their polkit agent.
    uint64_t mountTimeoutUsec = 5 * 60'000'000ull;
    // Unmounting writes what the cache still holds; powering off waits for the drive to settle.
    uint64_t removalStepTimeoutUsec = 2 * 60'000'000ull;
    // Writes what the system holds for a file system to its device (syncfs); the tests make it
    // fail as a dying stick does.
    int (*flushFileSystem)(int fd) = ::syncfs;
};

class UdisksWorker {
  public:
    UdisksWorker(std::shared_ptr<DriveServiceMailbox> mailbox, const UdisksTimings& timings);
    ~UdisksWorker();
    UdisksWorker(const UdisksWorker&) = delete;
    UdisksWorker& operator=(const UdisksWorker&) = delete;

    // Runs until the mailbox is stopped.
    void Run();

  private:
    // Where a removal stands; what a dropped connection answers depends on it.
    enum class RemovalStage { kAwaitingSnapshot, kFlushing, kUnmounting, kPoweringOff };
    struct Removal {
        DriveRequest request;
        RemovalStage stage = RemovalStage::kAwaitingSnapshot;
        // The snapshot taken after the request came is the first that can answer it.
        uint64_t snapshotNeeded = 0;
        UdisksVolume volume;
        std::filesystem::path mountPoint;
    };

    // The connection and the snapshot.
    void Connect();
    void DropConnection(const std::string& reason);
    void AddSignalMatches();
    static int OnBusSignal(sd_bus_message* message, void* worker, sd_bus_error* error);
    void WantSnapshot(uint64_t delayUsec);
    void SendSnapshotCall();
    void OnSnapshot(uint64_t sequence, const BusReply& reply);
    void BecomeUnavailable(const std::string& reason);
    void Publish();
    bool ProcessBus();
    int PollTimeoutMs() const;

    // Requests.
    void TakeRequests();
    void StartMount(const DriveRequest& request);
    void OnMountReply(uint64_t ticket, const std::string& volumeId, const BusReply& reply);
    void Finish(uint64_t ticket, DriveRequestResult result);
    void AnswerWhileUnavailable(const DriveRequest& request);

    // The safe removal, step by step (udisks_removal_linux.cpp).
    void StartRemoval(const DriveRequest& request);
    void ResolveRemovals();
    void ResolveRemoval(Removal& removal);
    void StartFlush(Removal& removal);
    void OnFlushesFinished();
    void StartUnmount(uint64_t ticket);
    void OnUnmountReply(uint64_t ticket, const BusReply& reply);
    void OnStillThereReply(uint64_t ticket, const BusReply& reply);
    void StartPowerOff(uint64_t ticket);
    void OnPowerOffReply(uint64_t ticket, const BusReply& reply);
    void FailRemovalsOnDrop(const std::string& reason);

    BusCall UdisksCall(const std::string& path, const char* interface, const char* member) const;
    static uint64_t NowUsec();

    std::shared_ptr<DriveServiceMailbox> mailbox_;
    const UdisksTimings timings_;
    sd_bus* bus_ = nullptr;
    DriveServiceState state_ = DriveServiceState::kStarting;
    std::string reason_;
    UdisksSnapshot snapshot_;

    uint64_t reconnectAtUsec_ = 0;
    bool snapshotWanted_ = false;
    uint64_t snapshotAtUsec_ = 0;
    bool snapshotInFlight_ = false;
    uint64_t snapshotsSent_ = 0;
    uint64_t snapshotsAnswered_ = 0;

    std::vector<DriveRequest> waitingForService_;
    std::map<uint64_t, Removal> removals_;
    std::map<uint64_t, std::string> mounts_;
};

}  // namespace wl
