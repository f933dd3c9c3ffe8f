/*
 * Finds the processes under a /proc-style folder whose working folder, root folder or any open
 * file descriptor points onto a given mount, and names them by comm and pid. ProgramsHolding
 * normalizes the mount path once, walks the numeric entries, asks HoldsMount of each, then sorts
 * by pid. A link or folder that cannot be read counts as not holding the mount.
 */
#include "platform/mount_holders_linux.h"

#include <algorithm>
#include <fstream>
#include <string_view>
#include <system_error>

namespace wl {
namespace {

// True when `target` is the mount point or lies below it.
bool IsOnMount(const std::string& target, const std::string& mountPoint) {
    if (target == mountPoint) {
        return true;
    }
    // A prefix match needs a separator at the boundary: "/mnt/usb" holds "/mnt/usb/a" but not
    // "/mnt/usb2"; the mount point "/" ends in one itself.
    return target.size() > mountPoint.size() &&
           target.compare(0, mountPoint.size(), mountPoint) == 0 &&
           (mountPoint.back() == '/' || target[mountPoint.size()] == '/');
}

bool LinkIsOnMount(const std::filesystem::path& link, const std::string& mountPoint) {
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink(link, error);
    return !error && IsOnMount(target.string(), mountPoint);
}

bool HoldsMount(const std::filesystem::path& process, const std::string& mountPoint) {
    if (LinkIsOnMount(process / "cwd", mountPoint) || LinkIsOnMount(process / "root", mountPoint)) {
        return true;
    }
    std::error_code error;
    // Iteration stops quietly at the first error, such as a process that exited or refuses access.
    for (std::filesystem::directory_iterator fd(process / "fd", error), end; !error && fd != end;
         fd.increment(error)) {
        if (LinkIsOnMount(fd->path(), mountPoint)) {
            return true;
        }
    }
    return false;
}

std::string ProgramName(const std::filesystem::path& process) {
    std::ifstream comm(process / "comm");
    std::string name;
    std::getline(comm, name);
    // An empty or unreadable comm file gives "?".
    return name.empty() ? "?" : name;
}

bool IsProcessNumber(std::string_view name) {
    return !name.empty() &&
           std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::vector<std::string> ProgramsHolding(const std::filesystem::path& mountPoint,
                                         const std::filesystem::path& procFolder) {
    // The kernel names open files by their absolute path without a trailing separator.
    std::string mount = mountPoint.lexically_normal().string();
    // Keeps "/" itself: "/mnt/usb/" becomes "/mnt/usb", while "/" stays "/".
    while (mount.size() > 1 && mount.back() == '/') {
        mount.pop_back();
    }
    std::vector<std::pair<long, std::string>> holders;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(procFolder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (IsProcessNumber(name) && HoldsMount(entry->path(), mount)) {
            holders.emplace_back(std::stol(name), ProgramName(entry->path()));
        }
    }
    // The pairs sort by numeric pid first, so "pid 99" comes before "pid 100".
    std::sort(holders.begin(), holders.end());
    std::vector<std::string> programs;
    for (const auto& [pid, program] : holders) {
        programs.push_back(program + " (pid " + std::to_string(pid) + ")");
    }
    return programs;
}

}  // namespace wl
