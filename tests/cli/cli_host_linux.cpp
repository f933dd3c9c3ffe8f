/*
 * Linux side of the CLI test host. A small tmpfs disk is mounted only when running as effective
 * root. RefusingConverter opens a pseudo-terminal and restricts its device to mode 0600. Hold
 * opens that device a second time, as another program would, and can also take an exclusive
 * non-blocking flock; Release or the destructor closes it.
 */
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/cli/cli_host.h"

namespace wl::test {

bool MountSmallDisk(const std::filesystem::path& folder, const std::string& size) {
    return ::geteuid() == 0 &&
           ::mount("tmpfs", folder.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
}

void UnmountSmallDisk(const std::filesystem::path& folder) {
    ::umount(folder.c_str());
}

RefusingConverter::RefusingConverter() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0) {
        return;
    }
    // The device cannot be opened until grantpt and unlockpt have both succeeded. On failure
    // master_ is reset to -1, so ok() reports false and port_ stays empty.
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        ::close(master_);
        master_ = -1;
        return;
    }
    port_ = ::ptsname(master_);
    ::chmod(port_.c_str(), 0600);
}

RefusingConverter::~RefusingConverter() {
    Release();
    if (master_ >= 0) {
        ::close(master_);
    }
}

bool RefusingConverter::Hold(bool locked) {
    holder_ = ::open(port_.c_str(), O_RDWR | O_NOCTTY);
    // With locked, a flock that fails leaves holder_ open; Release still closes it.
    return holder_ >= 0 && (!locked || ::flock(holder_, LOCK_EX | LOCK_NB) == 0);
}

void RefusingConverter::Release() {
    if (holder_ >= 0) {
        ::close(holder_);
        holder_ = -1;
    }
}

}  // namespace wl::test
