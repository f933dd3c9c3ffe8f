// The registered files in a table under a lock: the console's Ctrl-C handler runs on a thread of
// its own, where locking is allowed. Every file the program writes is opened with
// FILE_SHARE_DELETE, so DeleteFileW succeeds while the file is still open: it is gone once the
// process has ended.

#include <windows.h>

#include <map>
#include <mutex>

#include "platform/abrupt_exit.h"
#include "platform/long_path_windows.h"

namespace wl {
namespace {

std::mutex& TableLock() {
    static std::mutex lock;
    return lock;
}

std::map<int, std::filesystem::path>& Table() {
    static std::map<int, std::filesystem::path> table;
    return table;
}

}  // namespace

RemovedOnAbruptExit::RemovedOnAbruptExit(const std::filesystem::path& path) {
    static int lastSlot = 0;
    const std::lock_guard<std::mutex> locked(TableLock());
    slot_ = ++lastSlot;
    Table().emplace(slot_, path);
}

RemovedOnAbruptExit::~RemovedOnAbruptExit() {
    const std::lock_guard<std::mutex> locked(TableLock());
    Table().erase(slot_);
}

void RemoveFilesOnAbruptExit() {
    const std::lock_guard<std::mutex> locked(TableLock());
    for (const auto& [slot, path] : Table()) {
        ::DeleteFileW(ExtendedPath(path).c_str());
    }
}

}  // namespace wl
