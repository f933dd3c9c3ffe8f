#pragma once
// Where detect, download and upload look for their instrument: the machine's, the demo's, or the
// analyzer folder the command line names.

#include <memory>
#include <optional>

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
std::optional<DetectedInstrument> FindInstrument(const InstrumentOptions& options,
                                                 IInstrumentSources& sources);

}  // namespace wl::cli
