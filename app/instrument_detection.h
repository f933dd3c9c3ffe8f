#pragma once
// Which instrument is connected, asked on every tick: the serial link first, then the mounted
// drives by the first four characters of their volume labels.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app/drive_list.h"
#include "common/instrument_kind.h"
#include "instrument/ftdi_driver.h"
#include "platform/drive_service.h"

namespace wl {

class CT7300Instrument;

// The serial probe; tests fake it.
class ISerialProbe {
  public:
    virtual ~ISerialProbe() = default;
    virtual bool IsConnected() = 0;
    // A converter the last probe found but could not open; nothing otherwise.
    virtual std::optional<ConverterRefusal> Refusal() const { return std::nullopt; }
};

// The serial link as the main window sees it: probed on a tick, let go when the converter is
// removed.
class ISerialLink : public ISerialProbe {
  public:
    virtual void Disconnect() = 0;
};

// The real link: the serial instrument's own IsConnected, which rate-limits its attempts.
class T7300SerialProbe : public ISerialLink {
  public:
    explicit T7300SerialProbe(CT7300Instrument& instrument) : instrument_(instrument) {}
    bool IsConnected() override;
    void Disconnect() override;
    std::optional<ConverterRefusal> Refusal() const override;

  private:
    CT7300Instrument& instrument_;
};

// The analyzer kind a volume label announces, or kInstrumentNone.
int32_t AnalyzerKindOfLabel(const std::string& label);

// What to tell the user of a converter that is there but cannot be opened: its device, the
// system's reason and the remedy.
std::u16string ConverterRefusalText(const ConverterRefusal& refusal);

// One detection pass; true when an instrument was found. With a drive service that mounts file
// systems, an analyzer that is plugged in but not mounted is found too, after every mounted one:
// from the service's last snapshot, without waiting for it.
bool DetectInstrument(ISerialProbe& serial, IDriveLister& drives, DetectedInstrument& state,
                      IDriveService* driveService = nullptr);

// The analyzer file systems of a service's snapshot that nobody mounted, by device.
std::vector<ServiceVolume> UnmountedAnalyzers(const std::vector<ServiceVolume>& volumes);

}  // namespace wl
