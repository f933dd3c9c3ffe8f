// A new session whose controlling terminal is the pseudo-terminal: Ctrl-C written on its master
// side becomes SIGINT for the program, as the line discipline sends it.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "tests/cli/cli_on_terminal.h"

namespace wl::test {

// argv points into the strings of args, a by-value parameter, so those pointers stay valid through
// fork and execv. If openpty or fork fails, pid_ stays -1 and ok() is false.
CliOnTerminal::CliOnTerminal(const std::filesystem::path& folder, std::vector<std::string> args)
    : outPath_(folder / ".cli-out") {
    // WAYLOAD_CLI becomes argv[0], which execv also takes as the path of the program to run.
    args.insert(args.begin(), WAYLOAD_CLI);
    std::vector<char*> argv;
    for (auto& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    const std::filesystem::path tempFolder = folder / ".tmp";
    std::filesystem::create_directories(tempFolder);
    int slave = -1;
    if (::openpty(&master_, &slave, nullptr, nullptr, nullptr) != 0) {
        return;
    }
    const pid_t child = ::fork();
    // In the child, setsid starts a new session so that TIOCSCTTY can make the slave its
    // controlling terminal. stdin and stderr go to the terminal and stdout goes to the file. If
    // execv fails, the child exits with 127.
    if (child == 0) {
        ::setsid();
        ::ioctl(slave, TIOCSCTTY, 0);
        ::chdir(folder.c_str());
        ::setenv("TMPDIR", tempFolder.c_str(), 1);
        const int out = ::open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(slave, STDIN_FILENO);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(slave, STDERR_FILENO);
        ::close(master_);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(slave);
    // Only the child holds the slave from here on, so once the child closes it, reads on the
    // master fail; WaitFor and Finish rely on that to see the end.
    pid_ = child;
}

// Finish sets pid_ to -1, so only a program that was never finished is killed here. It is then
// reaped so no zombie is left.
CliOnTerminal::~CliOnTerminal() {
    if (pid_ > 0) {
        ::kill(static_cast<pid_t>(pid_), SIGKILL);
        ::waitpid(static_cast<pid_t>(pid_), nullptr, 0);
    }
    if (master_ >= 0) {
        ::close(master_);
    }
    std::filesystem::remove(outPath_);
}

// Output gathers in shown_ across calls. Each wait searches only from searchFrom_, so text already
// matched by an earlier wait must appear again to count. The timeout is one deadline for the whole
// wait, not a new one for each read.
bool CliOnTerminal::WaitFor(const std::string& text, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (shown_.find(text, searchFrom_) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        pollfd ready{master_, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
            return false;
        }
        char buffer[4096];
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0) {
            return false;  // EIO: the program has closed the terminal
        }
        shown_.append(buffer, static_cast<size_t>(n));
    }
    // For example, if shown_ is "ab{x}" and text is "{x}", found at 2, the next wait looks from 5.
    searchFrom_ = shown_.find(text, searchFrom_) + text.size();
    return true;
}

void CliOnTerminal::PressCtrlC() {
    // 0x03 is the terminal's default interrupt character. The line discipline turns it into SIGINT
    // for the terminal's foreground process group.
    static constexpr char kInterrupt = '\x03';
    [[maybe_unused]] const ssize_t written = ::write(master_, &kInterrupt, 1);
}

void CliOnTerminal::Type(const std::string& text) {
    [[maybe_unused]] const ssize_t written = ::write(master_, text.data(), text.size());
}

// Each read may wait up to 30 s. A program silent that long gets SIGKILL, and the loop stops as
// soon as the terminal closes.
Outcome CliOnTerminal::Finish() {
    Outcome outcome;
    // Everything it writes until it closes the terminal; a program that hangs is ended.
    for (;;) {
        pollfd ready{master_, POLLIN, 0};
        if (::poll(&ready, 1, 30000) <= 0) {
            ::kill(static_cast<pid_t>(pid_), SIGKILL);
            break;
        }
        char buffer[4096];
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        shown_.append(buffer, static_cast<size_t>(n));
    }
    int status = 0;
    ::waitpid(static_cast<pid_t>(pid_), &status, 0);
    pid_ = -1;
    // A program ended by a signal reports 128 plus the signal's number, as a shell does: SIGINT
    // gives 130, and the SIGKILL above gives 137.
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    outcome.out = ReadFile(outPath_);
    outcome.err = shown_;
    std::filesystem::remove(outPath_);
    return outcome;
}

}  // namespace wl::test
