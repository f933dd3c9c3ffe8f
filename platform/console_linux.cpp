#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/abrupt_exit.h"
#include "platform/console.h"
#include "platform/interrupt_count.h"

namespace wl {
namespace {

// Known before the handler runs: isatty is not safe inside it.
bool stderrTerminal = false;

void OnInterrupt(int) {
    if (CountInterrupt()) {
        return;
    }
    RemoveFilesOnAbruptExit();
    if (stderrTerminal) {
        // The shell's prompt starts on a line of its own, not after the progress line.
        static constexpr char kNewLine[] = "\n";
        [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, kNewLine, 1);
    }
    ::_exit(kInterruptedExitCode);
}

int Descriptor(StandardStream stream) {
    return stream == StandardStream::kInput    ? STDIN_FILENO
           : stream == StandardStream::kOutput ? STDOUT_FILENO
                                               : STDERR_FILENO;
}

}  // namespace

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

void PrepareConsole() {}

bool IsTerminal(StandardStream stream) {
    return ::isatty(Descriptor(stream)) == 1;
}

std::optional<int> TerminalColumns(StandardStream stream) {
    winsize size{};
    if (::ioctl(Descriptor(stream), TIOCGWINSZ, &size) != 0 || size.ws_col == 0) {
        return std::nullopt;
    }
    return size.ws_col;
}

void NoteInterrupts() {
    stderrTerminal = IsTerminal(StandardStream::kError);
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    // Reads and writes under way go on: the work itself decides where it stops.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
}

}  // namespace wl
