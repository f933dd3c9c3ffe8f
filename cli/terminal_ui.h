#pragma once
// The transfers' Ui port for wayload-cli: the choosers answer the file named on the command line,
// questions are answered by --yes / --no or asked on the terminal, the route selection ticks the
// folders of --select, message boxes become text and the progress strip a line on stderr.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/progress_json.h"
#include "cli/progress_line.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "transfer/transfer_ui.h"

namespace wl::cli {

enum class QuestionPolicy {
    kAsk,  // on the terminal; No when stdin is not one
    kAnswerYes,
    kAnswerNo,
};

// How the progress of a transfer is told on stderr.
enum class ProgressFormat {
    kLine,  // the progress line, drawn when stderr is a terminal
    kJson,  // one JSON object per line, for scripts, terminal or not
};

struct TerminalUiOptions {
    // The answer of both file choosers: OUT of a download, IN of an upload.
    std::filesystem::path file;
    QuestionPolicy questions = QuestionPolicy::kAsk;
    // The folders to tick by name; nothing leaves the selection's own ticks (the routes).
    std::optional<std::vector<std::u16string>> select;
    // Leads the progress line with the file the chooser answered: "Downloading" gives
    // "Downloading out.rdx" once the chooser added the extension to "out".
    std::string progressVerb;
    ProgressFormat progress = ProgressFormat::kLine;
    // The messages and questions go to stderr, so that stdout carries only what a script parses
    // (the closing JSON object of --json).
    bool textToStderr = false;
};

class TerminalUi : public ITransferUi {
  public:
    explicit TerminalUi(TerminalUiOptions options);

    std::optional<std::filesystem::path> ChooseFileToOpen(const FileFilter& filter) override;
    std::optional<std::filesystem::path> ChooseFileToSave(const FileFilter& filter) override;
    MessageAnswer ShowMessage(const Message& message) override;
    bool SelectRoutes(std::vector<RouteEntry>& entries) override;
    std::unique_ptr<IProgressStrip> OpenProgress() override;
    Clock& ProgressClock() override { return ProgramClock(); }
    // One line on stderr: a script is told why, where the window says nothing.
    void NoteSilentFailure(const std::u16string& reason) override;
    void TransferEnded(const TransferReport& report) override { report_ = report; }

    // The report of the transfer, once it has ended; nothing before.
    const std::optional<TransferReport>& report() const { return report_; }
    // True once a failure was told on stderr: an error box, a refused file or selection.
    bool failureTold() const { return failureTold_; }

  private:
    bool Answer(const std::u16string& question);
    // One line on stderr for each folder the journal holds from an earlier export.
    void NoteExportedBefore(const std::vector<RouteEntry>& entries);
    // Clears the progress line before any other output, so that the text starts on a clean line.
    void ClearProgress();
    // The file both choosers answer, with the extension `filter` adds; it names the progress line.
    std::filesystem::path ChosenFile(const FileFilter& filter);

    TerminalUiOptions options_;
    ProgressLine progress_;
    std::optional<ProgressJsonLines> progressJson_;
    std::optional<TransferReport> report_;
    bool failureTold_ = false;
    bool noTerminalTold_ = false;
    // Where messages and questions are written.
    std::FILE* text_ = stdout;
    StandardStream textStream_ = StandardStream::kOutput;
};

// `path` with the chooser's default extension ("*.rdx" gives ".rdx") when its name has none.
std::filesystem::path WithDefaultExtension(const std::filesystem::path& path,
                                           const std::u16string& defaultExtension);

}  // namespace wl::cli
