// The registered files in a fixed table of slots that a signal handler reads without allocating
// or locking: a slot is claimed, filled, then published; unlink is safe in a handler.

#include <unistd.h>

#include <array>
#include <atomic>
#include <climits>
#include <cstring>

#include "platform/abrupt_exit.h"

namespace wl {
namespace {

enum SlotState : int { kFree, kFilling, kRegistered };

struct Slot {
    std::atomic<int> state{kFree};
    char path[PATH_MAX];
};

// A transfer stages one export at a time; a few more leave room.
std::array<Slot, 8> slots;

}  // namespace

RemovedOnAbruptExit::RemovedOnAbruptExit(const std::filesystem::path& path) {
    const std::string& bytes = path.native();
    if (bytes.size() >= PATH_MAX) {
        return;
    }
    for (size_t i = 0; i < slots.size(); ++i) {
        int free = kFree;
        if (slots[i].state.compare_exchange_strong(free, kFilling)) {
            std::memcpy(slots[i].path, bytes.c_str(), bytes.size() + 1);
            slots[i].state.store(kRegistered);
            slot_ = static_cast<int>(i);
            return;
        }
    }
}

RemovedOnAbruptExit::~RemovedOnAbruptExit() {
    if (slot_ >= 0) {
        slots[static_cast<size_t>(slot_)].state.store(kFree);
    }
}

void RemoveFilesOnAbruptExit() {
    for (Slot& slot : slots) {
        if (slot.state.load() == kRegistered) {
            ::unlink(slot.path);
        }
    }
}

}  // namespace wl
