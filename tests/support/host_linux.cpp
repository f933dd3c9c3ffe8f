/*
 * POSIX versions of the test host helpers: the process environment, an effective-user check,
 * owner-only named pipes, and a scope that swaps the process umask.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "tests/support/host.h"

namespace wl::test {

void SetEnvironment(const std::string& name, const std::string& value) {
    ::setenv(name.c_str(), value.c_str(), 1);
}

void UnsetEnvironment(const std::string& name) {
    ::unsetenv(name.c_str());
}

bool RunningAsRoot() {
    return ::geteuid() == 0;
}

std::filesystem::path NameWithoutText(const std::string& before, const std::string& after) {
    return std::filesystem::path(before + "\xFF" + after);
}

bool MakeFifo(const std::filesystem::path& path) {
    return ::mkfifo(path.c_str(), 0600) == 0;
}

// umask hands back the mask it replaced, which is kept so the destructor can put it back.
UmaskScope::UmaskScope(unsigned mask) : previous_(::umask(static_cast<mode_t>(mask))) {}

UmaskScope::~UmaskScope() {
    ::umask(static_cast<mode_t>(previous_));
}

}  // namespace wl::test
