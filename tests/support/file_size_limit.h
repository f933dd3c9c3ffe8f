#pragma once
// A limit on the size of files this process writes, standing in for a full disk: a write past it
// stops part of the way with EFBIG instead of ending the process. Lifted when it goes out of scope.
// Linux's setrlimit; Windows has no such limit, and a case that needs one skips itself there.

#include <cstdint>

namespace wl::test {

inline constexpr const char* kNoFileSizeLimitOnWindows =
    "Windows has no limit on the size of the files a process writes to stand in for a full disk";

class FileSizeLimit {
  public:
    explicit FileSizeLimit(uint64_t bytes);
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    ~FileSizeLimit();

  private:
    uint64_t previousCurrent_ = 0;
    uint64_t previousMaximum_ = 0;
    void (*previousHandler_)(int) = nullptr;
};

}  // namespace wl::test
