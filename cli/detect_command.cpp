#include <cstdio>

#include "app/instrument_detection.h"
#include "app/instrument_names.h"
#include "cli/cli_output.h"
#include "cli/commands.h"
#include "cli/converter_notes.h"
#include "cli/instrument_lookup.h"
#include "common/utf16.h"

namespace wl::cli {

int RunDetect(const SerialSettings& settings, const InstrumentOptions& options) {
    const std::unique_ptr<IInstrumentSources> sources = MakeInstruments(settings, options);
    const std::optional<DetectedInstrument> found = FindInstrument(options, *sources);
    // A converter that is there but cannot be opened is not "nothing connected": it is told with
    // its device and the remedy, and has an exit code of its own.
    const std::optional<ConverterRefusal> refusal = sources->serial().Refusal();
    if (refusal) {
        std::fflush(stdout);
        std::fprintf(stderr, "wayload-cli: %s\n",
                     ShownText(ConverterRefusalText(*refusal)).c_str());
    }
    // The demo's instruments need no converter: the machine's are no business of a demo run.
    if (!options.demo) {
        TellConvertersOfNoInstrument(settings.ports);
    }
    if (!found) {
        if (refusal) {
            return kExitConverterRefused;
        }
        std::printf("no instrument connected\n");
        return kExitFailure;
    }
    if (!found->unmountedVolumeId.empty()) {
        // Plugged in but not mounted: a transfer mounts it first.
        std::printf("%d\t%s\tnot mounted: %s\n", found->kind,
                    Printable(InstrumentDisplayName(found->kind)).c_str(),
                    Printable(Utf8ToUtf16(found->unmountedLabel)).c_str());
    } else if (found->kind == kInstrumentSerial) {
        std::printf("%d\t%s\n", found->kind, Printable(InstrumentDisplayName(found->kind)).c_str());
    } else {
        std::printf("%d\t%s\t%s\n", found->kind,
                    Printable(InstrumentDisplayName(found->kind)).c_str(),
                    PathToUtf8(found->drivePath).c_str());
    }
    return kExitSuccess;
}

}  // namespace wl::cli
