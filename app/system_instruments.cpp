/*
 * Builds this machine's instrument sources; the initializers rely on the header's member order,
 * since the instrument uses driver_ and the serial probe uses instrument_.
 */
#include "app/system_instruments.h"

#include "instrument/trace.h"
#include "platform/clock.h"

namespace wl {

SystemInstruments::SystemInstruments(const SerialSettings& settings, Clock& clock)
    : driver_(MakeDriver(settings)),
      instrument_(*driver_, clock, ProgramTrace()),
      serial_(instrument_),
      drives_(MakeSystemDriveLister()),
      driveService_(MakeSystemDriveService()) {}

}  // namespace wl
