#pragma once
// Where detect, download and upload look for their instrument: the machine's, the demo's, or the
// analyzer folder the command line names.

#include <memory>
#include <optional>
#include <string>

#include "app/instrument_detection.h"
#include "app/instrument_sources.h"
#include "cli/commands.h"
#include "instrument/driver_choice.h"

namespace wl::cli {

// The machine's instruments, or with --demo the simulated analyzer (with --serial the simulated
// serial instrument).
std::unique_ptr<IInstrumentSources> MakeInstruments(const SerialSettings& settings,
                                                    const InstrumentOptions& options);

// The instrument a command works with, found in one pass as the window's tick makes it (the
// serial link first, then the drives); nothing when none is connected.
// An analyzer plugged in but not mounted is found too, through the drive service, whose first
// answer is waited for (a few seconds at most) when nothing else was found.
std::optional<DetectedInstrument> FindInstrument(const InstrumentOptions& options,
                                                 IInstrumentSources& sources);

// The same for an analyzer only: the serial link is not asked.
std::optional<DetectedInstrument> FindAnalyzer(const InstrumentOptions& options,
                                               IInstrumentSources& sources);

// Why the analyzer's drive mounted at `mountPoint` cannot be removed safely now; empty when it
// can.
std::string WhyNotRemovable(IDriveService* service, const std::filesystem::path& mountPoint);

}  // namespace wl::cli
