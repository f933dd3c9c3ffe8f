#include "cli/instrument_lookup.h"

#include "app/demo_instruments.h"
#include "app/system_instruments.h"
#include "fs/volume_identity.h"
#include "sim/demo_analyzer.h"

namespace wl::cli {

std::unique_ptr<IInstrumentSources> MakeInstruments(const SerialSettings& settings,
                                                    const InstrumentOptions& options) {
    if (!options.demo) {
        return std::make_unique<SystemInstruments>(settings);
    }
    return std::make_unique<DemoInstruments>(
        options.serialOnly ? DemoInstrument::kSerial : DemoInstrument::kAnalyzer, DemoDataFolder());
}

std::optional<DetectedInstrument> FindInstrument(const InstrumentOptions& options,
                                                 IInstrumentSources& sources) {
    DetectedInstrument found;
    if (options.analyzerRoot) {
        found.kind = options.analyzerKind;
        found.drivePath = AnalyzerDrivePath(options.analyzerKind, *options.analyzerRoot);
        // Held on to from now: should the drive go away during the run, its bare mount folder
        // is never written to in its place.
        if (const auto identity = VolumeIdentityOf(*options.analyzerRoot)) {
            found.volume = DetectedInstrument::Volume{*options.analyzerRoot, *identity};
        }
        return found;
    }
    if (options.serialOnly) {
        if (!sources.serial().IsConnected()) {
            return std::nullopt;
        }
        found.kind = kInstrumentSerial;
        return found;
    }
    if (!DetectInstrument(sources.serial(), sources.drives(), found)) {
        return std::nullopt;
    }
    return found;
}

}  // namespace wl::cli
