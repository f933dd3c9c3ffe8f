// wayload-cli started with fork and exec, stdin and stderr optionally pseudo-terminals.

#include <fcntl.h>
#include <grp.h>
#include <pty.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/cli/run_cli.h"

namespace wl::test {
namespace {

// Reads until read returns 0 at end of input or -1 on any error, and returns whatever arrived
// before that.
std::string Drain(int fd) {
    std::string bytes;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) {
        bytes.append(buffer, static_cast<size_t>(n));
    }
    return bytes;
}

}  // namespace

Outcome RunCli(const fs::path& folder, std::vector<std::string> args, const Terminals& terminals) {
    // The program's path becomes argv[0] and is also the path handed to execv; the argv pointers
    // point into args, which lives until RunCli returns.
    args.insert(args.begin(), WAYLOAD_CLI);
    std::vector<char*> argv;
    for (auto& arg : args) {
        argv.push_back(arg.data());
    }
    // execv needs the argument list to end with a null pointer.
    argv.push_back(nullptr);
    const fs::path outPath = folder / ".cli-out";
    const fs::path errPath = folder / ".cli-err";
    const fs::path tempFolder = folder / ".tmp";
    // Created before the fork so TMPDIR names a folder that already exists when the program
    // starts.
    fs::create_directories(tempFolder);
    int inMaster = -1;
    int inSlave = -1;
    int errMaster = -1;
    int errSlave = -1;
    // A pseudo-terminal is opened only for the stream that asks for one; when opening fails, the
    // default Outcome with exit code -1 is returned.
    if ((terminals.typed && ::openpty(&inMaster, &inSlave, nullptr, nullptr, nullptr) != 0) ||
        (terminals.stderrTerminal &&
         ::openpty(&errMaster, &errSlave, nullptr, nullptr, nullptr) != 0)) {
        ADD_FAILURE() << "openpty failed";
        return {};
    }
    // Typed ahead: the terminal keeps the line until the program reads it.
    if (terminals.typed && ::write(inMaster, terminals.typed->data(), terminals.typed->size()) !=
                               static_cast<ssize_t>(terminals.typed->size())) {
        ADD_FAILURE() << "typing failed";
    }
    // Everything inside this branch runs in the child: its working folder, mounts, limits and
    // standard streams are set up before execv replaces it.
    const pid_t child = ::fork();
    if (child == 0) {
        ::chdir(folder.c_str());
        ::setenv("TMPDIR", tempFolder.c_str(), 1);
        // The namespace's mounts stay its own: nothing reaches the machine's /sys.
        if (terminals.sysfs &&
            (::unshare(CLONE_NEWNS) != 0 ||
             ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
             ::mount(terminals.sysfs->c_str(), "/sys", nullptr, MS_BIND, nullptr) != 0)) {
            ::_exit(125);
        }
        if (terminals.addressSpace) {
            const rlim_t bytes = static_cast<rlim_t>(*terminals.addressSpace);
            // Soft and hard limits are equal, so the program cannot raise its own limit.
            const rlimit limit{bytes, bytes};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        // Without typed text, stdin is /dev/null, so the program's first read sees end of file at
        // once.
        const int in = terminals.typed ? inSlave : ::open("/dev/null", O_RDONLY);
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = terminals.stderrTerminal
                            ? errSlave
                            : ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(in, STDIN_FILENO);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        // Groups are dropped and the group is changed before the user, because after setuid to
        // 65534 the process no longer has the privilege to do either. Setup failures exit with 125
        // and 126 and a failed execv with 127, so they differ from each other.
        if (terminals.asNobody &&
            (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            ::_exit(126);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    Outcome outcome;
    if (terminals.typed) {
        ::close(inSlave);
    }
    // The parent closes its copy of the terminal's slave end, so that once the child exits no
    // slave is left open and Drain stops instead of blocking.
    if (terminals.stderrTerminal) {
        ::close(errSlave);
        outcome.err = Drain(errMaster);  // ends with EIO once the child has closed the terminal
        ::close(errMaster);
    }
    // stderr is drained before waiting, so a child that writes much to the terminal cannot block
    // on a full buffer while the parent waits for it.
    int status = 0;
    ::waitpid(child, &status, 0);
    if (terminals.typed) {
        ::close(inMaster);
    }
    // Death by a signal is reported the way a shell reports it: SIGKILL (9) gives 137.
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // stdout went to a file, so it is read only after the child has ended.
    outcome.out = wl::test::ReadFile(outPath);
    if (!terminals.stderrTerminal) {
        outcome.err = wl::test::ReadFile(errPath);
    }
    fs::remove(outPath);
    fs::remove(errPath);
    // Kept only when a transfer left its work folders in it.
    std::error_code notEmpty;
    // The error_code overload makes removing a folder that is not empty fail quietly instead of
    // throwing.
    fs::remove(tempFolder, notEmpty);
    return outcome;
}

}  // namespace wl::test
