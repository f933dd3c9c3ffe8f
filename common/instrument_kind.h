#pragma once
// Which instrument the last detection found, as the whole program shares it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "common/volume_identity.h"

namespace wl {

enum InstrumentKind : int32_t {
    kInstrumentNone = 0,
    kInstrumentAnalyzerTKA = 1,
    kInstrumentAnalyzerTKB = 2,
    kInstrumentSerial = 3,
    kInstrumentAnalyzerTKC = 4,
};

inline bool IsAnalyzerKind(int32_t kind) {
    return kind == kInstrumentAnalyzerTKA || kind == kInstrumentAnalyzerTKB ||
           kind == kInstrumentAnalyzerTKC;
}

// The folder an analyzer of `kind` keeps its route and data folders under, below its drive root:
// the TKA analyzer keeps them one level down, in "TKA".
inline std::filesystem::path AnalyzerDrivePath(int32_t kind, const std::filesystem::path& root) {
    return kind == kInstrumentAnalyzerTKA ? root / "TKA" : root;
}

// The program-wide answer of detection. `drivePath` is written only when an analyzer is found
// and never cleared: readers look at `kind` first.
struct DetectedInstrument {
    int32_t kind = kInstrumentNone;
    std::filesystem::path drivePath;
    // The file system the analyzer was found on and the root of its drive, by which a transfer
    // tells that the drive is still there; nothing when it is not known (a demo folder).
    struct Volume {
        std::filesystem::path root;
        VolumeIdentity identity;
    };
    std::optional<Volume> volume = std::nullopt;
    // An analyzer whose file system the desktop's drive service knows but nobody mounted: the
    // service's name for it and its label. A transfer mounts it first; `drivePath` and `volume`
    // say nothing of it until then. Empty for an analyzer found mounted.
    std::string unmountedVolumeId = {};
    std::string unmountedLabel = {};
    // The analyzer's volume label ("TKB_0001"), for the journal; empty when not known.
    std::string label = {};
};

}  // namespace wl
