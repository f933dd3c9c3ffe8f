#include "tests/support/file_size_limit.h"

namespace wl::test {

// Nothing to set: the cases that need a limit skip themselves on Windows.
FileSizeLimit::FileSizeLimit(uint64_t) {}

FileSizeLimit::~FileSizeLimit() = default;

}  // namespace wl::test
