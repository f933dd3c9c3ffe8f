// wayload-instrument-sim started with fork and exec, its first line read through a pipe.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "tests/support/sim_process.h"

namespace wl::test {

SimProcess::SimProcess(std::vector<std::string> args) {
    // The simulator's path becomes argv[0], so execv gets it both as the file to run and as the
    // program's own name.
    args.insert(args.begin(), WAYLOAD_INSTRUMENT_SIM);
    int out[2];
    if (::pipe(out) != 0) {
        return;
    }
    // A failed fork leaves pid_ at -1, so the destructor signals nothing; a child whose execv
    // fails exits with 127.
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        std::vector<char*> argv;
        for (auto& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    FILE* stream = ::fdopen(out[0], "r");
    char line[256] = {};
    // Only the first line is read, at most 255 characters, with its newline cut off; if the child
    // closes its output first, port_ stays empty.
    if (stream != nullptr && std::fgets(line, sizeof line, stream) != nullptr) {
        port_ = std::string(line, std::strcspn(line, "\n"));
    }
    if (stream != nullptr) {
        std::fclose(stream);
    }
}

SimProcess::~SimProcess() {
    // The child is sent SIGTERM and then waited for, so it is gone before the test goes on.
    if (pid_ > 0) {
        ::kill(static_cast<pid_t>(pid_), SIGTERM);
        ::waitpid(static_cast<pid_t>(pid_), nullptr, 0);
    }
}

}  // namespace wl::test
