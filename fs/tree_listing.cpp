// The recursive listing the packer uses: files of a folder first, then each subfolder followed
// directly by its own listing.

#include <filesystem>
#include <utility>

#include "fs/file_ops.h"
#include "fs/folder_entries.h"

namespace wl {
namespace {

// The subfolders of one listed folder that still wait for their turn.
struct PendingSubfolders {
    std::vector<std::filesystem::path> paths;
    size_t next = 0;
};

}  // namespace

bool ListTree(const std::filesystem::path& folder,
              const std::function<void(const TreeEntry&)>& visit, ListingFailure* failure) {
    bool complete = true;
    const auto list = [&](const std::filesystem::path& path,
                          std::vector<std::filesystem::path>& subfolders) {
        const int error = internal::ListOneFolder(path, visit, subfolders);
        // A folder that cannot be listed is reported, not skipped in silence: packing measured
        // data must not lose a subfolder unnoticed.
        if (error != 0 && complete && failure != nullptr) {
            *failure = {path, error};
        }
        complete = complete && error == 0;
    };
    // An explicit stack instead of recursion, so that the depth of a tree never meets the limit
    // of the thread's stack.
    std::vector<PendingSubfolders> stack(1);
    list(folder, stack.back().paths);
    while (!stack.empty()) {
        PendingSubfolders& top = stack.back();
        if (top.next == top.paths.size()) {
            stack.pop_back();
            continue;
        }
        std::filesystem::path subfolder = std::move(top.paths[top.next++]);
        visit({subfolder, 1, EntryKind::kFolder});
        PendingSubfolders below;
        list(subfolder, below.paths);
        stack.push_back(std::move(below));
    }
    return complete;
}

bool ListTree(const std::filesystem::path& folder, std::vector<TreeEntry>& entries,
              ListingFailure* failure) {
    return ListTree(
        folder, [&](const TreeEntry& entry) { entries.push_back(entry); }, failure);
}

}  // namespace wl
