#pragma once
// Appending lines to a file that several programs share, such as the transfer journal: an
// exclusive lock on a lock file beside it keeps them apart, each line goes in with one write, and
// nothing returns before the line is on the device. Each call answers 0 or the system's error
// code, which the messages show.

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace wl {

// The exclusive lock of a lock file (made, the user's alone, when missing), held from
// construction to destruction; waits while another program holds it. The lock is the system's:
// it goes with the process however that ends, so a crash never leaves it taken.
class FileLock {
  public:
    explicit FileLock(const std::filesystem::path& lockFile);
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

    // 0 when the lock is held, else why not.
    int error() const { return error_; }

  private:
    // A file descriptor on Linux, a HANDLE on Windows.
    static constexpr intptr_t kNone = -1;
    intptr_t handle_ = kNone;
    int error_ = 0;
};

// Appends `line` and a line break to `file` in one write, the file made (the user's alone) when
// missing, and waits until the line is on the device; a file made anew is also flushed into its
// folder. When the file's last byte is no line break (a line torn by a power cut), one goes
// before `line` in the same write, so that the torn line stays apart from the new one.
int AppendLine(const std::filesystem::path& file, std::string_view line);

// Renames `from` over `to` in one step, and waits until the rename is on the device.
int ReplaceFileDurably(const std::filesystem::path& from, const std::filesystem::path& to);

// Creates the folder and each missing parent, outermost first; what is made here is the user's
// alone (0700 on Linux, as the XDG rules ask of the state folder).
int CreateOwnFolderPath(const std::filesystem::path& folder);

}  // namespace wl
