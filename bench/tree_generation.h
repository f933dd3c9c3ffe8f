#pragma once
// The trees the benchmark packs: many small files spread over numbered folders, as measured data
// arrives route by route, and a few large ones; half of them text-like, half random. And the
// checks that an extracted copy holds exactly what was packed.

#include <cstdint>
#include <filesystem>
#include <string>

namespace bench {

struct TreeOptions {
    int64_t smallFiles = 10000;
    int64_t smallMin = 256;
    int64_t smallMax = 4096;
    int64_t filesPerFolder = 100;
    int64_t largeMiB = 64;
    int64_t largeFiles = 4;
    uint64_t seed = 1;
};

struct TreeFacts {
    int64_t smallFiles = 0;
    int64_t smallBytes = 0;
    int64_t largeFiles = 0;
    int64_t largeBytes = 0;
    int64_t folders = 0;
    double seconds = 0;

    int64_t files() const { return smallFiles + largeFiles; }
    int64_t bytes() const { return smallBytes + largeBytes; }
    // Every file and folder below the root, as a project holds them.
    int64_t items() const { return files() + folders; }
};

// Small files below root/small/routeNNNNN, the large ones below root/large.
TreeFacts GenerateTree(const std::filesystem::path& root, const TreeOptions& options);

// One text-like file of `bytes` bytes.
void GenerateTextFile(const std::filesystem::path& path, int64_t bytes, uint64_t seed);

// True when two files hold the same bytes.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// True when `copy` holds exactly the folders and files of `original`, byte for byte.
bool SameTree(const std::filesystem::path& original, const std::filesystem::path& copy);

// Makes a folder with its parents; throws when it cannot.
void MakeFolder(const std::filesystem::path& path);

// A new, empty folder below `parent`, named `stem` and a number. Files are extracted into fresh
// folders and removed only with the benchmark's folder: on ext4 without a journal, creating a
// file within 30 s of deleting many costs the kernel a scan over every inode deleted
// (recently_deleted), which would charge one phase for the clean-up after another.
std::filesystem::path FreshFolder(const std::filesystem::path& parent, const std::string& stem);

// The benchmark's own folder below `parent` (by default the user's temporary folder), removed
// with everything in it.
class BenchFolder {
  public:
    explicit BenchFolder(const std::filesystem::path& parent = {});
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;
    ~BenchFolder();

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& relative) const {
        return path_ / relative;
    }

  private:
    std::filesystem::path path_;
};

}  // namespace bench
