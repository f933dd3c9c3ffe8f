#include "transfer/data_set_fingerprint.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/utf16.h"
#include "fs/file_ops.h"

namespace wl {
namespace {

// FNV-1a: fast and well spread; telling data sets apart needs no protection against someone
// making two collide on purpose.
class Fnv1a64 {
  public:
    void Add(std::string_view bytes) {
        for (const char c : bytes) {
            hash_ = (hash_ ^ static_cast<uint8_t>(c)) * 0x100000001b3ULL;
        }
    }
    void AddField(std::string_view bytes) {
        Add(bytes);
        Add(std::string_view("\0", 1));
    }
    uint64_t value() const { return hash_; }

  private:
    uint64_t hash_ = 0xcbf29ce484222325ULL;
};

struct FileStamp {
    std::string relativePath;  // UTF-8, with the system's separators
    std::string kind;
    int64_t size = 0;
    int64_t modified = 0;  // the file clock's ticks; compared only on the same system
};

FileStamp StampOf(const std::filesystem::path& folder, const TreeEntry& entry) {
    FileStamp stamp;
    stamp.relativePath = PathToUtf8(entry.path.lexically_relative(folder));
    stamp.kind = std::to_string(static_cast<int>(entry.kind));
    if (entry.kind == EntryKind::kFile) {
        std::error_code error;
        const auto size = std::filesystem::file_size(entry.path, error);
        stamp.size = error ? -1 : static_cast<int64_t>(size);
        const auto time = std::filesystem::last_write_time(entry.path, error);
        stamp.modified = error ? -1 : static_cast<int64_t>(time.time_since_epoch().count());
    }
    return stamp;
}

}  // namespace

std::string DataSetFingerprint(const std::filesystem::path& folder) {
    std::vector<FileStamp> stamps;
    if (!ListTree(folder,
                  [&](const TreeEntry& entry) { stamps.push_back(StampOf(folder, entry)); })) {
        return {};
    }
    // The listing's order is the directory's own; the same set listed again may come in another.
    std::sort(stamps.begin(), stamps.end(), [](const FileStamp& a, const FileStamp& b) {
        return a.relativePath < b.relativePath;
    });
    Fnv1a64 hash;
    hash.AddField(PathToUtf8(folder.filename()));
    for (const FileStamp& stamp : stamps) {
        hash.AddField(stamp.relativePath);
        hash.AddField(stamp.kind);
        hash.AddField(std::to_string(stamp.size));
        hash.AddField(std::to_string(stamp.modified));
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text = "fnv1a64:";
    for (int shift = 60; shift >= 0; shift -= 4) {
        text += kDigits[(hash.value() >> shift) & 0xF];
    }
    return text;
}

}  // namespace wl
