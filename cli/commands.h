#pragma once
// The commands of wayload-cli. Each answers the process's exit code: 0 on success, 1 on failure
// (after one line on stderr).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/terminal_ui.h"
#include "common/instrument_kind.h"
#include "instrument/driver_choice.h"

namespace wl::cli {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
// detect: a converter is there but cannot be opened (no permission, or another program holds it).
inline constexpr int kExitConverterRefused = 3;

// `jobs`: how many files pack, extract and verify work on at once (1: one after the other).
int RunPack(const std::filesystem::path& out, const std::vector<std::filesystem::path>& folders,
            int type, unsigned jobs);
int RunList(const std::filesystem::path& file, bool json);
int RunExtract(const std::filesystem::path& file, const std::filesystem::path& destination,
               std::optional<int> type, unsigned jobs);
int RunVerify(const std::filesystem::path& file, unsigned jobs);
// How detect, download and upload find their instrument.
struct InstrumentOptions {
    // An analyzer's drive root taken instead of detection, and the analyzer's kind.
    std::optional<std::filesystem::path> analyzerRoot;
    int32_t analyzerKind = kInstrumentAnalyzerTKB;
    // Only the serial instrument is looked for, not the drives.
    bool serialOnly = false;
    // The demo's simulated instruments instead of the machine's.
    bool demo = false;
};

// One detection pass; exit 0 when an instrument was found, 1 when none. FTDI converters that
// belong to no instrument are told on stderr, with how to name their model.
int RunDetect(const SerialSettings& settings, const InstrumentOptions& options);

// How download and upload answer the transfer's questions, beyond finding their instrument.
struct TransferOptions : InstrumentOptions {
    QuestionPolicy questions = QuestionPolicy::kAsk;
    // The folder names the route selection ticks; nothing keeps its own ticks.
    std::optional<std::vector<std::string>> select;
    // The progress line, or JSON lines for scripts, on stderr.
    ProgressFormat progress = ProgressFormat::kLine;
    // One JSON object on stdout at the end, saying how the transfer ended.
    bool closingJson = false;
    // An analyzer's drive is removed safely after the closing message.
    bool eject = false;
};

// The window's transfer sequences for the instrument found: exit 0 when the transfer was done,
// 130 when Ctrl-C cancelled it, 1 when it failed, was refused or cancelled otherwise, or no
// instrument is connected.
int RunDownload(const SerialSettings& settings, const TransferOptions& options,
                const std::filesystem::path& out);
int RunUpload(const SerialSettings& settings, const TransferOptions& options,
              const std::filesystem::path& in);

struct HistoryOptions {
    bool json = false;
    std::string since;  // empty: from the first
    std::optional<std::filesystem::path> file;
};

// The transfer journal, oldest first: exit 0, also when it is empty; 1 when it cannot be read;
// 2 for a DATE that is none.
int RunHistory(const HistoryOptions& options);

// Removes the analyzer found safely: exit 0 once it can be unplugged, 1 when it cannot (why, on
// stderr) or none is connected.
int RunEject(const InstrumentOptions& options);

}  // namespace wl::cli
