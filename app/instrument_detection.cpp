/*
 * Decides on each tick which instrument is present, and words a converter refusal for the user.
 * DetectInstrument tries the serial probe first, then each listed drive's label through
 * AnalyzerKindOfLabel. When a drive service can mount, it then takes the service's unmounted
 * analyzer volumes, as filtered and sorted by UnmountedAnalyzers. The first match fills the
 * caller's DetectedInstrument. T7300SerialProbe only forwards to the serial instrument.
 */
#include "app/instrument_detection.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "common/format.h"
#include "common/utf16.h"
#include "instrument/t7300_instrument.h"
#include "locale/program_texts.h"
#include "platform/file_error.h"

namespace wl {

bool T7300SerialProbe::IsConnected() {
    return instrument_.IsConnected();
}

std::optional<ConverterRefusal> T7300SerialProbe::Refusal() const {
    return instrument_.LastRefusal();
}

// Builds the message from the refusal's device and the system's words for its error, then appends
// the cause's remedy on a new line; RefusalCause::Other adds no remedy line.
std::u16string ConverterRefusalText(const ConverterRefusal& refusal) {
    const ProgramTexts& texts = ProgramTextTable();
    std::u16string remedy;
    switch (refusal.cause) {
        case RefusalCause::NotAllowed:
            remedy = texts.ConverterNotAllowed;
            break;
        case RefusalCause::HeldByProgram:
            remedy = texts.ConverterHeld;
            break;
        case RefusalCause::HeldByProgramOrService:
            remedy = texts.ConverterBusy;
            break;
        case RefusalCause::Other:
            break;
    }
    // The format ends the sentence itself; Windows' own words end with a full stop already.
    std::u16string reason = SystemErrorWords(refusal.error);
    // Strips every trailing full stop, so "Access is denied." becomes "Access is denied" before
    // the format adds its own ending.
    while (!reason.empty() && reason.back() == u'.') {
        reason.pop_back();
    }
    std::u16string text =
        Format(texts.ConverterRefusedFmt, {Utf8ToUtf16(refusal.device), std::move(reason)});
    if (!remedy.empty()) {
        text += u"\r\n" + remedy;
    }
    return text;
}

void T7300SerialProbe::Disconnect() {
    instrument_.Disconnect();
}

int32_t AnalyzerKindOfLabel(const std::string& label) {
    // Exact and case-sensitive on the first four characters: "tkb_1", "TKB" or "TKB0417" are not
    // analyzers.
    const std::string_view prefix = std::string_view(label).substr(0, 4);
    if (prefix == "TKB_") {
        return kInstrumentAnalyzerTKB;
    }
    if (prefix == "TKA_") {
        return kInstrumentAnalyzerTKA;
    }
    if (prefix == "TKC_") {
        return kInstrumentAnalyzerTKC;
    }
    return kInstrumentNone;
}

std::vector<ServiceVolume> UnmountedAnalyzers(const std::vector<ServiceVolume>& volumes) {
    std::vector<ServiceVolume> found;
    for (const ServiceVolume& volume : volumes) {
        // Only volumes with no mount point and an analyzer label are taken; mounted ones are found
        // through the drive list instead.
        if (volume.mountPoints.empty() && AnalyzerKindOfLabel(volume.label) != kInstrumentNone) {
            found.push_back(volume);
        }
    }
    // By device, as mounted drives go by mount point: the same one is taken on every tick,
    // whatever order the service lists them in.
    std::sort(found.begin(), found.end(),
              [](const ServiceVolume& a, const ServiceVolume& b) { return a.device < b.device; });
    return found;
}

bool DetectInstrument(ISerialProbe& serial, IDriveLister& drives, DetectedInstrument& state,
                      IDriveService* driveService) {
    // Resetting the kind first makes a false return leave kInstrumentNone, while drivePath, label
    // and the other fields keep the values of the last instrument found.
    state.kind = kInstrumentNone;
    if (serial.IsConnected()) {
        state.kind = kInstrumentSerial;
        return true;
    }
    std::vector<DriveInfo> list;
    drives.ListDrives(list);
    // The first drive with an analyzer label wins, in the lister's order.
    for (const DriveInfo& drive : list) {
        const int32_t kind = AnalyzerKindOfLabel(drive.label);
        if (kind != kInstrumentNone) {
            state.drivePath = AnalyzerDrivePath(kind, drive.root);
            state.kind = kind;
            // Cleared so that fields of an earlier unmounted or different analyzer do not linger;
            // volume is set again only when the lister knows the file system.
            state.volume.reset();
            state.unmountedVolumeId.clear();
            state.unmountedLabel.clear();
            state.label = drive.label;
            if (drive.volume) {
                state.volume = DetectedInstrument::Volume{drive.root, *drive.volume};
            }
            return true;
        }
    }
    if (driveService != nullptr && driveService->CanMount()) {
        const std::vector<ServiceVolume> unmounted = UnmountedAnalyzers(driveService->Volumes());
        if (!unmounted.empty()) {
            // The front has the lowest device name, so the same volume is reported on every tick;
            // drivePath is left as it was, since there is no root to build it from.
            state.kind = AnalyzerKindOfLabel(unmounted.front().label);
            state.volume.reset();
            state.unmountedVolumeId = unmounted.front().id;
            state.unmountedLabel = unmounted.front().label;
            state.label = unmounted.front().label;
            return true;
        }
    }
    return false;
}

}  // namespace wl
