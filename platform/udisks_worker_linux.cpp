/*
 * Runs the worker's single-threaded loop. Each round drains the mailbox wake, reconnects once the
 * retry time has come, takes new requests, lets finished flushes advance, sends a due snapshot
 * call and dispatches bus traffic; it then polls the mailbox fd and the bus fd until the earliest
 * deadline. Bus signals only schedule a snapshot. A snapshot reply replaces snapshot_, publishes
 * the state and volumes, and starts requests that were waiting for the service. A dropped
 * connection or a failed snapshot makes the service unavailable and answers whatever can no longer
 * finish.
 */
#include "platform/udisks_worker_linux.h"

#include <poll.h>
#include <systemd/sd-bus.h>
#include <time.h>

#include <algorithm>
#include <cstring>

#include "platform/udisks_errors_linux.h"

namespace wl {
namespace {

constexpr const char* kUdisks = "org.freedesktop.UDisks2";
constexpr const char* kUdisksRoot = "/org/freedesktop/UDisks2";
// Times are kept in microseconds: a millisecond is 1000 and a second is 1,000,000.
constexpr uint64_t kMillisecond = 1000;
constexpr uint64_t kSecond = 1000 * kMillisecond;

}  // namespace

UdisksWorker::UdisksWorker(std::shared_ptr<DriveServiceMailbox> mailbox,
                           const UdisksTimings& timings)
    : mailbox_(std::move(mailbox)), timings_(timings) {}

UdisksWorker::~UdisksWorker() {
    if (bus_ != nullptr) {
        // Closed without flushing: nothing more is sent on the way out.
        sd_bus_close_unref(bus_);
    }
}

uint64_t UdisksWorker::NowUsec() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Uses the monotonic clock, so wall-clock changes do not move deadlines; tv_sec 5 and tv_nsec
    // 2,500,000 give 5,002,500 us.
    return static_cast<uint64_t>(now.tv_sec) * kSecond + static_cast<uint64_t>(now.tv_nsec) / 1000;
}

void UdisksWorker::Run() {
    while (!mailbox_->Stopping()) {
        mailbox_->DrainWake();
        // reconnectAtUsec_ starts at 0, so the first round connects at once.
        if (bus_ == nullptr && NowUsec() >= reconnectAtUsec_) {
            Connect();
        }
        TakeRequests();
        OnFlushesFinished();
        if (bus_ != nullptr && snapshotWanted_ && !snapshotInFlight_ &&
            NowUsec() >= snapshotAtUsec_) {
            SendSnapshotCall();
        }
        // After a drop the poll is skipped; the next round runs with bus_ null and sleeps until
        // reconnectAtUsec_.
        if (bus_ != nullptr && !ProcessBus()) {
            continue;
        }
        // While there is no bus the second slot keeps fd -1, which poll ignores.
        pollfd fds[2] = {{mailbox_->WakeFd(), POLLIN, 0}, {-1, 0, 0}};
        if (bus_ != nullptr) {
            // A broken connection gives errors here; the next sd_bus_process() drops it.
            const int events = sd_bus_get_events(bus_);
            fds[1].fd = sd_bus_get_fd(bus_);
            // A negative result from sd_bus_get_events becomes 0, so only errors and hang-ups are
            // watched.
            fds[1].events = static_cast<short>(events > 0 ? events : 0);
        }
        ::poll(fds, 2, PollTimeoutMs());
    }
}

// Dispatches everything the bus has; false when the connection broke (and was dropped).
bool UdisksWorker::ProcessBus() {
    for (;;) {
        // A positive result means a message was handled and more may be queued, so the loop runs
        // until it gets 0.
        const int result = sd_bus_process(bus_, nullptr);
        if (result < 0) {
            DropConnection(std::string("The system bus connection was lost: ") +
                           std::strerror(-result));
            return false;
        }
        if (result == 0) {
            return true;
        }
    }
}

