// download and upload: the window's four transfer sequences, run for the instrument one
// detection pass finds (or the one the command line names), talking through the terminal.

#include <cstdio>

#include <memory>

#include "app/instrument_detection.h"
#include "cli/cli_output.h"
#include "cli/closing_json.h"
#include "cli/commands.h"
#include "cli/converter_notes.h"
#include "cli/instrument_lookup.h"
#include "cli/terminal_ui.h"
#include "common/utf16.h"
#include "fs/file_ops.h"
#include "journal/journaling_ui.h"
#include "journal/transfer_journal.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "transfer/analyzer_download.h"
#include "transfer/analyzer_upload.h"
#include "transfer/safe_removal.h"
#include "transfer/serial_download.h"
#include "transfer/serial_upload.h"
#include "transfer/transfer_sequences.h"

namespace wl::cli {
namespace {

namespace fs = std::filesystem;

enum class Direction { kDownload, kUpload };

TransferOutcome RunOnAnalyzer(Direction direction, ITransferUi& ui, IDriveService* service,
                              const DetectedInstrument& found, bool eject,
                              std::optional<bool>& removed) {
    const std::optional<DetectedInstrument> analyzer = ReadyAnalyzer(ui, service, found);
    if (!analyzer) {
        return TransferOutcome::kFailed;
    }
    // The removal follows a closing message that tells of something done or cancelled.
    const std::string notRemovable =
        eject ? WhyNotRemovable(service, AnalyzerMountPoint(*analyzer)) : std::string();
    SafeRemovalOffer offer(ui, eject ? service : nullptr, *analyzer, RemovalOffer::kAlways);
    const TransferOutcome outcome = direction == Direction::kDownload
                                        ? DownloadFromAnalyzer(offer, *analyzer)
                                        : UploadToAnalyzer(offer, *analyzer);
    removed = offer.removed();
    if (eject && !removed &&
        (outcome == TransferOutcome::kDone || outcome == TransferOutcome::kCancelled)) {
        // Told as it was before the transfer, or as it is now if the drive changed meanwhile.
        ReportFailure("--eject", !notRemovable.empty()
                                     ? notRemovable
                                     : WhyNotRemovable(service, AnalyzerMountPoint(*analyzer)));
        removed = false;
    }
    return outcome;
}

TransferOutcome RunSequence(Direction direction, ITransferUi& ui, IInstrumentSources& system,
                            const DetectedInstrument& instrument, bool eject,
                            std::optional<bool>& removed) {
    if (instrument.kind != kInstrumentSerial) {
        return RunOnAnalyzer(direction, ui, system.driveService(), instrument, eject, removed);
    }
    if (eject) {
        ReportFailure("--eject", "ignored: the serial instrument is no drive");
    }
    return direction == Direction::kDownload
               ? DownloadFromSerialInstrument(ui, system.instrument(), GetTempFolderPath())
               : UploadToSerialInstrument(ui, system.instrument(), GetTempFolderPath());
}

// The one line on stderr for an ending the transfer did not explain there itself.
const char* EndingText(TransferOutcome outcome) {
    switch (outcome) {
        case TransferOutcome::kCancelled:
            return "cancelled";
        case TransferOutcome::kRefused:
            return "not every route was stored";
        case TransferOutcome::kFailed:
        case TransferOutcome::kDone:
            break;
    }
    return "failed";
}

// The closing object of a transfer that could not begin, told as one that failed.
void PrintUnbegunJson(Direction direction, const std::string& reason) {
    TransferReport report;
    report.direction = direction == Direction::kDownload ? TransferDirection::kDownload
                                                         : TransferDirection::kUpload;
    report.outcome = TransferOutcome::kFailed;
    report.closingText = Utf8ToUtf16(reason);
    std::printf("%s\n", ClosingJson(report).c_str());
    std::fflush(stdout);
}

int RunTransfer(Direction direction, const SerialSettings& settings, const TransferOptions& options,
                const fs::path& file) {
    const char* command = direction == Direction::kDownload ? "download" : "upload";
    // Ctrl-C asks the transfer to stop where that loses nothing; a second press ends the program.
    NoteInterrupts();
    const uint32_t startMs = ProgramClock().TickCount();
    if (options.analyzerRoot && !fs::is_directory(*options.analyzerRoot)) {
        ReportFailure(*options.analyzerRoot, "is not a folder");
        if (options.closingJson) {
            PrintUnbegunJson(direction, PathToUtf8(*options.analyzerRoot) + ": is not a folder");
        }
        return kExitFailure;
    }
    const std::unique_ptr<IInstrumentSources> sources = MakeInstruments(settings, options);
    IInstrumentSources& system = *sources;
    const std::optional<DetectedInstrument> instrument = FindInstrument(options, system);
    if (!instrument) {
        if (!options.demo) {
            TellConvertersOfNoInstrument(settings.ports);
        }
        std::fprintf(stderr, "no instrument connected\n");
        if (options.closingJson) {
            PrintUnbegunJson(direction, "no instrument connected");
        }
        return kExitFailure;
    }

    TerminalUiOptions uiOptions;
    uiOptions.file = file;
    uiOptions.questions = options.questions;
    uiOptions.progress = options.progress;
    uiOptions.textToStderr = options.closingJson;
    if (options.select) {
        if (instrument->kind == kInstrumentSerial) {
            ReportFailure("--select", "ignored: the serial instrument offers no selection");
        }
        uiOptions.select.emplace();
        for (const std::string& name : *options.select) {
            uiOptions.select->push_back(Utf8ToUtf16(name));
        }
    }
    uiOptions.progressVerb = direction == Direction::kDownload ? "Downloading" : "Uploading";
    TerminalUi ui(std::move(uiOptions));
    // Every transfer goes to the user's journal; one that cannot be kept says so at its end.
    TransferJournal journal(DefaultJournalFolder());
    JournalingUi journaled(ui, journal);

    std::optional<bool> removed;
    const TransferOutcome outcome = RunWithinMemory(journaled, [&] {
        return RunSequence(direction, journaled, system, *instrument, options.eject, removed);
    });
    // The transfer reports itself when it ends; one that ended before it could (out of memory)
    // is told from its outcome alone.
    TransferReport report;
    if (ui.report()) {
        report = *ui.report();
    } else {
        report.direction = direction == Direction::kDownload ? TransferDirection::kDownload
                                                             : TransferDirection::kUpload;
        report.outcome = outcome;
        report.seconds = static_cast<uint32_t>(ProgramClock().TickCount() - startMs) / 1000.0;
    }
    if (options.closingJson) {
        std::printf("%s\n", ClosingJson(report).c_str());
        std::fflush(stdout);
    }
    // The data is where it was meant to go; the drive that is still in must be told as such.
    if (removed == false && outcome == TransferOutcome::kDone) {
        return kExitFailure;
    }
    if (outcome == TransferOutcome::kDone) {
        return kExitSuccess;
    }
    // A cancel that closed with its own message has said so; other endings get their line.
    const bool cancelTold = outcome == TransferOutcome::kCancelled && !report.closingText.empty();
    if (!ui.failureTold() && !cancelTold) {
        std::fflush(stdout);
        std::fprintf(stderr, "wayload-cli: %s: %s\n", command, EndingText(outcome));
    }
    // Ctrl-C is the only way to cancel a running transfer here; a chooser or a question answered
    // No cancels too, and exits as a failure.
    return outcome == TransferOutcome::kCancelled && WasInterrupted() ? kInterruptedExitCode
                                                                      : kExitFailure;
}

}  // namespace

int RunDownload(const SerialSettings& settings, const TransferOptions& options,
                const fs::path& out) {
    return RunTransfer(Direction::kDownload, settings, options, out);
}

int RunUpload(const SerialSettings& settings, const TransferOptions& options, const fs::path& in) {
    return RunTransfer(Direction::kUpload, settings, options, in);
}

}  // namespace wl::cli
