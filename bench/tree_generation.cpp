/*
 * Generates benchmark input trees and compares trees and files. One splitmix64 generator, seeded
 * once, feeds every file in generation order, so the same options and seed give the same tree.
 * Files are written through ByteFile in pieces of at most 1 MiB, and one piece buffer is reused
 * from file to file. The file also provides numbered fresh folders, byte-for-byte comparison of
 * files and whole trees, and BenchFolder, a temporary folder removed with its contents when the
 * object is destroyed.
 */
#include "bench/tree_generation.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "fs/file_ops.h"
#include "platform/byte_file.h"

namespace bench {
namespace {

namespace fs = std::filesystem;

constexpr int64_t kMiB = 1024 * 1024;
// Generated files are written in pieces of this size, so that the generator's own memory stays
// far below what the phases are measured against.
constexpr size_t kGeneratorPiece = 1 << 20;

// splitmix64: fast and good enough for filler bytes; mt19937 would dominate generating 400 MiB.
class Random {
  public:
    // The same seed always yields the same sequence of numbers.
    explicit Random(uint64_t seed) : state_(seed) {}

    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // The bound must be nonzero; callers pass constants or clamp the bound to at least 1.
    uint64_t Below(uint64_t bound) { return Next() % bound; }

  private:
    uint64_t state_;
};

enum class Content { kText, kRandom };

void AppendNumber(std::string& out, uint64_t value) {
    char digits[24];
    // 24 characters hold the 20 decimal digits of the largest uint64_t, so to_chars cannot run out
    // of room.
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

// Lines like an instrument's export: words from a small vocabulary and varying numbers, which
// level 1 shrinks to roughly a third.
void AppendText(std::string& out, size_t size, Random& random) {
    static constexpr std::string_view kWords[] = {
        "route",    "point", "bearing", "motor", "pump",        "fan",  "gearbox", "vibration",
        "velocity", "mm/s",  "g",       "temp",  "degC",        "OK",   "alarm",   "warning",
        "axial",    "horiz", "vert",    "rpm",   "envelope",    "peak", "rms",     "crest",
        "spectrum", "time",  "wave",    "note",  "measurement", "skip", "done",    "machine"};
    const size_t target = out.size() + size;
    while (out.size() < target) {
        out.append(kWords[random.Below(std::size(kWords))]).push_back(' ');
        AppendNumber(out, random.Below(10000));
        out.push_back(';');
        out.append(kWords[random.Below(std::size(kWords))]).push_back(';');
        out.append(kWords[random.Below(std::size(kWords))]).push_back(' ');
        AppendNumber(out, random.Below(100));
        out.push_back('.');
        AppendNumber(out, random.Below(1000));
        out.push_back(' ');
        out.append(kWords[random.Below(std::size(kWords))]).append("\r\n");
    }
    out.resize(target);
}

void AppendRandomBytes(std::string& out, size_t size, Random& random) {
    const size_t start = out.size();
    out.resize(start + size);
    // Fills eight bytes per random word, and the last word copies only what is left. For 13 bytes,
    // the words land at offsets 0 and 8, and the second copies 5 bytes.
    for (size_t at = start; at < out.size(); at += sizeof(uint64_t)) {
        const uint64_t word = random.Next();
        std::memcpy(out.data() + at, &word, std::min(sizeof word, out.size() - at));
    }
}

// `piece` is cleared and refilled for each chunk, so its capacity carries over between chunks and
// files. A 2.5 MiB file is written as 1 MiB, 1 MiB and 0.5 MiB, and text lines are cut at every
// chunk boundary.
void WriteGeneratedFile(const fs::path& path, int64_t size, Content content, Random& random,
                        std::string& piece) {
    wl::ByteFile file;
    int error = 0;
    if (!file.CreateForWriting(path, error)) {
        throw std::runtime_error("cannot create " + path.string() + ": " + std::strerror(error));
    }
    for (int64_t left = size; left > 0;) {
        const size_t now = static_cast<size_t>(std::min<int64_t>(left, kGeneratorPiece));
        piece.clear();
        if (content == Content::kText) {
            AppendText(piece, now, random);
        } else {
            AppendRandomBytes(piece, now, random);
        }
        file.Write(piece.data(), piece.size());
        left -= static_cast<int64_t>(now);
    }
    file.Close();
}

}  // namespace

// Files that cannot both be opened, or whose lengths differ, are unequal. Otherwise both are read
// in lock-step until a read returns less than a full buffer. Two 2 MiB files take reads of 1 MiB,
// 1 MiB and 0 bytes, and two empty files end on the first read.
bool SameFile(const fs::path& a, const fs::path& b) {
    wl::ByteFile first;
    wl::ByteFile second;
    int error = 0;
    if (!first.OpenForReading(a, error) || !second.OpenForReading(b, error) ||
        first.Length() != second.Length()) {
        return false;
    }
    std::vector<uint8_t> bufferA(kGeneratorPiece);
    std::vector<uint8_t> bufferB(kGeneratorPiece);
    for (;;) {
        const size_t gotA = first.Read(bufferA.data(), bufferA.size());
        const size_t gotB = second.Read(bufferB.data(), bufferB.size());
        if (gotA != gotB || std::memcmp(bufferA.data(), bufferB.data(), gotA) != 0) {
            return false;
        }
        if (gotA < bufferA.size()) {
            return true;
        }
    }
}

void MakeFolder(const fs::path& path) {
    if (!wl::CreateFolderPath(path)) {
        throw std::runtime_error("cannot create folder " + path.string());
    }
}

// Picks the first number whose folder does not exist yet: if cli-out-1 exists, cli-out-2 is
// created and returned. Nothing is ever removed.
fs::path FreshFolder(const fs::path& parent, const std::string& stem) {
    for (int number = 1;; ++number) {
        const fs::path folder = parent / (stem + "-" + std::to_string(number));
        if (!wl::PathExists(folder)) {
            MakeFolder(folder);
            return folder;
        }
    }
}

// Small files are grouped filesPerFolder to a folder, small/route00000, small/route00001 and so
// on, so filesPerFolder must be nonzero. A new folder starts whenever the index is a multiple of
// it, beginning at index 0.
TreeFacts GenerateTree(const fs::path& root, const TreeOptions& options) {
    const auto start = std::chrono::steady_clock::now();
    TreeFacts facts;
    Random random(options.seed);
    std::string piece;
    MakeFolder(root);
    fs::path folder;
    for (int64_t i = 0; i < options.smallFiles; ++i) {
        if (i % options.filesPerFolder == 0) {
            char name[32];
            std::snprintf(name, sizeof name, "route%05lld",
                          static_cast<long long>(i / options.filesPerFolder));
            folder = root / "small" / name;
            MakeFolder(folder);
            ++facts.folders;
        }
        // Sizes are uniform in [smallMin, smallMax]. If smallMax is below smallMin, the bound
        // clamps to 1 and every size equals smallMin.
        const int64_t size =
            options.smallMin + static_cast<int64_t>(random.Below(static_cast<uint64_t>(
                                   std::max<int64_t>(1, options.smallMax - options.smallMin + 1))));
        // Even indexes get compressible text, odd ones random bytes, so the tree holds both kinds.
        const Content content = i % 2 == 0 ? Content::kText : Content::kRandom;
        char name[32];
        std::snprintf(name, sizeof name, "m%07lld.%s", static_cast<long long>(i),
                      content == Content::kText ? "txt" : "bin");
        WriteGeneratedFile(folder / name, size, content, random, piece);
        facts.smallBytes += size;
        ++facts.smallFiles;
    }
    if (options.smallFiles > 0) {
        ++facts.folders;  // "small" itself
    }
    if (options.largeFiles > 0 && options.largeMiB > 0) {
        MakeFolder(root / "large");
        ++facts.folders;
        const int64_t total = options.largeMiB * kMiB;
        for (int64_t i = 0; i < options.largeFiles; ++i) {
            // The last file takes the remainder, so the total is exactly what was asked.
            const int64_t size = i + 1 < options.largeFiles
                                     ? total / options.largeFiles
                                     : total - i * (total / options.largeFiles);
            const Content content = i % 2 == 0 ? Content::kText : Content::kRandom;
            const std::string name =
                "large" + std::to_string(i) + (content == Content::kText ? ".txt" : ".bin");
            WriteGeneratedFile(root / "large" / name, size, content, random, piece);
            facts.largeBytes += size;
            ++facts.largeFiles;
        }
    }
    // The time covers the whole generation, writing included.
    facts.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return facts;
}

void GenerateTextFile(const fs::path& path, int64_t bytes, uint64_t seed) {
    // A generator of its own means the file's contents depend only on `seed`, not on any tree
    // generated before it.
    Random random(seed);
    std::string piece;
    WriteGeneratedFile(path, bytes, Content::kText, random, piece);
}

bool SameTree(const fs::path& original, const fs::path& copy) {
    bool same = true;
    int64_t originals = 0;
    // Walks the original and maps each entry into `copy` by its relative path. lstat does not
    // follow symlinks, so a link standing where a folder or file belongs counts as a difference.
    // After the first difference, entries are only counted.
    const bool listed = wl::ListTree(original, [&](const wl::TreeEntry& entry) {
        ++originals;
        if (!same) {
            return;
        }
        const fs::path copied = copy / entry.path.lexically_relative(original);
        struct stat st {};
        if (::lstat(copied.c_str(), &st) != 0) {
            same = false;
        } else if (entry.folder != 0) {
            same = S_ISDIR(st.st_mode);
        } else {
            same = S_ISREG(st.st_mode) && SameFile(entry.path, copied);
        }
    });
    int64_t copies = 0;
    // Counting the copy's entries catches extra entries the original lacks; both walks must also
    // succeed.
    const bool copyListed = wl::ListTree(copy, [&](const wl::TreeEntry&) { ++copies; });
    return listed && copyListed && same && originals == copies;
}

BenchFolder::BenchFolder(const fs::path& parent) {
    // An empty parent means the temporary folder is used.
    const fs::path base = parent.empty() ? wl::GetTempFolderPath() : parent;
    if (base.empty()) {
        throw std::runtime_error("no temporary folder ($TMPDIR or /tmp) is usable");
    }
    std::string pattern = (base / "wayload-bench-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in `pattern` in place and creates the folder, so `pattern` then
    // holds the new path.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a folder in " + base.string());
    }
    path_ = pattern;
}

BenchFolder::~BenchFolder() {
    // Removes the folder and everything the benchmark left in it.
    wl::DeleteTree(path_);
}

}  // namespace bench
