// The safe removal of a file system: found in a snapshot taken after the request came, flushed,
// unmounted (never forced), and its drive powered off, else its medium ejected, where it can be.

#include <fcntl.h>
#include <systemd/sd-bus.h>
#include <unistd.h>
#include <cerrno>

#include <system_error>
#include <thread>

#include "platform/mount_holders_linux.h"
#include "platform/udisks_errors_linux.h"
#include "platform/udisks_worker_linux.h"

namespace wl {
namespace {

DriveRequestResult Outcome(DriveRequestOutcome outcome, std::string detail) {
    return {outcome, {}, std::move(detail), false};
}

// The programs that keep the mount point busy, after UDisks2's own words.
std::string BusyDetail(const std::string& message, const std::filesystem::path& mountPoint) {
    std::string detail = message;
    const std::vector<std::string> holders = ProgramsHolding(mountPoint);
    for (size_t i = 0; i < holders.size(); ++i) {
        detail += (i == 0 ? (detail.empty() ? "held by " : "; held by ") : ", ") + holders[i];
    }
    return detail;
}

}  // namespace

void UdisksWorker::StartRemoval(const DriveRequest& request) {
    Removal& removal = removals_[request.ticket];
    removal.request = request;
    removal.stage = RemovalStage::kAwaitingSnapshot;
    // A snapshot already on its way may have left before the request came.
    removal.snapshotNeeded = snapshotsSent_ + 1;
    WantSnapshot(0);
}

void UdisksWorker::ResolveRemovals() {
    std::vector<uint64_t> ready;
    for (auto& [ticket, removal] : removals_) {
        if (removal.stage == RemovalStage::kAwaitingSnapshot &&
            removal.snapshotNeeded <= snapshotsAnswered_) {
            ready.push_back(ticket);
        }
    }
    for (uint64_t ticket : ready) {
        ResolveRemoval(removals_.at(ticket));
    }
}

void UdisksWorker::ResolveRemoval(Removal& removal) {
    const RemovalTarget& target = removal.request.target;
    const UdisksVolume* volume = !target.volumeId.empty()
                                     ? FindVolumeById(snapshot_, target.volumeId)
                                     : FindVolumeByMountPoint(snapshot_, target.mountPoint);
    if (volume == nullptr) {
        const std::string what =
            !target.volumeId.empty() ? target.volumeId : target.mountPoint.string();
        Finish(removal.request.ticket,
               Outcome(DriveRequestOutcome::kGone, "No file system " + what + " is known"));
        return;
    }
    removal.volume = *volume;
    if (volume->volume.mountPoints.empty()) {
        StartPowerOff(removal.request.ticket);
        return;
    }
    removal.mountPoint =
        target.mountPoint.empty() ? volume->volume.mountPoints.front() : target.mountPoint;
    StartFlush(removal);
}

void UdisksWorker::StartFlush(Removal& removal) {
    removal.stage = RemovalStage::kFlushing;
    // syncfs waits for the device, which may be slow: on a thread of its own, so that the worker
    // keeps answering (and can stop) meanwhile. A mount point that cannot be opened is left to
    // the unmount to report; a flush that fails is told, since the unmount would not say that
    // what was written never reached the drive.
    auto flush = [mailbox = mailbox_, ticket = removal.request.ticket,
                  mountPoint = removal.mountPoint, flushFileSystem = timings_.flushFileSystem] {
        int error = 0;
        const int fd = ::open(mountPoint.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            if (flushFileSystem(fd) != 0) {
                error = errno;
            }
            ::close(fd);
        }
        mailbox->FlushFinished(ticket, error);
    };
    try {
        std::thread(flush).detach();
    } catch (const std::system_error&) {
        // No thread to be had: flushed here, the worker waiting meanwhile.
        flush();
    }
}

void UdisksWorker::OnFlushesFinished() {
    for (const auto& [ticket, error] : mailbox_->TakeFinishedFlushes()) {
        const auto removal = removals_.find(ticket);
        if (removal == removals_.end()) {
            continue;
        }
        if (error != 0) {
            Finish(ticket, Outcome(DriveRequestOutcome::kFailed,
                                   "what was written could not be flushed to the drive: " +
                                       std::system_category().message(error)));
            continue;
        }
        if (bus_ == nullptr) {
            Finish(ticket, Outcome(DriveRequestOutcome::kUnavailable, reason_));
            continue;
        }
        StartUnmount(ticket);
    }
}

void UdisksWorker::StartUnmount(uint64_t ticket) {
    Removal& removal = removals_.at(ticket);
    removal.stage = RemovalStage::kUnmounting;
    BusCall call =
        UdisksCall(removal.volume.volume.id, "org.freedesktop.UDisks2.Filesystem", "Unmount");
    call.interactive = true;
    call.timeoutUsec = timings_.removalStepTimeoutUsec;
    call.appendArguments = AppendNoOptions;
    StartBusCall(bus_, call,
                 [this, ticket](const BusReply& reply) { OnUnmountReply(ticket, reply); });
}

void UdisksWorker::OnUnmountReply(uint64_t ticket, const BusReply& reply) {
    if (!removals_.contains(ticket)) {
        return;
    }
    if (reply.ok()) {
        StartPowerOff(ticket);
        return;
    }
    if (IsNotMountedError(reply.errorName)) {
        // Unmounted by someone else, or gone with its device: ask whether it is still there.
        BusCall call = UdisksCall(removals_.at(ticket).volume.volume.id,
                                  "org.freedesktop.DBus.Properties", "Get");
        call.timeoutUsec = timings_.removalStepTimeoutUsec;
        call.appendArguments = [](sd_bus_message* message) {
            return sd_bus_message_append(message, "ss", "org.freedesktop.UDisks2.Block", "Device");
        };
        StartBusCall(bus_, call,
                     [this, ticket](const BusReply& still) { OnStillThereReply(ticket, still); });
        return;
    }
    const DriveRequestOutcome outcome = OutcomeOfBusError(reply.errorName, reply.errorMessage);
    switch (outcome) {
        case DriveRequestOutcome::kBusy:
            Finish(ticket, Outcome(outcome, BusyDetail(reply.errorMessage,
                                                       removals_.at(ticket).mountPoint)));
            return;
        case DriveRequestOutcome::kFailed:
            Finish(ticket, Outcome(outcome, ErrorWords(reply.errorName, reply.errorMessage)));
            return;
        default:
            Finish(ticket, Outcome(outcome, reply.errorMessage));
            return;
    }
}

void UdisksWorker::OnStillThereReply(uint64_t ticket, const BusReply& reply) {
    if (!removals_.contains(ticket)) {
        return;
    }
    if (reply.ok()) {
        StartPowerOff(ticket);
        return;
    }
    const DriveRequestOutcome outcome = OutcomeOfBusError(reply.errorName, reply.errorMessage);
    Finish(
        ticket,
        Outcome(outcome == DriveRequestOutcome::kUnavailable ? outcome : DriveRequestOutcome::kGone,
                reply.errorMessage));
}

void UdisksWorker::StartPowerOff(uint64_t ticket) {
    Removal& removal = removals_.at(ticket);
    removal.stage = RemovalStage::kPoweringOff;
    const std::string& drivePath = removal.volume.drive;
    const auto drive = snapshot_.drives.find(drivePath);
    if (drivePath == "/" || drive == snapshot_.drives.end() ||
        (!drive->second.canPowerOff && !drive->second.ejectable)) {
        // Unmounted, and nothing more to do for this device: unplugging is safe now.
        Finish(ticket, Outcome(DriveRequestOutcome::kDone, {}));
        return;
    }
    BusCall call = UdisksCall(drivePath, "org.freedesktop.UDisks2.Drive",
                              drive->second.canPowerOff ? "PowerOff" : "Eject");
    call.interactive = true;
    call.timeoutUsec = timings_.removalStepTimeoutUsec;
    call.appendArguments = AppendNoOptions;
    StartBusCall(bus_, call,
                 [this, ticket](const BusReply& reply) { OnPowerOffReply(ticket, reply); });
}

void UdisksWorker::OnPowerOffReply(uint64_t ticket, const BusReply& reply) {
    if (!removals_.contains(ticket)) {
        return;
    }
    // The file system is unmounted either way: unplugging is safe, only the drive stays on.
    DriveRequestResult result = Outcome(DriveRequestOutcome::kDone, {});
    result.poweredOff = reply.ok();
    if (!reply.ok()) {
        result.detail = ErrorWords(reply.errorName, reply.errorMessage);
    }
    Finish(ticket, result);
    WantSnapshot(0);
}

void UdisksWorker::FailRemovalsOnDrop(const std::string& reason) {
    for (auto& [ticket, removal] : std::exchange(removals_, {})) {
        // A flush still running answers when it ends; the worker finds no removal then.
        const bool unmounted = removal.stage == RemovalStage::kPoweringOff;
        mailbox_->Answer(ticket, unmounted ? Outcome(DriveRequestOutcome::kDone, reason)
                                           : Outcome(DriveRequestOutcome::kUnavailable, reason));
    }
}

}  // namespace wl