int UdisksWorker::PollTimeoutMs() const {
    // UINT64_MAX means no deadline, which becomes -1: poll waits only for an fd event.
    uint64_t wakeAt = UINT64_MAX;
    if (bus_ == nullptr) {
        wakeAt = reconnectAtUsec_;
    } else {
        if (snapshotWanted_ && !snapshotInFlight_) {
            wakeAt = snapshotAtUsec_;
        }
        uint64_t busTimeout = UINT64_MAX;
        // sd_bus_get_timeout gives an absolute time on the monotonic clock, the same clock as
        // NowUsec, and returns > 0 only when a deadline exists.
        if (sd_bus_get_timeout(bus_, &busTimeout) > 0) {
            wakeAt = std::min(wakeAt, busTimeout);
        }
    }
    if (wakeAt == UINT64_MAX) {
        return -1;
    }
    const uint64_t now = NowUsec();
    if (wakeAt <= now) {
        return 0;
    }
    // Rounded up, so that a wake-up never comes a little early and spins.
    return static_cast<int>(
        std::min<uint64_t>((wakeAt - now + kMillisecond - 1) / kMillisecond, 60 * 1000));
}

void UdisksWorker::Connect() {
    sd_bus* bus = nullptr;
    const int result = sd_bus_open_system(&bus);
    if (result < 0) {
        // The retry time is set before the service is marked unavailable, so Run tries again after
        // retryUsec.
        reconnectAtUsec_ = NowUsec() + timings_.retryUsec;
        BecomeUnavailable(std::string("Cannot connect to the system bus: ") +
                          std::strerror(-result));
        return;
    }
    bus_ = bus;
    AddSignalMatches();
    // Delay 0 asks for a snapshot in the next round; that reply makes the service available again.
    WantSnapshot(0);
}

void UdisksWorker::DropConnection(const std::string& reason) {
    sd_bus_close_unref(bus_);
    bus_ = nullptr;
    // Any snapshot call that was in flight died with the connection; clearing the flag lets a new
    // one be sent after reconnecting.
    snapshotInFlight_ = false;
    reconnectAtUsec_ = NowUsec() + timings_.retryUsec;
    FailRemovalsOnDrop(reason);
    // mounts_ is emptied first, then each pending mount is answered as unavailable with the drop's
    // reason.
    for (const auto& [ticket, volumeId] : std::exchange(mounts_, {})) {
        mailbox_->Answer(ticket, {DriveRequestOutcome::kUnavailable, {}, reason, false});
    }
    BecomeUnavailable(reason);
}

void UdisksWorker::AddSignalMatches() {
    // Any change of UDisks2's objects, or UDisks2 leaving or coming back, takes a new snapshot.
    // The matches name no sender: a well-known name cannot be matched locally.
    static const char* const kRules[] = {
        "type='signal',interface='org.freedesktop.DBus.ObjectManager',"
        "path='/org/freedesktop/UDisks2'",
        "type='signal',interface='org.freedesktop.DBus.Properties',member='PropertiesChanged',"
        "path_namespace='/org/freedesktop/UDisks2'",
        "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
        "member='NameOwnerChanged',arg0='org.freedesktop.UDisks2'",
    };
    for (const char* rule : kRules) {
        // The worker is passed as userdata for OnBusSignal to cast back; the result of the async
        // match call is not checked.
        sd_bus_add_match_async(bus_, nullptr, rule, OnBusSignal, nullptr, this);
    }
}

int UdisksWorker::OnBusSignal(sd_bus_message* /*message*/, void* worker, sd_bus_error* /*error*/) {
    auto* self = static_cast<UdisksWorker*>(worker);
    // A signal never reads its message: it only schedules a snapshot coalesceUsec ahead.
    self->WantSnapshot(self->timings_.coalesceUsec);
    return 0;
}

