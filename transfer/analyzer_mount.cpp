/*
 * Mounts an analyzer's unmounted volume through the drive service, waiting up to kMountLimitMs. On
 * success it rewrites the DetectedInstrument in place: a new drive path, a fresh volume identity
 * for presence checks, and cleared unmounted fields.
 */
#include "transfer/analyzer_mount.h"

#include "common/format.h"
#include "common/utf16.h"
#include "fs/volume_identity.h"
#include "locale/drive_texts.h"
#include "transfer/drive_requests.h"

namespace wl {

bool MountAnalyzer(ITransferUi& ui, IDriveService& service, DetectedInstrument& analyzer) {
    const DriveTexts& texts = DriveTextTable();
    const std::u16string label = Utf8ToUtf16(analyzer.unmountedLabel);
    const AwaitedAnswer answer =
        AwaitDriveRequest(ui, service, service.StartMount(analyzer.unmountedVolumeId),
                          Format(texts.MountingFmt, {label}), kMountLimitMs);
    // A timeout, any outcome but done, or an empty mount point all end in the same single error
    // box.
    if (answer.timedOut || answer.result.outcome != DriveRequestOutcome::kDone ||
        answer.result.mountPoint.empty()) {
        const std::u16string reason = DriveFailureReason(answer, kMountLimitMs, false);
        ShowDriveFailure(ui, Format(texts.MountFailedFmt, {label}), label, reason);
        return false;
    }
    // A drive root, as detection gives it: with its trailing separator.
    std::filesystem::path root = answer.result.mountPoint;
    // Appending an empty name adds only the separator, so a mount point "D:\mnt" becomes
    // "D:\mnt\".
    root /= "";
    analyzer.drivePath = AnalyzerDrivePath(analyzer.kind, root);
    // Reset first so that, when no identity can be read, AnalyzerStillThere treats the volume as
    // unknown and answers true, instead of checking a stale identity.
    analyzer.volume.reset();
    if (const std::optional<VolumeIdentity> identity = VolumeIdentityOf(root)) {
        analyzer.volume = DetectedInstrument::Volume{root, *identity};
    }
    analyzer.unmountedVolumeId.clear();
    analyzer.unmountedLabel.clear();
    return true;
}

}  // namespace wl
