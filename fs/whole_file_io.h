#pragma once
// Inside the whole-file operations: the system's calls for one whole read or write. Every call
// answers 0 or the system's error code, which the messages show.

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace wl::internal {

class WholeFileIo {
  public:
    WholeFileIo() = default;
    WholeFileIo(const WholeFileIo&) = delete;
    WholeFileIo& operator=(const WholeFileIo&) = delete;
    ~WholeFileIo();

    // Opens for reading without waiting: a FIFO chosen by mistake must not hang the program.
    int OpenToRead(const std::filesystem::path& path);
    // Opens an existing file for writing and empties it, never through a link.
    int OpenToReplace(const std::filesystem::path& path);
    int Size(int64_t& size);
    // All `size` bytes, or the code of "no data" when the file ends first.
    int ReadAll(uint8_t* buffer, size_t size);
    int WriteAll(const uint8_t* data, size_t size);
    // Closes now: a write may only fail here (some file systems report a full disk then).
    int Close();

  private:
    // A file descriptor on Linux, a HANDLE on Windows.
    static constexpr intptr_t kNone = -1;
    intptr_t handle_ = kNone;
};

// Removes whatever non-folder entry is at the path (a link itself, not what it leads to); 0 also
// when nothing is there.
int RemoveFileEntry(const std::filesystem::path& path);

// The codes the messages carry for an empty or short file, and for memory that cannot be had.
int NoDataError();
int OutOfMemoryError();

}  // namespace wl::internal