void UdisksWorker::WantSnapshot(uint64_t delayUsec) {
    const uint64_t at = NowUsec() + delayUsec;
    // A pending time only moves earlier. Wanted at t=100 with a 50,000 us delay gives 50,100; a
    // signal at t=120 keeps 50,100, so a steady stream of signals cannot postpone the snapshot.
    snapshotAtUsec_ = snapshotWanted_ ? std::min(snapshotAtUsec_, at) : at;
    snapshotWanted_ = true;
}

void UdisksWorker::SendSnapshotCall() {
    // Cleared before sending, so a signal during the call schedules another snapshot; Run sends
    // that one only after this reply arrives.
    snapshotWanted_ = false;
    snapshotInFlight_ = true;
    // The sequence number lets a removal tell whether an answered snapshot was sent after the
    // removal came in (Removal::snapshotNeeded).
    const uint64_t sequence = ++snapshotsSent_;
    BusCall call =
        UdisksCall(kUdisksRoot, "org.freedesktop.DBus.ObjectManager", "GetManagedObjects");
    call.timeoutUsec = timings_.snapshotTimeoutUsec;
    StartBusCall(bus_, call,
                 [this, sequence](const BusReply& reply) { OnSnapshot(sequence, reply); });
}

void UdisksWorker::OnSnapshot(uint64_t sequence, const BusReply& reply) {
    snapshotInFlight_ = false;
    snapshotsAnswered_ = sequence;
    if (!reply.ok()) {
        // The service is not there, failed to start or does not answer: ask again later.
        WantSnapshot(timings_.retryUsec);
        BecomeUnavailable(reply.errorMessage.empty() ? reply.errorName : reply.errorMessage);
        return;
    }
    // If the parse yields nothing, the previous snapshot is kept, but the service is still marked
    // available because UDisks2 answered.
    if (std::optional<UdisksSnapshot> snapshot = ParseManagedObjects(reply.message)) {
        snapshot_ = std::move(*snapshot);
    }
    state_ = DriveServiceState::kAvailable;
    reason_.clear();
    Publish();
    // The waiting list is emptied before the requests start, and each request goes the same way
    // TakeRequests would send it.
    for (const DriveRequest& request : std::exchange(waitingForService_, {})) {
        if (request.kind == DriveRequest::Kind::kMount) {
            StartMount(request);
        } else {
            StartRemoval(request);
        }
    }
    // Runs after snapshot_ and the published state are current.
    ResolveRemovals();
}

void UdisksWorker::BecomeUnavailable(const std::string& reason) {
    state_ = DriveServiceState::kUnavailable;
    reason_ = reason;
    // The snapshot is cleared, so the published volume list is empty while the service is
    // unavailable.
    snapshot_ = {};
    Publish();
    for (const DriveRequest& request : std::exchange(waitingForService_, {})) {
        AnswerWhileUnavailable(request);
    }
    // Removals waiting for a snapshot get none now.
    for (auto it = removals_.begin(); it != removals_.end();) {
        // Removals already making bus calls keep their entries.
        if (it->second.stage == RemovalStage::kAwaitingSnapshot) {
            mailbox_->Answer(it->first, {DriveRequestOutcome::kUnavailable, {}, reason, false});
            it = removals_.erase(it);
        } else {
            ++it;
        }
    }
}

void UdisksWorker::Publish() {
    std::vector<ServiceVolume> volumes;
    for (const UdisksVolume& volume : snapshot_.volumes) {
        volumes.push_back(volume.volume);
    }
    mailbox_->Publish({state_, reason_}, std::move(volumes));
}

void UdisksWorker::TakeRequests() {
    for (const DriveRequest& request : mailbox_->TakeRequests()) {
        // Unavailable gets an answer at once; still starting or disconnected waits for the next
        // good snapshot; otherwise the request starts now.
        if (state_ == DriveServiceState::kUnavailable) {
            AnswerWhileUnavailable(request);
        } else if (state_ == DriveServiceState::kStarting || bus_ == nullptr) {
            waitingForService_.push_back(request);
        } else if (request.kind == DriveRequest::Kind::kMount) {
            StartMount(request);
        } else {
            StartRemoval(request);
        }
    }
}

