// eject: the analyzer found, removed safely so that it can be unplugged.

#include <cstdio>

#include "cli/cli_output.h"
#include "cli/commands.h"
#include "cli/instrument_lookup.h"
#include "cli/terminal_ui.h"
#include "common/utf16.h"
#include "transfer/safe_removal.h"

namespace wl::cli {

int RunEject(const InstrumentOptions& options) {
    const std::unique_ptr<IInstrumentSources> sources = MakeInstruments({}, options);
    const std::optional<DetectedInstrument> analyzer = FindAnalyzer(options, *sources);
    if (!analyzer) {
        std::fprintf(stderr, "wayload-cli: eject: no analyzer connected\n");
        return kExitFailure;
    }
    IDriveService* service = sources->driveService();
    RemovalTarget target;
    std::u16string shownName;
    // An analyzer that is plugged in but not mounted is targeted by its volume id and shown by its
    // label. A mounted one is targeted by its mount point, which must first pass WhyNotRemovable.
    if (!analyzer->unmountedVolumeId.empty()) {
        // Not mounted: only its drive is left to power off.
        target.volumeId = analyzer->unmountedVolumeId;
        shownName = Utf8ToUtf16(analyzer->unmountedLabel);
    } else {
        target.mountPoint = AnalyzerMountPoint(*analyzer);
        shownName = PathToUtf16(target.mountPoint);
        // A non-empty reason ends the command with exit 1 before any question or removal is shown.
        if (const std::string why = WhyNotRemovable(service, target.mountPoint); !why.empty()) {
            ReportFailure(target.mountPoint, why);
            return kExitFailure;
        }
    }
    // Default terminal options: RemoveAnalyzerSafely talks to the operator through this ui, and
    // its result picks exit 0 or 1.
    TerminalUi ui(TerminalUiOptions{});
    return RemoveAnalyzerSafely(ui, *service, target, shownName) ? kExitSuccess : kExitFailure;
}

}  // namespace wl::cli
