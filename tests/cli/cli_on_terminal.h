#pragma once
// wayload-cli run as a user at a terminal runs it: a pseudo-terminal is its controlling terminal,
// its stdin and its stderr, so that Ctrl-C typed there reaches it as the terminal's interrupt.
// Its stdout goes to a file. Linux only: on Windows `ok()` is false and the cases skip.

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/run_cli.h"

namespace wl::test {

class CliOnTerminal {
  public:
    // Starts wayload-cli in `folder` with `args` (UTF-8).
    CliOnTerminal(const std::filesystem::path& folder, std::vector<std::string> args);
    CliOnTerminal(const CliOnTerminal&) = delete;
    CliOnTerminal& operator=(const CliOnTerminal&) = delete;
    ~CliOnTerminal();

    bool ok() const { return pid_ > 0; }

    // Reads what the program writes on the terminal until `text` appears in it after what the
    // last wait found; false when the program ended first or `timeoutMs` passed.
    bool WaitFor(const std::string& text, int timeoutMs);
    // Types Ctrl-C on the terminal.
    void PressCtrlC();
    // Types `text` on the terminal, as a user answering a question.
    void Type(const std::string& text);
    // Waits for the program to end: its exit code, stdout and everything the terminal showed
    // (its line ends are the terminal's "\r\n").
    Outcome Finish();

  private:
    long pid_ = -1;
    int master_ = -1;
    std::filesystem::path outPath_;
    std::string shown_;
    // Where the next wait looks from.
    size_t searchFrom_ = 0;
};

}  // namespace wl::test