void UdisksWorker::AnswerWhileUnavailable(const DriveRequest& request) {
    mailbox_->Answer(request.ticket, {DriveRequestOutcome::kUnavailable, {}, reason_, false});
}

void UdisksWorker::StartMount(const DriveRequest& request) {
    // Recorded so a dropped connection can answer this ticket; Finish removes it.
    mounts_[request.ticket] = request.volumeId;
    BusCall call = UdisksCall(request.volumeId, "org.freedesktop.UDisks2.Filesystem", "Mount");
    call.interactive = true;
    call.timeoutUsec = timings_.mountTimeoutUsec;
    call.appendArguments = AppendNoOptions;
    const uint64_t ticket = request.ticket;
    // Ticket and id are copied into the callback, so the reply does not depend on `request`
    // outliving this call.
    const std::string volumeId = request.volumeId;
    StartBusCall(bus_, call, [this, ticket, volumeId](const BusReply& reply) {
        OnMountReply(ticket, volumeId, reply);
    });
}

void UdisksWorker::OnMountReply(uint64_t ticket, const std::string& volumeId,
                                const BusReply& reply) {
    if (reply.ok()) {
        const char* mountPoint = nullptr;
        DriveRequestResult result{DriveRequestOutcome::kDone, {}, {}, false};
        // The reply's string is the mount path; if it cannot be read, the mount still counts as
        // done, with an empty mount point.
        if (sd_bus_message_read(reply.message, "s", &mountPoint) >= 0 && mountPoint != nullptr) {
            result.mountPoint = mountPoint;
        }
        Finish(ticket, result);
        // Asked at once so that the published volumes show the new mount point.
        WantSnapshot(0);
        return;
    }
    if (IsAlreadyMountedError(reply.errorName)) {
        // Mounted meanwhile (by a file manager, or an earlier request): where, UDisks2 says.
        BusCall call = UdisksCall(volumeId, "org.freedesktop.DBus.Properties", "Get");
        call.timeoutUsec = timings_.snapshotTimeoutUsec;
        call.appendArguments = [](sd_bus_message* message) {
            return sd_bus_message_append(message, "ss", "org.freedesktop.UDisks2.Filesystem",
                                         "MountPoints");
        };
        // Even if this Get fails, the mount is reported done, only without a mount point.
        StartBusCall(bus_, call, [this, ticket](const BusReply& where) {
            DriveRequestResult result{DriveRequestOutcome::kDone, {}, {}, false};
            if (where.ok()) {
                const std::vector<std::filesystem::path> points =
                    ReadMountPointsVariant(where.message);
                if (!points.empty()) {
                    result.mountPoint = points.front();
                }
            }
            Finish(ticket, result);
        });
        return;
    }
    const DriveRequestOutcome outcome = OutcomeOfBusError(reply.errorName, reply.errorMessage);
    // A kFailed outcome gets the wording from ErrorWords; every other outcome carries UDisks2's
    // raw message.
    Finish(ticket, {outcome,
                    {},
                    outcome == DriveRequestOutcome::kFailed
                        ? ErrorWords(reply.errorName, reply.errorMessage)
                        : reply.errorMessage,
                    false});
}

void UdisksWorker::Finish(uint64_t ticket, DriveRequestResult result) {
    // A ticket is in at most one of the two maps, so erasing it from the other does nothing.
    mounts_.erase(ticket);
    removals_.erase(ticket);
    mailbox_->Answer(ticket, std::move(result));
}

BusCall UdisksWorker::UdisksCall(const std::string& path, const char* interface,
                                 const char* member) const {
    BusCall call;
    call.destination = kUdisks;
    call.path = path;
    call.interface = interface;
    call.member = member;
    return call;
}

}  // namespace wl
