// Programs started with posix_spawn and waited for with waitpid.

#include <spawn.h>
#include <sys/wait.h>

#include "tests/journal/concurrent_runs.h"

extern char** environ;

namespace wl::test {

std::vector<int> RunTogether(const std::vector<std::vector<std::string>>& commands) {
    std::vector<pid_t> children;
    // Each command is copied so its strings can lend the writable char* pointers posix_spawn's
    // argv takes; they only need to live through the call.
    for (std::vector<std::string> command : commands) {
        std::vector<char*> argv;
        for (std::string& argument : command) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        pid_t child = -1;
        // posix_spawn does not search PATH, so argv[0] must name the program's file; a failed
        // start records -1 so the codes stay one per command.
        if (::posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
            child = -1;
        }
        children.push_back(child);
    }
    std::vector<int> codes;
    for (const pid_t child : children) {
        int status = 0;
        if (child < 0 || ::waitpid(child, &status, 0) != child) {
            codes.push_back(-1);
            continue;
        }
        // A child ended by a signal is reported as 128 plus the signal number, e.g. SIGKILL (9)
        // gives 137.
        codes.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    }
    return codes;
}

}  // namespace wl::test
