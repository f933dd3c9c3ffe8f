#pragma once
// The instrument a transfer works with, as its report tells it.

#include "common/instrument_kind.h"
#include "instrument/t7300_instrument.h"
#include "transfer/transfer_report.h"

namespace wl {

// The analyzer: "analyzer", its model ("TKB"), display name and volume label.
InstrumentReport AnalyzerInstrumentReport(const DetectedInstrument& analyzer);

// The serial instrument as far as the last hand-shake made it known: "serial" alone before one,
// then its model ("Pellix S" or "Gresa"), version text and converter.
InstrumentReport SerialInstrumentReport(const CT7300Instrument& instrument, bool connected);

}  // namespace wl
