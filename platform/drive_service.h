#pragma once
// The desktop's service for removable drives: on Linux UDisks2 (over the system bus), which mounts
// a file system as the user and removes a drive safely; on Windows the system itself, which
// mounts every drive when it is plugged in and removes one through the Plug and Play manager.
//
// Nothing here ever waits on the service: what it knows is a snapshot taken between ticks, and a
// request is started now and answered later. A slow, absent or refusing service costs a caller
// nothing but the missing answer.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wl {

// One file system the service knows, mounted or not.
struct ServiceVolume {
    // The service's own name for it (UDisks2's object path); what requests name it by.
    std::string id;
    // The block device ("/dev/sdb1"), for messages.
    std::string device;
    std::string label;
    // Where it is mounted now; empty when it is not.
    std::vector<std::filesystem::path> mountPoints;
};

enum class DriveServiceState {
    kStarting,     // no answer yet
    kAvailable,    // answering; the snapshot is current
    kUnavailable,  // no system bus, no service: `reason` says which
};

struct DriveServiceStatus {
    DriveServiceState state = DriveServiceState::kStarting;
    // Why the service cannot be used, in the system's words; empty otherwise.
    std::string reason;
};

enum class DriveRequestOutcome {
    kDone,
    kBusy,           // something holds the file system: `detail` says what, where it is known
    kGone,           // the file system or its drive is no longer there
    kNotAuthorized,  // polkit (or Windows) refused
    kUnavailable,    // the service cannot be reached
    kFailed,         // anything else: `detail` has the service's words
};

struct DriveRequestResult {
    DriveRequestOutcome outcome = DriveRequestOutcome::kFailed;
    // A mount's mount point; empty otherwise.
    std::filesystem::path mountPoint;
    // The service's own words (an error message, the programs that hold the drive), untranslated.
    std::string detail;
    // A removal that left the drive powered off or its medium ejected, rather than only unmounted
    // (a loop device has no drive to power off).
    bool poweredOff = false;
};

// What a safe removal acts on: a mounted file system by its mount point (the drive root a
// transfer knows), or one the service named, mounted or not.
struct RemovalTarget {
    std::filesystem::path mountPoint;
    std::string volumeId;
};

class IDriveService {
  public:
    virtual ~IDriveService() = default;

    virtual DriveServiceStatus Status() = 0;
    // The file systems the service knew at its last answer; empty until it answered.
    virtual std::vector<ServiceVolume> Volumes() = 0;
    // Whether this service mounts file systems at all (Windows mounts every drive itself).
    virtual bool CanMount() const = 0;

    // Starts mounting a file system as the user, where the desktop's file managers would put it.
    // Answered through Answer(ticket).
    virtual uint64_t StartMount(const std::string& volumeId) = 0;
    // Starts a safe removal: the file system flushed, unmounted (never forced), then its drive
    // powered off where it can be, else its medium ejected where it can be.
    virtual uint64_t StartRemoval(const RemovalTarget& target) = 0;
    // The answer to a request, once it has come; nothing while it is under way. An answer is
    // kept until it has been taken.
    virtual std::optional<DriveRequestResult> Answer(uint64_t ticket) = 0;

    // Whether a safe removal of the file system mounted at `mountPoint` can be asked for now: by
    // default when the service answers and its snapshot has a file system mounted there.
    virtual bool CanRemove(const std::filesystem::path& mountPoint);
};

// Whether two paths name the same mount point, a drive root's trailing separator aside.
bool SameMountPoint(const std::filesystem::path& a, const std::filesystem::path& b);

// The file system of `volumes` mounted at `mountPoint`; nothing when none is.
std::optional<ServiceVolume> VolumeMountedAt(const std::vector<ServiceVolume>& volumes,
                                             const std::filesystem::path& mountPoint);

// This system's service: UDisks2 on Linux, the Plug and Play manager on Windows. It starts
// asking at once and never blocks its caller.
std::unique_ptr<IDriveService> MakeSystemDriveService();

}  // namespace wl
