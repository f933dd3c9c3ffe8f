// One folder's entries as Linux lists them, each judged for what it is.

#include <system_error>

#include "fs/folder_entries.h"
#include "platform/file_error.h"

namespace wl::internal {
namespace {

EntryKind KindOf(const std::filesystem::file_status& status) {
    switch (status.type()) {
        case std::filesystem::file_type::regular:
            return EntryKind::kFile;
        case std::filesystem::file_type::directory:
            return EntryKind::kFolder;
        case std::filesystem::file_type::fifo:
            return EntryKind::kFifo;
        case std::filesystem::file_type::socket:
            return EntryKind::kSocket;
        case std::filesystem::file_type::block:
        case std::filesystem::file_type::character:
            return EntryKind::kDevice;
        default:
            return EntryKind::kBrokenLink;
    }
}

// What one entry of a folder is. The entry's cached type (from d_type) decides, so no entry
// costs an extra stat unless it is a link or the file system does not report types. A link is
// judged by what it leads to, but never descended into: it could leave the tree or loop.
EntryKind KindOfEntry(const std::filesystem::directory_entry& entry) {
    std::error_code error;
    if (!entry.is_symlink(error)) {
        return KindOf(entry.status(error));
    }
    const std::filesystem::file_status target = entry.status(error);
    if (error || !std::filesystem::exists(target)) {
        return EntryKind::kBrokenLink;
    }
    const EntryKind kind = KindOf(target);
    return kind == EntryKind::kFolder ? EntryKind::kLinkToFolder : kind;
}

}  // namespace

int ListOneFolder(const std::filesystem::path& folder,
                  const std::function<void(const TreeEntry&)>& visit,
                  std::vector<std::filesystem::path>& subfolders) {
    std::error_code error;
    // One entry reused for every file, so its path keeps its room from name to name.
    TreeEntry entry;
    for (std::filesystem::directory_iterator it(folder, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        const EntryKind kind = KindOfEntry(*it);
        if (kind == EntryKind::kFolder) {
            subfolders.push_back(it->path());
        } else {
            entry.path = it->path();
            entry.kind = kind;
            visit(entry);
        }
    }
    return SystemErrorOf(error);
}

}  // namespace wl::internal
