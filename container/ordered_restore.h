#pragma once
// The items of a project restored in item order, several files at once. The calling thread does
// what must happen in order (making folders, checking the way to each file, telling progress)
// and threads restore the files; the first item in order that fails ends the work with its
// error, as if the items had been restored one after the other. Files already being restored
// when that happens are finished whole; no later one is started.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

#include "common/info_wnd.h"
#include "container/image_stream.h"

namespace wl {

struct RestoreSteps {
    // On the calling thread, in item order, ahead of the item's turn: false with `error` to end
    // there. Sets `restore` when the item is a file to restore, and may name its `target`.
    std::function<bool(size_t item, bool& restore, std::filesystem::path& target,
                       std::u16string& error)>
        prepare;
    // Restores one file, on any thread, with that thread's restorer: false with `error`.
    std::function<bool(size_t item, const std::filesystem::path& target, ImageRestorer& restorer,
                       std::u16string& error)>
        restore;
    // The bytes an item restores, told as the bytes done; null tells none.
    std::function<uint64_t(size_t item)> size;
};

// Runs `steps` over `count` items with `jobs` files at once (1: on the calling thread alone, with
// `ownRestorer`), telling `progress` (when given) each item's position as its turn comes, and
// stopping before an item's turn when its user asked to stop (false with an empty `error`). False
// with `error` from the first item in order that failed; exceptions of a step are thrown again
// when that item's turn comes.
bool RestoreInOrder(size_t count, unsigned jobs, ImageRestorer& ownRestorer,
                    const RestoreSteps& steps, I_InfoWnd* progress, double from, double to,
                    std::u16string& error);

}  // namespace wl
