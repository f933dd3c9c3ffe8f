#pragma once
// Files that must not outlive the process, even when a second Ctrl-C ends it at once: the staged
// file of an export while it has a name of its own ("TARGET.XXXXXX.part"). The interrupt handler
// removes the files registered when it ends the process; an orderly end removes them as before.

#include <filesystem>

namespace wl {

// Registers `path` for as long as it lives. Registering never fails the work: when the table is
// full the file is only not registered.
class RemovedOnAbruptExit {
  public:
    explicit RemovedOnAbruptExit(const std::filesystem::path& path);
    RemovedOnAbruptExit(const RemovedOnAbruptExit&) = delete;
    RemovedOnAbruptExit& operator=(const RemovedOnAbruptExit&) = delete;
    ~RemovedOnAbruptExit();

  private:
    int slot_ = -1;
};

// Removes every registered file. On Linux it is safe inside a signal handler.
void RemoveFilesOnAbruptExit();

}  // namespace wl
