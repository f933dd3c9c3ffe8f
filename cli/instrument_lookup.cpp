#include "cli/instrument_lookup.h"

#include "app/demo_instruments.h"
#include "app/system_instruments.h"
#include "common/utf16.h"
#include "fs/volume_identity.h"
#include "platform/clock.h"
#include "sim/demo_analyzer.h"

namespace wl::cli {
namespace {

// How long a command waits for the drive service's first answer: its start by the system bus.
constexpr uint32_t kServiceStartLimitMs = 5000;

// A serial link that is never connected, for the commands that look only for an analyzer.
class NoSerialLink : public ISerialLink {
  public:
    bool IsConnected() override { return false; }
    void Disconnect() override {}
};

void WaitForFirstAnswer(IDriveService& service) {
    Clock& clock = ProgramClock();
    const uint32_t start = clock.TickCount();
    while (service.Status().state == DriveServiceState::kStarting &&
           clock.TickCount() - start < kServiceStartLimitMs) {
        clock.Sleep(20);
    }
}

bool Detect(ISerialProbe& serial, IInstrumentSources& sources, DetectedInstrument& found) {
    IDriveService* service = sources.driveService();
    if (DetectInstrument(serial, sources.drives(), found, service)) {
        return true;
    }
    if (service == nullptr || !service->CanMount()) {
        return false;
    }
    WaitForFirstAnswer(*service);
    return DetectInstrument(serial, sources.drives(), found, service);
}

}  // namespace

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
    if (!Detect(sources.serial(), sources, found)) {
        return std::nullopt;
    }
    return found;
}

std::optional<DetectedInstrument> FindAnalyzer(const InstrumentOptions& options,
                                               IInstrumentSources& sources) {
    if (options.analyzerRoot) {
        return FindInstrument(options, sources);
    }
    NoSerialLink noSerial;
    DetectedInstrument found;
    if (!Detect(noSerial, sources, found)) {
        return std::nullopt;
    }
    return found;
}

std::string WhyNotRemovable(IDriveService* service, const std::filesystem::path& mountPoint) {
    if (service == nullptr) {
        return "this analyzer is no drive the desktop's drive service could remove";
    }
    // Found in the mount table, the analyzer may be known before the service first answered.
    WaitForFirstAnswer(*service);
    const DriveServiceStatus status = service->Status();
    if (status.state == DriveServiceState::kUnavailable) {
        return "the desktop's drive service (UDisks2) cannot be reached: " + status.reason;
    }
    if (status.state == DriveServiceState::kStarting) {
        return "the desktop's drive service (UDisks2) has not answered";
    }
    if (!service->CanRemove(mountPoint)) {
        return "the desktop's drive service knows no drive mounted at " + PathToUtf8(mountPoint);
    }
    return {};
}

}  // namespace wl::cli
